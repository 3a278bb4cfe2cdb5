// The capture window's status line: clock, frame rate, link state.
#include "capturewindow/status_timer.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>

namespace {

// Tests Status_For, which turns Status_Inputs into the status line's clock, rate and link texts
// and colours, and Status_Timer, which writes them into bound labels on each tick. Capturing
// builds inputs for a running capture at 21:05:59 with a measured rate, the tick of the last frame
// and the current tick. A rate of 0 leaves the label untouched, 24 to 27 is blue and 28 or more is
// red. "No signal" replaces the rate when more than 1000 ms have passed since the last frame or no
// frame has come.
kv::Status_Inputs Capturing(int16_t fps, std::optional<uint32_t> last_frame, uint32_t now) {
  kv::Status_Inputs in;
  in.time = QTime(21, 5, 59);
  in.capturing = true;
  in.running_fps = fps;
  // std::nullopt stands for no frame received yet.
  in.last_frame_tick = last_frame;
  in.now_tick = now;
  return in;
}

TEST(StatusTimer, FrameRateTextAndColour) {
  struct Case {
    kv::Status_Inputs in;
    bool update;
    QString text;
    QColor colour;
  } cases[] = {
      {Capturing(0, 1000, 1040), false, {}, {}},  // not measured yet
      {Capturing(24, 1000, 1040), true, "24 f/s", kv::kFpsBlue},
      {Capturing(27, 1000, 1040), true, "27 f/s", kv::kFpsBlue},
      {Capturing(28, 1000, 1040), true, "28 f/s", kv::kFpsRed},
      {Capturing(50, 1000, 2000), true, "50 f/s", kv::kFpsRed},
      {Capturing(25, 1000, 2001), true, "No signal", kv::kFpsRed},
      {Capturing(25, std::nullopt, 2001), true, "No signal", kv::kFpsRed},
      {Capturing(25, 0xFFFFFF00u, 0x10u), true, "25 f/s", kv::kFpsBlue},  // across the wrap
  };
  // In the wrap case the unsigned difference 0x10 - 0xFFFFFF00 is 272 ms, under the limit, so the
  // rate still shows. By contrast, 1000 to 2000 (1000 ms) shows the rate and 2001 does not.
  for (const Case& c : cases) {
    const kv::Status_View view = kv::Status_For(c.in);
    EXPECT_EQ(view.fps_update, c.update) << c.text.toStdString();
    EXPECT_EQ(view.fps_text, c.text);
    EXPECT_EQ(view.fps_colour, c.colour) << c.text.toStdString();
  }
  // Even an 8000 ms gap updates nothing once capturing stops.
  kv::Status_Inputs stopped = Capturing(25, 1000, 9000);
  stopped.capturing = false;
  EXPECT_FALSE(kv::Status_For(stopped).fps_update) << "the label keeps its last rate";
}

TEST(StatusTimer, ClockAndLinkState) {
  kv::Status_Inputs in;
  in.time = QTime(9, 5, 30);
  // Shows hours and minutes zero-padded, with the seconds dropped.
  EXPECT_EQ(kv::Status_For(in).pc_time, "09:05");
  in.time = QTime(21, 5, 0);
  EXPECT_EQ(kv::Status_For(in).pc_time, "21:05");
  EXPECT_FALSE(kv::Status_For(in).tcp_update) << "link label untouched while not activated";
  in.tcp_activated = true;
  // State 7 reads "Connected" and state 2 "Listening".
  in.tcp_state = 7;
  EXPECT_EQ(kv::Status_For(in).tcp_text, "Connected");
  in.tcp_state = 2;
  EXPECT_EQ(kv::Status_For(in).tcp_text, "Listening");
}

TEST(StatusTimer, EachTickWritesTheBoundLabels) {
  kv::Status_Inputs in = Capturing(28, 1000, 1500);
  in.tcp_activated = true;
  in.tcp_state = 7;
  kv::Status_Timer timer([&] { return in; });
  QLabel pc, fps, tcp;
  // The rate label starts hidden with an old text, and a tick must both show it and replace the
  // text.
  fps.setText("50 f/s");
  fps.hide();
  timer.Bind(&pc, &fps, &tcp);
  timer.Update_Status();
  EXPECT_EQ(pc.text(), "21:05");
  EXPECT_EQ(fps.text(), "28 f/s");
  EXPECT_EQ(fps.palette().color(QPalette::WindowText), kv::kFpsRed);
  EXPECT_FALSE(fps.isHidden());
  EXPECT_EQ(tcp.text(), "Connected");

  // An unmeasured rate leaves "28 f/s" in place while the clock still moves on.
  in.running_fps = 0;
  in.time = QTime(21, 8, 0);
  timer.Update_Status();
  EXPECT_EQ(pc.text(), "21:08");
  EXPECT_EQ(fps.text(), "28 f/s");

  // Start makes a child QTimer named "Timer1" that fires every 3000 ms.
  timer.Start();
  const auto* timer1 = timer.findChild<QTimer*>("Timer1");
  ASSERT_NE(timer1, nullptr);
  EXPECT_EQ(timer1->interval(), 3000);
  EXPECT_TRUE(timer.Active());
}

}  // namespace
