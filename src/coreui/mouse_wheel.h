#pragma once
// Sends the mouse wheel of one window to that window's own MouseWheel method,
// so the replay window can step its frame slider with the wheel. The window
// declares Q_INVOKABLE void MouseWheel(int keys, int rotation, int x, int y).
#include <QWidget>
#include <cstdint>

namespace Module1 {

inline constexpr int32_t WM_MOUSEWHEEL = 522;

// The four values the owner's MouseWheel receives, unpacked from the two
// 32-bit parameters of a wheel message: key flags (low half) and rotation
// (high half, signed, 120 a notch) from the first, the screen position from
// the second (x in the low half, unsigned; y in the high half, signed).
struct Wheel_Args {
  int32_t keys = 0;
  int32_t rotation = 0;
  int32_t x = 0;
  int32_t y = 0;
};
Wheel_Args Decode_Wheel(int32_t first, int32_t second);

// Hooks one window (a second hook replaces the first); wheel turns over the
// window or any of its controls go to its MouseWheel instead of the control.
void Hook_MouseWheel(QWidget* window);
void Unhook_MouseWheel();
QWidget* Hooked_Window();

// Hands a wheel message to the hooked window's MouseWheel; true when it was
// delivered. A failure inside MouseWheel is reported, never passed on.
bool Wheel_Window_Proc(QWidget* window, int32_t message, int32_t first, int32_t second);

}  // namespace Module1
