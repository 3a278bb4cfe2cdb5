// The last picture the camera took at or before a start's tick, from the
// pictures stamped so far, and the start's frame count as the pictures that
// come settle it.
#include "capture/picture_grid.h"
#include "capture/start_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "platform/clock.h"

namespace {

using Picture = kv::Grid_Picture;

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
    std::optional<Picture> start;  // with whether a picture after the tick is known
  } cases[] = {
      {"no picture yet", {}, 5000, std::nullopt},
      {"no period yet: the newest picture", Steady(1000, 1, 2), 1100, Picture{1040, 2, false}},
      {"no period yet, both stamped after the tick", Steady(1000, 1, 2), 990, std::nullopt},
      {"the newest picture stamped", Steady(1000, 1, 5), 1170, Picture{1160, 5, false}},
      {"exactly on the newest stamp", Steady(1000, 1, 5), 1160, Picture{1160, 5, false}},
      // The pictures on their way add no count until they come.
      {"one picture on its way", Steady(1000, 1, 5), 1201, Picture{1200, 5, false}},
      {"a ms before the picture on its way", Steady(1000, 1, 5), 1199, Picture{1160, 5, false}},
      {"exactly on the picture on its way", Steady(1000, 1, 5), 1200, Picture{1200, 5, false}},
      {"several on their way", Steady(1000, 1, 5), 1359, Picture{1320, 5, false}},
      {"pictures stamped after the tick was read", Steady(1000, 1, 5), 1130,
       Picture{1120, 4, true}},
      {"before every kept picture: counted back", Steady(1000, 11, 5), 985, Picture{960, 10, true}},
      {"before the run's first picture", Steady(1000, 1, 5), 985, std::nullopt},
      {"a lost frame's place counts the picture before it", lost, 1130, Picture{1120, 3, true}},
      {"after a lost frame", lost, 1170, Picture{1160, 4, true}},
      {"lost frames leave the period", lost, 1290, Picture{1280, 5, false}},
      {"a camera silent for a second", Steady(1000, 1, 5), 2170, Picture{2160, 5, false}},
      {"50p", Steady(1000, 1, 5, 20), 1119, Picture{1100, 5, false}},
      {"30 fps: the period keeps its fraction", thirty, 300, Picture{300, 6, false}},
      {"across the wrap of the tick", Steady(0xFFFFFF88u, 1, 4), 0x30u, Picture{0x28u, 4, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kv::Picture_Grid grid;
    for (const Picture& p : c.stamped) grid.Taken(p.tick, p.events);
    const std::optional<Picture> start = grid.Last_At(c.tick);
    ASSERT_EQ(start.has_value(), c.start.has_value());
    if (!start) continue;
    EXPECT_EQ(start->tick, c.start->tick);
    EXPECT_EQ(start->events, c.start->events);
    EXPECT_EQ(start->settled, c.start->settled);
  }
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
    kv::Start_Count count(kSignal, start->events, start->settled);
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

TEST(StartCount, ANewRunOfTheCameraLeavesTheCountAsItWas) {
  kv::Start_Count count(1000, 50, false);
  EXPECT_TRUE(count.Taken(990, 51)) << "a picture at or before the signal that came late";
  EXPECT_FALSE(count.Taken(2000, 1)) << "the camera started again: it counts from 1";
  EXPECT_TRUE(count.Settled());
  EXPECT_EQ(count.Events(), 51);
  EXPECT_FALSE(count.Taken(2020, 52));
  EXPECT_EQ(count.Events(), 51);
}

}  // namespace
