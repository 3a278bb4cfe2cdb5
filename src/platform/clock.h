#pragma once
// Millisecond clocks. Ticks are 32-bit and wrap; compare them only through
// TickDiff so a wrap never breaks a wait or a time difference.
#include <QDateTime>
#include <cstdint>

namespace kv {

class Clock {
 public:
  virtual ~Clock() = default;
  // Free-running millisecond tick (wraps after 2^32 ms). Safe from any
  // thread: the camera's and the start PC link's take their ticks on their own.
  virtual uint32_t TickMs() = 0;
  // Milliseconds since the computer started (wraps like TickMs).
  virtual uint32_t UptimeMs() = 0;
  // Local date and time.
  virtual QDateTime Now() = 0;
  // Blocks the calling thread (the fake advances its time instead).
  virtual void SleepMs(int ms) = 0;
};

Clock& SystemClock();
void SetClock(Clock* clock);  // nullptr restores the real clock
// True while no test clock stands in for the computer's own.
bool SystemClockIsReal();

// later - earlier as a signed difference, correct across the 32-bit wrap.
inline int32_t TickDiff(uint32_t later, uint32_t earlier) {
  return static_cast<int32_t>(later - earlier);
}

}  // namespace kv
