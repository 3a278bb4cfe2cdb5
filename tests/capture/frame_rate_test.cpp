// The running rate over 50-frame windows and the measured rate over frames 31..131.
#include "capture/frame_rate.h"

#include <gtest/gtest.h>

namespace {

using kv::FrameRateMeter;

// Feeds frames 1..count, each `step` ms after the previous, from `start`.
void Feed(FrameRateMeter& m, int from, int count, uint32_t start, double step) {
  for (int n = from; n <= count; ++n) m.Frame(n, start + static_cast<uint32_t>((n - 1) * step));
}

TEST(FrameRate, FiftyFrameWindowsGiveOnlyRatesFrom24To52) {
  struct Case {
    int32_t window_ms;
    float expected;  // 0: refused, the earlier rate stays
  } cases[] = {{2000, 25}, {1000, 50}, {940, 0}, {2100, 24}, {2200, 0}, {961, 52}};
  for (const Case& c : cases) {
    FrameRateMeter m;
    m.Start();
    // First window at 25 fps sets the mark only; the second is the case.
    Feed(m, 1, 50, 1000, 40);
    EXPECT_EQ(m.Running_Fps(), 0);
    const uint32_t mark = 1000 + 49 * 40;
    for (int n = 51; n <= 100; ++n)
      m.Frame(n, mark + static_cast<uint32_t>((n - 50) * c.window_ms / 50));
    EXPECT_EQ(m.Running_Fps(), c.expected) << c.window_ms;
  }
}

TEST(FrameRate, RefusedWindowKeepsTheLastAcceptedRate) {
  FrameRateMeter m;
  m.Start();
  Feed(m, 1, 100, 5000, 40);
  ASSERT_EQ(m.Running_Fps(), 25);
  const uint32_t mark = 5000 + 99 * 40;
  for (int n = 101; n <= 150; ++n) m.Frame(n, mark + (n - 100) * 10);  // 500 ms: 100 fps
  EXPECT_EQ(m.Running_Fps(), 25);
}

TEST(FrameRate, MeasuredRateComesFromFrames31To131) {
  FrameRateMeter m;
  m.Start();
  Feed(m, 1, 30, 0, 40);
  EXPECT_EQ(m.HDMI_10_mill(), 0);  // before frame 31
  Feed(m, 31, 130, 0, 40);
  EXPECT_EQ(m.HDMI_10_mill(), 400);
  EXPECT_EQ(m.Measured_fps(), 0);  // before frame 131
  m.Frame(131, 130 * 40);
  EXPECT_EQ(m.Measured_fps(), 25);  // 100 intervals in 4000 ms

  FrameRateMeter fifty;
  fifty.Start();
  Feed(fifty, 1, 131, 0, 20);
  EXPECT_EQ(fifty.Measured_fps(), 50);
}

TEST(FrameRate, ANewRunNeverMixesItsMarksWithTheLastOnes) {
  FrameRateMeter m;
  m.Start();
  Feed(m, 1, 140, 0, 40);
  ASSERT_EQ(m.Measured_fps(), 25);
  m.Start();
  EXPECT_EQ(m.Running_Fps(), 0);
  EXPECT_EQ(m.Measured_fps(), 0);
  EXPECT_EQ(m.HDMI_10_mill(), 0);
  // The second run at 50 fps, much later: its own figures only.
  Feed(m, 1, 131, 900000, 20);
  EXPECT_EQ(m.Running_Fps(), 50);
  EXPECT_EQ(m.Measured_fps(), 50);
  EXPECT_EQ(m.HDMI_10_mill(), 200);
}

TEST(FrameRate, TicksAcrossTheWrapMeasureAsUsual) {
  FrameRateMeter m;
  m.Start();
  Feed(m, 1, 131, 0xFFFFFFFFu - 3000, 40);
  EXPECT_EQ(m.Running_Fps(), 25);
  EXPECT_EQ(m.Measured_fps(), 25);
}

// A busy machine drops frames before the capture object counts them: the
// camera's numbering still gives its own rate, where the count of frames
// handled would give a lower one.
TEST(FrameRate, FramesDroppedOnTheWayStillCountAsTheCamerasFrames) {
  struct Case {
    int drop_every;  // camera frames; 0: none dropped
    bool numbered;   // the camera numbers its frames
    float measured;
    float running;
    int32_t ten_mill;
  } cases[] = {
      {5, true, 25, 25, 400}, {3, true, 25, 25, 400},  {0, true, 25, 25, 400},
      {5, false, 20, 0, 480}, {0, false, 25, 25, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.drop_every) + (c.numbered ? " numbered" : " not numbered"));
    FrameRateMeter m;
    m.Start();
    int32_t events = 0;
    for (uint32_t camera = 1; events < 260; ++camera) {
      if (c.drop_every > 0 && camera % uint32_t(c.drop_every) == 0) continue;
      m.Frame(++events, 5000 + (camera - 1) * 40, c.numbered ? camera : 0);
    }
    EXPECT_EQ(m.Measured_fps(), c.measured);
    EXPECT_EQ(m.Running_Fps(), c.running);
    EXPECT_EQ(m.HDMI_10_mill(), c.ten_mill);
  }
}

}  // namespace
