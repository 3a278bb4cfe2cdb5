// Fitting the replay picture to the video and mapping the pointer back to
// video pixels.
#include "replay/picture_fit.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "imaging/dib_section.h"
#include "replay/picture_scaler.h"

TEST(PictureFit, TallVideoIsScaledToTheInnerHeightAndPointerMapsBack) {
  const Picture_Fit::Fitted_Picture f = Picture_Fit::Fit(440, 1080, 1000, 1000);
  EXPECT_TRUE(f.scaled);
  EXPECT_EQ(f.height, 1000);
  EXPECT_NEAR(f.scale, 0.9259259, 1e-6);
  EXPECT_EQ(f.width, static_cast<int>(440 * f.scale));
  EXPECT_EQ(Picture_Fit::To_Video(500, f.scale), 540);
  EXPECT_EQ(Picture_Fit::To_Video(1000, f.scale), 1080);
}

TEST(PictureFit, VideoThatFitsIsShownOneToOneWithItsBorder) {
  for (int height : {880, 1000}) {
    const Picture_Fit::Fitted_Picture f = Picture_Fit::Fit(440, height, 1000, 1000);
    EXPECT_FALSE(f.scaled);
    EXPECT_EQ(f.width, 444);
    EXPECT_EQ(f.height, height + 4);
    EXPECT_EQ(f.scale, 1.0f);
    EXPECT_EQ(Picture_Fit::To_Video(123.5f, f.scale), 124);  // halves to even
    EXPECT_EQ(Picture_Fit::To_Video(122.5f, f.scale), 122);
  }
}

TEST(PictureFit, FarOutsideCoordinatesStayWithinSixteenBits) {
  EXPECT_EQ(Picture_Fit::To_Video(1e9f, 0.5f), 32767);
  EXPECT_EQ(Picture_Fit::To_Video(-1e9f, 0.5f), -32768);
}

namespace {

// Red = column, green = row.
kv::ColorRef Coord(int x, int y) {
  return static_cast<kv::ColorRef>(x | (y << 8));
}

}  // namespace

TEST(PictureFit, ScalerTakesTheNearestPixelEitherWayAndFromBottomUpPictures) {
  struct Case {
    int sw, sh, dw, dh;
  };
  for (const Case& c :
       {Case{1920, 1080, 1777, 1000}, Case{4, 3, 10, 7}, Case{7, 5, 3, 2}, Case{5, 5, 5, 9}}) {
    cDIBSection source;  // bottom-up rows, as the video pictures are
    source.Create(c.sw, c.sh);
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x) source.hDC()->SetPixelV(x, y, Coord(x & 0xFF, y & 0xFF));
    QImage box(c.dw, c.dh, QImage::Format_BGR888);
    box.fill(Qt::white);
    kv::DeviceContext dest(&box, false);
    Replay_Scale::Picture_Scaler scaler;
    scaler.Stretch(*source.hDC(), dest);
    for (int y = 0; y < c.dh; y += std::max(1, c.dh / 13)) {
      for (int x = 0; x < c.dw; x += std::max(1, c.dw / 17)) {
        const int sx = ((2 * x + 1) * c.sw) / (2 * c.dw);
        const int sy = ((2 * y + 1) * c.sh) / (2 * c.dh);
        ASSERT_EQ(dest.GetPixel(x, y), Coord(sx & 0xFF, sy & 0xFF))
            << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " at " << x << "," << y;
      }
      // The last column is exact too (it is copied apart from the rest).
      const int sx = ((2 * (c.dw - 1) + 1) * c.sw) / (2 * c.dw);
      const int sy = ((2 * y + 1) * c.sh) / (2 * c.dh);
      ASSERT_EQ(dest.GetPixel(c.dw - 1, y), Coord(sx & 0xFF, sy & 0xFF));
    }
  }
}
