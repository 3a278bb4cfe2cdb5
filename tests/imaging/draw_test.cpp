/*
 * Checks the anti-aliased line drawer and the rectangle, line and ellipse helpers by drawing onto
 * small in-memory pictures and reading pixels back. Each test builds a Canvas, a DIB section
 * filled with one colour, and passes its device context to the drawing call. It then compares
 * single pixels, the set of changed pixels, or the raw bytes of two pictures. Colours are ColorRef
 * values with red in the low byte, and the expected values are written that way.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "core/vb.h"
#include "imaging/api_draw.h"
#include "imaging/dib_section.h"
#include "imaging/wu_lines.h"

using Tolvi_WuLines::Wu_Point;

namespace {

// ColorRef keeps red in the low byte and blue in the third, as the Wu_Split_Colour check below
// shows; these three values are the same in every byte, so that order does not matter for them.
constexpr kv::ColorRef kBlack = 0, kWhite = 0xFFFFFF, kGrey = 0x808080;

struct Canvas {
  // A failed Create is reported as a test failure but does not stop the constructor, so the fill
  // and later reads still run.
  explicit Canvas(int w = 48, int h = 48, kv::ColorRef fill = kBlack) {
    EXPECT_TRUE(dib.Create(w, h));
    dib.Fill_with_RGB(int32_t(fill));
  }
  kv::DeviceContext* dc() { return dib.hDC(); }
  kv::ColorRef at(int x, int y) { return dib.hDC()->GetPixel(x, y); }
  // Every pixel that is not `background`.
  std::set<std::pair<int, int>> Changed(kv::ColorRef background = kBlack) {
    // The result holds ordered (x, y) pairs so tests can compare whole sets with EXPECT_EQ; each
    // call reads all Width times Height pixels through GetPixel, 2304 reads on the default 48 by
    // 48 canvas.
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < dib.Height(); ++y)
      for (int x = 0; x < dib.Width(); ++x)
        if (at(x, y) != background) s.insert({x, y});
    return s;
  }
  // Copies SizeImage bytes of the pixel buffer so two pictures can be compared byte for byte.
  QByteArray Bytes() {
    return QByteArray(reinterpret_cast<const char*>(dib.DIBSectionBitsPtr()), dib.SizeImage());
  }
  cDIBSection dib;
};

// Full intensity in all three channels, which Wu_Colour_From_Parts turns into kWhite.
Wu_Colour_Parts White() {
  return {255, 255, 255};
}

}  // namespace

// At ratio 0 the blend returns the first channel; at 0.5, 1.5 becomes 2 and 127.5 becomes 128, the
// even neighbour each time, while 150 is exact.
TEST(WuLine, BlendChannelRoundsHalfToEven) {
  EXPECT_EQ(Tolvi_WuLines::Wu_Blend_Channel(200, 100, 0.5f), 150);
  EXPECT_EQ(Tolvi_WuLines::Wu_Blend_Channel(1, 2, 0.5f), 2);
  EXPECT_EQ(Tolvi_WuLines::Wu_Blend_Channel(255, 0, 0.5f), 128);
  EXPECT_EQ(Tolvi_WuLines::Wu_Blend_Channel(255, 0, 0.0f), 255);
  // Splitting 0x112233 puts the low byte in Red, and recombining gives the same value back.
  Wu_Colour_Parts parts;
  Tolvi_WuLines::Wu_Split_Colour(parts, 0x112233);
  EXPECT_EQ(parts.Red, 0x33);
  EXPECT_EQ(parts.Green, 0x22);
  EXPECT_EQ(parts.Blue, 0x11);
  EXPECT_EQ(Tolvi_WuLines::Wu_Colour_From_Parts(parts), 0x112233);
}

// A width-2 horizontal line from x 10 to 30 covers rows 19 and 20, both ends included, at full
// colour, and no other pixel changes.
TEST(WuLine, HorizontalWidthTwoCoversTwoRows) {
  Canvas c;
  Tolvi_WuLines::Draw_Wu_Line(c.dc(), Wu_Point{10, 20}, Wu_Point{30, 20}, White(), 2, false);
  std::set<std::pair<int, int>> expected;
  for (int x = 10; x <= 30; ++x) expected.insert({x, 19}), expected.insert({x, 20});
  EXPECT_EQ(c.Changed(), expected);
  EXPECT_EQ(c.at(10, 19), kWhite);
  EXPECT_EQ(c.at(30, 20), kWhite);
}

TEST(WuLine, ShallowWidthOneMixesBothEdgePixels) {
  Canvas c;
  Tolvi_WuLines::Draw_Wu_Line(c.dc(), Wu_Point{0, 0}, Wu_Point{4, 1}, White(), 1, false);
  // p = x / 4: the upper pixel gets 1 - f of the line, the lower f.
  const kv::ColorRef expected[5][2] = {{kWhite, kBlack},
                                       {0xBFBFBF, 0x404040},  // 191.25, 63.75
                                       {kGrey, kGrey},        // 127.5 rounds to 128 both
                                       {0x404040, 0xBFBFBF},
                                       {kWhite, kBlack}};  // p = 1: yc = 1, f = 0
  for (int x = 0; x <= 4; ++x) {
    // At x 4 the exact row is 1, so the checked pair moves down to rows 1 and 2, and row 0 must
    // stay black.
    const int yc = x == 4 ? 1 : 0;
    EXPECT_EQ(c.at(x, yc), expected[x][0]) << x;
    EXPECT_EQ(c.at(x, yc + 1), expected[x][1]) << x;
  }
  EXPECT_EQ(c.at(4, 0), kBlack);
}

// A steep width-1 dashed line down column 5 keeps rows 0 to 8 and 20 to 29 and leaves rows 9 to 19
// and 30 to 40 black.
TEST(WuLine, DashedSteepLineDrawsNineThenTenOfEveryTwentyOne) {
  Canvas c;
  Tolvi_WuLines::Draw_Wu_Line(c.dc(), Wu_Point{5, 0}, Wu_Point{5, 40}, White(), 1, true);
  for (int y = 0; y <= 40; ++y) {
    const bool drawn = (y <= 8) || (y >= 20 && y <= 29);
    EXPECT_EQ(c.at(5, y), drawn ? kWhite : kBlack) << y;
  }
  // A shallow line is never dashed.
  Canvas s;
  // The same dashed call along a row draws all 41 pixels.
  Tolvi_WuLines::Draw_Wu_Line(s.dc(), Wu_Point{0, 5}, Wu_Point{40, 5}, White(), 1, true);
  for (int x = 0; x <= 40; ++x) EXPECT_EQ(s.at(x, 5), kWhite) << x;
}

// Swapping the end points must give byte-identical pictures for shallow, steep, diagonal and
// rising lines at widths 1 to 3, so the result may not depend on which end the drawer starts from.
TEST(WuLine, EitherPointOrderDrawsTheSamePixels) {
  const std::pair<Wu_Point, Wu_Point> lines[] = {
      {{3, 4}, {40, 17}}, {{40, 3}, {7, 44}}, {{10, 10}, {30, 30}}, {{2, 40}, {45, 1}}};
  for (const auto& [a, b] : lines) {
    for (int16_t width : {1, 2, 3}) {
      Canvas one, two;
      Tolvi_WuLines::Draw_Wu_Line(one.dc(), a, b, {0, 200, 100}, width, false);
      Tolvi_WuLines::Draw_Wu_Line(two.dc(), b, a, {0, 200, 100}, width, false);
      EXPECT_EQ(one.Bytes(), two.Bytes());
    }
  }
}

TEST(WuLine, PixelsOutsideThePictureAreLeftAlone) {
  Canvas c(20, 20);
  const QByteArray before = c.Bytes();
  // Wholly outside, on every side.
  Tolvi_WuLines::Draw_Wu_Line(c.dc(), Wu_Point{-50, -10}, Wu_Point{-5, -3}, White(), 3, false);
  Tolvi_WuLines::Draw_Wu_Line(c.dc(), Wu_Point{25, 0}, Wu_Point{30, 19}, White(), 3, false);
  Tolvi_WuLines::Draw_Wu_Line(c.dc(), Wu_Point{0, 22}, Wu_Point{19, 40}, White(), 2, true);
  EXPECT_EQ(c.Bytes(), before);
  // Partly outside: only the inside part is drawn.
  Tolvi_WuLines::Draw_Wu_Line(c.dc(), Wu_Point{-10, 5}, Wu_Point{30, 5}, White(), 1, false);
  // A line from x -10 to 30 on row 5 is clipped to exactly the 20 pixels of that row inside the
  // picture.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(c.at(x, 5), kWhite);
  EXPECT_EQ(c.Changed().size(), 20u);
}

// Points 60000 apart exceed what 16 bits hold, and the call throws vb::Error with number 6 instead
// of drawing.
TEST(WuLine, CoordinatesBeyondSixteenBitsRaiseOverflow) {
  Canvas c(8, 8);
  try {
    Tolvi_WuLines::Draw_Wu_Line(c.dc(), Wu_Point{-30000, 0}, Wu_Point{30000, 1}, White(), 1, false);
    FAIL() << "no error raised";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.number, 6);
  }
  // Equal points and a missing context draw nothing.
  Tolvi_WuLines::Draw_Wu_Line(c.dc(), Wu_Point{3, 3}, Wu_Point{3, 3}, White(), 2, false);
  Tolvi_WuLines::Draw_Wu_Line(nullptr, Wu_Point{0, 0}, Wu_Point{3, 3}, White(), 2, false);
  // Checked after the throw, so it also confirms the failed call left no pixels behind.
  EXPECT_TRUE(c.Changed().empty());
}

// A grey fill and a grey pen with corners (0,0) and (13,7) turn every pixel of the 13 by 7 white
// picture grey, so the exclusive far corner covers the picture exactly; the call returns 1.
TEST(ApiDraw, ClearingRectangleCoversThePictureExactly) {
  Canvas c(13, 7, kWhite);
  EXPECT_EQ(modAPIDraw::Draw_Rectangle(c.dc(), {0, 0}, {13, 7}, int32_t(kGrey), 8, 0, 0, 1,
                                       int32_t(kGrey)),
            1);
  EXPECT_TRUE(c.Changed(kGrey).empty());
}

// Corners 12 apart give an outline from x 14 to 25 and y 9 to 20, because the far corner is
// exclusive; the inside stays black instead of taking the 0xFFFFFF fill.
TEST(ApiDraw, HollowSelectionBoxIsTwelvePixelsSquare) {
  Canvas c(40, 40);
  const int x = 20, y = 15;
  modAPIDraw::Draw_Rectangle(c.dc(), {x - 6, y - 6}, {x - 6 + 12, y - 6 + 12}, 0xFFFFFF, 8, 1, 0, 1,
                             0xFF0000);
  std::set<std::pair<int, int>> expected;
  for (int i = 0; i < 12; ++i) {
    expected.insert({x - 6 + i, y - 6});
    expected.insert({x - 6 + i, y + 5});
    expected.insert({x - 6, y - 6 + i});
    expected.insert({x + 5, y - 6 + i});
  }
  EXPECT_EQ(c.Changed(), expected);
  EXPECT_EQ(c.at(x - 6, y - 6), 0xFF0000u);
}

// A 4-pixel pen on the edge at 10 covers 8 to 11, two pixels on each side; at the exclusive far
// edge 30, whose last column is 29, it covers 27 to 30.
TEST(ApiDraw, WidePenBandIsCentredOnTheOutline) {
  Canvas c(40, 40);
  // Corners given in reverse order are the same rectangle.
  modAPIDraw::Draw_Rectangle(c.dc(), {30, 30}, {10, 10}, 0, 8, 1, 0, 4, 0x10FFFF);
  std::set<std::pair<int, int>> expected;
  for (int y = 8; y <= 30; ++y)
    for (int x = 8; x <= 30; ++x)
      if (x <= 11 || x >= 27 || y <= 11 || y >= 27) expected.insert({x, y});
  EXPECT_EQ(c.Changed(), expected);
}

// Rectangles wholly above-left, right, below and left of a 10 by 10 picture, some with coordinates
// near two million, leave every byte unchanged.
TEST(ApiDraw, RectanglesOutsideThePictureChangeNothing) {
  Canvas c(10, 10);
  const QByteArray before = c.Bytes();
  for (auto [a, b] : {std::pair<modAPIDraw::POINTAPI, modAPIDraw::POINTAPI>{{-20, -20}, {-1, -1}},
                      {{10, 0}, {30, 10}},
                      {{0, 10}, {10, 2000000}},
                      {{-2000000, 3}, {-5, 4}}})
    modAPIDraw::Draw_Rectangle(c.dc(), a, b, 0xFFFFFF, 8, 0, 0, 1, 0xFFFFFF);
  EXPECT_EQ(c.Bytes(), before);
}

// The dotted line puts three pixels on and three off starting at x 0 and never draws its end point
// at x 20; afterwards the context's pen has its old colour and width again.
TEST(ApiDraw, DottedLineExcludesItsEndAndRestoresThePen) {
  Canvas c(40, 10);
  const kv::GdiObject pen_before = c.dc()->CurrentPen();
  EXPECT_EQ(modAPIDraw::Draw_Line(c.dc(), {0, 2}, {20, 2}, 2, 1, 255), 1);
  for (int x = 0; x <= 20; ++x) {
    const bool on = x < 20 && (x % 6) < 3;
    EXPECT_EQ(c.at(x, 2), on ? 0xFFu : 0u) << x;
  }
  EXPECT_EQ(c.dc()->CurrentPen().color, pen_before.color);
  EXPECT_EQ(c.dc()->CurrentPen().width, pen_before.width);

  Canvas solid(10, 10);
  // A solid diagonal from (1,1) to (8,8) changes exactly (1,1) to (7,7), again without its end; a
  // null context returns 0 instead of 1.
  modAPIDraw::Draw_Line(solid.dc(), {1, 1}, {8, 8}, 0, 1, 0xFFFFFF);
  std::set<std::pair<int, int>> diagonal;
  for (int i = 1; i < 8; ++i) diagonal.insert({i, i});
  EXPECT_EQ(solid.Changed(), diagonal);
  EXPECT_EQ(modAPIDraw::Draw_Line(nullptr, {1, 1}, {8, 8}, 0, 1, 0), 0);
}

TEST(ApiDraw, EllipseFillsInsideItsBox) {
  Canvas c(40, 40);
  modAPIDraw::Draw_Ellipse(c.dc(), {10, 10}, {30, 30}, 0x00FF00, 8, 0, 0, 2, 0x0000FF);
  EXPECT_EQ(c.at(20, 20), 0x00FF00u);  // centre: fill
  EXPECT_EQ(c.at(10, 10), kBlack);     // box corner: outside the ellipse
  EXPECT_EQ(c.at(35, 20), kBlack);
  bool outline = false;
  // Some pixel in columns 9 to 12 on the middle row must carry the outline colour.
  for (int x = 9; x <= 12; ++x) outline |= c.at(x, 20) == 0x0000FFu;
  EXPECT_TRUE(outline);
  // Exactly inside the box, right and bottom exclusive, touching all four
  // sides, with the 2-pixel pen on the inside of the edge.
  const auto changed = c.Changed();
  // Collects the bounding box of the changed pixels while checking mirror symmetry; 39 - x mirrors
  // about 19.5, the middle of pixels 10 to 29.
  int x0 = 99, x1 = -1, y0 = 99, y1 = -1;
  for (auto [x, y] : changed) {
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    // The figure is symmetric about the box's middle both ways.
    EXPECT_TRUE(changed.count({39 - x, y}) && changed.count({x, 39 - y})) << x << "," << y;
  }
  EXPECT_EQ(std::make_tuple(x0, y0, x1, y1), std::make_tuple(10, 10, 29, 29));
  // Columns 10, 11, 28 and 29 on row 20 are the two-pixel outline, and column 12 is already fill.
  for (int x : {10, 11, 28, 29}) EXPECT_EQ(c.at(x, 20), 0x0000FFu) << x;
  EXPECT_EQ(c.at(12, 20), 0x00FF00u);
}

// The same ellipse on a top-down QImage context and on the DIB-section canvas must match pixel for
// pixel, so both row orders place y alike.
TEST(ApiDraw, EllipseLandsAlikeOnBottomUpAndTopDownPictures) {
  QImage plain(30, 30, QImage::Format_BGR888);
  plain.fill(Qt::black);
  kv::DeviceContext top_down(&plain, false);
  Canvas c(30, 30);
  for (kv::DeviceContext* dc : {&top_down, c.dc()})
    modAPIDraw::Draw_Ellipse(dc, {3, 5}, {26, 20}, 0x00FF00, 8, 0, 0, 2, 0x0000FF);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(top_down.GetPixel(x, y), c.at(x, y)) << x << "," << y;
}
