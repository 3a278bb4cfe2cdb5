/*
 * Settles a start's frame count. While open, pictures not after the signal (as TickDiff measures
 * it) raise the count to the highest seen; the first later picture settles it.
 */
#include "capture/start_count.h"

#include <algorithm>

#include "platform/clock.h"

namespace kv {

bool Start_Count::Taken(uint32_t tick, int32_t events) {
  if (basis_ != Count_Basis::kOpen) return false;
  const int32_t before = events_;
  if (TickDiff(tick, signal_) <= 0) {
    events_ = std::max(events_, events);
  } else {
    basis_ = Count_Basis::kSettled;
    // With signal 1000 and count 41, a picture (1016, 43) settles it at 42; a count of 41 or lower
    // settles it unchanged.
    if (events > events_) events_ = events - 1;
  }
  return events_ != before;
}

}  // namespace kv
