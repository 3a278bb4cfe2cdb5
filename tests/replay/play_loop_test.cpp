// The play loop beside the replay station, with a stand-in for the window:
// pace, where it starts and ends, what stops it, and what it does on every
// way out.
#include "replay/play_loop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <vector>

#include "core/globals.h"
#include "core/station_settings.h"
#include "coreui/window_utils.h"
#include "imaging/dib_section.h"
#include "replay/replay_station.h"
#include "support/replay_station_fixture.h"

namespace {

using End = Play_Loop::End;

TEST(PlayLoopRules, FirstFrameOfASliderPosition) {
  const struct {
    int32_t position;
    bool field_mode;
    int32_t frame;
  } cases[] = {{7, true, 4},  {5, true, 2},  {1, true, 1}, {2, true, 1},
               {7, false, 7}, {1, false, 1}, {0, false, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(Play_Loop::First_Frame(c.position, c.field_mode), c.frame)
        << c.position << (c.field_mode ? " field" : " frame");
}

TEST(PlayLoopRules, EveryKeyButF4F5CtrlPrintScreenAndKeypad6Stops) {
  for (int vk : {115, 116, 17, 44, 102, 0}) EXPECT_FALSE(Play_Loop::Stops_Play(vk)) << vk;
  for (int vk : {32, 16, 18, 65, 1, 2, 37, 27}) EXPECT_TRUE(Play_Loop::Stops_Play(vk)) << vk;
}

// The window as the loop sees it.
class Target final : public Play_Target {
 public:
  explicit Target(cDIBSection& box) : box_(box) {}
  kv::DeviceContext& Play_Picture() override { return *box_.hDC(); }
  int32_t Play_Position() const override { return position; }
  bool Play_Check_Timing() const override { return check_timing; }
  void Play_Started() override { ++started; }
  void Play_Shown(int32_t p) override {
    shown.push_back(p);
    if (on_shown) on_shown(p);
  }
  void Play_Ended(bool show_position) override { ended.push_back(show_position); }

  int32_t position = 1;
  bool check_timing = false;
  int started = 0;
  std::vector<int32_t> shown;
  std::vector<bool> ended;
  std::function<void(int32_t)> on_shown;

 private:
  cDIBSection& box_;
};

class PlayLoop : public kvtest::ReplayStationTest {
 protected:
  void SetUp() override {
    ReplayStationTest::SetUp();
    Non_dependant::Set_Beep([this] { ++beeps; });
    QObject::connect(&loop, &Play_Loop::Ended, [this](End how) { ends.push_back(how); });
  }
  void TearDown() override {
    Non_dependant::Set_Beep(nullptr);
    g_Capture.Capturing = false;
    ReplayStationTest::TearDown();
  }

  void Open(const kvtest::Step_Heat& plan) {
    ASSERT_EQ(station.Open(Heat(plan), box.hDC()), Replay_Station::Open_Result::Opened);
  }

  // Runs the event loop until play has ended; false after `limit_ms`.
  bool Wait_For_End(int limit_ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (loop.Busy() && t.elapsed() < limit_ms)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !loop.Busy();
  }

  Target target{box};
  Play_Loop loop{station, target};
  std::vector<End> ends;
  int beeps = 0;
};

TEST_F(PlayLoop, PlaysEveryFrameAtTheRecordedPaceToTheEnd) {
  // 25 frames of 40 ms: frame by frame when progressive, the slider two
  // fields a frame when interlaced.
  for (const bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "progressive");
    kvtest::Step_Heat plan;
    plan.frames = 25;
    plan.interlaced = interlaced;
    Open(plan);
    ASSERT_EQ(station.Field_Mode(), interlaced);
    target.shown.clear();
    target.ended.clear();
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(loop.Play(false));
    EXPECT_TRUE(loop.Busy());
    ASSERT_TRUE(Wait_For_End());
    EXPECT_GE(t.elapsed(), 1000);
    ASSERT_EQ(target.shown.size(), 25u);
    const int step = interlaced ? 2 : 1;
    for (int n = 1; n <= 25; ++n) EXPECT_EQ(target.shown[size_t(n - 1)], step * n);
    EXPECT_EQ(target.ended, std::vector<bool>{true});
    EXPECT_EQ(ends.back(), End::Last_Frame);
  }
  EXPECT_EQ(target.started, 2);
}

TEST_F(PlayLoop, FromCurrentStartsAtTheFrameOfTheSliderPosition) {
  kvtest::Step_Heat plan;
  plan.frames = 6;
  Open(plan);
  target.position = 7;  // field 7 is frame 4 (3.5 halves to even)
  ASSERT_TRUE(loop.Play(true));
  ASSERT_TRUE(Wait_For_End());
  EXPECT_EQ(target.shown, (std::vector<int32_t>{8, 10, 12}));
}

TEST_F(PlayLoop, NothingWhileCapturingWhilePlayingOrWithoutAFile) {
  EXPECT_FALSE(loop.Play(false));
  kvtest::Step_Heat plan;
  plan.frames = 20;
  Open(plan);
  g_Capture.Capturing = true;
  EXPECT_FALSE(loop.Play(false));
  g_Capture.Capturing = false;
  ASSERT_TRUE(loop.Play(false));
  EXPECT_FALSE(loop.Play(false));
  EXPECT_EQ(target.started, 1);
  loop.Stop();
  EXPECT_EQ(target.ended, std::vector<bool>{false});
}

TEST_F(PlayLoop, AStopKeyEndsAtOnceAndShowsThePositionHeldKeysDoNot) {
  kvtest::Step_Heat plan;
  plan.frames = 50;
  Open(plan);
  target.on_shown = [this](int32_t position) {
    if (position == 6) {
      loop.Key_Down(17);   // Ctrl
      loop.Key_Down(116);  // F5
      loop.Key_Down(102);  // keypad 6
      EXPECT_TRUE(loop.Busy());
      loop.Key_Down(32);  // Space
    }
  };
  ASSERT_TRUE(loop.Play(false));
  ASSERT_TRUE(Wait_For_End());
  EXPECT_EQ(target.shown.back(), 6);
  EXPECT_EQ(target.ended, std::vector<bool>{true});
  EXPECT_EQ(ends, std::vector<End>{End::Key});
}

TEST_F(PlayLoop, CheckTimingStopsWithABeepWhereTheRaceTimeStands) {
  // By time stamp consecutive records never share a time, even where two
  // were stamped in the same ms; a capture counter that stood still does.
  kvtest::Step_Heat plan;
  plan.interlaced = false;
  plan.mills = {5040, 5080, 5120, 5160, 5200};
  plan.events = {101, 102, 102, 103, 104};
  settings.Set_Timing(kv::Timing_Method::Framecount);
  Open(plan);
  target.check_timing = true;
  ASSERT_TRUE(loop.Play(false));
  ASSERT_TRUE(Wait_For_End());
  EXPECT_EQ(target.shown, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(ends, std::vector<End>{End::Time_Stalled});
  EXPECT_EQ(target.ended, std::vector<bool>{true});

  // Unticked, the same heat plays to its end.
  target.check_timing = false;
  target.shown.clear();
  ASSERT_TRUE(loop.Play(false));
  ASSERT_TRUE(Wait_For_End());
  EXPECT_EQ(target.shown.size(), 5u);
  EXPECT_EQ(beeps, 1);
}

TEST_F(PlayLoop, ClosingTheFileStopsPlayAndNothingRunsOnIt) {
  kvtest::Step_Heat plan;
  plan.frames = 50;
  Open(plan);
  target.on_shown = [this](int32_t position) {
    if (position == 4) station.Close();
  };
  ASSERT_TRUE(loop.Play(false));
  ASSERT_TRUE(Wait_For_End());
  EXPECT_EQ(target.shown.back(), 4);
  EXPECT_EQ(target.ended, std::vector<bool>{false});
  EXPECT_EQ(ends, std::vector<End>{End::Stopped});
  // Nothing more is drawn after the close.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(target.shown.back(), 4);
}

TEST_F(PlayLoop, AFailureIsToldAndEndsPlayWithTheButtonBack) {
  // An event count far past the start: the race time by count overflows.
  kvtest::Step_Heat plan;
  plan.frames = 3;
  plan.events = {2000000000, 2000000001, 2000000002};
  Open(plan);
  ASSERT_TRUE(loop.Play(false));
  ASSERT_TRUE(Wait_For_End());
  EXPECT_TRUE(target.shown.empty());
  EXPECT_EQ(target.ended, std::vector<bool>{false});
  EXPECT_EQ(ends, std::vector<End>{End::Failed});
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Error 6 (Overflow) in procedure Cmd_play_Click of "
                                           "Form frm_kanot_2"));
  // And play can start again.
  EXPECT_TRUE(loop.Play(false));
  loop.Stop();
}

}  // namespace
