/*
 * Keeps the application-wide key state: one KeyStateFilter, made on first use, serves every caller
 * of Keys unless SetKeys puts another backend in its place. Once InstallKeyFilter has run on a
 * live QApplication, the filter sees each key event of every window, turns it into a virtual-key
 * number and keeps held keys in a 256-bit set.
 */
#include "platform/key_state.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace kv {
namespace {
// Set by SetKeys; while null, Keys answers with the filter.
KeyState* g_keys = nullptr;
KeyStateFilter* g_filter = nullptr;

KeyStateFilter& Filter() {
  // Parented to qApp; made before an application exists, it has no parent.
  if (!g_filter) g_filter = new KeyStateFilter(qApp);
  return *g_filter;
}
}  // namespace

KeyState& Keys() {
  return g_keys ? *g_keys : static_cast<KeyState&>(Filter());
}
void SetKeys(KeyState* keys) {
  g_keys = keys;
}

void InstallKeyFilter() {
  static bool installed = false;
  // Without a running application nothing is installed, and a later call tries again.
  if (installed || !qApp) return;
  qApp->installEventFilter(&Filter());
  installed = true;
}

int VirtualKeyOf(int key, Qt::KeyboardModifiers mods) {
  if (mods.testFlag(Qt::KeypadModifier)) {
    // Keypad digits map to 96..105: Key_5 with the keypad flag gives 96 + 5 = 101.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return 96 + (key - Qt::Key_0);
    switch (key) {
      case Qt::Key_Asterisk:
        return 106;
      case Qt::Key_Plus:
        return 107;
      case Qt::Key_Minus:
        return 109;
      case Qt::Key_Period:
      // The keypad period and comma both give 110.
      case Qt::Key_Comma:
        return 110;
      case Qt::Key_Slash:
        return 111;
      default:
        break;
    }
  }
  // Letters count from 65, digits from 48 and F1..F24 from 112: Key_C gives 65 + 2 = 67.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 65 + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 48 + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_Pause:
      return 19;
    case Qt::Key_CapsLock:
      return 20;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Print:
      return 44;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return 187;
    case Qt::Key_Comma:
      return 188;
    case Qt::Key_Minus:
      return 189;
    case Qt::Key_Period:
      return 190;
    // Keys without a number give 0, which eventFilter never records as held.
    default:
      return 0;
  }
}

bool KeyStateFilter::IsDown(int vk) {
  if (vk < 0 || vk > 255) return false;
  // Modifiers are asked of the window system as well, so a key held while the
  // program gained focus still counts.
  if (qApp && (vk == 16 || vk == 17 || vk == 18)) {
    auto mods = QGuiApplication::queryKeyboardModifiers();
    if (vk == 16 && mods.testFlag(Qt::ShiftModifier)) return true;
    if (vk == 17 && mods.testFlag(Qt::ControlModifier)) return true;
    if (vk == 18 && mods.testFlag(Qt::AltModifier)) return true;
  }
  return down_.test(static_cast<size_t>(vk));
}

void KeyStateFilter::Sync_Modifiers(Qt::KeyboardModifiers mods) {
  if (!mods.testFlag(Qt::ShiftModifier)) down_.reset(16);
  if (!mods.testFlag(Qt::ControlModifier)) down_.reset(17);
  if (!mods.testFlag(Qt::AltModifier)) down_.reset(18);
}

bool KeyStateFilter::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    auto* ke = static_cast<QKeyEvent*>(event);
    // Auto-repeat releases are skipped so a held key stays down between repeats; each repeated
    // press still adds to presses_.
    if (!ke->isAutoRepeat() || type == QEvent::KeyPress) {
      const int vk = VirtualKeyOf(ke->key(), ke->modifiers());
      const quint32 scan = ke->nativeScanCode();
      // Every other key tells which modifiers are held: a modifier let go
      // while a dialog was opening (its release reaching no window of ours)
      // must not stay held, or the next arrow key steps four frames.
      if (vk != 16 && vk != 17 && vk != 18) Sync_Modifiers(ke->modifiers());
      if (type == QEvent::KeyPress) {
        if (vk > 0 && vk < 256) {
          down_.set(static_cast<size_t>(vk));
          ++presses_;
          // With a scan code of 0 there is no mapping, so the release clears only the key number
          // it carries.
          if (scan != 0) by_scan_code_.insert(scan, vk);
        }
      } else {
        // Let go of what this physical key pressed, whatever the release says.
        if (scan != 0) {
          // take removes the mapping and gives 0 when there was none, which clears nothing.
          const int pressed = by_scan_code_.take(scan);
          if (pressed > 0) down_.reset(static_cast<size_t>(pressed));
        }
        if (vk > 0 && vk < 256) down_.reset(static_cast<size_t>(vk));
      }
    }
  } else if (type == QEvent::ApplicationDeactivate) {
    // Keys let go while another application has focus would otherwise stay held.
    Clear();
  }
  // The event always passes on; the filter only watches.
  return QObject::eventFilter(watched, event);
}

}  // namespace kv
