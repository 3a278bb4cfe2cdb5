/*
 * Tests a GStreamer camera through the kv::OrvoCap5 capture wrapper, using videotestsrc pipelines
 * as cameras. The GstRun fixture builds the camera and registers a RecordingSink. RunUntil then
 * selects a source as "video:N", sets a format index, runs until the sink holds enough frames, and
 * stops. The tests check each frame's size, stride, thread and order, and read the SMPTE bar
 * colours bottom-up in blue-green-red. Further tests check the frame-rate limit through the
 * source's own frame times, the error reports for broken pipelines and for a stream that ends, and
 * how device caps text becomes a list of formats.
 */
#include "platform/gst_camera.h"

#include <gtest/gtest.h>

#include "support/capture_fakes.h"

namespace {

using kv::Gst_Source;
using kv::GstCamera;
using kv::VideoFormat;

// videotestsrc as a camera: raw I420 at 25 and 50, and the same pictures as MJPEG.
std::unique_ptr<GstCamera> TestPatternCamera() {
  // Source 1 offers two raw formats that differ only in interval, counted in 100 ns units: 400000
  // is 40 ms (25 fps) and 200000 is 20 ms (50 fps). Source 2 offers one MJPEG format made by
  // jpegenc.
  std::vector<Gst_Source> sources = {
      {"Test pattern",
       "videotestsrc",
       "videotestsrc is-live=true pattern=smpte",
       {VideoFormat{320, 240, 400000, "I420"}, VideoFormat{320, 240, 200000, "I420"}}},
      {"Test pattern MJPEG",
       "videotestsrc ! jpegenc",
       "videotestsrc is-live=true pattern=smpte ! jpegenc quality=95",
       {VideoFormat{320, 240, 400000, "MJPG"}}},
  };
  return std::make_unique<GstCamera>(std::move(sources));
}

// Blue, green, red of the pixel at (x, y) counted from the top.
std::array<int, 3> TopDownPixel(const kvtest::SeenFrame& f, int x, int y) {
  // Rows are stored bottom-up with 3 bytes a pixel, so top-down row y sits at stored row
  // height-1-y. For example, (60, 10) in a 240-row picture is stored row 229, starting at byte 180
  // of that row.
  const uint8_t* p = f.pixels.data() + static_cast<size_t>(f.height - 1 - y) * f.stride + x * 3;
  return {p[0], p[1], p[2]};
}

// The SMPTE bars as they must come out in blue-green-red order, bottom-up
// rows: light grey top left, yellow next to it, dark blue bottom left. A
// flipped or red-blue swapped picture fails at least one of them.
::testing::AssertionResult SmpteCorners(const kvtest::SeenFrame& f) {
  const auto grey = TopDownPixel(f, 10, 10);
  const auto yellow = TopDownPixel(f, 60, 10);
  const auto blue = TopDownPixel(f, 10, 230);
  // Grey needs all three channels high. Yellow needs low blue but high green and red. Dark blue
  // needs blue well above green and little red. A red-blue swap breaks yellow's low-blue test, and
  // a vertical flip puts the wrong bars at these points.
  const bool ok = grey[0] > 170 && grey[1] > 170 && grey[2] > 170 &&  //
                  yellow[0] < 50 && yellow[1] > 170 && yellow[2] > 170 && blue[0] > blue[1] + 50 &&
                  blue[2] < 40;
  if (ok) return ::testing::AssertionSuccess();
  // On failure, the message lists the three sampled pixels as B,G,R triples so the actual colours
  // can be read.
  auto text = [](std::array<int, 3> p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + " ";
  };
  return ::testing::AssertionFailure() << text(grey) << text(yellow) << text(blue);
}

struct GstRun : ::testing::Test {
  kvtest::RecordingSink sink;
  std::unique_ptr<kv::OrvoCap5> cap;
  GstRun() {
    sink.read_numbers = false;
    cap = std::make_unique<kv::OrvoCap5>(TestPatternCamera());
    // The sink is registered before any Run, so it records every delivered frame from the first
    // one.
    cap->Advise(&sink);
  }
  // Stop runs before the wait result is asserted, so a timed-out wait still stops the capture
  // before the test ends.
  void RunUntil(int source, int format, size_t frames) {
    ASSERT_TRUE(cap->Select_Source(QStringLiteral("video:%1").arg(source)));
    ASSERT_TRUE(cap->Send_Command(QStringLiteral("SetFormat"), QString::number(format)));
    ASSERT_TRUE(cap->Run()) << cap->Last_Error_Text().toStdString();
    const bool enough = kvtest::WaitUntil([&] { return sink.frames.size() >= frames; }, 10000);
    cap->Stop();
    // On a timeout, the message shows the camera's own stream error, reached by casting the
    // wrapped component to GstCamera.
    ASSERT_TRUE(enough) << static_cast<GstCamera&>(cap->Component()).StreamError().toStdString();
  }
};

TEST_F(GstRun, RawSourceGivesBgrBottomUpOfTheFormat) {
  sink.keep_pixels = true;
  RunUntil(1, 0, 5);
  const size_t seen = sink.frames.size();
  // Any frame still queued for the UI thread would be delivered here, so an unchanged count shows
  // Stop lets no later frame through.
  QCoreApplication::processEvents();
  EXPECT_EQ(sink.frames.size(), seen);  // nothing after Stop
  for (const kvtest::SeenFrame& f : sink.frames) {
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(f.height, 240);
    // 960 is 320 pixels times 3 bytes, so the rows carry no padding.
    EXPECT_EQ(f.stride, 960);
    EXPECT_TRUE(f.on_ui_thread);
  }
  for (size_t i = 1; i < sink.frames.size(); ++i) {
    EXPECT_GT(sink.frames[i].sequence, sink.frames[i - 1].sequence);
    // The tick difference is cast to int32_t so a tick that wraps past 2^32 still counts as moving
    // forward.
    EXPECT_GE(static_cast<int32_t>(sink.frames[i].tick - sink.frames[i - 1].tick), 0);
  }
  const kvtest::SeenFrame& f = sink.frames.back();
  EXPECT_TRUE(SmpteCorners(f));
}

TEST_F(GstRun, MjpegSourceIsDecodedToTheSamePicture) {
  sink.keep_pixels = true;
  RunUntil(2, 0, 3);
  const kvtest::SeenFrame& f = sink.frames.back();
  EXPECT_EQ(f.width, 320);
  EXPECT_EQ(f.height, 240);
  EXPECT_TRUE(SmpteCorners(f));
}

TEST_F(GstRun, CaptureFpsLimitsA50FrameSourceTo25) {
  // The limit is sent before Run, and source 1 format 1 is the 50 fps format.
  ASSERT_TRUE(cap->Send_Command(QStringLiteral("CaptureFps"), QStringLiteral("25")));
  RunUntil(1, 1, 12);
  // The source stamps its frames 20 ms apart; what reaches the sink is 40 ms apart.
  for (size_t i = 1; i < sink.frames.size(); ++i) {
    const int64_t gap = sink.frames[i].source_time - sink.frames[i - 1].source_time;
    // Each gap must be at least 40 ms less one eighth: 400000 - 50000 = 350000 units.
    EXPECT_GE(gap, 400000 - 400000 / 8) << i;
  }
  const int64_t span = sink.frames.back().source_time - sink.frames.front().source_time;
  // The gaps must also add up. For 12 frames the span must be at least 11 * 400000 - 50000 =
  // 4350000 units.
  EXPECT_GE(span, static_cast<int64_t>(sink.frames.size() - 1) * 400000 - 50000);
}

TEST_F(GstRun, WithoutLimitThe50FrameSourceKeepsItsRate) {
  RunUntil(1, 1, 12);
  int twenty_ms = 0;
  for (size_t i = 1; i < sink.frames.size(); ++i)
    twenty_ms += sink.frames[i].source_time - sink.frames[i - 1].source_time == 200000;
  EXPECT_GT(twenty_ms, 0);
}

// Source 1 names an element that does not exist. Source 2 produces raw video but declares only
// MJPG, so its format cannot be met. Each failure must leave error text and a stopped component.
TEST(GstCamera, FailuresAreReportedNotHidden) {
  std::vector<Gst_Source> sources = {
      {"Broken", "", "no_such_element_here", {VideoFormat{320, 240, 400000, "I420"}}},
      {"Raw only", "", "videotestsrc is-live=true", {VideoFormat{320, 240, 400000, "MJPG"}}},
  };
  kv::OrvoCap5 cap(std::make_unique<GstCamera>(std::move(sources)));
  EXPECT_FALSE(cap.Run());  // nothing selected
  for (int source : {1, 2}) {
    ASSERT_TRUE(cap.Select_Source(QStringLiteral("video:%1").arg(source)));
    EXPECT_FALSE(cap.Run()) << source;
    EXPECT_FALSE(cap.Last_Error_Text().isEmpty()) << source;
    EXPECT_FALSE(cap.Component().IsRunning());
  }
}

// num-buffers=3 makes the pipeline end after three frames while the capture is still running.
TEST(GstCamera, SourceThatEndsWhileRunningIsReported) {
  // A camera that gives three pictures and then nothing, as one pulled out would.
  std::vector<Gst_Source> sources = {
      {"Short",
       "",
       "videotestsrc is-live=true num-buffers=3",
       {VideoFormat{320, 240, 400000, "I420"}}},
  };
  kv::OrvoCap5 cap(std::make_unique<GstCamera>(std::move(sources)));
  kvtest::RecordingSink sink;
  sink.read_numbers = false;
  cap.Advise(&sink);
  ASSERT_TRUE(cap.Select_Source(QStringLiteral("video:1")));
  ASSERT_TRUE(cap.Run()) << cap.Last_Error_Text().toStdString();
  EXPECT_TRUE(kvtest::WaitUntil([&] { return !cap.Last_Error_Text().isEmpty(); }, 10000));
  EXPECT_EQ(cap.Last_Error_Text(), QStringLiteral("End of stream"));
  // Only the three buffers exist, so no more than three frames can arrive.
  EXPECT_LE(sink.frames.size(), 3u);
  cap.Stop();
}

// The expected list shows how caps become formats. The set {50/1, 25/1} yields one format per
// rate, in the given order. image/jpeg becomes MJPG. 60000/1001 (59.94) reads as 59.9. The range
// [1/1, 25/1] yields only its top rate of 25. The entry with width and height ranges yields
// nothing, and the repeated YUY2 1920*1080 at 50 is listed once.
TEST(GstCamera, FormatsFromDeviceCaps) {
  const QString caps = QStringLiteral(
      "video/x-raw, format=(string)YUY2, width=(int)1920, height=(int)1080, "
      "framerate=(fraction){ 50/1, 25/1 }; "
      "image/jpeg, width=(int)1280, height=(int)720, framerate=(fraction)60000/1001; "
      "video/x-raw, format=(string)NV12, width=(int)720, height=(int)576, "
      "framerate=(fraction)[ 1/1, 25/1 ]; "
      "video/x-raw, format=(string)YUY2, width=(int)[ 16, 4096 ], height=(int)[ 16, 2160 ], "
      "framerate=(fraction)30/1; "
      "video/x-raw, format=(string)YUY2, width=(int)1920, height=(int)1080, "
      "framerate=(fraction)50/1");
  QStringList texts;
  for (const GstCamera::Format& f : GstCamera::FormatsFromCaps(caps))
    texts << f.video.pixel_format + QLatin1Char(' ') + kv::MediaTypeText(f.video);
  EXPECT_EQ(texts, QStringList({"YUY2 1920*1080/50", "YUY2 1920*1080/25", "MJPG 1280*720/59.9",
                                "NV12 720*576/25"}));
  // Text that cannot be parsed as caps gives an empty list rather than an error.
  EXPECT_TRUE(GstCamera::FormatsFromCaps(QStringLiteral("not caps at all")).empty());
}

}  // namespace
