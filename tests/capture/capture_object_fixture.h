#pragma once
// A capture object on a stepped synthetic camera with a test clock, so each
// frame arrives exactly one frame interval after the last.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "capture/cls_capture_hdmi.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "platform/synthetic_camera.h"
#include "support/capture_fakes.h"
#include "support/fakes.h"

namespace kvtest {

// The synthetic frame number shown by a crop cut at (x0, y0) out of a
// source of source_w x source_h: the crop is put back in place first.
inline int64_t FrameNumberOfCrop(const cDIBSection& crop, int x0, int y0, int source_w,
                                 int source_h) {
  const int stride = kv::Rgb24Stride(source_w);
  std::vector<uint8_t> canvas(static_cast<size_t>(stride) * source_h, 0);
  for (int r = 0; r < crop.Height(); ++r)  // bottom-up rows
    std::copy_n(
        crop.DIBSectionBitsPtr() + static_cast<size_t>(r) * crop.BytesPerScanLine(),
        crop.Width() * 3,
        canvas.data() + static_cast<size_t>(source_h - y0 - crop.Height() + r) * stride + x0 * 3);
  return kv::SyntheticScene::ReadFrameNumber(canvas.data(), source_w, source_h, stride);
}

class CaptureObjectTest : public ::testing::Test {
 protected:
  // Format 0 is 1920 x 1080 at 25 frames per second, 1 the same at 50.
  void Make(int format = 0) {
    auto cam = std::make_unique<kv::SyntheticCamera>();
    cam->SetMode(kv::SyntheticCamera::Mode::kStepped);
    camera = cam.get();
    capture = std::make_unique<cls_Capture_HDMI>(std::move(cam));
    capture->ID_string(QStringLiteral("obj_Capture_HDMI"));
    kv::OrvoCap5& c = capture->Capture_Component();
    ASSERT_TRUE(c.Select_Source(QStringLiteral("video:1")));
    ASSERT_TRUE(c.Send_Command(QStringLiteral("SetFormat"), QString::number(format)));
  }
  // The capture window's start: rotate flag, crop, cropping on, run.
  void Start(int16_t crop_x = 440, int16_t crop_y = 1080, bool rotate = false) {
    if (!capture) Make();
    capture->Capture_Rotate_RGB(rotate);
    ASSERT_TRUE(capture->set_HDMI_Crop(crop_x, crop_y)) << capture->Refusal().toStdString();
    capture->Do_CROP(true);
    capture->Post_linear(false);
    capture->MaxFrames(1);
    ASSERT_TRUE(capture->Capture_Run()) << capture->Last_Error().toStdString();
  }
  // Lets n frames arrive and waits until the object has taken them all.
  void Step(int n) {
    const int32_t target = capture->HDMI_events() + n;
    camera->Step(n);
    ASSERT_TRUE(WaitUntil([&] { return capture->HDMI_events() >= target; }, kWaitMs))
        << capture->HDMI_events() << " of " << target;
  }
  // Full-size frames take their time on a busy machine; the waits end as
  // soon as the frames are there.
  static constexpr int kWaitMs = 60000;
  // Lets the frame interval pass without a frame reaching the object.
  void Idle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  FakeClock clock;
  FakeDialogs dialogs;
  kv::SyntheticCamera* camera = nullptr;
  std::unique_ptr<cls_Capture_HDMI> capture;
};

}  // namespace kvtest
