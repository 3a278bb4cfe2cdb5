// The wide 4:2:0 to BGR conversion against libswscale's and against the
// BT.601 formula: sizes that end mid-step, odd widths and heights, padded
// lines, bottom-up rows, saturation at the ends of the range, and no byte
// written outside the rows.
extern "C" {
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "videofile/yuv_to_bgr.h"

namespace {

constexpr uint8_t kGuard = 0xA5;

struct Planes {
  Planes(int w, int h, unsigned seed) : width(w), height(h) {
    pitch[0] = w + 13;
    pitch[1] = pitch[2] = (w + 1) / 2 + 7;
    std::mt19937 random(seed);
    for (int p = 0; p < 3; ++p) {
      bytes[p].resize(static_cast<size_t>(pitch[p]) * (p == 0 ? h : (h + 1) / 2));
      for (auto& b : bytes[p]) b = static_cast<uint8_t>(random());
    }
  }
  const uint8_t* const* Data() {
    for (int p = 0; p < 3; ++p) data[p] = bytes[p].data();
    return data;
  }
  uint8_t At(int p, int x, int y) const {
    const int cx = p == 0 ? x : x / 2;
    const int cy = p == 0 ? y : y / 2;
    return bytes[p][static_cast<size_t>(cy) * pitch[p] + cx];
  }
  int width, height;
  int pitch[3];
  std::vector<uint8_t> bytes[3];
  const uint8_t* data[3] = {};
};

// Bottom-up rows with guard bytes after each line and around the picture.
struct Rows {
  Rows(int w, int h)
      : stride(3 * w + 9), bytes(static_cast<size_t>(stride) * (h + 2), kGuard), height(h) {}
  uint8_t* Top() { return bytes.data() + static_cast<ptrdiff_t>(stride) * height; }
  const uint8_t* Pixel(int x, int y) const {
    return bytes.data() + static_cast<ptrdiff_t>(stride) * (height - y) + 3 * x;
  }
  bool Guards_Intact(int w) const {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const long line = static_cast<long>(i) / stride - 1;  // picture line from the bottom
      const bool inside = line >= 0 && line < height && static_cast<long>(i) % stride < 3 * w;
      if (!inside && bytes[i] != kGuard) return false;
    }
    return true;
  }
  int stride;
  std::vector<uint8_t> bytes;
  int height;
};

int Formula(double v) {
  return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

}  // namespace

TEST(YuvToBgrTest, MatchesTheFormulaAndLibswscaleAndWritesOnlyTheRows) {
  if (!kv::Yuv420_To_Bgr24_Available()) GTEST_SKIP() << "no wide vector units on this processor";
  const std::pair<int, int> sizes[] = {{720, 576}, {1, 1},   {63, 3}, {64, 2},
                                       {65, 5},    {130, 7}, {191, 4}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    Planes in(w, h, static_cast<unsigned>(w * 7 + h));
    Rows ours(w, h), theirs(w, h);
    ASSERT_TRUE(kv::Yuv420_To_Bgr24(in.Data(), in.pitch, w, h, ours.Top(), -ours.stride));
    EXPECT_TRUE(ours.Guards_Intact(w));

    SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_BGR24, SWS_BILINEAR,
                                     nullptr, nullptr, nullptr);
    ASSERT_NE(sws, nullptr);
    uint8_t* to[4] = {theirs.Top(), nullptr, nullptr, nullptr};
    const int to_stride[4] = {-theirs.stride, 0, 0, 0};
    ASSERT_EQ(sws_scale(sws, in.Data(), in.pitch, 0, h, to, to_stride), h);
    sws_freeContext(sws);

    int off_formula = 0, off_swscale = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double l = 255.0 / 219.0 * (in.At(0, x, y) - 16);
        const double u = in.At(1, x, y) - 128.0, v = in.At(2, x, y) - 128.0;
        const int want[3] = {Formula(l + 2.018 * u), Formula(l - 0.391 * u - 0.813 * v),
                             Formula(l + 1.596 * v)};
        for (int c = 0; c < 3; ++c) {
          off_formula = std::max(off_formula, std::abs(ours.Pixel(x, y)[c] - want[c]));
          // For an odd height libswscale takes its general road, which
          // blends neighbouring chroma lines; DV pictures are even.
          if (h % 2 == 0)
            off_swscale =
                std::max(off_swscale, std::abs(ours.Pixel(x, y)[c] - theirs.Pixel(x, y)[c]));
        }
      }
    EXPECT_LE(off_formula, 1);
    EXPECT_LE(off_swscale, 3);
  }
}

TEST(YuvToBgrTest, EndsOfTheRangeSaturate) {
  if (!kv::Yuv420_To_Bgr24_Available()) GTEST_SKIP() << "no wide vector units on this processor";
  // Every mix of the ends and the middle of each range: the sums run far
  // past 0 and 255 and must stop there, not wrap.
  const uint8_t levels[] = {0, 16, 128, 235, 240, 255};
  constexpr int w = 70, h = 2;
  for (uint8_t y : levels)
    for (uint8_t u : levels)
      for (uint8_t v : levels) {
        SCOPED_TRACE(testing::Message() << int{y} << "," << int{u} << "," << int{v});
        Planes in(w, h, 1);
        std::fill(in.bytes[0].begin(), in.bytes[0].end(), y);
        std::fill(in.bytes[1].begin(), in.bytes[1].end(), u);
        std::fill(in.bytes[2].begin(), in.bytes[2].end(), v);
        Rows out(w, h);
        ASSERT_TRUE(kv::Yuv420_To_Bgr24(in.Data(), in.pitch, w, h, out.Top(), -out.stride));
        const double l = 255.0 / 219.0 * (y - 16);
        const int want[3] = {Formula(l + 2.018 * (u - 128)),
                             Formula(l - 0.391 * (u - 128) - 0.813 * (v - 128)),
                             Formula(l + 1.596 * (v - 128))};
        for (int x : {0, 33, 69})
          for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.Pixel(x, 1)[c], want[c], 1) << "colour " << c;
      }
}
