#pragma once
// The heartbeat arm: a line from the centre of a small box that turns one
// step per received frame, a full turn every 100 frames, clockwise from
// straight up. It stands still when frames stop.
#include <cstdint>

#include "imaging/device_context.h"

namespace kv {

struct ArmLine {
  float angle = 0;       // radians; -pi/2 points up
  int16_t centre_x = 0;  // half the box, whole pixels
  int16_t centre_y = 0;
  int16_t pen_width = 1;
  int tip_x = 0;  // the end away from the centre
  int tip_y = 0;
};

// Where the arm of `counter` (0..100) lies in a box of width x height.
ArmLine Arm_Geometry(float counter, int width, int height);

// Clears the box to `back` and draws the arm in `colour`.
void Draw_Arm(DeviceContext& box, float counter, ColorRef colour, ColorRef back);

}  // namespace kv
