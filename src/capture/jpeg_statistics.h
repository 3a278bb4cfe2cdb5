#pragma once
// The JPEG figures of the running capture that the "Kavelund HDMI debug"
// window shows: largest, smallest and average size, frames compressed and the
// rate since the 21st frame event. Worked out from the capture object's
// counters; the object itself keeps no copy.
#include <QString>
#include <cstdint>

class cls_Capture_HDMI;

namespace kv {

struct Jpeg_Statistics {
  int32_t largest = 0;
  int32_t smallest = 0;
  int32_t average = 0;  // bytes, rounded half to even
  int32_t compressed = 0;
  // (compressed - 21) * 1000 / ms since frame event 21, rounded half to even;
  // 0 before that frame or when no time has passed since it.
  int32_t fps = 0;

  // Nothing compressed yet: the window keeps its labels as they are.
  bool Empty() const { return compressed <= 0; }
  static Jpeg_Statistics Of(const cls_Capture_HDMI& capture, uint32_t now_tick);
};

}  // namespace kv
