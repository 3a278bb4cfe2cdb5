// Fitting the replay picture to the video and mapping the pointer back to
// video pixels.
#include "replay/picture_fit.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "imaging/dib_section.h"

// An unscaled picture gets a border of 4 pixels on each size, for example 440 x 880 becomes 444 x
// 884. A scaled picture has no border: 440 x 1080 in a height of 1000 gives scale 1000/1080 and a
// width of 407. With a width of 1598, the video fits but its border does not, so it counts as
// scaled with scale 1.
TEST(PictureFit, PictureFitsTheInnerHeightAndTheWidthBesideTheControls) {
  struct Case {
    const char* what;
    int32_t video_w, video_h, max_h, inner, max_w;
    bool scaled;
    int32_t w, h;
    float scale;
  } cases[] = {
      {"fits: 1:1 in its border", 440, 880, 1000, 1000, 1600, false, 444, 884, 1},
      {"exactly as high as the window", 440, 1000, 1000, 1000, 1600, false, 444, 1004, 1},
      {"no width limit known", 1920, 880, 1000, 1000, 0, false, 1924, 884, 1},
      {"taller: to the inner height", 440, 1080, 1000, 1000, 1600, true, 407, 1000, 1000 / 1080.0f},
      {"HD on an HD screen: the width rules", 1920, 1080, 1058, 1058, 1630, true, 1630, 916,
       1630 / 1920.0f},
      {"wide but low", 1920, 600, 1000, 1000, 1600, true, 1600, 500, 1600 / 1920.0f},
      {"only its border too wide", 1598, 600, 1000, 1000, 1600, true, 1598, 600, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Picture_Fit::Fitted_Picture f =
        Picture_Fit::Fit(c.video_w, c.video_h, c.max_h, c.inner, c.max_w);
    EXPECT_EQ(f.scaled, c.scaled);
    EXPECT_EQ(f.width, c.w);
    EXPECT_EQ(f.height, c.h);
    EXPECT_NEAR(f.scale, c.scale, 1e-6);
    // The pointer at the picture's far corner is the video's far corner.
    if (c.scaled) {
      // Mapping the far corner back lands within 2 pixels of the video size.
      EXPECT_NEAR(Picture_Fit::To_Video(float(f.width), f.scale), c.video_w, 2);
      EXPECT_NEAR(Picture_Fit::To_Video(float(f.height), f.scale), c.video_h, 2);
    }
  }
  // 500 divided by 1000/1080 gives exactly 540.
  EXPECT_EQ(Picture_Fit::To_Video(500, 1000 / 1080.0f), 540);
  EXPECT_EQ(Picture_Fit::To_Video(123.5f, 1), 124);  // halves to even
  EXPECT_EQ(Picture_Fit::To_Video(122.5f, 1), 122);
}

// The scale is the smaller of inner/video_h and max_w/(video_w × stretch), and never above 1. For
// example, 1058/1080 is about 0.98 and 1630/1920 about 0.85, so the width rules. A max_w of 0
// leaves only the height.
TEST(PictureFit, ResizeScaleKeepsTheStretchedPictureWithinTheWidth) {
  struct Case {
    int32_t inner, video_w, video_h;
    float stretch;
    int32_t max_w;
    float scale;
  } cases[] = {
      {600, 440, 800, 1, 1600, 0.75f},         // the height rules
      {1000, 440, 800, 1, 1600, 1},            // never enlarged
      {1000, 440, 800, 2, 600, 600 / 880.0f},  // stretched twice: too wide
      {1058, 1920, 1080, 1, 1630, 1630 / 1920.0f},
      {1058, 1920, 1080, 1, 0, 1058 / 1080.0f},  // no width limit known
  };
  for (const Case& c : cases) {
    const float scale = Picture_Fit::Scale_For(c.inner, c.video_w, c.video_h, c.stretch, c.max_w);
    EXPECT_NEAR(scale, c.scale, 1e-6)
        << c.video_w << "x" << c.video_h << " stretch " << c.stretch << " in " << c.max_w;
  }
}

TEST(PictureFit, FarOutsideCoordinatesStayWithinSixteenBits) {
  // 1e9 divided by 0.5 is far beyond the range, so the result is clamped to the int16 limits.
  EXPECT_EQ(Picture_Fit::To_Video(1e9f, 0.5f), 32767);
  EXPECT_EQ(Picture_Fit::To_Video(-1e9f, 0.5f), -32768);
}
