#include "platform/input_clock.h"

#include <gtest/gtest.h>

namespace {

// The window system's event times on a clock of its own, across the tick's
// 32-bit wrap: an event the program gets to late keeps its
// own moment; one without a time, or one that would lie too far back, is
// taken at its arrival.
TEST(InputClock, ALatePressKeepsItsOwnMoment) {
  kv::Input_Clock clock;
  const uint32_t base = 0xFFFFF000u;  // the tick clock wraps 4 s in
  struct Case {
    const char* what;
    uint32_t arrival;   // from base
    uint64_t event;     // the event's own time
    uint32_t expected;  // from base
  } cases[] = {
      {"the first press, read at once", 0, 10000, 0},
      {"read 2 ms after it happened", 1002, 11000, 1000},
      {"read 6000 ms after: the UI thread was busy", 9000, 13000, 3000},
      {"a quicker one: the offset follows it", 20000, 30002, 20000},
      {"then late again", 30500, 35000, 24998},
      {"no time of its own", 31000, 0, 31000},
      {"further back than a minute: not believed", 200000, 100000, 200000},
      {"and the offset starts afresh from it", 200100, 100050, 200050},
  };
  for (const Case& c : cases)
    EXPECT_EQ(clock.Taken(base + c.arrival, c.event), base + c.expected) << c.what;
}

}  // namespace
