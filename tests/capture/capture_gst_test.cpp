// The capture object on GStreamer's test source, headless: each camera
// format a grabber may deliver comes out as the same cropped JPEG.
#include <gtest/gtest.h>

#include <array>

#include "capture/cls_capture_hdmi.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "platform/gst_camera.h"
#include "support/capture_fakes.h"
#include "support/fakes.h"

namespace {

struct Source {
  const char* pixel_format;
  const char* launch;
  kv::PixelLayout layout;  // as the object gets it
};

// Blue, green, red of the pixel at (x, y) counted from the top.
std::array<int, 3> Pixel(const cDIBSection& p, int x, int y) {
  const uint8_t* px = p.DIBSectionBitsPtr() +
                      static_cast<size_t>(p.Height() - 1 - y) * p.BytesPerScanLine() + x * 3;
  return {px[0], px[1], px[2]};
}

// The 640 x 480 colour bars cut to 200 x 480 at the centre (columns 220..419)
// show cyan, green and magenta: 255 and 0 in the full range (a camera's
// video range left unstretched would give about 235 and 16).
::testing::AssertionResult CentreBars(const cDIBSection& p) {
  if (p.Width() != 200 || p.Height() != 480)
    return ::testing::AssertionFailure() << p.Width() << " x " << p.Height();
  auto high = [](int v) { return v >= 248; };
  auto low = [](int v) { return v <= 7; };
  const auto cyan = Pixel(p, 20, 20), green = Pixel(p, 100, 20), magenta = Pixel(p, 180, 20);
  const bool ok = high(cyan[0]) && high(cyan[1]) && low(cyan[2]) &&  //
                  low(green[0]) && high(green[1]) && low(green[2]) && high(magenta[0]) &&
                  low(magenta[1]) && high(magenta[2]);
  if (ok) return ::testing::AssertionSuccess();
  auto text = [](std::array<int, 3> c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + " ";
  };
  return ::testing::AssertionFailure() << text(cyan) << text(green) << text(magenta);
}

TEST(CaptureOnGStreamer, EveryCameraFormatGivesTheCentredCropAsJpeg) {
  const Source sources[] = {
      {"I420", "videotestsrc is-live=true pattern=smpte", kv::PixelLayout::kI420},
      {"YUY2", "videotestsrc is-live=true pattern=smpte", kv::PixelLayout::kYuy2},
      {"BGR", "videotestsrc is-live=true pattern=smpte", kv::PixelLayout::kBgr24},
      // A webcam's MJPEG holds the full range.
      {"MJPG",
       "videotestsrc is-live=true pattern=smpte ! video/x-raw,format=BGR ! videoconvert ! "
       "video/x-raw,format=I420,colorimetry=1:4:0:0 ! jpegenc quality=95",
       kv::PixelLayout::kI420},
  };
  for (const Source& s : sources) {
    SCOPED_TRACE(s.pixel_format);
    kvtest::FakeDialogs dialogs;
    std::vector<kv::Gst_Source> sources = {
        {"Test pattern",
         "videotestsrc",
         s.launch,
         {kv::VideoFormat{640, 480, 400000, QString::fromLatin1(s.pixel_format)}}}};
    cls_Capture_HDMI capture(std::make_unique<kv::GstCamera>(std::move(sources)));
    ASSERT_TRUE(capture.Capture_Component().Select_Source(QStringLiteral("video:1")));
    ASSERT_TRUE(
        capture.Capture_Component().Send_Command(QStringLiteral("SetFormat"), QStringLiteral("0")));
    ASSERT_TRUE(capture.set_HDMI_Crop(200, 480));
    capture.Do_CROP(true);
    int checked = 0;
    mIntelJPEGLibrary codec;
    QObject::connect(&capture, &cls_Capture_HDMI::HDMIreceived, [&] {
      cDIBSection decoded;
      ASSERT_TRUE(codec.Load_JPG_From_Memory(decoded, capture.Last_JPG_addr(),
                                             capture.Last_JPG_Compressed_Size()));
      EXPECT_TRUE(CentreBars(decoded)) << "JPEG";
      EXPECT_TRUE(CentreBars(capture.Crop_Picture())) << "crop picture";
      ++checked;
    });
    ASSERT_TRUE(capture.Capture_Run()) << capture.Last_Error().toStdString();
    const bool enough = kvtest::WaitUntil([&] { return checked >= 3; }, 60000);
    capture.Stop_Capture();
    ASSERT_TRUE(enough) << capture.Last_Error().toStdString();
    EXPECT_EQ(capture.Source_Layout(), s.layout);
    EXPECT_EQ(capture.HDMI_Sample_Dimensions(), QStringLiteral("640*480"));
    EXPECT_EQ(capture.Refused_Frames_Num(), 0);
    EXPECT_EQ(capture.Crop_X0(), 220);
    EXPECT_TRUE(dialogs.messages.empty());
  }
}

}  // namespace
