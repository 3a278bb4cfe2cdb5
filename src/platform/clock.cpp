/*
 * Supplies the program's clocks: the real one reads the system's monotonic and boot-time clocks,
 * and SetClock puts a test clock in its place for every later SystemClock call until it is set
 * back to nullptr.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace kv {
namespace {

class RealClock final : public Clock {
 public:
  uint32_t TickMs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The milliseconds are summed in 64 bits and then cut to 32, so the tick wraps every 2^32 ms,
    // as TickDiff expects.
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000);
  }
  uint32_t UptimeMs() override {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000);
  }
  QDateTime Now() override { return QDateTime::currentDateTime(); }
  void SleepMs(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

Clock* g_clock = nullptr;

}  // namespace

Clock& SystemClock() {
  static RealClock real;
  return g_clock ? *g_clock : real;
}

bool SystemClockIsReal() {
  return g_clock == nullptr;
}

void SetClock(Clock* clock) {
  g_clock = clock;
}

}  // namespace kv
