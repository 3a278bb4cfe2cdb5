#pragma once
// The processor's cycle counter, which the clock calibration measures
// against the millisecond clock.
#include <cstdint>

namespace kv {

// The raw count: the time-stamp counter on x86 processors, elsewhere the
// monotonic clock in nanoseconds. Only differences mean anything.
int64_t Cycle_Count();

}  // namespace kv
