// Race time of the picture on screen: both timing methods, the second-field
// and video-delay corrections, the label texts and the stored method.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/vb.h"
#include "replay/frame_race_time.h"

using Replay_Timing::Timing_Method;

namespace {

// A 25 fps interlaced heat: 40 ms frames, 20 ms fields.
Sample_Stamps Stamps(int32_t stamp_difference, int32_t field = 1) {
  Sample_Stamps s;
  s.timebase = Frame_Timebase::Derive(QStringLiteral("25"), true);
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

// Pictures of a heat whose start lies on a rounding tie between two frames,
// with stamps that arrive up to 3 ms late or early: no two pictures share a
// time, consecutive ones lie one picture period apart (to the whole ms), and
// each lies within half a picture period of the moment its stamp gives.
TEST(RaceTime, StampTimesStepOnePicturePeriodWhereverTheStartFell) {
  struct Case {
    const char* fps;
    bool interlaced;
    double tie;  // the start lies this far before a frame, on a tie point
  };
  const std::vector<Case> cases = {
      {"25", true, 1010}, {"25", true, 1020},   {"25", true, 30},   {"30", false, 1016.5},
      {"30", false, 50},  {"50", false, 1010},  {"50", false, 30},  {"60", false, 1008.5},
      {"60", false, 25},  {"25", true, 1000.5}, {"50", false, 0.5},
  };
  const int jitter[] = {0, 3, -3, 2, -1, 3, -2, -3, 1, 3, 0, -2, 2};
  constexpr int kFrames = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fps) + (c.interlaced ? "i" : "p") + " start " +
                 std::to_string(c.tie) + " ms before frame 1");
    const Frame_Timebase tb = Frame_Timebase::Derive(QString::fromLatin1(c.fps), c.interlaced);
    const double period = tb.Frame_Mill();
    const double picture = tb.Picture_Mill();
    // Frame n taken exactly n periods after tick 5000000, stamped with jitter.
    const double start = 5000000 - c.tie;
    std::vector<std::optional<int32_t>> stamps;
    for (int n = 0; n < kFrames; ++n)
      stamps.push_back(5000000 + int32_t(std::lround(n * period)) + jitter[n % 13]);
    int previous = INT32_MIN;
    for (int n = 0; n < kFrames; ++n) {
      for (int field : c.interlaced ? std::vector{1, 2} : std::vector{99}) {
        Sample_Stamps s;
        s.timebase = tb;
        s.start_mill = int32_t(std::floor(start));
        s.capture_mill = *stamps[size_t(n)];
        s.field_to_show = field;
        s.grid_offset = tb.Grid_Offset(stamps, size_t(n));
        Frame_Race_Time t;
        t.Update(s, Timing_Method::Frametimestamp, QStringLiteral("0"), false);
        const double stamped = *stamps[size_t(n)] + (field == 2 ? picture : 0) - s.start_mill;
        SCOPED_TRACE("frame " + std::to_string(n) + " field " + std::to_string(field) + ": " +
                     std::to_string(t.m_Frame_Time) + " ms");
        EXPECT_LE(std::abs(t.m_Frame_Time - stamped), picture / 2);
        if (previous != INT32_MIN) EXPECT_LE(std::abs(t.m_Frame_Time - previous - picture), 1.0);
        previous = t.m_Frame_Time;
      }
    }
  }
}

TEST(RaceTime, EachMethodStepsByTheFilesOwnFramePeriod) {
  struct Case {
    const char* fps;
    bool interlaced;
    int32_t events, stamp_difference;
    int32_t by_count, by_stamp;
  };
  const std::vector<Case> cases = {
      {"25", true, 3, 118, 120, 120},  {"25", true, 7, 285, 280, 280},
      {"30", false, 3, 99, 100, 100},  {"30", false, 4, 135, 133, 133},
      {"50", false, 7, 141, 140, 140}, {"50", false, 1, 9, 20, 0},
      {"60", false, 3, 51, 50, 50},    {"60", false, 5, 82, 83, 83},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fps) + (c.interlaced ? "i " : "p ") + std::to_string(c.events));
    Sample_Stamps s = Stamps(c.stamp_difference);
    s.timebase = Frame_Timebase::Derive(QString::fromLatin1(c.fps), c.interlaced);
    s.start_events = 1000;
    s.capture_events = 1000 + c.events;
    Frame_Race_Time count, stamp;
    count.Update(s, Timing_Method::Framecount, QStringLiteral("0"), false);
    stamp.Update(s, Timing_Method::Frametimestamp, QStringLiteral("0"), false);
    EXPECT_EQ(count.m_Frame_Time, c.by_count);
    EXPECT_EQ(count.m_Events_Mill, c.by_count);
    EXPECT_EQ(stamp.m_Frame_Time, c.by_stamp);
    EXPECT_EQ(stamp.m_Rounding_Mill, c.by_stamp - c.stamp_difference);
  }
}

TEST(RaceTime, SecondFieldIsHalfAFrameLaterInBothMethodsRoundedOnce) {
  struct Case {
    const char* fps;
    int32_t events, stamp_difference;
    int32_t first_field, second_field, local_step;
  };
  // 25 fps: 20 ms more in both methods. 30 fps: frame 2 lies at 66.7 ms and
  // its second field at 83.3 ms, not at 67 + 17.
  for (const Case& c : {Case{"25", 2, 100, 80, 100, 20}, Case{"30", 2, 70, 67, 83, 17}}) {
    for (Timing_Method m : {Timing_Method::Framecount, Timing_Method::Frametimestamp}) {
      SCOPED_TRACE(c.fps);
      Sample_Stamps s = Stamps(c.stamp_difference);
      s.timebase = Frame_Timebase::Derive(QString::fromLatin1(c.fps), true);
      s.start_events = 10;
      s.capture_events = 10 + c.events;
      Frame_Race_Time first, second;
      first.Update(s, m, QStringLiteral("200"), false);
      s.field_to_show = 2;
      second.Update(s, m, QStringLiteral("200"), false);
      EXPECT_EQ(first.m_Frame_Time, c.first_field - 200);
      EXPECT_EQ(second.m_Frame_Time, c.second_field - 200);
      EXPECT_EQ(second.m_Capture_Local - first.m_Capture_Local, c.local_step);
    }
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
