// Fitting the replay picture to the video and mapping the pointer back to
// video pixels.
#include "replay/picture_fit.h"

#include <gtest/gtest.h>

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
