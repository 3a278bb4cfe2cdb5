// The last picture the camera took at or before a start's tick, from the
// pictures stamped so far.
#include "capture/picture_grid.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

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
    std::optional<Picture> start;
  } cases[] = {
      {"no picture yet", {}, 5000, std::nullopt},
      {"no period yet: the newest picture", Steady(1000, 1, 2), 1100, Picture{1040, 2}},
      {"no period yet, both stamped after the tick", Steady(1000, 1, 2), 990, std::nullopt},
      {"the newest picture stamped", Steady(1000, 1, 5), 1170, Picture{1160, 5}},
      {"exactly on the newest stamp", Steady(1000, 1, 5), 1160, Picture{1160, 5}},
      {"one picture on its way", Steady(1000, 1, 5), 1201, Picture{1200, 6}},
      {"a ms before the picture on its way", Steady(1000, 1, 5), 1199, Picture{1160, 5}},
      {"exactly on the picture on its way", Steady(1000, 1, 5), 1200, Picture{1200, 6}},
      {"several on their way", Steady(1000, 1, 5), 1359, Picture{1320, 9}},
      {"pictures stamped after the tick was read", Steady(1000, 1, 5), 1130, Picture{1120, 4}},
      {"before every kept picture: counted back", Steady(1000, 11, 5), 985, Picture{960, 10}},
      {"before the run's first picture", Steady(1000, 1, 5), 985, std::nullopt},
      {"a lost frame's place counts the picture before it", lost, 1130, Picture{1120, 3}},
      {"after a lost frame", lost, 1170, Picture{1160, 4}},
      {"lost frames leave the period", lost, 1290, Picture{1280, 7}},
      {"a camera silent for a second: the count stays", Steady(1000, 1, 5), 2170, Picture{2160, 5}},
      {"25i: whole frames, never the second field", Steady(1000, 1, 5), 1180, Picture{1160, 5}},
      {"50p", Steady(1000, 1, 5, 20), 1119, Picture{1100, 6}},
      {"30 fps: the period keeps its fraction", thirty, 300, Picture{300, 10}},
      {"across the wrap of the tick", Steady(0xFFFFFF88u, 1, 4), 0x30u, Picture{0x28u, 5}},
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

}  // namespace
