/*
 * Checks how a Cls_lane marker draws into the shared overlay picture and how it answers questions
 * about itself. Each drawing test builds an OverlayScene, adds lanes at a position (some with a
 * time), draws them into g_Obj_Graphics and reads pixels back. From those pixels it measures the
 * circle's box, its fill and outline colours, the number glyph and the dotted band beside it.
 * Other tests cover the text settings of a recreated picture, the number font, the hit test and
 * clearing a lane's result.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/station_settings.h"
#include "imaging/cls_lane.h"
#include "support/overlay_scene.h"

using kvtest::kKey;
using kvtest::OverlayScene;
using kvtest::Rgb;

namespace {

constexpr kv::ColorRef kLightGrey = Rgb(200, 200, 200);
constexpr kv::ColorRef kDarkGrey = Rgb(120, 120, 120);
constexpr kv::ColorRef kBlue = Rgb(0, 0, 255);
constexpr kv::ColorRef kRed = Rgb(255, 0, 0);
constexpr kv::ColorRef kWhite = Rgb(255, 255, 255);
constexpr kv::ColorRef kBlack = Rgb(0, 0, 0);

struct Box {
  // Starts inverted so that the first pixel found sets all four edges; a right edge still at -1
  // means nothing was drawn in the region.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// Bounds of the pixels in the region that are not the key colour.
Box Drawn_Box(int x0, int y0, int x1, int y1) {
  Box b;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (OverlayScene::Pixel(x, y) != kKey) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

int Count(int x0, int y0, int x1, int y1, kv::ColorRef colour) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += OverlayScene::Pixel(x, y) == colour;
  return n;
}

// First and last column of a colour in one row, or {-1, -1}.
std::pair<int, int> Span_Of(int y, kv::ColorRef colour) {
  int first = -1, last = -1;
  for (int x = 0; x < g_Obj_Graphics.Width(); ++x)
    if (OverlayScene::Pixel(x, y) == colour) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

}  // namespace

TEST(LaneMarker, NoTimeMarkerDrawsGreyCircleNumberAndTickBand) {
  OverlayScene scene(400, 120);
  Cls_lane& lane = scene.Add_Lane(0, 100, 50);
  lane.Draw_lane(g_Obj_Graphics.hDC(), false);

  // The circle fills the box (88, 38)-(113, 63), right and bottom exclusive;
  // its left half is measured below the tick band too.
  const Box circle = Drawn_Box(60, 20, 140, 61);
  // The box is 25 wide around x = 100: 100 - 12.5 = 87.5 rounds to 88, and the exclusive right
  // edge 113 leaves 112 as the last drawn column.
  EXPECT_EQ(circle.left, 88);
  EXPECT_EQ(circle.right, 112);
  EXPECT_EQ(circle.top, 38);
  // Rows 62 to 64 carry the band from x = 101, so the bottom edge is read only in columns up to
  // 100, where just the circle reaches.
  EXPECT_EQ(Drawn_Box(60, 20, 100, 80).bottom, 62);
  EXPECT_EQ(OverlayScene::Pixel(92, 50), kLightGrey);
  // The circle's leftmost column on its middle row is outline, while (92, 50) lies in the fill.
  EXPECT_EQ(OverlayScene::Pixel(circle.left, 50), kDarkGrey);
  EXPECT_GT(Count(95, 42, 105, 58, kDarkGrey), 10) << "the number in the outline colour";

  // Three dotted rows from x = 300 to just short of the centre column.
  for (int y : {62, 63, 64}) {
    EXPECT_EQ(Span_Of(y, kRed), std::make_pair(101, 300)) << "row " << y;
  }
  for (int y : {61, 65}) EXPECT_EQ(Span_Of(y, kRed).first, -1) << "row " << y;
  // The band's ends are recorded as points: the second is the centre column on the band's bottom
  // row, and the first is the far end at 300.
  EXPECT_EQ(lane.Second_Point().x, 100);
  EXPECT_EQ(lane.First_Point().x, 300);
  EXPECT_EQ(lane.Second_Point().y, 64);
}

TEST(LaneMarker, FlippedBandRunsToTheLeftAndFollowsTheLineLength) {
  OverlayScene scene(400, 120);
  // With a length of 150, a band flipped left from 300 starts at 150.
  kv::Station().Lane_Line_Length = 150;
  scene.Add_Lane(3, 300, 50).Draw_lane(g_Obj_Graphics.hDC(), true);
  // Dots of three: the last dot before the centre column may fall in a gap.
  EXPECT_EQ(Span_Of(64, kRed).first, 150);
  EXPECT_GE(Span_Of(64, kRed).second, 294);
  EXPECT_LE(Span_Of(64, kRed).second, 299);

  // Cut off at the picture's edge when it would reach past it.
  OverlayScene edge(400, 120);
  edge.Add_Lane(0, 100, 50).Draw_lane(g_Obj_Graphics.hDC(), true);
  // From 100, a 150-long band would reach x = -50, so it stops at the left edge and still ends one
  // column short of the centre.
  EXPECT_LE(Span_Of(64, kRed).first, 5);
  EXPECT_EQ(Span_Of(64, kRed).second, 99);
}

TEST(LaneMarker, BoxRoundsHalvesToEven) {
  auto draw = [](int32_t x) {
    OverlayScene scene(300, 100);
    scene.Add_Lane(5, x, 50, 65432).Draw_lane(g_Obj_Graphics.hDC(), false);
    return OverlayScene::Upright();
  };
  const QImage at100 = draw(100);
  EXPECT_EQ(draw(101), at100) << "101 - 12.5 rounds to 88 as 100 - 12.5 does";
  // 102 - 12.5 = 89.5 rounds to the even 90, so the marker moves.
  EXPECT_NE(draw(102), at100);
}

TEST(LaneMarker, ColoursFollowTheResult) {
  struct Case {
    int32_t time;
    kv::ColorRef fill, outline;
  };
  // Times 0 and 999999999 give the grey no-time look; of the tested times, 65432 and 100000000
  // give a blue outline, 100000001 to 100000003 a red one, and -5 and 1000000000 a black one.
  const Case cases[] = {
      {0, kLightGrey, kDarkGrey},   {999999999, kLightGrey, kDarkGrey},
      {65432, kWhite, kBlue},       {100000000, kWhite, kBlue},
      {100000001, kWhite, kRed},    {100000002, kWhite, kRed},
      {100000003, kWhite, kRed},    {-5, kWhite, kBlack},
      {1000000000, kWhite, kBlack},
  };
  for (const Case& c : cases) {
    OverlayScene scene(200, 100);
    scene.Add_Lane(1, 100, 50, c.time).Draw_lane(g_Obj_Graphics.hDC(), false);
    const Box circle = Drawn_Box(60, 20, 140, 61);
    EXPECT_EQ(OverlayScene::Pixel(92, 50), c.fill) << c.time;
    EXPECT_EQ(OverlayScene::Pixel(circle.left, 50), c.outline) << c.time;
    // Black outlines get no number check; the next test shows that a time such as -1 leaves the
    // number in the previous marker's text colour.
    if (c.outline != kBlack) EXPECT_GT(Count(95, 42, 105, 58, c.outline), 5) << c.time;
  }
}

TEST(LaneMarker, TimeOutsideEveryStateKeepsThePreviousTextColour) {
  OverlayScene scene(200, 140);
  scene.Add_Lane(2, 50, 30, 100000002).Draw_lane(g_Obj_Graphics.hDC(), false);
  scene.Add_Lane(4, 50, 100, -1).Draw_lane(g_Obj_Graphics.hDC(), false);
  // The second marker's number, around (50, 100), is drawn in the red left over from the first
  // marker.
  EXPECT_GT(Count(45, 92, 55, 108, kRed), 5);
}

// A no-time marker leaves its context's text mode transparent; a picture
// made afterwards must draw text on an opaque background again, even when
// its context happens to reuse the old one's memory.
TEST(LaneMarker, ARecreatedPictureStartsWithFreshTextSettings) {
  cDIBSection picture;
  for (int round = 0; round < 8; ++round) {
    // Create is called again on the same object each round, so a context that reuses earlier
    // memory must still start opaque with text colour 0.
    ASSERT_TRUE(picture.Create(40, 40));
    const kv::Text_State& fresh = kv::Text_Attributes(picture.hDC());
    EXPECT_EQ(fresh.bk_mode, kv::kBkOpaque) << round;
    EXPECT_EQ(fresh.text_color, 0u) << round;
    // Leaves a transparent mode and a non-zero colour behind for the next round to catch.
    kv::Text_Attributes(picture.hDC()) = {kv::kBkTransparent, 0xFF0000, 0};
  }
}

TEST(LaneMarker, NumberFontDependsOnTheNumberOfCharacters) {
  struct Case {
    QString text;
    int height, width;
  };
  // One character gives an 18 by 8 font and two characters give 14 by 6, whether the characters
  // are digits or a sign.
  for (const Case& c : {Case{"7", 18, 8}, Case{"0", 18, 8}, Case{"12", 14, 6}, Case{"-3", 14, 6}}) {
    const kv::Logical_Font f = Cls_lane::Number_Font(c.text);
    EXPECT_EQ(f.face, "Arial");
    EXPECT_EQ(f.height, c.height) << c.text.toStdString();
    EXPECT_EQ(f.width, c.width) << c.text.toStdString();
    EXPECT_EQ(f.weight, 600);
  }
  // The bigger font draws a taller glyph.
  OverlayScene scene(200, 100);
  // Time 65432 draws both numbers in blue, so each glyph's height can be counted as rows holding
  // blue.
  scene.Add_Lane(7, 50, 50, 65432).Draw_lane(g_Obj_Graphics.hDC(), false);
  scene.Add_Lane(12, 150, 50, 65432).Draw_lane(g_Obj_Graphics.hDC(), false);
  auto glyph_rows = [](int x0) {
    int rows = 0;
    for (int y = 40; y <= 60; ++y) rows += Count(x0, y, x0 + 10, y, kBlue) > 0;
    return rows;
  };
  // Counts rows 40 to 60 that hold blue in an 11-column strip starting at x0; the one-character 7
  // spans more rows than the two-character 12.
  EXPECT_GT(glyph_rows(45), glyph_rows(145));
}

TEST(LaneMarker, WithinIsStrictAtHalfTheBox) {
  Cls_lane lane;
  lane.Lane_pos_X(100);
  lane.Lane_pos_Y(50);
  struct Case {
    float x, y;
    bool inside;
  };
  // Half the box is 12.5: an offset of 12.4 counts as inside and 12.5 as outside, on either side
  // and on both axes.
  for (const Case& c : {Case{112.4f, 50, true}, Case{112.5f, 50, false}, Case{87.6f, 50, true},
                        Case{87.5f, 50, false}, Case{100, 62.4f, true}, Case{100, 37.5f, false},
                        Case{100, 50, true}}) {
    EXPECT_EQ(lane.Within(c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

TEST(LaneMarker, ClearRankKeepsPositionAndNumber) {
  Cls_lane lane;
  lane.Lane_number(9);
  lane.Lane_pos_X(40);
  lane.Lane_pos_Y(60);
  lane.time(12345);
  lane.click_time(777u);
  lane.Field(31);
  // Resets the time, click time and field to zero, while the number and position set above
  // survive.
  lane.Clear_Rank();
  EXPECT_EQ(lane.time(), 0);
  EXPECT_EQ(lane.click_time(), 0u);
  EXPECT_EQ(lane.Field(), 0);
  EXPECT_EQ(lane.Lane_number(), 9);
  EXPECT_EQ(lane.X(), 40);
  EXPECT_EQ(lane.Y(), 60);
}
