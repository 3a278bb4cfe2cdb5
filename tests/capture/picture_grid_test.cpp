// The last picture the camera took at or before a start's tick, from the
// pictures stamped so far, and the start's frame count as the pictures that
// come settle it.
#include "capture/picture_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "capture/start_count.h"
#include "platform/clock.h"

namespace {

using Picture = kv::Grid_Picture;
constexpr kv::Count_Basis kOpen = kv::Count_Basis::kOpen;
constexpr kv::Count_Basis kSettled = kv::Count_Basis::kSettled;
constexpr kv::Count_Basis kGuessed = kv::Count_Basis::kGuessed;

void Expect_Start(const std::optional<Picture>& start, const std::optional<Picture>& expected) {
  ASSERT_EQ(start.has_value(), expected.has_value());
  if (!start) return;
  EXPECT_EQ(start->tick, expected->tick);
  EXPECT_EQ(start->events, expected->events);
  EXPECT_EQ(start->basis, expected->basis);
}

// Pictures `count` apart by `period` ms from `tick`, counted from `events`.
std::vector<Picture> Steady(uint32_t tick, int32_t events, int count, int period = 40) {
  std::vector<Picture> pictures;
  for (int i = 0; i < count; ++i) pictures.push_back({tick + uint32_t(i * period), events + i});
  return pictures;
}

TEST(PictureGrid, TheLastPictureTakenAtOrBeforeTheTick) {
  const std::vector<Picture> lost = {{1000, 1}, {1040, 2}, {1080, 3}, {1160, 4}, {1200, 5}};
  const std::vector<Picture> thirty = {{0, 1}, {33, 2}, {67, 3}, {100, 4}, {133, 5}, {167, 6}};
  struct Case {
    const char* what;
    std::vector<Picture> stamped;
    uint32_t tick;
    std::optional<Picture> start;  // with what the pictures known tell of its count
  } cases[] = {
      {"no picture yet", {}, 5000, std::nullopt},
      {"no period yet: the newest picture", Steady(1000, 1, 2), 1100, Picture{1040, 2, kOpen}},
      {"no period yet, both stamped after the tick", Steady(1000, 1, 2), 990,
       Picture{990, 0, kSettled}},
      {"the newest picture stamped", Steady(1000, 1, 5), 1170, Picture{1160, 5, kOpen}},
      {"exactly on the newest stamp", Steady(1000, 1, 5), 1160, Picture{1160, 5, kOpen}},
      // The pictures on their way add no count until they come.
      {"one picture on its way", Steady(1000, 1, 5), 1201, Picture{1200, 5, kOpen}},
      {"a ms before the picture on its way", Steady(1000, 1, 5), 1199, Picture{1160, 5, kOpen}},
      {"exactly on the picture on its way", Steady(1000, 1, 5), 1200, Picture{1200, 5, kOpen}},
      {"several on their way", Steady(1000, 1, 5), 1359, Picture{1320, 5, kOpen}},
      {"pictures stamped after the tick was read", Steady(1000, 1, 5), 1130,
       Picture{1120, 4, kSettled}},
      // No picture came by the tick: one less than the first after it.
      {"before the run's first picture", Steady(1000, 1, 5), 985, Picture{960, 0, kSettled}},
      {"a lost frame's place counts the picture before it", lost, 1130, Picture{1120, 3, kSettled}},
      {"after a lost frame", lost, 1170, Picture{1160, 4, kSettled}},
      {"lost frames leave the period", lost, 1290, Picture{1280, 5, kOpen}},
      {"a camera silent for a second", Steady(1000, 1, 5), 2170, Picture{2160, 5, kOpen}},
      {"50p", Steady(1000, 1, 5, 20), 1119, Picture{1100, 5, kOpen}},
      {"30 fps: the period keeps its fraction", thirty, 300, Picture{300, 6, kOpen}},
      {"across the wrap of the tick", Steady(0xFFFFFF88u, 1, 4), 0x30u, Picture{0x28u, 4, kOpen}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kv::Picture_Grid grid;
    for (const Picture& p : c.stamped) grid.Taken(p.tick, p.events);
    Expect_Start(grid.Last_At(c.tick), c.start);
  }
}

// A start read long after its signal (queued behind a question while the
// frames ran on), the camera losing pictures right after the signal: its
// count is still the last picture's that came at or before the signal, and
// settled, however many pictures came since.
TEST(PictureGrid, AStartReadLongAfterItsSignalCountsThePicturesThatCame) {
  constexpr uint32_t kFirst = 0xFFFF0000u;  // across the wrap of the tick
  struct Case {
    const char* what;
    double period;
    int lost;       // places after the signal whose pictures never came
    int pause_ms;   // then the camera pauses
    double wait_s;  // the start is read this long after its signal
  } cases[] = {
      {"25 fps, 10 pictures lost", 40, 10, 0, 2},
      {"60 fps, 10 pictures lost", 1000.0 / 60, 10, 0, 2},
      {"25 fps, a 3 s pause", 40, 0, 3000, 5},
      {"60 fps, pictures lost and a pause", 1000.0 / 60, 10, 1500, 5},
      {"60 fps, read after a minute", 1000.0 / 60, 10, 0, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto at = [&](int n) { return kFirst + uint32_t(std::llround(n * c.period)); };
    constexpr int kAt = 100;  // the signal comes 3 ms after picture kAt was taken
    const uint32_t signal = at(kAt) + 3;
    kv::Picture_Grid grid;
    int32_t events = 0;
    for (int n = 0; kv::TickDiff(at(n), signal) <= int32_t(c.wait_s * 1000); ++n) {
      if (n > kAt && n <= kAt + c.lost) continue;
      if (n > kAt && kv::TickDiff(at(n), signal) < c.pause_ms) continue;
      grid.Taken(at(n), ++events);
    }
    ASSERT_GT(events, kAt + 1 + kv::Picture_Grid::kPeriodPictures);
    Expect_Start(grid.Last_At(signal), Picture{at(kAt), kAt + 1, kSettled});
  }
}

// Waited past every picture kept: the count is counted back along the grid,
// where the pictures lost meanwhile count as if they had come. It is a guess,
// never settled, and the pictures still to come leave it as it is.
TEST(PictureGrid, AStartOlderThanEveryPictureKeptIsAGuess) {
  kv::Picture_Grid grid;
  constexpr int kLost = 10, kAt = 50;
  const uint32_t signal = 1000 + kAt * 40 + 5;
  int32_t events = 0;
  for (int n = 0; n <= kAt + kLost + kv::Picture_Grid::kLateStartPictures; ++n)
    if (n <= kAt || n > kAt + kLost) grid.Taken(1000 + uint32_t(n * 40), ++events);
  const std::optional<Picture> start = grid.Last_At(signal);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->tick, 1000u + kAt * 40);
  EXPECT_EQ(start->basis, kGuessed);
  EXPECT_EQ(start->events, kAt + 1 - kLost) << "the lost places counted as pictures";
  kv::Start_Count count(signal, start->events, start->basis);
  EXPECT_FALSE(count.Taken(
      1000 + uint32_t((kAt + kLost + kv::Picture_Grid::kLateStartPictures + 1) * 40), events + 1));
  EXPECT_EQ(count.Events(), start->events);
  EXPECT_FALSE(count.Settled());

  grid.Clear();  // a new run: its first pictures are kept again
  grid.Taken(90000, 1);
  Expect_Start(grid.Last_At(89000), Picture{89000, 0, kSettled});
}

TEST(PictureGrid, ThePeriodIsTheStampsOwnAndANewRunForgetsThem) {
  kv::Picture_Grid grid;
  EXPECT_FALSE(grid.Period());
  // More pictures than are kept, one of them lost, one stamped late.
  std::vector<Picture> pictures = Steady(5000, 1, 60);
  pictures.erase(pictures.begin() + 50);
  pictures[55].tick += 7;
  for (const Picture& p : pictures) grid.Taken(p.tick, p.events);
  ASSERT_TRUE(grid.Period());
  EXPECT_DOUBLE_EQ(*grid.Period(), 40.0);
  const Picture last = pictures.back();
  EXPECT_EQ(grid.Last_At(last.tick + 100)->tick, last.tick + 80);

  grid.Clear();
  EXPECT_FALSE(grid.Last_At(last.tick + 100));
  grid.Taken(9000, 1);
  EXPECT_FALSE(grid.Period());
  EXPECT_EQ(grid.Last_At(9500)->tick, 9000u);
}

// A camera at 50 frames a second whose pictures come in order, some never
// (lost on the way, a camera that paused), some late, and a start whose
// signal falls among them. Its count, as the grid gives it when the start is
// read and as the pictures still to come settle it, is that of the last
// picture that came at or before the signal, one less than the first after
// it: so the frame-count race time of that picture is never below 0.
TEST(StartCount, IsTheLastPictureThatCameAtOrBeforeTheSignal) {
  constexpr uint32_t kFirst = 5000;  // frame 0 was taken at this tick
  constexpr int kPeriod = 20, kFrames = 80;
  constexpr uint32_t kSignal = kFirst + 40 * kPeriod + 5;  // 5 ms after frame 40
  auto range = [](int from, int to) {
    std::set<int> frames;
    for (int n = from; n <= to; ++n) frames.insert(n);
    return frames;
  };
  struct Case {
    const char* what;
    std::set<int> lost;  // frames that never come
    int on_the_way;      // the frames taken last before the signal come after it is read
  } cases[] = {
      {"every picture in time", {}, 0},
      {"two pictures on their way", {}, 2},
      {"pictures lost right before the start", range(37, 40), 0},
      {"pictures lost right after the start", range(41, 44), 0},
      {"on their way, then lost", range(39, 41), 2},
      {"a 200 ms gap up to the start", range(31, 40), 0},
      {"a camera that paused for 300 ms", range(31, 45), 0},
      {"a camera that paused for a second", range(30, 79), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The pictures that come, in order, with their counts.
    std::vector<Picture> come;
    int32_t expected = 0;
    for (int n = 0; n < kFrames; ++n) {
      if (c.lost.count(n)) continue;
      const Picture p{kFirst + uint32_t(n * kPeriod), int32_t(come.size()) + 1};
      come.push_back(p);
      if (kv::TickDiff(p.tick, kSignal) <= 0) expected = p.events;
    }
    kv::Picture_Grid grid;
    size_t stamped = 0;
    for (; stamped < come.size(); ++stamped) {
      const int32_t until = kv::TickDiff(kSignal, come[stamped].tick);
      if (until < c.on_the_way * kPeriod) break;
      grid.Taken(come[stamped].tick, come[stamped].events);
    }
    const std::optional<Picture> start = grid.Last_At(kSignal);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->tick, kFirst + 40 * kPeriod) << "the start's tick is the grid's";
    EXPECT_LE(start->events, expected) << "never the count of a picture that has not come";
    kv::Start_Count count(kSignal, start->events, start->basis);
    for (size_t i = stamped; i < come.size(); ++i) count.Taken(come[i].tick, come[i].events);
    EXPECT_EQ(count.Events(), expected);
    const auto after = std::find_if(come.begin(), come.end(), [&](const Picture& p) {
      return kv::TickDiff(p.tick, kSignal) > 0;
    });
    if (after == come.end()) {
      EXPECT_FALSE(count.Settled()) << "no picture after the start came";
      continue;
    }
    EXPECT_TRUE(count.Settled());
    EXPECT_EQ(after->events - count.Events(), 1);
  }
}

// What the pictures that come do to a start's count, by what was known of
// it when the start was written.
TEST(StartCount, OnlyAnOpenCountIsSettledByThePicturesThatCome) {
  struct Taken {
    uint32_t tick;
    int32_t events;
    bool changed;
  };
  struct Case {
    const char* what;
    kv::Count_Basis basis;  // the count is 50, the signal at 1000
    std::vector<Taken> pictures;
    int32_t events;
    kv::Count_Basis after;
  } cases[] = {
      {"a picture at or before the signal that came late",
       kOpen,
       {{990, 51, true}, {1000, 52, true}, {1020, 53, false}},
       52,
       kSettled},
      // Pictures handled before the count was made never reach it.
      {"the first picture after the signal fixes it at one less",
       kOpen,
       {{1020, 55, true}},
       54,
       kSettled},
      {"the camera started again: it counts from 1",
       kOpen,
       {{990, 51, true}, {2000, 1, false}, {2020, 52, false}},
       51,
       kSettled},
      {"settled", kSettled, {{990, 51, false}, {1020, 60, false}}, 50, kSettled},
      {"guessed: nothing to come tells more",
       kGuessed,
       {{990, 51, false}, {1020, 60, false}},
       50,
       kGuessed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kv::Start_Count count(1000, 50, c.basis);
    for (const Taken& p : c.pictures) EXPECT_EQ(count.Taken(p.tick, p.events), p.changed);
    EXPECT_EQ(count.Events(), c.events);
    EXPECT_EQ(count.Basis(), c.after);
  }
}

}  // namespace
