/*
 * Draws the detection window's colour wheel and turns hues into the angles and centre-relative
 * points used to draw limits and markers on it.
 */
#include "imaging/hsl_wheel.h"

#include <QColor>
#include <cmath>

#include "core/vb.h"

namespace {

// The wheel's own value of pi.
constexpr double kPi = 3.14159;

int Rounded(double v) {
  return static_cast<int>(vb::RoundHalfEven(v));
}

}  // namespace

namespace Hsl_Wheel {

// For the 278 by 276 picture this gives (139, 138).
QPoint Centre() {
  return {Rounded(kWidth / 2.0), Rounded(kHeight / 2.0)};
}

QImage Picture() {
  QImage wheel(kWidth, kHeight, QImage::Format_RGB888);
  wheel.fill(QColor(240, 240, 240));
  const QPoint c = Centre();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double dx = x - c.x(), dy = y - c.y();
      const double r = std::sqrt(dx * dx + dy * dy);
      if (r > kRadius) continue;
      // Clockwise from straight up, with y growing downwards.
      double hue = std::atan2(dx, -dy) * 180.0 / M_PI;
      if (hue < 0) hue += 360.0;
      // The largest channel at 255, the smallest lowered by the saturation.
      const double s = r / kRadius;
      wheel.setPixelColor(
          x, y,
          QColor::fromHsvF(float(hue / 360.0) >= 1.0f ? 0.0f : float(hue / 360.0), float(s), 1.0f));
    }
  }
  return wheel;
}

int16_t Convert_Angle(float angle) {
  // Hue 0, straight up, gives -90, which wraps to 270; with y growing downwards, that angle points
  // up.
  int a = Rounded(double(angle) - 90.0);
  if (a < 0) a += 360;
  return static_cast<int16_t>(a);
}

float HSL_to_Polar(float angle) {
  if (angle >= 0 && angle <= 90) return 90 - angle;
  if (angle > 90 && angle < 180) return 450 - angle;
  return 0;
}

QPoint Limit_Line_End(float hue) {
  const double a = Convert_Angle(hue) * kPi / 180.0;
  return {Rounded(100 * std::cos(a)), Rounded(100 * std::sin(a))};
}

QPoint Marker_Offset(int32_t hue, int16_t radius) {
  const double a = (hue - 90) * kPi / 180.0;
  // Hue 180 gives 90 degrees, so the marker lies `radius` pixels straight below the centre.
  return {Rounded(radius * std::cos(a)), Rounded(radius * std::sin(a))};
}

}  // namespace Hsl_Wheel
