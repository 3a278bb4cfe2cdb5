#pragma once
// The settings file's own writer: a thread that writes what the program
// changes, from the values in memory, one save after another in the order
// the changes came. The caller changes the value and goes on; reads see it
// at once. Each save reads the file afresh under its update lock and
// changes only the keys handed over, so the keys of another program that
// writes the same file stay, and every byte of keys not written keeps its
// value. What a save did, and the failure that stopped it, is told on the
// UI thread, in order (settings_store.h says how).
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/settings_store.h"

namespace kv {

class Settings_Writer {
 public:
  struct Change {
    QString path, section, key, value;
    bool erase = false;  // the key goes
    Non_dependant::Ini_Failure_Told told = Non_dependant::Ini_Failure_Told::Once;
    Non_dependant::Ini_Unwritten unwritten = Non_dependant::Ini_Unwritten::Dropped;
    // Runs on the UI thread once the save that took it is done (true) or
    // failed (false, after the failure was told).
    std::function<void(bool written)> done;
  };

  // The process's writer; its thread starts with the first change, and a
  // child process made by fork starts its own.
  static Settings_Writer& Instance();

  // The change is in memory at once; its ticket, in order. `waited`: Wait
  // is to tell whether it was written.
  uint64_t Hand_Over(Change change, bool waited = false);
  // The key's value as memory holds it: the newest change not yet written,
  // a value kept for later after a failed save, else the file's (read again
  // only when the file changed). None when the key is missing or erased.
  std::optional<QString> Value(const QString& path, const QString& section, const QString& key);
  // UI thread: until the change `ticket` (handed over `waited`) is done,
  // and its report run; true when it was written.
  bool Wait(uint64_t ticket);
  // UI thread: until every change handed over is done and reported.
  void Wait_All();
  // UI thread: what the writer has to tell, in order.
  void Run_Reports();
  // Nothing handed over is waiting to be written.
  bool Idle() const;

  // What the writer holds; one per process.
  struct State;

 private:
  Settings_Writer() = default;
  State& S() const;
};

}  // namespace kv
