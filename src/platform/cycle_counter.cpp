/*
 * The counter is chosen at compile time, so callers must not assume a unit: cycles on x86,
 * nanoseconds elsewhere.
 */
#include "platform/cycle_counter.h"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace kv {

int64_t Cycle_Count() {
#if defined(__x86_64__) || defined(__i386__)
  return static_cast<int64_t>(__rdtsc());
#else
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
#endif
}

}  // namespace kv
