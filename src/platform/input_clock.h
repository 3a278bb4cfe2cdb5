#pragma once
// When an input event (a mouse press) happened, on the station's tick
// clock. The window system stamps each event on a millisecond clock of its
// own; an event never arrives before it happened, so the smallest (arrival
// tick - event time) seen is the offset between the two clocks, and an event
// that arrives late, while the UI thread was busy, happened at its own time
// plus that offset. An event without a time (0), or one that would lie
// further back than kMost_Late_Ms, is taken at its arrival, and the offset
// starts afresh from it.
#include <cstdint>

namespace kv {

class Input_Clock {
 public:
  static constexpr int32_t kMost_Late_Ms = 60000;

  // The tick at which the event with time `event_ms` happened, that arrived
  // at tick `arrival`: never later than the arrival.
  uint32_t Taken(uint32_t arrival, uint64_t event_ms);

 private:
  bool seen_ = false;
  uint32_t offset_ = 0;  // arrival - event time, the smallest seen
};

}  // namespace kv
