#pragma once
// The colour wheel of the detection window: hue is the angle clockwise from
// straight up, saturation the distance from the centre in pixels, every
// colour at full lightness. The trigger limits are drawn on it as lines and
// a shaded sector, and the pixel under the pointer as a marker.
#include <QImage>
#include <QPoint>
#include <cstdint>

namespace Hsl_Wheel {

inline constexpr int kWidth = 278;
inline constexpr int kHeight = 276;
// Saturation 100 lies this far from the centre.
inline constexpr int kRadius = 100;

// The wheel picture ("HSL2"), kWidth x kHeight.
QImage Picture();
// The wheel's centre in picture pixels.
QPoint Centre();

// Hue to the drawing angle (degrees clockwise from the x axis, 0..359).
int16_t Convert_Angle(float angle);
// Hue to the arc angle (degrees counter-clockwise from the x axis): 90 - hue
// up to 90, 450 - hue below 180, 0 for any other hue.
float HSL_to_Polar(float angle);
// End of a limit line 100 pixels from the centre, relative to the centre.
QPoint Limit_Line_End(float hue);
// Where a marker of this hue and saturation lies, relative to the centre.
QPoint Marker_Offset(int32_t hue, int16_t radius);

}  // namespace Hsl_Wheel
