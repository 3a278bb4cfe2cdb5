/*
 * Drives the synthetic camera, mostly through the capture adapter, and checks what the tests
 * expect of it. They cover the adapter's query and command names and its refusals, stepped
 * delivery against a fake clock (lost frames, silence, jitter, a halved rate, stop and unadvise),
 * the rendered scene with its frame number, and live delivery to a slow sink. The stepped fixture
 * hands the camera to the adapter but keeps a raw pointer to it. It then advises the sink, selects
 * the source, sets the format and runs, in that order, before any Step makes frames.
 */
#include "platform/synthetic_camera.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <thread>

#include "platform/capture_adapter.h"
#include "support/capture_fakes.h"
#include "support/fakes.h"

namespace {

using kv::SyntheticCamera;
namespace Scene = kv::SyntheticScene;

// A bottom-up picture of frame n at the given size.
std::vector<uint8_t> Picture(int width, int height, int64_t n) {
  // The buffer is sized by Rgb24Stride rather than width * 3, so any row padding that stride adds
  // is allocated, and Render is given the same stride.
  std::vector<uint8_t> pixels(static_cast<size_t>(kv::Rgb24Stride(width)) * height);
  Scene::Render(pixels.data(), width, height, kv::Rgb24Stride(width), n);
  return pixels;
}

const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int width, int height, int x, int y) {
  // Tests address pixels top-down (y = 0 is the top row), while the picture is stored bottom-up.
  // For example, at height 720, y = 0 reads stored row 719, and each pixel is three bytes further
  // along its row.
  return pixels.data() + static_cast<size_t>(height - 1 - y) * kv::Rgb24Stride(width) + x * 3;
}

bool Is(const uint8_t* p, const uint8_t bgr[3]) {
  // The three bytes are compared in stored order, blue, green, red, against a colour of the same
  // byte order.
  return p[0] == bgr[0] && p[1] == bgr[1] && p[2] == bgr[2];
}

TEST(SyntheticCameraAdapter, ListsSourcesAndFormatsByQueryNames) {
  // The camera is built with two sources, and the adapter takes ownership of it.
  kv::OrvoCap5 cap(std::make_unique<SyntheticCamera>(2));
  QString answer;
  EXPECT_FALSE(cap.Query_Value(QStringLiteral("numprops"), &answer));  // nothing selected yet

  QStringList names;
  int n = 1;
  // Sources are tried as video:1, video:2 and so on until the first one refused, so n ends on the
  // first number that fails.
  for (; cap.Select_Source(QStringLiteral("video:%1").arg(n)); ++n) {
    ASSERT_TRUE(cap.Query_Value(QStringLiteral("sourceFriendlyName"), &answer));
    names << answer;
    ASSERT_TRUE(cap.Query_Value(QStringLiteral("numprops"), &answer));
    ASSERT_EQ(answer, QStringLiteral("3"));
    QStringList texts;
    for (int p = 0; p < 3; ++p) {
      std::optional<kv::VideoFormat> format;
      ASSERT_TRUE(
          cap.Query_Media_Type(QStringLiteral("getAMT%1").arg(p, 2, 10, QChar('0')), &format));
      texts << kv::MediaTypeText(format);
    }
    EXPECT_EQ(texts, QStringList({"1920*1080/25", "1920*1080/50", "1280*720/50"}));
  }
  EXPECT_EQ(n, 3);  // numbered 1 and 2, then the first gap
  EXPECT_EQ(names, QStringList({"Kavelund synthetic camera", "Kavelund synthetic camera 2"}));
  // The refused video:3 leaves error text behind even though the earlier selections succeeded.
  EXPECT_FALSE(cap.Last_Error_Text().isEmpty());

  ASSERT_TRUE(cap.Select_Source(QStringLiteral("video:1")));
  // MaxInterval has no answer until the GetIntervals command has been sent.
  EXPECT_FALSE(cap.Query_Value(QStringLiteral("MaxInterval"), &answer));  // before GetIntervals
  ASSERT_TRUE(cap.Send_Command(QStringLiteral("GetIntervals"), QStringLiteral("0")));
  ASSERT_TRUE(cap.Query_Value(QStringLiteral("MaxInterval"), &answer));
  // Source times in the stepped tests advance 200000 per 20 ms tick, so these are 100 ns units:
  // 400000 is 40 ms (25 per second) and 200000 is 20 ms (50 per second).
  EXPECT_EQ(answer, QStringLiteral("400000"));
  ASSERT_TRUE(cap.Query_Value(QStringLiteral("MinInterval"), &answer));
  EXPECT_EQ(answer, QStringLiteral("200000"));
  // Format 2 is the third one listed, 1280*720/50, and both media-type names report the format now
  // in use.
  ASSERT_TRUE(cap.Send_Command(QStringLiteral("SetFormat"), QStringLiteral("2")));
  for (const char* name : {"GetProp", "VIDEOINFOHEADER"}) {
    std::optional<kv::VideoFormat> format;
    ASSERT_TRUE(cap.Query_Media_Type(QString::fromLatin1(name), &format));
    EXPECT_EQ(kv::MediaTypeText(format), QStringLiteral("1280*720/50"));
  }
  for (const char* name : {"BuildNumber", "buildNumber"}) {
    ASSERT_TRUE(cap.Query_Value(QString::fromLatin1(name), &answer));
    EXPECT_FALSE(answer.isEmpty());
  }
  EXPECT_TRUE(cap.Send_Command(QStringLiteral("SaveGrf"), QStringLiteral("True")));
}

TEST(SyntheticCameraAdapter, RefusesBadNamesAndValues) {
  kv::OrvoCap5 cap(std::make_unique<SyntheticCamera>(1));
  // Refused are zero, a number past the single source, no number, a negative number, trailing
  // characters, another kind of source, and the kind spelled with a capital letter.
  for (const char* source :
       {"video:0", "video:2", "video:", "video:-1", "video:1x", "audio:1", "Video:1"})
    EXPECT_FALSE(cap.Select_Source(QString::fromLatin1(source))) << source;
  ASSERT_TRUE(cap.Select_Source(QStringLiteral("video:1")));
  struct Command {
    const char* name;
    const char* value;
  };
  // Refused are a format index past the three formats, a negative index, a non-numeric index, a
  // rate containing a space, and an unknown command; each refusal must leave error text.
  for (const Command c :
       {Command{"SetFormat", "3"}, Command{"SetFormat", "-1"}, Command{"SetFormat", "one"},
        Command{"CaptureFps", "2 5"}, Command{"Fly", "1"}}) {
    EXPECT_FALSE(cap.Send_Command(QString::fromLatin1(c.name), QString::fromLatin1(c.value)))
        << c.name << " " << c.value;
    EXPECT_FALSE(cap.Last_Error_Text().isEmpty());
  }
  std::optional<kv::VideoFormat> format;
  // Only the indices 00 to 02 are answered, and the name without any index is refused.
  EXPECT_FALSE(cap.Query_Media_Type(QStringLiteral("getAMT03"), &format));
  EXPECT_FALSE(cap.Query_Media_Type(QStringLiteral("getAMT"), &format));
  QString answer = QStringLiteral("untouched");
  // Query names are matched with their case, and a refused query must leave the answer string as
  // it was.
  EXPECT_FALSE(cap.Query_Value(QStringLiteral("sourcefriendlyname"), &answer));
  EXPECT_EQ(answer, QStringLiteral("untouched"));
  kvtest::RecordingSink a, b;
  // A successful Advise returns a nonzero cookie, while 0 means refused.
  const int32_t cookie = cap.Advise(&a);
  EXPECT_NE(cookie, 0);
  EXPECT_EQ(cap.Advise(&b), 0);  // one sink at a time
  // Unadvise accepts only the exact cookie, and only once.
  EXPECT_FALSE(cap.Unadvise(cookie + 1));
  EXPECT_TRUE(cap.Unadvise(cookie));
  EXPECT_FALSE(cap.Unadvise(cookie));
}

struct SteppedCamera : ::testing::Test {
  kvtest::FakeClock clock;
  kvtest::RecordingSink sink;
  // Not owning; it points at the camera the adapter owns and is valid only while cap lives.
  SyntheticCamera* camera = nullptr;
  std::unique_ptr<kv::OrvoCap5> cap;
  int32_t cookie = 0;

  void Start(int format) {
    auto owned = std::make_unique<SyntheticCamera>(1);
    // The raw pointer is taken before ownership moves into the adapter, because `owned` is empty
    // after the move.
    camera = owned.get();
    // In stepped mode frames are made only when Step asks for them, so each test decides exactly
    // how many there are.
    camera->SetMode(SyntheticCamera::Mode::kStepped);
    cap = std::make_unique<kv::OrvoCap5>(std::move(owned));
    cookie = cap->Advise(&sink);
    ASSERT_TRUE(cap->Select_Source(QStringLiteral("video:1")));
    ASSERT_TRUE(cap->Send_Command(QStringLiteral("SetFormat"), QString::number(format)));
    ASSERT_TRUE(cap->Run());
  }
  // Steps and waits until the camera has gone through all of them.
  void StepAll(int frames) {
    camera->Step(frames);
    // The wait covers both no pending steps and the sink being idle. Waiting on the steps alone
    // could return while the last frame's hand-over is still queued.
    ASSERT_TRUE(
        kvtest::WaitUntil([&] { return camera->PendingSteps() == 0 && !camera->SinkBusy(); }));
  }
};

TEST_F(SteppedCamera, DeliversReadableFramesOnUiThreadWithRisingTicks) {
  Start(2);  // 1280x720 at 50
  camera->Step(5);
  ASSERT_TRUE(kvtest::WaitUntil([&] { return sink.frames.size() == 5; }));
  for (size_t i = 0; i < sink.frames.size(); ++i) {
    const kvtest::SeenFrame& f = sink.frames[i];
    EXPECT_EQ(f.width, 1280);
    EXPECT_EQ(f.height, 720);
    // The length is 3840 bytes per row times 720 rows.
    EXPECT_EQ(f.length, 1280 * 3 * 720);
    EXPECT_TRUE(f.on_ui_thread);
    EXPECT_EQ(f.number, static_cast<int64_t>(i));
    // Source times step by the 20 ms interval in 100 ns units, starting at 0 for frame 0.
    EXPECT_EQ(f.source_time, static_cast<int64_t>(i) * 200000);
    // The ticks come from the fake clock, and the unsigned difference must be exactly one 20 ms
    // interval.
    if (i > 0) EXPECT_EQ(f.tick - sink.frames[i - 1].tick, 20u);  // one interval on the clock
  }
  EXPECT_EQ(cap->Component().DroppedFrames(), 0u);
}

TEST_F(SteppedCamera, FaultsLoseFramesAndFallSilent) {
  Start(0);
  // Expected effect: frame 2 is lost, and after the fourth delivered frame no more arrive, even
  // though ten steps are asked for.
  camera->SetLoseEvery(3);
  camera->SetStopAfter(4);
  StepAll(10);
  std::vector<int64_t> numbers;
  for (const kvtest::SeenFrame& f : sink.frames) numbers.push_back(f.number);
  EXPECT_EQ(numbers, (std::vector<int64_t>{0, 1, 3, 4}));  // 2 lost, silent after four
  // Falling silent does not stop the component; it still reports running.
  EXPECT_TRUE(cap->Component().IsRunning());
}

TEST_F(SteppedCamera, JitterDelaysEachFrameButNotThePaceAndKeepsOrder) {
  Start(0);
  camera->SetJitter(15);
  StepAll(20);
  ASSERT_EQ(sink.frames.size(), 20u);
  // Each frame's lateness against the camera's own pace (40 ms, its source
  // times) lies within the jitter: it does not add up from frame to frame.
  // The frames are stamped when they were taken, 40 ms apart.
  int64_t earliest = INT64_MAX, latest = INT64_MIN;
  bool some_late = false;
  for (size_t i = 0; i < sink.frames.size(); ++i) {
    const kvtest::SeenFrame& f = sink.frames[i];
    EXPECT_EQ(f.number, static_cast<int64_t>(i));
    EXPECT_EQ(f.source_time, static_cast<int64_t>(i) * 400000);
    // The cast to int32_t turns the unsigned difference into a signed one, so the stamp must not
    // be later than the arrival even if the tick counter wraps.
    EXPECT_LE(static_cast<int32_t>(f.tick - f.arrival), 0);
    // Lateness is the arrival measured from the first arrival minus i paces of 40 ms. For example,
    // frame 3 arriving 127 ms after frame 0 is 7 ms late.
    const int64_t lateness = int64_t(f.arrival - sink.frames[0].arrival) - int64_t(i) * 40;
    earliest = std::min(earliest, lateness);
    latest = std::max(latest, lateness);
    if (i > 0) {
      const kvtest::SeenFrame& before = sink.frames[i - 1];
      EXPECT_GE(static_cast<int32_t>(f.arrival - before.arrival), 0);
      // At least one arrival gap must differ from 40 ms, which shows that jitter was applied.
      some_late = some_late || f.arrival - before.arrival != 40;
      // The stamps stay exactly 40 ms apart whatever the arrival times.
      EXPECT_EQ(f.tick - before.tick, 40u);
    }
  }
  // The spread of lateness stays within the 15 ms jitter, so delays do not accumulate.
  EXPECT_LE(latest - earliest, 15);
  EXPECT_TRUE(some_late);
}

TEST_F(SteppedCamera, CaptureFpsHalvesA50FrameSource) {
  Start(1);  // 1920x1080 at 50
  // Capturing at 25 from a 50 per second source keeps every second frame, so ten steps give frames
  // 0, 2, 4, 6 and 8.
  ASSERT_TRUE(cap->Send_Command(QStringLiteral("CaptureFps"), QStringLiteral("25")));
  StepAll(10);
  std::vector<int64_t> numbers;
  for (const kvtest::SeenFrame& f : sink.frames) numbers.push_back(f.number);
  EXPECT_EQ(numbers, (std::vector<int64_t>{0, 2, 4, 6, 8}));
}

TEST_F(SteppedCamera, NoFrameAfterStopOrUnadvise) {
  Start(2);
  camera->Step(1);
  // One pass: the camera makes the frame and posts it; the hand-over, posted
  // during the pass, waits for the next one. Stop comes in between.
  QCoreApplication::sendPostedEvents();
  ASSERT_TRUE(camera->SinkBusy());
  cap->Stop();
  // The queued hand-over runs only after Stop and must deliver nothing.
  QCoreApplication::processEvents();
  EXPECT_TRUE(sink.frames.empty());

  ASSERT_TRUE(cap->Run());
  // After a restart, unadvising the sink means the two steps reach no sink.
  ASSERT_TRUE(cap->Unadvise(cookie));
  StepAll(2);
  EXPECT_TRUE(sink.frames.empty());
}

TEST(SyntheticScene, BoatsReachTheGoalColumnAtTheirFrames) {
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
    const int goal = Scene::GoalColumn(w);
    for (int boat = 0; boat < Scene::kLanes; ++boat) {
      const int cross = Scene::CrossingFrame(boat);
      // This row runs through the middle of the boat's hull in its own lane.
      const int y = Scene::HullTop(boat, h) + Scene::HullHeight(h) / 2;
      const auto at = Picture(w, h, cross);
      EXPECT_TRUE(Is(Pixel(at, w, h, goal, y), Scene::kHull)) << w << " boat " << boat;
      // At its crossing frame the hull's leading edge lies exactly on the goal column, with water
      // one column to the right; one frame earlier the goal column is still water.
      EXPECT_TRUE(Is(Pixel(at, w, h, goal + 1, y), Scene::kWater)) << w << " boat " << boat;
      const auto before = Picture(w, h, cross - 1);
      EXPECT_TRUE(Is(Pixel(before, w, h, goal, y), Scene::kWater)) << w << " boat " << boat;
    }
    const auto empty = Picture(w, h, 0);
    // Frame 0 has no boat at the left edge, so a lane's top row shows the lane line and row 2
    // shows water.
    EXPECT_TRUE(Is(Pixel(empty, w, h, 5, Scene::LaneTop(3, h)), Scene::kLaneLine));
    EXPECT_TRUE(Is(Pixel(empty, w, h, 5, 2), Scene::kWater));
  }
}

TEST(SyntheticScene, FrameNumberSurvivesJpeg) {
  const int w = 1280, h = 720;
  // The values tested run from 0 up to 2^24 - 1.
  for (int64_t n : {int64_t{0}, int64_t{1}, int64_t{4242}, int64_t{(1 << 24) - 1}}) {
    const auto pixels = Picture(w, h, n);
    EXPECT_EQ(Scene::ReadFrameNumber(pixels.data(), w, h, kv::Rgb24Stride(w)), n);
    // Top-down copy, compressed hard and read back.
    QImage image(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
      std::memcpy(image.scanLine(y), Pixel(pixels, w, h, 0, y), static_cast<size_t>(w) * 3);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(image.save(&buffer, "JPEG", 30));
    QImage back = QImage::fromData(jpeg, "JPEG").convertToFormat(QImage::Format_BGR888);
    ASSERT_FALSE(back.isNull());
    // The false argument reads the image as top-down with its own bytesPerLine, since QImage rows
    // run top-down, unlike the rendered buffer.
    EXPECT_EQ(Scene::ReadFrameNumber(back.constBits(), w, h, back.bytesPerLine(), false), n);
  }
  auto spoiled = Picture(w, h, 77);
  std::fill(spoiled.begin(), spoiled.end(), uint8_t{255});
  // A picture overwritten with 255 in every byte yields -1 instead of a frame number.
  EXPECT_EQ(Scene::ReadFrameNumber(spoiled.data(), w, h, kv::Rgb24Stride(w)), -1);
}

TEST(SyntheticCameraLive, SlowSinkSeesDropsAndOrderedFrames) {
  // Live mode: the camera is used directly, without the adapter, and paces its own frames.
  auto owned = std::make_unique<SyntheticCamera>(1);
  SyntheticCamera* camera = owned.get();
  ASSERT_TRUE(camera->SelectSource(1));
  ASSERT_TRUE(camera->SetFormat(1));  // 50 per second: an interval of 20 ms
  kvtest::RecordingSink sink;
  // Every fifth frame holds the UI thread for three frame intervals.
  sink.after = [](size_t i) {
    // Frames 2, 7, 12, 17 and so on hold the thread for 60 ms, which is three 20 ms intervals.
    if (i % 5 == 2) std::this_thread::sleep_for(std::chrono::milliseconds(60));
  };
  camera->SetSink(&sink);
  ASSERT_TRUE(camera->Run());
  // Waits up to 10000 for at least twenty frames.
  ASSERT_TRUE(kvtest::WaitUntil([&] { return sink.frames.size() >= 20; }, 10000));
  camera->Stop();
  const size_t seen = sink.frames.size();
  QCoreApplication::processEvents();
  // Any frame already queued when Stop is called must not reach the sink.
  EXPECT_EQ(sink.frames.size(), seen);  // nothing after Stop

  EXPECT_GE(camera->DroppedFrames(), 6u);  // at least two per blocked frame
  uint32_t gaps = 0;
  for (size_t i = 1; i < sink.frames.size(); ++i) {
    const kvtest::SeenFrame& a = sink.frames[i - 1];
    const kvtest::SeenFrame& b = sink.frames[i];
    // Drops leave gaps, but sequence and frame number must both rise strictly, so frames never
    // arrive out of order.
    EXPECT_GT(b.sequence, a.sequence);
    EXPECT_GT(b.number, a.number);
    EXPECT_GE(static_cast<int32_t>(b.tick - a.tick), 0);
    EXPECT_TRUE(b.on_ui_thread);
    // Each gap adds the sequence numbers skipped between neighbours. For example, sequence 5
    // followed by 8 adds 2.
    gaps += b.sequence - a.sequence - 1;
  }
  // Every gap in the sequence is a counted drop (more may follow the last frame seen).
  EXPECT_LE(gaps + sink.frames.front().sequence - 1, camera->DroppedFrames());
  EXPECT_GE(gaps, 6u);
}

}  // namespace

namespace {

TEST(DefaultCamera, ThereIsAlwaysASourceToTry) {
  // Real cameras when the machine has any, else the synthetic one.
  kv::OrvoCap5 cap;
  ASSERT_TRUE(cap.Select_Source(QStringLiteral("video:1")));
  QString count;
  ASSERT_TRUE(cap.Query_Value(QStringLiteral("numprops"), &count));
  EXPECT_GT(count.toInt(), 0);
}

}  // namespace
