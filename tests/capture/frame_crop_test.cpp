// Where the centred crop lies, and that it comes out the same picture from
// every layout a camera may deliver.
#include "capture/frame_crop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "capture_object_fixture.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "platform/synthetic_camera.h"
#include "support/yuv_frames.h"

namespace {

TEST(FrameCrop, OffsetsRoundHalvesToEven) {
  struct Case {
    int32_t source_w, source_h, crop_w, crop_h, x0, y0;
  } cases[] = {
      {1920, 1080, 440, 1080, 740, 0},   {1920, 1080, 441, 1080, 740, 0},  // 739.5
      {1920, 1080, 439, 1080, 740, 0},                                     // 740.5
      {1920, 1080, 1400, 400, 260, 340},  // "400*1400" on a camera on its side
      {1920, 1080, 1920, 1080, 0, 0},    {1280, 720, 333, 720, 474, 0},  // 473.5
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kv::Centred_Offset(c.source_w, c.crop_w), c.x0) << c.crop_w;
    EXPECT_EQ(kv::Centred_Offset(c.source_h, c.crop_h), c.y0) << c.crop_h;
    EXPECT_TRUE(kv::Crop_Fit_Error(c.crop_w, c.crop_h, c.source_w, c.source_h).isEmpty());
  }
}

TEST(FrameCrop, CropsThatCannotBeCutAreNamed) {
  EXPECT_FALSE(kv::Crop_Fit_Error(1921, 1080, 1920, 1080).isEmpty());
  EXPECT_FALSE(kv::Crop_Fit_Error(440, 1081, 1920, 1080).isEmpty());
  EXPECT_FALSE(kv::Crop_Fit_Error(0, 1080, 1920, 1080).isEmpty());
  EXPECT_FALSE(kv::Crop_Fit_Error(440, -4, 1920, 1080).isEmpty());
}

// Mean absolute difference per byte of two pictures of one size.
double MeanDifference(const cDIBSection& a, const cDIBSection& b) {
  double sum = 0;
  for (int32_t y = 0; y < a.Height(); ++y) {
    const uint8_t* pa = a.DIBSectionBitsPtr() + static_cast<size_t>(y) * a.BytesPerScanLine();
    const uint8_t* pb = b.DIBSectionBitsPtr() + static_cast<size_t>(y) * b.BytesPerScanLine();
    for (int32_t x = 0; x < a.Width() * 3; ++x) sum += std::abs(pa[x] - pb[x]);
  }
  return sum / (double(a.Width()) * 3 * a.Height());
}

struct Layout {
  kv::PixelLayout layout;
  const char* name;
};

// A synthetic frame cut to an odd-sized, off-centre-rounded crop through
// every layout: the JPEG and the crop picture show the BGR crop.
TEST(FrameCrop, EveryLayoutGivesTheCropOfTheBgrPicture) {
  constexpr int kW = 640, kH = 360, kCropW = 221, kCropH = 301;
  const int stride = kv::Rgb24Stride(kW);
  std::vector<uint8_t> bgr(static_cast<size_t>(stride) * kH);
  kv::SyntheticScene::Render(bgr.data(), kW, kH, stride, 57);

  cDIBSection truth;
  ASSERT_TRUE(truth.Create(kCropW, kCropH));
  const int x0 = kv::Centred_Offset(kW, kCropW), y0 = kv::Centred_Offset(kH, kCropH);
  for (int r = 0; r < kCropH; ++r)
    std::copy_n(bgr.data() + static_cast<size_t>(kH - y0 - kCropH + r) * stride + x0 * 3,
                kCropW * 3,
                truth.DIBSectionBitsPtr() + static_cast<size_t>(r) * truth.BytesPerScanLine());

  mIntelJPEGLibrary codec;
  std::vector<uint8_t> jpeg(kCropW * kCropH * 3);
  const Layout layouts[] = {{kv::PixelLayout::kBgr24, "BGR"},
                            {kv::PixelLayout::kI420, "I420"},
                            {kv::PixelLayout::kYuy2, "YUY2"}};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    kvtest::HeldFrame frame;
    kvtest::MakeFrame(frame, l.layout, bgr.data(), kW, kH, stride);
    kv::FrameCrop crop;
    crop.Setup(kW, kH, kCropW, kCropH);
    crop.Prepare(frame.frame);

    const int32_t size = crop.Encode(codec, jpeg.data(), static_cast<int32_t>(jpeg.size()), 95);
    cDIBSection decoded;
    ASSERT_TRUE(codec.Load_JPG_From_Memory(decoded, jpeg.data(), size));
    ASSERT_EQ(decoded.Width(), kCropW);
    ASSERT_EQ(decoded.Height(), kCropH);
    // In place (the frame number reads right) and close to the BGR crop:
    // colour subsampling at the sharp edges of the scene and the JPEG itself
    // leave a small error.
    EXPECT_EQ(kvtest::FrameNumberOfCrop(decoded, x0, y0, kW, kH), 57);
    EXPECT_LT(MeanDifference(decoded, truth), 3.5);

    cDIBSection picture;
    ASSERT_TRUE(picture.Create(kCropW, kCropH));
    crop.To_Picture(codec, picture);
    EXPECT_EQ(kvtest::FrameNumberOfCrop(picture, x0, y0, kW, kH), 57);
    EXPECT_LT(MeanDifference(picture, truth), 3.5);
    if (l.layout == kv::PixelLayout::kBgr24) EXPECT_EQ(MeanDifference(picture, truth), 0.0);
  }
}

// A YUY2 crop encoded a strip at a time is the JPEG its whole 4:2:0
// planes give (the road before), to the byte: a crop at an odd column, one
// whose height is no whole number of strips, and the whole frame; and the
// crop picture made afterwards is unchanged by the encode.
TEST(FrameCrop, Yuy2StripsGiveTheJpegOfWholePlanes) {
  constexpr int kW = 640, kH = 360;
  const int stride = kv::Rgb24Stride(kW);
  std::vector<uint8_t> bgr(static_cast<size_t>(stride) * kH);
  kv::SyntheticScene::Render(bgr.data(), kW, kH, stride, 33);
  kvtest::HeldFrame frame;
  kvtest::MakeFrame(frame, kv::PixelLayout::kYuy2, bgr.data(), kW, kH, stride);
  mIntelJPEGLibrary codec;
  struct Crop {
    int w, h;
  } crops[] = {{222, 300}, {440, 360}, {640, 360}, {64, 38}};
  for (const Crop& c : crops) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    kv::FrameCrop crop;
    crop.Setup(kW, kH, c.w, c.h);
    crop.Prepare(frame.frame);
    std::vector<uint8_t> strips(c.w * c.h * 3), whole(strips.size());
    const int32_t strip_size = crop.Encode(codec, strips.data(), int32_t(strips.size()), 80);
    cDIBSection first, again;
    ASSERT_TRUE(first.Create(c.w, c.h));
    ASSERT_TRUE(again.Create(c.w, c.h));
    crop.To_Picture(codec, first);
    // Now from the planes the picture was made from.
    const int32_t whole_size = crop.Encode(codec, whole.data(), int32_t(whole.size()), 80);
    ASSERT_EQ(strip_size, whole_size);
    EXPECT_TRUE(std::equal(strips.begin(), strips.begin() + strip_size, whole.begin()));
    crop.To_Picture(codec, again);
    EXPECT_EQ(MeanDifference(first, again), 0.0);
  }
}

// The 4:2:0 planes of a YUY2 crop, sample by sample: Y every second byte,
// U and V of the pixel pair the crop's column lies in, averaged (rounding
// up) over each row pair; a last odd row pairs with itself. Random bytes, so
// every lane of the wide conversion is checked; crops at odd and even
// columns, of odd and even sizes.
TEST(FrameCrop, Yuy2PlanesAreTheSamplesOfTheCrop) {
  constexpr int kW = 200, kH = 41;
  kvtest::HeldFrame frame;
  frame.data.resize(size_t(kW) * 2 * kH);
  uint32_t seed = 7;
  for (uint8_t& b : frame.data) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  frame.frame.layout = kv::PixelLayout::kYuy2;
  frame.frame.width = kW;
  frame.frame.height = kH;
  frame.frame.stride = kW * 2;
  frame.frame.length = int(frame.data.size());
  frame.frame.planes[0] = frame.data.data();
  frame.frame.plane_strides[0] = kW * 2;
  mIntelJPEGLibrary codec;
  struct Crop {
    int w, h;
  } crops[] = {{102, 40}, {99, 41}, {158, 30}, {200, 41}};  // x0 49, 50, 21, 0
  for (const Crop& c : crops) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const int x0 = kv::Centred_Offset(kW, c.w), y0 = kv::Centred_Offset(kH, c.h);
    const int cw = (c.w + 1) / 2, ch = (c.h + 1) / 2;
    std::vector<uint8_t> y(kvtest::Luma_Plane_Bytes(c.w, c.h)), u(size_t(cw) * ch), v(u.size());
    auto at = [&](int row, int byte) { return frame.data[size_t(y0 + row) * kW * 2 + byte]; };
    for (int r = 0; r < c.h; ++r)
      for (int x = 0; x < c.w; ++x) y[size_t(r) * c.w + x] = at(r, 2 * (x0 + x));
    for (int r = 0; r < ch; ++r)
      for (int j = 0; j < cw; ++j) {
        const int pair = (x0 / 2 + j) * 4, r1 = std::min(2 * r + 1, c.h - 1);
        u[size_t(r) * cw + j] = uint8_t((at(2 * r, pair + 1) + at(r1, pair + 1) + 1) / 2);
        v[size_t(r) * cw + j] = uint8_t((at(2 * r, pair + 3) + at(r1, pair + 3) + 1) / 2);
      }
    const uint8_t* planes[3] = {y.data(), u.data(), v.data()};
    const int32_t strides[3] = {c.w, cw, cw};
    cDIBSection want, got;
    ASSERT_TRUE(want.Create(c.w, c.h));
    ASSERT_TRUE(got.Create(c.w, c.h));
    codec.Planes_To_Picture(planes, strides, want);
    kv::FrameCrop crop;
    crop.Setup(kW, kH, c.w, c.h);
    crop.Prepare(frame.frame);
    crop.To_Picture(codec, got);
    EXPECT_EQ(MeanDifference(want, got), 0.0);
  }
}

}  // namespace
