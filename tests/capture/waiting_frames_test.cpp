// Pictures that wait for a busy UI thread: once compressed they give the
// camera its buffer back and wait in memory, in order, within a bound; past
// it they are lost whole and the loss is told once a recording. The preview
// shows the newest picture, never the backlog.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "capture/cls_capture_hdmi.h"
#include "core/error_handler.h"
#include "core/event_log.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "platform/synthetic_camera.h"
#include "support/capture_fakes.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"

namespace {

constexpr int kPeriod = 20;  // ms: 50 frames a second

// Counts the error reports the program would show.
struct Counting_Presenter : QDX_error_form::Report_Presenter {
  Counting_Presenter() { QDX_error_form::Set_Report_Presenter(this); }
  ~Counting_Presenter() override { QDX_error_form::Set_Report_Presenter(nullptr); }
  void Present() override { ++shown; }
  int shown = 0;
};

// What the UI thread took of one frame.
struct Taken {
  int32_t events = 0;
  uint32_t mill = 0;
  int64_t jpeg_number = -1;  // the synthetic frame number the JPEG shows
};

// The capture object on a camera whose 1920 x 1080 frames at 50 a second
// the test hands in, the whole frame as crop.
class WaitingFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto cam = std::make_unique<kvtest::HandFedCamera>(
        QStringLiteral("Hand-fed camera"),
        std::vector<kv::VideoFormat>{{1920, 1080, kPeriod * 10000, QStringLiteral("BGR")}});
    camera = cam.get();
    capture = std::make_unique<cls_Capture_HDMI>(std::move(cam));
    kv::OrvoCap5& c = capture->Capture_Component();
    ASSERT_TRUE(c.Select_Source(QStringLiteral("video:1")));
    ASSERT_TRUE(c.Send_Command(QStringLiteral("SetFormat"), QStringLiteral("0")));
    ASSERT_TRUE(capture->set_HDMI_Crop(1920, 1080)) << capture->Refusal().toStdString();
    capture->Do_CROP(true);
    capture->MaxFrames(1);
    ASSERT_TRUE(capture->Capture_Run()) << capture->Last_Error().toStdString();
    first = clock.tick;
    QObject::connect(capture.get(), &cls_Capture_HDMI::HDMIreceived, [this] {
      Taken t;
      t.events = capture->HDMI_events();
      t.mill = static_cast<uint32_t>(capture->last_Capture_mill());
      cDIBSection decoded;
      if (codec.Load_JPG_From_Memory(decoded, capture->Last_JPG_addr(),
                                     capture->Last_JPG_Compressed_Size()))
        t.jpeg_number =
            kv::SyntheticScene::ReadFrameNumber(decoded.DIBSectionBitsPtr(), decoded.Width(),
                                                decoded.Height(), decoded.BytesPerScanLine());
      taken.push_back(t);
      if (in_frame) in_frame();
    });
  }

  // Frame n arrives at its tick while the UI thread takes nothing, and the
  // work has finished it (it waits, or it was lost past the bound).
  void Arrive_Held(int n) {
    clock.tick = first + uint32_t(n * kPeriod);
    ASSERT_TRUE(camera->Arrive(n)) << "frame " << n << " found no buffer";
    ++arrived;
    ASSERT_TRUE(kvtest::WaitWithoutEvents(
        [&] {
          const kv::Capture_Frame_Work::Waiting w = capture->Waiting();
          return taken.size() + size_t(w.frames) + w.lost >= size_t(arrived);
        },
        60000));
  }
  // The UI thread takes every frame that arrived and was kept.
  void Take_All(size_t kept) {
    ASSERT_TRUE(kvtest::WaitUntil([&] { return taken.size() >= kept; }, 60000));
  }

  kvtest::TempDataFolder data;
  kvtest::FakeClock clock;
  kvtest::FakeDialogs dialogs;
  Counting_Presenter reports;
  mIntelJPEGLibrary codec;
  kvtest::HandFedCamera* camera = nullptr;
  std::unique_ptr<cls_Capture_HDMI> capture;
  uint32_t first = 0;
  int arrived = 0;
  std::vector<Taken> taken;
  std::function<void()> in_frame;
};

// A UI thread held for five times the camera's buffers: every picture is
// taken afterwards, in order, with its own stamps, count and JPEG, and what
// waited is counted against the bound and gone once taken.
TEST_F(WaitingFramesTest, AUiThreadHeldPastTheCamerasBuffersLosesNoPicture) {
  constexpr int kFrames = 5 * kv::FrameDelivery::kPoolSize;
  for (int n = 0; n < kFrames; ++n) ASSERT_NO_FATAL_FAILURE(Arrive_Held(n));
  EXPECT_TRUE(taken.empty());
  const kv::Capture_Frame_Work::Waiting held = capture->Waiting();
  EXPECT_EQ(held.frames, kFrames);
  EXPECT_GT(held.bytes, kFrames * 10000) << "every picture's JPEG is counted";
  EXPECT_EQ(held.bound, kv::Capture_Frame_Work::kMost_Waiting);
  EXPECT_LE(held.most_bytes, held.bound);
  ASSERT_NO_FATAL_FAILURE(Take_All(kFrames));
  ASSERT_EQ(taken.size(), size_t{kFrames});
  for (int n = 0; n < kFrames; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(taken[size_t(n)].events, n + 1);
    EXPECT_EQ(taken[size_t(n)].mill, first + uint32_t(n * kPeriod));
    EXPECT_EQ(taken[size_t(n)].jpeg_number, n);
  }
  const kv::Capture_Frame_Work::Waiting after = capture->Waiting();
  EXPECT_EQ(after.frames, 0);
  EXPECT_EQ(after.bytes, 0);
  EXPECT_EQ(after.most_bytes, held.bytes);
  EXPECT_EQ(after.lost, 0u);
  EXPECT_EQ(capture->Capture_Component().Component().DroppedFrames(), 0u);
}

// Past the bound a picture is lost whole: not stamped, not counted, the
// memory never above the bound. The loss is told once while a heat records,
// and only logged after that or while nothing records.
TEST_F(WaitingFramesTest, PastTheBoundPicturesAreLostWholeAndToldOnceARecording) {
  // One picture's memory, to set a bound of five and a half pictures.
  ASSERT_NO_FATAL_FAILURE(Arrive_Held(0));
  ASSERT_NO_FATAL_FAILURE(Take_All(1));
  const int64_t picture = capture->Waiting().most_bytes;
  ASSERT_GT(picture, 0);
  const int64_t bound = picture * 11 / 2;
  capture->Most_Waiting(bound);
  struct Episode {
    const char* what;
    int recording;  // 1: a new recording starts before it, 0: the same, -1: none
    int reports;    // error reports shown after it
  } episodes[] = {{"the first loss of a recording", 1, 1},
                  {"a second loss of the same recording", 0, 1},
                  {"the first loss of the next recording", 1, 2},
                  {"a loss while nothing records", -1, 2}};
  int32_t events = 1;
  uint32_t lost = 0;
  for (const Episode& e : episodes) {
    SCOPED_TRACE(e.what);
    if (e.recording != 0) capture->Heat_Recording(false);
    if (e.recording > 0) capture->Heat_Recording(true);
    const size_t before = taken.size();
    const int from = arrived;
    for (int n = from; n < from + 12; ++n) ASSERT_NO_FATAL_FAILURE(Arrive_Held(n));
    const kv::Capture_Frame_Work::Waiting w = capture->Waiting();
    EXPECT_GE(w.frames, 4);
    EXPECT_LE(w.frames, 6);
    EXPECT_LE(w.most_bytes, bound);
    EXPECT_EQ(w.lost, lost += uint32_t(12 - w.frames));
    ASSERT_NO_FATAL_FAILURE(Take_All(before + size_t(w.frames)));
    ASSERT_EQ(taken.size(), before + size_t(w.frames));
    // The first ones were kept, each with the next count.
    for (size_t i = before; i < taken.size(); ++i) {
      EXPECT_EQ(taken[i].events, ++events) << "lost pictures add no count";
      EXPECT_EQ(taken[i].jpeg_number, from + int64_t(i - before));
    }
    EXPECT_EQ(reports.shown, e.reports);
  }
  EXPECT_TRUE(QDX_error_form::Report_Lines().join(u'\n').contains(
      QStringLiteral("The program does not keep up: ")))
      << QDX_error_form::Report_Lines().join(u'\n').toStdString();
  EXPECT_EQ(capture->Capture_Component().Component().DroppedFrames(), lost);
  const QString log = QString::fromLatin1(data.Read("Kavelund_eventlog.txt"));
  EXPECT_EQ(log.count(QStringLiteral("does not keep up")), 4) << "each loss is logged";
}

// While the preview shows, it gets the newest picture made, never one of the
// frames that waited: the first waiting frame taken already shows the last
// one's picture, and no picture of its own waits with any frame.
TEST_F(WaitingFramesTest, ThePreviewGetsTheNewestPictureNotTheBacklog) {
  capture->Pictures_Wanted(true);
  ASSERT_NO_FATAL_FAILURE(Arrive_Held(0));
  ASSERT_NO_FATAL_FAILURE(Take_All(1));
  const int64_t picture = capture->Waiting().most_bytes;
  constexpr int kFrames = 12;
  for (int n = 1; n <= kFrames; ++n) ASSERT_NO_FATAL_FAILURE(Arrive_Held(n));
  EXPECT_LT(capture->Waiting().bytes, picture * (kFrames + 1)) << "no crop picture waits";
  std::vector<std::pair<int32_t, int64_t>> shown;  // count and frame number of the picture
  in_frame = [&] {
    int32_t events = 0;
    const cDIBSection& p = capture->Newest_Picture(&events);
    shown.push_back(
        {events, kv::SyntheticScene::ReadFrameNumber(p.DIBSectionBitsPtr(), p.Width(), p.Height(),
                                                     p.BytesPerScanLine())});
  };
  ASSERT_NO_FATAL_FAILURE(Take_All(kFrames + 1));
  ASSERT_EQ(shown.size(), size_t{kFrames});
  for (const auto& [events, number] : shown) {
    EXPECT_EQ(events, kFrames + 1);
    EXPECT_EQ(number, kFrames);
  }
}

}  // namespace
