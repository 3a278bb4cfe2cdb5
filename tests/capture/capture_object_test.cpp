// The capture object on the synthetic camera: frame rates, the frame event
// with its crop and JPEG, the crop set-up, the size lock and the run states.
#include <gtest/gtest.h>

#include "capture/heartbeat_arm.h"
#include "capture_object_fixture.h"
#include "imaging/image_ops.h"
#include "support/yuv_frames.h"

namespace {

using kvtest::CaptureObjectTest;

// The camera format index picks the frame rate: format 0 runs at 25 fps and format 1 at 50 fps.
// Running_Fps is still 0 after frame 99 and appears at frame 100. Measured_fps is still 0 after
// frame 130 and appears at frame 131.
TEST_F(CaptureObjectTest, RunningRateAtFrame100AndMeasuredRateAtFrame131) {
  for (auto [format, fps] : {std::pair{0, 25}, std::pair{1, 50}}) {
    SCOPED_TRACE(fps);
    Make(format);
    Start();
    Step(99);
    EXPECT_EQ(capture->Running_Fps(), 0);
    Step(1);
    EXPECT_EQ(capture->Running_Fps(), fps);
    Step(30);
    EXPECT_EQ(capture->Measured_fps(), 0);
    // HDMI_10_mill is the time of ten intervals in ms: 10 * 1000 / 25 = 400 and 10 * 1000 / 50 =
    // 200.
    EXPECT_EQ(capture->HDMI_10_mill(), 10 * 1000 / fps);
    Step(1);
    EXPECT_EQ(capture->Measured_fps(), fps);
    // The object is destroyed before the next loop pass so that Make builds a fresh one for the
    // other format.
    capture.reset();
  }
}

// limit_25_fps makes the object take every second frame of a 50 fps camera. That gives 25 fps and
// a 40 ms raw interval.
TEST_F(CaptureObjectTest, TheTwentyFiveFrameLimitHalvesAFiftyFrameCamera) {
  Make(1);
  kv::CaptureSettings settings;
  settings.limit_25_fps = true;
  capture->Set_Settings(settings);
  Start();
  camera->Step(200);
  // camera->Step alone does not wait for the events, so the test polls. 200 camera frames yield
  // 100 events at half rate, and 100 is the frame at which Running_Fps appears.
  ASSERT_TRUE(kvtest::WaitUntil([&] { return capture->HDMI_events() >= 100; }, kWaitMs));
  EXPECT_EQ(capture->Running_Fps(), 25);
  EXPECT_EQ(capture->Raw_Capture_Delta(), 40);
}

// Frames are fed to OnRGBEvent by hand with cropping off. Raw_Capture_Delta keeps every signed
// step. last_Capture_delta reads 0 for a step of 10001 or -1, reads 0 for 0, and passes 10000 and
// 40 unchanged.
TEST_F(CaptureObjectTest, TheIntervalReadsZeroOutsideZeroTo10000Ms) {
  Start();
  capture->Do_CROP(false);
  kvtest::HeldFrame f;
  kvtest::MakeFrame(f, kv::PixelLayout::kBgr24, std::vector<uint8_t>(1920 * 1080 * 3).data(), 1920,
                    1080, 1920 * 3);
  const std::pair<int32_t, int32_t> cases[] = {
      {10000, 10000}, {10001, 0}, {-1, 0}, {0, 0}, {40, 40}};
  // The ticks start high so that the -1 step stays a small decrement instead of wrapping below
  // zero.
  uint32_t tick = 500000;
  f.frame.tick = tick;
  // The first frame only sets the base tick; every case after it measures from the tick before.
  capture->OnRGBEvent(f.frame);
  for (auto [step, reads] : cases) {
    f.frame.tick = tick += static_cast<uint32_t>(step);
    capture->OnRGBEvent(f.frame);
    EXPECT_EQ(capture->Raw_Capture_Delta(), step);
    EXPECT_EQ(capture->last_Capture_delta(), reads) << step;
  }
}

// A second UnAdvise in a row must be harmless. Frames the camera makes while unadvised are never
// counted, even after Idle has drained the event queue.
TEST_F(CaptureObjectTest, NoFrameReachesAnUnadvisedObjectUntilItRunsAgain) {
  Start();
  Step(2);
  capture->UnAdvise();
  capture->UnAdvise();
  camera->Step(2);
  Idle();
  EXPECT_EQ(capture->HDMI_events(), 2);
  EXPECT_TRUE(capture->Capture_Run());  // registers again, keeps the run
  Step(1);
  EXPECT_EQ(capture->HDMI_events(), 3);
}

// SeenEvent is a snapshot of the object's state taken inside each HDMIreceived handler, before the
// next frame can overwrite it.
struct SeenEvent {
  int32_t events;
  int64_t jpeg_number;
  int64_t crop_number;
  int32_t jpeg_width, jpeg_height;
  uint32_t mill;
  int32_t delta;
};

// A 441-wide crop is centred: (1920 - 441) / 2 = 739.5 comes out as X0 740, and the full 1080
// height gives Y0 0. Both the JPEG, once decoded, and the raw crop must show the number of the
// frame that raised the event.
TEST_F(CaptureObjectTest, EachFrameRaisesOneEventWithTheJpegOfItsCentredCrop) {
  Start(441, 1080);
  std::vector<SeenEvent> seen;
  mIntelJPEGLibrary codec;
  QObject::connect(capture.get(), &cls_Capture_HDMI::HDMIreceived, [&] {
    cDIBSection decoded;
    SeenEvent e{};
    e.events = capture->HDMI_events();
    e.mill = static_cast<uint32_t>(capture->last_Capture_mill());
    e.delta = capture->Raw_Capture_Delta();
    // If the JPEG fails to decode, jpeg_width stays 0 and the width check below fails instead of
    // crashing.
    if (codec.Load_JPG_From_Memory(decoded, capture->Last_JPG_addr(),
                                   capture->Last_JPG_Compressed_Size())) {
      e.jpeg_width = decoded.Width();
      e.jpeg_height = decoded.Height();
      e.jpeg_number =
          kvtest::FrameNumberOfCrop(decoded, capture->Crop_X0(), capture->Crop_Y0(), 1920, 1080);
    }
    e.crop_number = kvtest::FrameNumberOfCrop(capture->Crop_Picture(), capture->Crop_X0(),
                                              capture->Crop_Y0(), 1920, 1080);
    seen.push_back(e);
  });
  const uint32_t start = clock.tick;
  Step(4);
  EXPECT_EQ(capture->Crop_X0(), 740);
  EXPECT_EQ(capture->Crop_Y0(), 0);
  ASSERT_EQ(seen.size(), 4u);
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].events, static_cast<int32_t>(i + 1));
    EXPECT_EQ(seen[i].jpeg_width, 441);
    EXPECT_EQ(seen[i].jpeg_height, 1080);
    EXPECT_EQ(seen[i].jpeg_number, static_cast<int64_t>(i));  // the camera counts from 0
    EXPECT_EQ(seen[i].crop_number, static_cast<int64_t>(i));
    // Each frame is 40 ms later than the one before, so event i carries start + 40 * (i + 1). The
    // first event is at start + 40.
    EXPECT_EQ(seen[i].mill, start + 40 * (i + 1));
    EXPECT_EQ(seen[i].delta, i == 0 ? 0 : 40);  // the object's first frame has no interval
  }
  // last_Capture_local is a time of day in milliseconds, written as hours, minutes, seconds and
  // ms. Its 160 ms part is the four 40 ms frames after the start.
  EXPECT_EQ(capture->last_Capture_local(), 15 * 3600000 + 38 * 60000 + 49000 + 160);
  EXPECT_EQ(capture->Direct_Compressed_Num(), 4);
  EXPECT_EQ(capture->HDMI_Sample_Dimensions(), QStringLiteral("1920*1080"));
  EXPECT_TRUE(dialogs.messages.empty());
}

// With rotated_camera set, the crop stays as it lies in the frame, 1400 * 400 centred at (260,
// 340). The turned picture is 400 * 1400. The JPEG is made from the unturned crop, so it decodes
// as 1400 * 400.
TEST_F(CaptureObjectTest, ATurnedCameraKeepsTheCropTurnedAndItsJpegUnturned) {
  Make();
  kv::CaptureSettings settings;
  settings.rotated_camera = true;
  capture->Set_Settings(settings);
  Start(1400, 400, true);  // the portrait crop "400*1400" as it lies in the frame
  bool checked = false;
  QObject::connect(capture.get(), &cls_Capture_HDMI::HDMIreceived, [&] {
    const cDIBSection& turned = capture->Rotated_Picture();
    const cDIBSection& crop = capture->Crop_Picture();
    ASSERT_EQ(turned.Width(), 400);
    ASSERT_EQ(turned.Height(), 1400);
    cDIBSection back;
    ASSERT_TRUE(back.Create(1400, 400));
    // Turning the turned picture once more with Rotate90 (direction 1) must give back the crop
    // byte for byte, which proves the two pictures hold the same pixels.
    ASSERT_TRUE(image_ops::Rotate90(turned.Bits(), back.Bits(), 400, 1400, 1));
    EXPECT_TRUE(std::equal(back.Bits().begin(), back.Bits().end(), crop.Bits().begin()));
    // HDMI_events counts from 1 while the camera numbers frames from 0, hence the - 1.
    EXPECT_EQ(kvtest::FrameNumberOfCrop(crop, 260, 340, 1920, 1080), capture->HDMI_events() - 1);
    cDIBSection decoded;
    mIntelJPEGLibrary codec;
    ASSERT_TRUE(codec.Load_JPG_From_Memory(decoded, capture->Last_JPG_addr(),
                                           capture->Last_JPG_Compressed_Size()));
    EXPECT_EQ(decoded.Width(), 1400);
    EXPECT_EQ(decoded.Height(), 400);
    checked = true;
  });
  Step(2);
  EXPECT_EQ(capture->Crop_X0(), 260);
  EXPECT_EQ(capture->Crop_Y0(), 340);
  EXPECT_TRUE(checked);
}

// Start's third argument false leaves no turned picture, so the turn fails on the first frame. The
// object stops itself and the camera, raises no event, and posts exactly one message even though
// three frames were sent.
TEST_F(CaptureObjectTest, ATurnedCameraWithoutTurnedPictureStopsOnceAndRaisesNothing) {
  Make();
  kv::CaptureSettings settings;
  settings.rotated_camera = true;
  capture->Set_Settings(settings);
  Start(442, 1080, false);  // no turned picture was made
  int events = 0;
  QObject::connect(capture.get(), &cls_Capture_HDMI::HDMIreceived, [&] { ++events; });
  camera->Step(3);
  ASSERT_TRUE(kvtest::WaitUntil([&] { return !capture->Is_Running(); }, kWaitMs));
  Idle();
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(camera->IsRunning());
  // The message is shown only once control returns to the event loop, which is why Idle runs
  // first.
  ASSERT_EQ(dialogs.messages.size(), 1u);  // after the frame, not inside it
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("OnRGBEvent Rotate90 size mismatch!"));
}

// Each refused crop exceeds the 1920 * 1080 source, has a zero width, or has a negative width.
// Every refusal leaves a reason in Refusal. The 440 * 1080 crop set at Start stays in force, as
// RGB_width, RGB_size and the next JPEG show.
TEST_F(CaptureObjectTest, ACropTheSourceCannotHoldIsRefusedWhenSet) {
  Start(440, 1080);
  for (auto [x, y] : {std::pair<int16_t, int16_t>{1921, 1080}, {440, 1081}, {0, 1080}, {-2, 8}}) {
    EXPECT_FALSE(capture->set_HDMI_Crop(x, y)) << x << "x" << y;
    EXPECT_FALSE(capture->Refusal().isEmpty());
  }
  EXPECT_EQ(capture->RGB_width(), 440);
  EXPECT_EQ(capture->RGB_size(), 440 * 1080 * 3);
  Step(1);
  EXPECT_GT(capture->Last_JPG_Compressed_Size(), 0);
}

// The lock is taken after 110 frames. The window's activation sequence (no turn, the same crop,
// crop on, run) must keep the threshold, the counters and the rates; Capture_Run on a running
// object does not restart it.
TEST_F(CaptureObjectTest, AWindowActivationKeepsCountersLockAndRates) {
  Start();
  Step(110);
  ASSERT_TRUE(capture->Lock_Max_Direct_Compressed_size());
  const int32_t threshold = capture->JPG_Compression_Threshold();
  ASSERT_GT(threshold, 0);
  // What the capture window does at every activation.
  capture->Capture_Rotate_RGB(false);
  EXPECT_TRUE(capture->set_HDMI_Crop(440, 1080));
  capture->Do_CROP(true);
  EXPECT_TRUE(capture->Capture_Run());
  EXPECT_EQ(capture->JPG_Compression_Threshold(), threshold);
  EXPECT_EQ(capture->HDMI_events(), 110);
  EXPECT_EQ(capture->Running_Fps(), 25);
  EXPECT_EQ(capture->Direct_Compressed_Num(), 110);
  // 110 + 21 = 131 frames, the frame at which Measured_fps first appears.
  Step(21);
  EXPECT_EQ(capture->Measured_fps(), 25);

  // Another crop: refused under a recording heat, a fresh start otherwise.
  capture->Heat_Recording(true);
  // While a heat is being recorded a new crop is refused and the lock stays. Once it ends, the
  // same crop is accepted and clears the threshold and the compressed count.
  EXPECT_FALSE(capture->set_HDMI_Crop(660, 1080));
  EXPECT_EQ(capture->JPG_Compression_Threshold(), threshold);
  capture->Heat_Recording(false);
  EXPECT_TRUE(capture->set_HDMI_Crop(660, 1080));
  EXPECT_EQ(capture->JPG_Compression_Threshold(), 0);
  EXPECT_EQ(capture->Direct_Compressed_Num(), 0);
  Step(1);
  // (1920 - 660) / 2 = 630.
  EXPECT_EQ(capture->Crop_X0(), 630);
}

// A lock with no compressed frame yet has no size to base a threshold on. It is refused with a
// reason, leaves the threshold at 0 and neither stops nor disturbs the camera.
TEST_F(CaptureObjectTest, LockBeforeAnyFrameIsRefusedAndTheCameraRunsOn) {
  Start();
  EXPECT_FALSE(capture->Lock_Max_Direct_Compressed_size());
  EXPECT_FALSE(capture->Refusal().isEmpty());
  EXPECT_EQ(capture->JPG_Compression_Threshold(), 0);
  EXPECT_TRUE(capture->Is_Running());
  Step(2);
  EXPECT_GT(capture->Last_JPG_Compressed_Size(), 0);
  EXPECT_TRUE(dialogs.messages.empty());
}

// A grey picture with noise of up to `amplitude` added to every byte; 255:
// every byte at random 0 or 255, as busy as a picture gets.
kvtest::HeldFrame NoiseFrame(int width, int height, int amplitude, uint32_t tick) {
  // Rows are padded to Rgb24Stride and the whole buffer is filled, padding included.
  kvtest::HeldFrame f;
  const int stride = kv::Rgb24Stride(width);
  f.data.resize(static_cast<size_t>(stride) * height);
  // The fixed seed makes every call with the same arguments return the same bytes, so JPEG sizes
  // repeat from run to run.
  uint32_t seed = 99;
  for (uint8_t& b : f.data) {
    seed = seed * 1103515245u + 12345u;
    // With amplitude 0 the modulus is 1, so noise is always 0 and every byte is 128.
    const int noise = static_cast<int>((seed >> 16) % (2 * amplitude + 1)) - amplitude;
    b = static_cast<uint8_t>(amplitude >= 255 ? ((seed >> 16) & 1) * 255 : 128 + noise);
  }
  f.frame.pixels = f.data.data();
  f.frame.width = width;
  f.frame.height = height;
  f.frame.stride = stride;
  f.frame.length = static_cast<int>(f.data.size());
  f.frame.tick = tick;
  return f;
}

// The lock is taken over three plain grey frames, so the threshold is 12/10 of the largest grey
// JPEG. Frames are then fed by hand with ticks 40 ms apart.
TEST_F(CaptureObjectTest, UnderTheLockEveryJpegFitsOrTheFrameIsDroppedAndCounted) {
  Start();
  // The limit is measured on plain grey frames.
  for (int i = 0; i < 3; ++i) {
    // Each frame is 40 ms after the one before.
    kvtest::HeldFrame grey = NoiseFrame(1920, 1080, 0, clock.tick + 40 * i);
    capture->OnRGBEvent(grey.frame);
  }
  ASSERT_TRUE(capture->Lock_Max_Direct_Compressed_size());
  const int32_t threshold = capture->JPG_Compression_Threshold();
  std::vector<std::pair<int32_t, int16_t>> sizes;
  QObject::connect(capture.get(), &cls_Capture_HDMI::HDMIreceived, [&] {
    sizes.emplace_back(capture->Last_JPG_Compressed_Size(), capture->Last_used_JPG_quality());
  });
  // Mild noise fits at a lower quality; the busiest picture never does.
  kvtest::HeldFrame mild = NoiseFrame(1920, 1080, 5, clock.tick + 160);
  capture->OnRGBEvent(mild.frame);
  kvtest::HeldFrame heavy = NoiseFrame(1920, 1080, 255, clock.tick + 200);
  capture->OnRGBEvent(heavy.frame);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_GT(sizes[0].first, 0);
  // The mildly noisy frame only fits after the quality is lowered below 80, and
  // Reduced_Quality_Num counts that.
  EXPECT_LE(sizes[0].first, threshold);
  EXPECT_LT(sizes[0].second, 80);
  EXPECT_GT(capture->Reduced_Quality_Num(), 0);
  // The busiest frame cannot fit at any quality. It still raises its event, but with a JPEG size
  // of 0, and Dropped_Frames_Num counts it.
  EXPECT_EQ(sizes[1].first, 0);  // the frame goes on without a JPEG
  EXPECT_EQ(capture->Dropped_Frames_Num(), 1);
  // The dropped frame does not raise Max_Seen_Compressed_Size, so the threshold still equals the
  // grey maximum * 12 / 10.
  EXPECT_EQ(capture->Max_Seen_Compressed_Size() * 12 / 10, threshold);
}

// The three refused frames have a wrong size, a length 4 bytes short, and a planar layout. None
// raises an event or counts in HDMI_events, all three count in Refused_Frames_Num, and only the
// first produces a message.
TEST_F(CaptureObjectTest, AFrameOfAnotherFormatIsRefusedCountedAndToldOnce) {
  Start();
  Step(3);
  int events = 0;
  QObject::connect(capture.get(), &cls_Capture_HDMI::HDMIreceived, [&] { ++events; });
  kvtest::HeldFrame small = NoiseFrame(1280, 720, 0, clock.tick + 40);
  capture->OnRGBEvent(small.frame);
  kvtest::HeldFrame short_frame = NoiseFrame(1920, 1080, 0, clock.tick + 80);
  short_frame.frame.length -= 4;
  capture->OnRGBEvent(short_frame.frame);
  kvtest::HeldFrame planar;
  kvtest::MakeFrame(planar, kv::PixelLayout::kI420, short_frame.data.data(), 1920, 1080,
                    kv::Rgb24Stride(1920));
  capture->OnRGBEvent(planar.frame);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(capture->Refused_Frames_Num(), 3);
  EXPECT_EQ(capture->HDMI_events(), 3);
  Idle();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("1280 x 720")));
  // A new run reads the camera's format afresh.
  capture->Stop_Capture();
  ASSERT_TRUE(capture->Capture_Run());
  Step(1);
  EXPECT_EQ(events, 1);
}

// With cropping off, or with direct_write off, events still come for every frame, but no JPEG is
// made. The last size and the compressed count stay as they were.
TEST_F(CaptureObjectTest, CroppingOffOrDirectWriteOffLeaveTheJpegAsItWas) {
  Start();
  Step(2);
  const int32_t size = capture->Last_JPG_Compressed_Size();
  const int32_t count = capture->Direct_Compressed_Num();
  int events = 0;
  QObject::connect(capture.get(), &cls_Capture_HDMI::HDMIreceived, [&] { ++events; });
  capture->Do_CROP(false);
  Step(2);
  EXPECT_EQ(events, 2);
  EXPECT_EQ(capture->Last_JPG_Compressed_Size(), size);
  EXPECT_EQ(capture->Direct_Compressed_Num(), count);
  capture->Do_CROP(true);
  kv::CaptureSettings settings;
  settings.direct_write = false;
  capture->Set_Settings(settings);
  Step(2);
  EXPECT_EQ(events, 4);
  EXPECT_EQ(capture->Direct_Compressed_Num(), count);
}

TEST_F(CaptureObjectTest, QualityZeroMeansEighty) {
  Make();
  kv::CaptureSettings settings;
  settings.jpeg_quality = 0;
  capture->Set_Settings(settings);
  EXPECT_EQ(capture->JPEG_Quality(), 80);
}

// On a fresh object, stop, pause and unpause do nothing and start nothing.
TEST_F(CaptureObjectTest, PauseStopUnpauseAndASecondRun) {
  Make();
  // Nothing to stop, pause or unpause yet.
  capture->Stop_Capture();
  capture->Pause_Capture();
  capture->UnPause_Capture();
  EXPECT_FALSE(capture->Is_Running());
  EXPECT_FALSE(capture->Is_Paused());
  EXPECT_FALSE(camera->IsRunning());

  Start();
  Step(60);
  // A pause stops the camera but keeps the object running. Frames stepped meanwhile are not
  // counted.
  capture->Pause_Capture();
  EXPECT_TRUE(capture->Is_Paused());
  EXPECT_TRUE(capture->Is_Running());
  EXPECT_FALSE(camera->IsRunning());
  camera->Step(2);
  Idle();
  EXPECT_EQ(capture->HDMI_events(), 60);
  capture->UnPause_Capture();  // counters kept
  EXPECT_FALSE(capture->Is_Paused());
  EXPECT_TRUE(camera->IsRunning());
  Step(1);
  EXPECT_EQ(capture->HDMI_events(), 61);

  // A stop clears the pause: a later unpause does not start the camera.
  capture->Pause_Capture();
  capture->Stop_Capture();
  EXPECT_FALSE(capture->Is_Paused());
  EXPECT_FALSE(capture->Is_Running());
  capture->UnPause_Capture();
  EXPECT_FALSE(camera->IsRunning());

  // A second run starts every count and rate afresh.
  ASSERT_TRUE(capture->Capture_Run());
  EXPECT_EQ(capture->HDMI_events(), 0);
  EXPECT_EQ(capture->Running_Fps(), 0);
  EXPECT_EQ(capture->Arm_Counter(), 0);
  Step(31);
  EXPECT_EQ(capture->HDMI_10_mill(), 400);
  EXPECT_EQ(capture->Measured_fps(), 0);
}

// The crop is accepted against the 1080-high format. The camera is then switched to a 720-high
// one, so Capture_Run fails, leaves the object stopped and reports one error.
TEST_F(CaptureObjectTest, AFailedStartIsReportedAndLeavesTheObjectStopped) {
  Make();
  ASSERT_TRUE(capture->set_HDMI_Crop(440, 1080));
  // A crop too large for the format the camera is set to now.
  ASSERT_TRUE(capture->Capture_Component().Send_Command(QStringLiteral("SetFormat"),
                                                        QStringLiteral("2")));  // 1280 x 720
  EXPECT_FALSE(capture->Capture_Run());
  EXPECT_FALSE(capture->Is_Running());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("*Capture_run error at line ")));
}

TEST(HeartbeatArm, GeometryOfTheArm) {
  struct Case {
    float counter;
    int width, height;
    float angle;
    int centre_x, centre_y, pen, tip_x, tip_y;
  } cases[] = {
      {0, 100, 100, -1.570795f, 50, 50, 4, 50, 0},  // straight up
      {25, 100, 100, 0.0f, 50, 50, 4, 100, 50},     // right
      {50, 100, 60, 1.570795f, 50, 30, 4, 50, 60},  // down, on an ellipse
      {75, 100, 100, 3.14159f, 50, 50, 4, 0, 50},   // left
      {1, 1155, 40, 0.0628318f - 1.570795f, 577, 20, 4, 613, 0},
      {100, 20, 20, 2 * 3.14159f - 1.570795f, 10, 10, 2, 10, 0},  // up again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    const kv::ArmLine arm = kv::Arm_Geometry(c.counter, c.width, c.height);
    EXPECT_NEAR(arm.angle, c.angle, 1e-5);
    EXPECT_EQ(arm.centre_x, c.centre_x);
    EXPECT_EQ(arm.centre_y, c.centre_y);
    EXPECT_EQ(arm.pen_width, c.pen);
    EXPECT_EQ(arm.tip_x, c.tip_x);
    EXPECT_EQ(arm.tip_y, c.tip_y);
  }
}

// Colours are in 0x00BBGGRR order, so 0x0000FF is red. After 25 frames the arm points right from
// the centre (20, 20) of the 41 * 41 box. 25 + 76 = 101 wraps the counter to 1, which points
// nearly straight up.
TEST_F(CaptureObjectTest, TheArmTurnsOneStepPerFrameAndIsDrawnFromTheCentre) {
  Start();
  QImage image(41, 41, QImage::Format_RGB32);
  kv::DeviceContext box(&image, false);
  Step(25);
  EXPECT_EQ(capture->Arm_Counter(), 25);
  capture->Draw_Running_Arm_2(box, 0x0000FF);  // red, pointing right
  EXPECT_EQ(box.GetPixel(35, 20), 0x0000FFu);
  EXPECT_EQ(box.GetPixel(5, 20), 0xFFFFFFu);
  EXPECT_EQ(box.GetPixel(20, 5), 0xFFFFFFu);
  Step(76);  // past 100 it starts at 1 again
  EXPECT_EQ(capture->Arm_Counter(), 1);
  capture->Draw_Running_Arm_2(box, 0xFF0000);  // blue, nearly up
  EXPECT_EQ(box.GetPixel(20, 5), 0xFF0000u);
  EXPECT_EQ(box.GetPixel(35, 20), 0xFFFFFFu);
}

}  // namespace
