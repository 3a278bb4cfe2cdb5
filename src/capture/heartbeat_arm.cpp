/*
 * Draws a clock-hand heartbeat from a frame counter. Arm_Geometry turns the counter into an angle,
 * a centre and a tip, and Draw_Arm clears the box and draws that line.
 */
#include "capture/heartbeat_arm.h"

#include <algorithm>
#include <cmath>

#include "core/vb.h"

namespace kv {

ArmLine Arm_Geometry(float counter, int width, int height) {
  ArmLine arm;
  // The counter becomes a fraction of a full turn, shifted back a quarter turn so 0 points up. For
  // example, 25 gives 0 radians, which points right.
  arm.angle = counter / 100.0f * 2.0f * 3.14159f - 1.570795f;
  arm.centre_x = static_cast<int16_t>(static_cast<int32_t>(vb::RoundHalfEven(width)) / 2);
  arm.centre_y = static_cast<int16_t>(static_cast<int32_t>(vb::RoundHalfEven(height)) / 2);
  // Width 40 gives 5, clamped to 4. Width 20 gives 2.5, which rounds half to even to 2.
  arm.pen_width = static_cast<int16_t>(std::clamp(vb::RoundHalfEven(width / 8.0), 1.0, 4.0));
  // The radius is half the width across and half the height down, so in a box that is not square
  // the tip traces an ellipse. In a 40 x 30 box at counter 25 the tip is at (40, 15).
  arm.tip_x = static_cast<int>(std::lround(arm.centre_x + arm.centre_x * std::cos(arm.angle)));
  arm.tip_y = static_cast<int>(std::lround(arm.centre_y + arm.centre_y * std::sin(arm.angle)));
  return arm;
}

void Draw_Arm(DeviceContext& box, float counter, ColorRef colour, ColorRef back) {
  const ArmLine arm = Arm_Geometry(counter, box.Width(), box.Height());
  // The whole box is cleared first, so the previous arm disappears.
  box.Paint([&](QPainter& p) { p.fillRect(0, 0, box.Width(), box.Height(), ToQColor(back)); });
  box.SelectObject(GdiObject{GdiObject::kPen, PS_SOLID, arm.pen_width, colour, 0});
  box.MoveToEx(arm.tip_x, arm.tip_y);
  box.LineTo(arm.centre_x, arm.centre_y);
}

}  // namespace kv
