/*
 * Converts frame intervals to rates and builds the width*height/rate text of a format.
 */
#include "platform/media_type.h"

#include <cmath>
#include <cstdlib>

namespace kv {

double FramesPerSecond(int64_t frame_interval) {
  if (frame_interval == 0) return 0.0;
  // In 100 ns units 400000 / 10000 = 40 ms per frame, and 1000 / 40 = 25.
  return 1000.0 / (static_cast<double>(frame_interval) / 10000.0);
}

QString MediaTypeText(const std::optional<VideoFormat>& format, QString* error) {
  if (!format) return QString::fromLatin1(kCorruptMediaType);
  if (format->frame_interval == 0) {
    if (error) *error = QStringLiteral("Division by zero: the format has no frame interval");
    return QString();
  }
  // Tenths of a frame per second; nearbyint rounds halves to even.
  const double tenths = std::nearbyint(FramesPerSecond(format->frame_interval) * 10.0);
  const long long t = static_cast<long long>(tenths);
  QString rate;
  // Whole rates print bare; 800000 (12.5 fps) gives 125 tenths and "12.5". The sign is written
  // apart since t / 10 drops it between -1 and 0.
  if (t % 10 == 0) {
    rate = QString::number(t / 10);
  } else {
    rate = QStringLiteral("%1%2.%3")
               .arg(t < 0 ? QStringLiteral("-") : QString())
               .arg(std::llabs(t) / 10)
               .arg(std::llabs(t) % 10);
  }
  return QStringLiteral("%1*%2/%3").arg(format->width).arg(format->height).arg(rate);
}

}  // namespace kv
