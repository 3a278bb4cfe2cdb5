#pragma once
// When a camera took each frame, on the station's millisecond tick clock.
//
// A frame never arrives before the camera took it, and on a busy machine it
// may arrive much later; so the smallest (arrival tick - source time) seen
// lately is the offset between the camera's clock and the tick clock, and a
// frame was taken at its source time plus that offset. The scheduling delay
// of the machine leaves the stamps; the tick clock, on which starts are
// stamped too, stays their clock. The offset follows a quicker frame at
// once; it rises only to the smallest of the last seconds, and slowly, so
// two clocks that run apart never leave the stamps behind while a busy spell
// does not lift them. It starts afresh when the source starts again or its
// times jump.
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace kv {

class SourceClock {
 public:
  // Source times are in 100 ns units.
  static constexpr int64_t kUnitsPerMs = 10000;
  // The offset rises to the smallest of this last stretch of source time,
  // at most 0.5 ms a second: well above the drift of any two clocks, well
  // below a busy machine's delays.
  static constexpr int64_t kWindowMs = 10000;
  static constexpr int64_t kRiseDivisor = 2000;
  // A change in delay larger than this is no delay: the source's times
  // jumped (or it started again), and the offset starts afresh.
  static constexpr int64_t kJumpMs = 500;

  // The next frame starts afresh.
  void Restart() { started_ = false; }

  // The tick at which the source took a frame that arrived at tick `arrival`
  // with its own time `source_time`; the arrival tick for a frame without
  // one. Never later than the arrival, never before the frame before.
  uint32_t Taken(uint32_t arrival, std::optional<int64_t> source_time);

 private:
  bool started_ = false;
  uint32_t arrival_ = 0;   // the last frame's arrival
  int64_t arrival64_ = 0;  // the same, counted on in 64 bits from the first one
  int64_t source_ = 0;     // the last frame's source time
  int64_t offset_ = 0;     // arrival (in source units) less source time, lower envelope
  uint32_t taken_ = 0;     // the last frame's result
  // (source time, arrival less source time) of the window's frames, their
  // second values rising: the front holds the window's smallest.
  std::deque<std::pair<int64_t, int64_t>> window_;
};

}  // namespace kv
