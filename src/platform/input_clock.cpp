/*
 * Input_Clock::Taken moves a late event back to the moment it happened, on the arrival clock.
 */
#include "platform/input_clock.h"

#include "platform/clock.h"

namespace kv {

uint32_t Input_Clock::Taken(uint32_t arrival, uint64_t event_ms) {
  if (event_ms == 0) return arrival;
  const uint32_t offset = arrival - static_cast<uint32_t>(event_ms);
  const int32_t late = seen_ ? TickDiff(offset, offset_) : 0;
  // A first event, an offset below the stored one, or a lateness beyond kMost_Late_Ms makes this
  // offset the new one.
  if (!seen_ || late < 0 || late > kMost_Late_Ms) {
    seen_ = true;
    offset_ = offset;
    return arrival;
  }
  return arrival - static_cast<uint32_t>(late);
}

}  // namespace kv
