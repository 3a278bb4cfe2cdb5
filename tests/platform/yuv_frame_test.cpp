// YUV frames in the camera hand-over: their plane layout, and the video range
// stretched to the full range while they are copied.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <vector>

#include "platform/frame_delivery.h"
#include "support/capture_fakes.h"
#include "support/fakes.h"

namespace {

using kv::YuvBytes;

// Stretches a row of 40 equal bytes (the first 32 go the fast way, the rest
// one by one) and gives the first result; the row must come out all alike.
std::vector<uint8_t> Stretched(uint8_t value, YuvBytes bytes) {
  std::vector<uint8_t> in(40, value), out(40, 0);
  // The arguments are source and stride (40), destination and stride (40), width 40 and one row;
  // true asks for the video-range stretch.
  kv::CopyYuvRows(in.data(), 40, out.data(), 40, 40, 1, bytes, true);
  return out;
}

TEST(YuvRange, VideoRangeBecomesTheFullRange) {
  struct Case {
    YuvBytes bytes;
    uint8_t in, out;
  } cases[] = {
      {YuvBytes::kLuma, 16, 0},      {YuvBytes::kLuma, 235, 255},   {YuvBytes::kLuma, 0, 0},
      {YuvBytes::kLuma, 255, 255},   {YuvBytes::kLuma, 126, 128},   {YuvBytes::kChroma, 16, 0},
      {YuvBytes::kChroma, 240, 255}, {YuvBytes::kChroma, 128, 128}, {YuvBytes::kChroma, 0, 0},
      {YuvBytes::kChroma, 255, 255},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> out = Stretched(c.in, c.bytes);
    EXPECT_EQ(out.front(), c.out) << int(c.in);
    // The first byte comes from the fast path and the last from the one-by-one path, and both must
    // agree.
    EXPECT_EQ(out.back(), c.out) << int(c.in);
  }
}

TEST(YuvRange, EveryValueComesOutTheSameOnEveryPositionAndRisesWithTheInput) {
  for (YuvBytes bytes : {YuvBytes::kLuma, YuvBytes::kChroma, YuvBytes::kYuy2}) {
    int previous[2] = {-1, -1};
    for (int v = 0; v < 256; ++v) {
      const std::vector<uint8_t> out = Stretched(static_cast<uint8_t>(v), bytes);
      for (size_t i = 0; i < out.size(); ++i) {
        // Packed rows alternate brightness (even bytes) and colour (odd bytes).
        const uint8_t expected =
            bytes == YuvBytes::kYuy2
                ? Stretched(static_cast<uint8_t>(v), i % 2 ? YuvBytes::kChroma : YuvBytes::kLuma)[i]
                : out[0];
        ASSERT_EQ(out[i], expected) << "value " << v << " at " << i;
      }
      // Bytes 0 and 1 are both checked, which for packed rows covers one luma and one chroma
      // position.
      for (int k = 0; k < 2; ++k) {
        EXPECT_GE(out[k], previous[k]) << v;
        previous[k] = out[k];
      }
    }
  }
}

TEST(YuvRange, FullRangeRowsAreCopiedAsTheyAre) {
  // Three rows of 7 bytes are copied into rows of 8. The destination is filled with 7 first, so
  // any untouched byte is visible, and false asks for a plain copy.
  std::vector<uint8_t> in(21), out(24, 7);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 12);
  kv::CopyYuvRows(in.data(), 7, out.data(), 8, 7, 3, YuvBytes::kLuma, false);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(out[y * 8 + x], in[y * 7 + x]);
  EXPECT_EQ(out[7], 7);  // row padding untouched
}

TEST(YuvFrames, PlanesOfTheLayoutsAndTheirHandOver) {
  // For I420 at 5x3, the luma plane is 5 * 3 = 15 bytes. Each chroma plane has stride 3 and two
  // rows, which is 6 bytes, so the offsets are 15 and 21 and the total is 27.
  const kv::FramePlanes i420 = kv::PlanesOf(kv::PixelLayout::kI420, 5, 3);
  EXPECT_EQ(i420.count, 3);
  EXPECT_EQ(i420.strides[0], 5);
  EXPECT_EQ(i420.strides[1], 3);
  EXPECT_EQ(i420.offsets[1], 15u);
  EXPECT_EQ(i420.offsets[2], 21u);
  EXPECT_EQ(i420.size, 27u);
  const kv::FramePlanes yuy2 = kv::PlanesOf(kv::PixelLayout::kYuy2, 5, 3);
  // 12 bytes per row is two bytes each for six pixels, and three rows make 36.
  EXPECT_EQ(yuy2.strides[0], 12);
  EXPECT_EQ(yuy2.size, 36u);
  // 48 bytes is three rows of 16: the 15 bytes of a row plus one byte of padding.
  EXPECT_EQ(kv::PlanesOf(kv::PixelLayout::kBgr24, 5, 3).size, 48u);

  kvtest::FakeClock clock;
  kv::FrameDelivery delivery;
  struct : kv::FrameSink {
    void OnFrame(const kv::CaptureFrame& f) override {
      frame = f;
      // The third plane's first byte is read inside the callback to check that what was written
      // into the slot reached the sink.
      v = f.planes[2][0];
    }
    kv::CaptureFrame frame;
    uint8_t v = 0;
  } sink;
  delivery.SetSink(&sink);
  delivery.Open(5, 3, kv::PixelLayout::kI420);
  kv::FrameDelivery::Slot* slot = delivery.Begin(0);
  ASSERT_NE(slot, nullptr);
  // The slot's planes are laid out as PlanesOf gives them, with the second plane 15 bytes after
  // the first.
  EXPECT_EQ(slot->planes[1] - slot->planes[0], 15);
  slot->planes[2][0] = 77;
  delivery.Publish(slot);
  // Publish only posts the frame, and the sink sees it once events are processed.
  QCoreApplication::processEvents();
  EXPECT_EQ(sink.frame.layout, kv::PixelLayout::kI420);
  EXPECT_EQ(sink.frame.length, 27);
  EXPECT_EQ(sink.frame.plane_strides[2], 3);
  EXPECT_EQ(sink.v, 77);
}

}  // namespace
