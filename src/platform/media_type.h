#pragma once
// One capture format of a video source as a typed record, and the short text
// ("1920*1080/25") by which the program names a format everywhere.
#include <QString>
#include <cstdint>
#include <optional>

namespace kv {

struct VideoFormat {
  int32_t width = 0;
  int32_t height = 0;
  // Average time per frame in units of 100 ns (400000 = 25 frames per second).
  int64_t frame_interval = 0;
  // Pixel layout as the source delivers it: "BGR", "YUY2", "NV12", "MJPG", ...
  QString pixel_format;

  bool operator==(const VideoFormat&) const = default;
};

// The text of a source that could not describe a format at all.
inline constexpr char kCorruptMediaType[] = "Corrupt data!";

// width "*" height "/" frames per second, the rate rounded to one decimal
// (halves to even) in its shortest form with "." as the decimal point, so the
// text reads the same on every machine and in every saved file. A missing
// format gives "Corrupt data!". An interval of 0 has no rate: the result is
// empty and *error (when given) says why.
QString MediaTypeText(const std::optional<VideoFormat>& format, QString* error = nullptr);

// Frames per second of an interval in 100 ns units, unrounded (0 when none).
double FramesPerSecond(int64_t frame_interval);

}  // namespace kv
