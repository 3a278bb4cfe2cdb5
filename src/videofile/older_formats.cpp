/*
 * Tells a video file's kind from its name suffix, and finds the DV extra-data record in a frame's
 * bytes by a plain byte scan.
 */
#include "videofile/older_formats.h"

#include <cstring>

namespace kv::older {

Kind Kind_Of(const QString& suffix) {
  const QString s = suffix.toLower();
  if (s == QLatin1String("qd3")) return Kind::kQd3;
  if (s == QLatin1String("qd4")) return Kind::kQd4;
  if (s == QLatin1String("qd1")) return Kind::kQd1;
  if (s == QLatin1String("qd2")) return Kind::kQd2;
  if (s == QLatin1String("dv")) return Kind::kDv;
  if (s == QLatin1String("sdv")) return Kind::kSdv;
  if (s == QLatin1String("avi")) return Kind::kAvi;
  return Kind::kNone;
}

int32_t Find_Extra_Record(std::span<const uint8_t> frame, int32_t last) {
  const auto size = static_cast<int64_t>(frame.size());
  // The start must be at most last and leave 4 bytes. For example, with last 15000 and a
  // 144000-byte frame, starts 0..15000 are tried; a 3-byte span tries none and gives -1.
  for (int64_t i = 0; i <= last && i + 4 <= size; ++i)
    if (std::memcmp(frame.data() + i, "SSCD", 4) == 0) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace kv::older
