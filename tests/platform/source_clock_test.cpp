// When the camera took each frame, on the tick clock: its own frame times
// laid on the tick clock by the smallest delay seen, whatever the delays of
// a busy machine, and started afresh when the camera starts again.
#include "platform/source_clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace {

constexpr int64_t kUnit = kv::SourceClock::kUnitsPerMs;

struct Arrival {
  uint32_t tick;
  std::optional<int64_t> source;  // 100 ns units
};

std::vector<uint32_t> Taken(const std::vector<Arrival>& frames) {
  kv::SourceClock clock;
  std::vector<uint32_t> taken;
  for (const Arrival& a : frames) taken.push_back(clock.Taken(a.tick, a.source));
  return taken;
}

// A 25 fps camera whose frame n is taken at tick `first` + 40 n and arrives
// `delay(n)` ms later, never before the frame before it.
template <typename Delay>
std::vector<Arrival> Camera(uint32_t first, int frames, Delay delay) {
  std::vector<Arrival> a;
  uint32_t last = first;
  for (int n = 0; n < frames; ++n) {
    uint32_t tick = first + 40u * uint32_t(n) + uint32_t(delay(n));
    if (n > 0 && kv::TickDiff(tick, last) < 0) tick = last;
    last = tick;
    a.push_back({tick, int64_t(n) * 40 * kUnit});
  }
  return a;
}

TEST(SourceClock, LateArrivalsLeaveTheCamerasPace) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> late(0, 90);
  struct Case {
    const char* what;
    uint32_t first;
    std::vector<Arrival> frames;
    int prompt_from;  // frames from here on lie on the camera's pace
  };
  const Case cases[] = {
      // Once a second or so a frame gets through at once.
      {"a busy machine", 700000,
       Camera(700000, 1000, [&](int n) { return n % 25 == 0 ? 0 : late(random); }), 0},
      {"across the tick wrap", 0xFFFFF000u,
       Camera(0xFFFFF000u, 300, [&](int n) { return n % 7 == 0 ? 0 : late(random); }), 0},
      // The first frames were held up: the first prompt one shows the
      // camera's pace, and the stamps before it stay no later than it.
      {"late first frames", 5000, Camera(5000, 100, [](int n) { return n < 3 ? 30 - n : 0; }), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint32_t> taken = Taken(c.frames);
    for (size_t n = 0; n < taken.size(); ++n) {
      SCOPED_TRACE(std::to_string(n));
      EXPECT_LE(kv::TickDiff(taken[n], c.frames[n].tick), 0);  // never after it arrived
      if (n > 0) EXPECT_GE(kv::TickDiff(taken[n], taken[n - 1]), 0);
      if (int(n) >= c.prompt_from) EXPECT_EQ(taken[n], c.first + 40u * uint32_t(n));
    }
  }
}

TEST(SourceClock, ABusySpellDoesNotLiftTheStampsAndADriftingCameraIsFollowed) {
  // Ten seconds in which no frame comes sooner than 15 ms late.
  const std::vector<Arrival> busy =
      Camera(100000, 400, [](int n) { return n < 100 || n > 350 ? 0 : 15 + n % 20; });
  const std::vector<uint32_t> taken = Taken(busy);
  for (size_t n = 0; n < taken.size(); ++n) EXPECT_EQ(taken[n], 100000u + 40u * n) << n;

  // A camera clock 200 ppm slow: after ten minutes its times are 120 ms
  // behind the tick clock; prompt frames are stamped as they arrive still.
  kv::SourceClock clock;
  const int frames = 10 * 60 * 25;
  for (int n = 0; n < frames; ++n) {
    const uint32_t arrival = 100000u + 40u * uint32_t(n);
    const int64_t source = int64_t(n) * 40 * kUnit * 9998 / 10000;
    const uint32_t t = clock.Taken(arrival, source);
    ASSERT_LE(kv::TickDiff(t, arrival), 0) << n;
    ASSERT_GE(kv::TickDiff(t, arrival), -3) << n;
  }
}

TEST(SourceClock, ACameraStartedAgainOrJumpingIsMappedAfresh) {
  struct Case {
    const char* what;
    std::vector<Arrival> frames;
    std::vector<uint32_t> taken;
  };
  const Case cases[] = {
      // Its times start from 0 again: the first new frame as it arrives,
      // then the new pace.
      {"started again",
       {{1000, 0}, {1040, 40 * kUnit}, {1080, 80 * kUnit}, {1530, 0}, {1560, 40 * kUnit}},
       {1000, 1040, 1080, 1530, 1560}},
      // Times leaping ahead of the tick clock, or falling behind it.
      {"leaping ahead",
       {{1000, 0}, {1040, 40 * kUnit}, {1080, 9000 * kUnit}, {1120, 9040 * kUnit}},
       {1000, 1040, 1080, 1120}},
      {"falling behind",
       {{1000, 0}, {1040, 40 * kUnit}, {3080, 80 * kUnit}, {3120, 120 * kUnit}},
       {1000, 1040, 3080, 3120}},
      // A new start held up: its first frame stays as it arrived, those
      // after it follow the sooner one.
      {"held up after starting again",
       {{1000, 0}, {1040, 40 * kUnit}, {1200, 0}, {1205, 40 * kUnit}, {1245, 80 * kUnit}},
       {1000, 1040, 1200, 1205, 1245}},
      // Without times of its own a frame is taken when it arrives.
      {"no times",
       {{1000, std::nullopt}, {1052, std::nullopt}, {1052, std::nullopt}},
       {1000, 1052, 1052}},
      {"times lost and back",
       {{1000, 0},
        {1040, 40 * kUnit},
        {1095, std::nullopt},
        {1130, 120 * kUnit},
        {1160, 160 * kUnit}},
       {1000, 1040, 1095, 1130, 1160}},
  };
  for (const Case& c : cases) EXPECT_EQ(Taken(c.frames), c.taken) << c.what;
}

}  // namespace
