/*
 * Makes the shift-press hook ask the desktop shell to inhibit the screen saver.
 */
#include "core/desktop_hooks.h"

#include "core/time_utils.h"
#include "platform/desktop_shell.h"

namespace Non_dependant {
void Install_Keep_Awake() {
  Set_Press_Shift_Hook([] { kv::Desktop().InhibitScreenSaver(); });
}
}  // namespace Non_dependant
