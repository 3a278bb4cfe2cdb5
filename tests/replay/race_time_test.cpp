// Race time of the picture on screen: both timing methods, the second-field
// and video-delay corrections, the label texts and the stored method.
#include <gtest/gtest.h>

#include <vector>

#include "core/vb.h"
#include "replay/frame_race_time.h"

using Replay_Timing::Timing_Method;

namespace {

Sample_Stamps Stamps(int32_t stamp_difference, int32_t field = 1) {
  Sample_Stamps s;
  s.measured_fps = 50;
  s.start_mill = 5000000;
  s.capture_mill = 5000000 + stamp_difference;
  s.capture_local = 36000000;
  s.field_to_show = field;
  return s;
}

}  // namespace

TEST(RaceTime, TimeStampMethodRoundsToWholeFrameStepsHalvesToEven) {
  struct Case {
    int32_t difference, race_time;
  };
  const std::vector<Case> cases = {{20, 0}, {60, 80}, {100, 80}, {140, 160}, {-20, 0}, {-60, -80}};
  for (const Case& c : cases) {
    Frame_Race_Time t;
    t.Update(Stamps(c.difference), Timing_Method::Frametimestamp, QStringLiteral("0"), false);
    EXPECT_EQ(t.m_Frame_Time, c.race_time) << "difference " << c.difference;
    EXPECT_EQ(t.m_Elapsed_Mill, c.difference);
    EXPECT_EQ(t.m_Rounding_Mill, c.race_time - c.difference);
  }
}

TEST(RaceTime, FrameCountMethodUsesTwentyOrFortyMillisecondsPerEvent) {
  struct Case {
    int16_t fps;
    int32_t events, race_time;
  };
  const std::vector<Case> cases = {
      {29, 1, 40}, {29, 3, 120}, {30, 1, 20}, {30, 3, 60}, {50, 7, 140}};
  for (const Case& c : cases) {
    Sample_Stamps s = Stamps(0);
    s.measured_fps = c.fps;
    s.start_events = 1000;
    s.capture_events = 1000 + c.events;
    Frame_Race_Time t;
    t.Update(s, Timing_Method::Framecount, QStringLiteral("0"), false);
    EXPECT_EQ(t.m_Frame_Time, c.race_time) << "fps " << c.fps << " events " << c.events;
    EXPECT_EQ(t.m_Events_Mill, c.race_time);
  }
}

TEST(RaceTime, SecondFieldIsTwentyLaterInBothMethodsAfterRounding) {
  for (Timing_Method m : {Timing_Method::Framecount, Timing_Method::Frametimestamp}) {
    Sample_Stamps s = Stamps(100);
    s.start_events = 10;
    s.capture_events = 12;
    Frame_Race_Time first, second;
    first.Update(s, m, QStringLiteral("200"), false);
    s.field_to_show = 2;
    second.Update(s, m, QStringLiteral("200"), false);
    EXPECT_EQ(second.m_Frame_Time - first.m_Frame_Time, 20);
    EXPECT_EQ(second.m_Capture_Local, 36000020);
  }
}

TEST(RaceTime, VideoDelayIsTakenOffAndTheLabelShowsTheResult) {
  Frame_Race_Time t;
  t.Update(Stamps(1000), Timing_Method::Frametimestamp, QStringLiteral("200"), false);
  EXPECT_EQ(t.m_Frame_Time, 800);
  EXPECT_EQ(t.m_Current_Time, 800);
  EXPECT_TRUE(t.Current_Time_Valid());
  EXPECT_EQ(t.Elapsed_Text(), QStringLiteral(" 00:00,80"));
  // A decimal delay is rounded with halves to even.
  t.Update(Stamps(1000), Timing_Method::Frametimestamp, QStringLiteral("200.5"), false);
  EXPECT_EQ(t.m_Frame_Time, 800);
}

TEST(RaceTime, BadDelayLeavesNoTimeToAttachAndKeepsTheLabels) {
  Frame_Race_Time t;
  t.Update(Stamps(1000), Timing_Method::Frametimestamp, QStringLiteral("200"), false);
  const QString elapsed = t.Elapsed_Text();
  try {
    t.Update(Stamps(2000), Timing_Method::Frametimestamp, QStringLiteral("abc"), false);
    FAIL() << "a delay that is no number must fail";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.number, 13);
  }
  EXPECT_FALSE(t.Current_Time_Valid());
  EXPECT_EQ(t.Elapsed_Text(), elapsed);
  // The next good picture is valid again.
  t.Update(Stamps(2000), Timing_Method::Frametimestamp, QStringLiteral("200"), false);
  EXPECT_TRUE(t.Current_Time_Valid());
  EXPECT_EQ(t.m_Current_Time, 1800);
}

TEST(RaceTime, EventCountOverflowIsAFailure) {
  Sample_Stamps s = Stamps(0);
  s.start_events = -2000000000;
  s.capture_events = 2000000000;
  Frame_Race_Time t;
  try {
    t.Update(s, Timing_Method::Framecount, QStringLiteral("0"), false);
    FAIL();
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.number, 6);
  }
  EXPECT_FALSE(t.Current_Time_Valid());
}

TEST(RaceTime, StampsAcrossTheTickWrapGiveThePlainDifference) {
  Sample_Stamps s = Stamps(0);
  s.start_mill = INT32_MAX - 30;   // tick 0x7FFFFFE1
  s.capture_mill = INT32_MIN + 9;  // 40 ticks later
  Frame_Race_Time t;
  t.Update(s, Timing_Method::Frametimestamp, QStringLiteral("0"), false);
  EXPECT_EQ(t.m_Elapsed_Mill, 40);
  EXPECT_EQ(t.m_Frame_Time, 40);
}

TEST(RaceTime, DeltaShowsDashesBeforeTheReferencePicture) {
  Frame_Race_Time t;
  t.Update(Stamps(1000), Timing_Method::Frametimestamp, QStringLiteral("200"), false);
  t.Take_Delta_Reference();
  t.Update(Stamps(1000), Timing_Method::Frametimestamp, QStringLiteral("200"), false);
  EXPECT_EQ(t.Delta_Label_Text(), QStringLiteral(" 00:00,00"));
  t.Update(Stamps(960), Timing_Method::Frametimestamp, QStringLiteral("200"), false);
  EXPECT_EQ(t.Delta_Label_Text(), QStringLiteral("---"));
  t.Update(Stamps(1080), Timing_Method::Frametimestamp, QStringLiteral("200"), false);
  EXPECT_EQ(t.Delta_Label_Text(), QStringLiteral(" 00:00,08"));
}

TEST(RaceTime, MarathonShowsTimeOfDayWithoutDelay) {
  Sample_Stamps s = Stamps(1000, 2);
  s.capture_local = 38793000;  // 10:46:33,000
  Frame_Race_Time t;
  t.Update(s, Timing_Method::Frametimestamp, QStringLiteral("abc"), true);
  EXPECT_EQ(t.Elapsed_Text(), QStringLiteral(" 10:46:33,02"));
  EXPECT_EQ(t.m_Capture_Local, 38793020);
  EXPECT_EQ(t.m_Frame_Time, 1020);  // no delay in marathon mode
}

TEST(RaceTime, StoredTimingTextSelectsTheMethodExactly) {
  using kv::Timing_Method_From_Setting;
  EXPECT_EQ(Timing_Method_From_Setting(QStringLiteral("frametimestamp")),
            Timing_Method::Frametimestamp);
  for (const char* other : {"FrameTimestamp", "framecount", "", "N/A", " frametimestamp"})
    EXPECT_EQ(Timing_Method_From_Setting(QString::fromLatin1(other)), Timing_Method::Framecount)
        << other;
  EXPECT_EQ(kv::Timing_Setting_Text(Timing_Method::Framecount), QStringLiteral("framecount"));
  EXPECT_EQ(kv::Timing_Setting_Text(Timing_Method::Frametimestamp),
            QStringLiteral("frametimestamp"));
}

TEST(RaceTime, FrameNumberTextHasAtLeastFourDigits) {
  EXPECT_EQ(Replay_Timing::Frame_Number_Text(1), QStringLiteral("0001"));
  EXPECT_EQ(Replay_Timing::Frame_Number_Text(987), QStringLiteral("0987"));
  EXPECT_EQ(Replay_Timing::Frame_Number_Text(12345), QStringLiteral("12345"));
}
