/*
 * Turns the capture object's JPEG counters into display figures. The average and rate are worked
 * out only once a frame has been compressed.
 */
#include "capture/jpeg_statistics.h"

#include "capture/cls_capture_hdmi.h"
#include "core/vb.h"
#include "platform/clock.h"

namespace kv {

Jpeg_Statistics Jpeg_Statistics::Of(const cls_Capture_HDMI& capture, uint32_t now_tick) {
  Jpeg_Statistics s;
  s.compressed = capture.Direct_Compressed_Num();
  s.largest = capture.Max_Seen_Compressed_Size();
  s.smallest = capture.Min_Seen_Compressed_Size();
  // This return prevents the average from dividing by zero.
  if (s.compressed <= 0) return s;
  s.average = static_cast<int32_t>(
      vb::RoundHalfEven(static_cast<double>(capture.JPG_Size_Sum()) / s.compressed));
  const FrameRateMeter& rate = capture.Rate();
  if (rate.Has_21()) {
    // A rate over no time would divide by zero: it reads 0 until time passes.
    if (const int32_t ms = TickDiff(now_tick, rate.Tick_21()); ms > 0)
      s.fps = static_cast<int32_t>(
          vb::RoundHalfEven((static_cast<double>(s.compressed) - 21.0) * 1000.0 / ms));
  }
  return s;
}

}  // namespace kv
