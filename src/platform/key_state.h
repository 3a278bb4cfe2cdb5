#pragma once
// Which keys are held, by Windows virtual-key numbers (A = 65, F1 = 112,
// Shift = 16, Ctrl = 17, Alt = 18, ...).
#include <QHash>
#include <QObject>
#include <bitset>
#include <cstdint>

class QKeyEvent;

namespace kv {

class KeyState {
 public:
  virtual ~KeyState() = default;
  virtual bool IsDown(int vk) = 0;
  // Key presses seen so far: a key held since before a moment (its release
  // may have gone to no window of ours) is told from one pressed after it.
  virtual uint64_t Presses() = 0;
};

KeyState& Keys();
void SetKeys(KeyState* keys);  // nullptr restores the application-wide filter

// Virtual-key number of a Qt key event, 0 when it has none.
int VirtualKeyOf(int qt_key, Qt::KeyboardModifiers mods);

// The real backend: an application-wide event filter that follows key presses
// and releases of every window. Installed on the application by InstallKeyFilter.
class KeyStateFilter final : public QObject, public KeyState {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool IsDown(int vk) override;
  uint64_t Presses() override { return presses_; }
  void Clear() {
    down_.reset();
    by_scan_code_.clear();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Lets go of Shift, Ctrl and Alt where `mods` says they are up.
  void Sync_Modifiers(Qt::KeyboardModifiers mods);
  std::bitset<256> down_;
  uint64_t presses_ = 0;
  // The key number each physical key went down as: a release can carry
  // another key (Shift pressed or let go in between turns "1" into "!").
  QHash<quint32, int> by_scan_code_;
};

// Installs the filter on the running QApplication (once).
void InstallKeyFilter();

}  // namespace kv
