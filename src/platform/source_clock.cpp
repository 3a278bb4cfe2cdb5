#include "platform/source_clock.h"

#include <algorithm>
#include <cstdlib>

#include "platform/clock.h"

namespace kv {

uint32_t SourceClock::Taken(uint32_t arrival, std::optional<int64_t> source_time) {
  if (!source_time) {
    // Nothing to map: the frame is taken as it arrives, and the next timed
    // frame starts the mapping again.
    started_ = false;
    window_.clear();
    taken_ = arrival;
    return arrival;
  }
  const int64_t source = *source_time;
  bool fresh = !started_;
  if (!fresh) {
    const int64_t arrived = static_cast<int64_t>(TickDiff(arrival, arrival_)) * kUnitsPerMs;
    const int64_t advanced = source - source_;
    // Back in time, or the delay changed by more than any delay: a new start.
    fresh = advanced <= 0 || std::llabs(arrived - advanced) > kJumpMs * kUnitsPerMs;
    arrival64_ += TickDiff(arrival, arrival_);
    if (!fresh) {
      const int64_t candidate = arrival64_ * kUnitsPerMs - source;
      while (!window_.empty() && window_.back().second >= candidate) window_.pop_back();
      window_.emplace_back(source, candidate);
      while (window_.front().first < source - kWindowMs * kUnitsPerMs) window_.pop_front();
      const int64_t lowest = window_.front().second;
      offset_ = lowest <= offset_ ? lowest : std::min(lowest, offset_ + advanced / kRiseDivisor);
    }
  }
  const bool first = !started_;
  if (fresh) {
    arrival64_ = arrival;
    offset_ = arrival64_ * kUnitsPerMs - source;
    window_.assign(1, {source, offset_});
  }
  started_ = true;
  arrival_ = arrival;
  source_ = source;
  // To the nearest ms; source + offset never exceeds the arrival, which is a
  // whole ms, so neither does the result.
  const int64_t at = source + offset_ + kUnitsPerMs / 2;
  const int64_t taken_ms = at / kUnitsPerMs - (at % kUnitsPerMs < 0 ? 1 : 0);
  const int64_t lag = std::max<int64_t>(0, arrival64_ - taken_ms);
  uint32_t taken = arrival - static_cast<uint32_t>(lag);
  // A frame is never taken before the one before it.
  if (!first && TickDiff(taken, taken_) < 0) taken = taken_;
  taken_ = taken;
  return taken;
}

}  // namespace kv
