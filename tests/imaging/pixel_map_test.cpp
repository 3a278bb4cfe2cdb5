// Filling a picture from another through a map of byte offsets: nearest-
// pixel stretches either way, bottom-up sources and destinations, block and
// pixel-by-pixel copies, and maps that reach outside the source.
#include "imaging/pixel_map.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <vector>

#include "imaging/dib_section.h"

namespace {

// Red = column, green = row.
kv::ColorRef Coord(int x, int y) {
  return static_cast<kv::ColorRef>((x & 0xFF) | ((y & 0xFF) << 8));
}

// The nearest-pixel stretch of a whole bottom-up picture over a box.
void Stretch(const cDIBSection& source, kv::DeviceContext& box) {
  const int sw = source.Width(), sh = source.Height(), dw = box.Width(), dh = box.Height();
  std::vector<int64_t> columns(static_cast<size_t>(dw)), rows(static_cast<size_t>(dh));
  for (int x = 0; x < dw; ++x) columns[size_t(x)] = 3 * pixel_map::Nearest(x, dw, sw);
  for (int y = 0; y < dh; ++y)
    rows[size_t(y)] = int64_t(sh - 1 - pixel_map::Nearest(y, dh, sh)) * source.BytesPerScanLine();
  pixel_map::Pixel_Map map;
  map.Set(columns, rows);
  ASSERT_TRUE(map.Draw(source.DIBSectionBitsPtr(), size_t(source.SizeImage()), box.Line0(),
                       box.Line_Step()));
}

}  // namespace

TEST(PixelMap, StretchTakesTheNearestPixelEitherWayIntoBothRowOrders) {
  struct Case {
    int sw, sh, dw, dh;
  };
  // Smaller (block copies), larger (pixel by pixel), one to one, odd sizes.
  for (const Case& c : {Case{1920, 1080, 1777, 1000}, Case{4, 3, 10, 7}, Case{7, 5, 3, 2},
                        Case{5, 5, 5, 9}, Case{62, 46, 62, 46}, Case{33, 9, 29, 12}}) {
    cDIBSection source;
    source.Create(c.sw, c.sh);
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x) source.hDC()->SetPixelV(x, y, Coord(x, y));
    QImage image(c.dw, c.dh, QImage::Format_BGR888);
    image.fill(Qt::white);
    kv::DeviceContext top_down(&image, false);
    cDIBSection bottom_up;
    bottom_up.Create(c.dw, c.dh);
    for (kv::DeviceContext* box : {&top_down, bottom_up.hDC()}) {
      Stretch(source, *box);
      for (int y = 0; y < c.dh; ++y)
        for (int x = 0; x < c.dw; ++x)
          ASSERT_EQ(box->GetPixel(x, y),
                    Coord(pixel_map::Nearest(x, c.dw, c.sw), pixel_map::Nearest(y, c.dh, c.sh)))
              << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " at " << x << "," << y
              << (box == &top_down ? " top-down" : " bottom-up");
    }
  }
}

TEST(PixelMap, NearestKeepsEqualSizesOneToOne) {
  for (int n : {1, 2, 45, 1080})
    for (int d = 0; d < n; ++d) ASSERT_EQ(pixel_map::Nearest(d, n, n), d);
}

TEST(PixelMap, MapReachingPastTheSourceWritesNothing) {
  std::vector<uint8_t> source(12 * 4, 7);  // four rows of four pixels
  std::vector<uint8_t> dest(12 * 2, 0);
  pixel_map::Pixel_Map map;
  // The last pixel of the last row is fine; one byte further is not.
  map.Set({0, 3, 6, 9}, {0, 36});
  EXPECT_TRUE(map.Draw(source.data(), source.size(), dest.data(), 12));
  EXPECT_EQ(dest[23], 7);
  std::fill(dest.begin(), dest.end(), 0);
  map.Set({0, 3, 6, 10}, {0, 36});
  EXPECT_FALSE(map.Draw(source.data(), source.size(), dest.data(), 12));
  map.Set({-3, 0}, {0});
  EXPECT_FALSE(map.Draw(source.data(), source.size(), dest.data(), 12));
  EXPECT_TRUE(std::all_of(dest.begin(), dest.end(), [](uint8_t b) { return b == 0; }));
}
