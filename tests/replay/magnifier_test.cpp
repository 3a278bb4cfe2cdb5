// The magnifier's box geometry and what it draws: the video region twice
// as wide, the overlay over it with the key colour left out, the frame.
#include "replay/magnifier.h"

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "imaging/dib_section.h"

using Replay_Magnifier::Box_For;
using Replay_Magnifier::Magnifier_Box;

TEST(Magnifier, BoxSizeAndRegionFollowThePicture) {
  struct Case {
    int32_t pw, ph;
    float scale;
    bool marathon;
    int w, h, src_w, src_h;
  };
  const std::vector<Case> cases = {
      {600, 800, 1.0f, false, 300, 210, 150, 210},
      {444, 1084, 1.0f, false, 222, 155, 111, 155},  // 155.4 rounds down
      {1000, 400, 1.0f, true, 300, 200, 150, 200},
      {405, 1000, 0.9259259f, false, 202, 141, 101, 141},  // 202.5 and 141.4: halves to even
  };
  for (const Case& c : cases) {
    const Magnifier_Box b = Box_For(50.6f, 20.5f, c.pw, c.ph, c.scale, c.marathon);
    EXPECT_EQ(b.w, c.w);
    EXPECT_EQ(b.h, c.h);
    EXPECT_EQ(b.src_w, c.src_w);
    EXPECT_EQ(b.src_h, c.src_h);
    EXPECT_EQ(b.x1, 51);
    EXPECT_EQ(b.y1, 20);
    EXPECT_EQ(b.x2, 51 + c.w);
    EXPECT_EQ(b.y2, 20 + c.h);
  }
}

TEST(Magnifier, RegionStartsAtTheVideoPixelUnderThePoint) {
  const Magnifier_Box b = Box_For(100, 500, 405, 1000, 1000.0f / 1080.0f, false);
  EXPECT_EQ(b.src_left, 108);
  EXPECT_EQ(b.src_top, 540);
}

namespace {

// Red = column, green = row: every source pixel tells where it came from.
void Fill_Coordinates(cDIBSection& d) {
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) d.hDC()->SetPixelV(x, y, (x & 0xFF) | ((y & 0xFF) << 8));
}

}  // namespace

TEST(Magnifier, DrawsRegionTwiceAsWideOverlayAndFrame) {
  cDIBSection video, overlay;
  video.Create(200, 200);
  overlay.Create(200, 200);
  Fill_Coordinates(video);
  const kv::ColorRef key = 128 + 256 * 128 + 65536 * 128;
  overlay.hDC()->Paint([&](QPainter& p) { p.fillRect(0, 0, 200, 200, kv::ToQColor(key)); });
  const kv::ColorRef mark = 0xFF0000;  // blue
  overlay.hDC()->SetPixelV(40, 50, mark);

  QImage picture(200, 200, QImage::Format_BGR888);
  picture.fill(Qt::black);
  kv::DeviceContext dc(&picture, false);
  const Magnifier_Box b = Box_For(10, 20, 200, 200, 1.0f, false);
  ASSERT_EQ(b.w, 100);
  ASSERT_EQ(b.h, 70);
  Replay_Magnifier::Draw(dc, b, video.hDC(), false, overlay.hDC(), key);

  // Source (10 + k, 20 + r) lands on picture (10 + 2k, 20 + r) and its right neighbour.
  for (int k : {5, 17, 40}) {
    for (int r : {10, 33}) {
      const kv::ColorRef want = ((10 + k) & 0xFF) | (((20 + r) & 0xFF) << 8);
      EXPECT_EQ(dc.GetPixel(10 + 2 * k, 20 + r), want) << k << "," << r;
      EXPECT_EQ(dc.GetPixel(11 + 2 * k, 20 + r), want) << k << "," << r;
    }
  }
  // The overlay mark at video (40, 50) is stretched the same way.
  EXPECT_EQ(dc.GetPixel(10 + 2 * 30, 20 + 30), mark);
  EXPECT_EQ(dc.GetPixel(11 + 2 * 30, 20 + 30), mark);
  // A yellow frame on all four sides; outside the box the picture is untouched.
  EXPECT_EQ(dc.GetPixel(10, 55), Replay_Magnifier::kFrameColour);
  EXPECT_EQ(dc.GetPixel(109, 55), Replay_Magnifier::kFrameColour);
  EXPECT_EQ(dc.GetPixel(60, 20), Replay_Magnifier::kFrameColour);
  EXPECT_EQ(dc.GetPixel(60, 89), Replay_Magnifier::kFrameColour);
  EXPECT_EQ(dc.GetPixel(150, 150), 0u);
  EXPECT_EQ(dc.GetPixel(5, 5), 0u);
}

TEST(Magnifier, WithoutSourceOnlyTheFrameIsDrawn) {
  QImage picture(200, 200, QImage::Format_BGR888);
  picture.fill(Qt::black);
  kv::DeviceContext dc(&picture, false);
  const Magnifier_Box b = Box_For(10, 20, 200, 200, 1.0f, false);
  Replay_Magnifier::Draw(dc, b, nullptr, true, nullptr, 0);
  EXPECT_EQ(dc.GetPixel(10, 55), Replay_Magnifier::kFrameColour);
  EXPECT_EQ(dc.GetPixel(50, 50), 0u);
}
