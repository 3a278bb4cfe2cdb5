#pragma once
// A fresh, empty data folder for one test: XDG_DATA_HOME points at a temporary
// folder and the data-folder and settings-path globals follow it. The runtime
// folder (local sockets, the login's one-program lock) is the test's own too,
// so tests running side by side never take each other's sockets. A test
// program that a test starts as a second program may be given the first
// one's data folder (KV_TEST_SHARED_DATA_HOME). The logs are written by a
// thread of their own: Read waits for what was logged before it reads, and
// a test that reads them otherwise calls Wait_Logs first.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "core/event_log.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "support/file_bytes.h"

namespace kvtest {

class TempDataFolder {
 public:
  TempDataFolder() {
    old_xdg_ = qgetenv("XDG_DATA_HOME");
    const QByteArray shared = qgetenv(kSharedData);
    qputenv("XDG_DATA_HOME", shared.isEmpty() ? dir_.path().toLocal8Bit() : shared);
    old_runtime_ = qgetenv("XDG_RUNTIME_DIR");
    old_marker_ = qgetenv(kMarker);
    // A test program started by a test (a second copy) shares its parent's
    // runtime folder: that is where the first copy's lock is.
    own_runtime_ = old_marker_.isEmpty() || old_marker_ != old_runtime_;
    if (own_runtime_) {
      qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
      qputenv(kMarker, runtime_.path().toLocal8Bit());
    }
    old_folder_ = g_Program.AppData_Folder;
    old_ini_ = g_Program.Ini_File_Path;
    g_Program.AppData_Folder = Module_AppUserData::Get_Local_AppData_Folder();
    g_Program.Ini_File_Path =
        g_Program.AppData_Folder + QStringLiteral("/") + QString::fromLatin1(kv::kIniFileName);
  }
  ~TempDataFolder() {
    // What the test handed to the settings writer and the logs is written
    // (or told) before its folder goes.
    Non_dependant::Wait_Settings_Written();
    Wait_Logs();
    qputenv("XDG_DATA_HOME", old_xdg_);
    if (own_runtime_) {
      Restore("XDG_RUNTIME_DIR", old_runtime_);
      Restore(kMarker, old_marker_);
    }
    g_Program.AppData_Folder = old_folder_;
    g_Program.Ini_File_Path = old_ini_;
  }
  QString Folder() const { return g_Program.AppData_Folder; }
  QString File(const QString& name) const { return g_Program.AppData_Folder + u'/' + name; }
  QByteArray Read(const QString& name) const {
    Wait_Logs();
    return File_Bytes(File(name));
  }
  // Until what was logged is in the logs (or held where they cannot take it).
  static void Wait_Logs() { Module_eventlog::Wait_Logs_Written(); }

 private:
  static constexpr char kMarker[] = "KV_TEST_RUNTIME_DIR";
  static constexpr char kSharedData[] = "KV_TEST_SHARED_DATA_HOME";
  static void Restore(const char* name, const QByteArray& value) {
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  }

  QTemporaryDir dir_;
  QTemporaryDir runtime_;
  QByteArray old_xdg_, old_runtime_, old_marker_;
  bool own_runtime_ = false;
  QString old_folder_, old_ini_;
};

}  // namespace kvtest
