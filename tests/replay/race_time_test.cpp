// Race time of the picture on screen: both timing methods, the second-field
// and video-delay corrections, the label texts and the stored method.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/vb.h"
#include "replay/frame_race_time.h"
#include "support/stamp_scenarios.h"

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

// Heats at every rate a finish camera has, with their start on a rounding
// tie between two pictures, stamped as a busy capture PC stamps them: every
// picture is later than the one before, one picture period on (to the whole
// ms) except where the camera lost frames, no picture's time is later than
// its own stamp (no frame is taken after it arrived), and each lies where
// the camera took it (the lower envelope of jittered stamps: their earliest).
TEST(RaceTime, StampTimesRiseOnePicturePeriodWhateverTheCaptureDid) {
  struct Rate {
    const char* fps;
    bool interlaced;
  };
  struct Scenario {
    const char* name;
    std::function<void(kvtest::Stamp_Plan&)> make;
  };
  static constexpr int kLate = 40;  // the camera frame a fault falls on
  const std::vector<Scenario> scenarios = {
      {"clean", [](kvtest::Stamp_Plan&) {}},
      {"jitter of 3 ms either way", [](kvtest::Stamp_Plan& p) { p.jitter = 3; }},
      {"one frame 52 ms late, delivered with the next",
       [](kvtest::Stamp_Plan& p) { p.late[kLate] = 52; }},
      {"a burst of three late frames",
       [](kvtest::Stamp_Plan& p) {
         p.late[kLate] = 45;
         p.late[kLate + 1] = 38;
         p.late[kLate + 2] = 31;
       }},
      {"frames lost beside a late one",
       [](kvtest::Stamp_Plan& p) {
         p.late[kLate] = 52;
         p.lost.insert(kLate - 1);
         // The first frame taken after the late one came in.
         p.lost.insert(kLate + 1 + int(std::floor(52 / p.period)));
       }},
      // Its new frames fall between the old grid's places, after the
      // second and a half it took to start.
      {"the camera started again mid-heat",
       [](kvtest::Stamp_Plan& p) {
         p.restart_at = 60;
         p.restart_gap = int(std::ceil(1500 / p.period));
         p.restart_shift = 13.4;
       }},
  };
  for (const Rate& r :
       {Rate{"25", true}, Rate{"30", false}, Rate{"50", false}, Rate{"60", false}}) {
    const Frame_Timebase tb = Frame_Timebase::Derive(QString::fromLatin1(r.fps), r.interlaced);
    const double picture = tb.Picture_Mill();
    for (const Scenario& scenario : scenarios) {
      kvtest::Stamp_Plan plan;
      plan.period = tb.Frame_Mill();
      plan.base = 5000000;
      scenario.make(plan);
      const kvtest::Stamped_Heat heat = kvtest::Stamp(plan);
      const std::vector<double> offsets = tb.Grid_Offsets(heat.stamps);
      const double tolerance = plan.jitter + 1;
      // The start half a picture before the first one, either side of the
      // half ms, or on it.
      for (int before : {int(std::floor(picture / 2)), int(std::ceil(picture / 2)), 0}) {
        SCOPED_TRACE(std::string(r.fps) + (r.interlaced ? "i, " : "p, ") + scenario.name +
                     ", start " + std::to_string(before) + " ms before the first picture");
        const int32_t start = int32_t(plan.base) - before;
        int previous = 0;
        for (size_t n = 0; n < heat.stamps.size(); ++n) {
          for (int field : r.interlaced ? std::vector{1, 2} : std::vector{99}) {
            Sample_Stamps s;
            s.timebase = tb;
            s.start_mill = start;
            s.capture_mill = *heat.stamps[n];
            s.field_to_show = field;
            s.grid_offset = offsets[n];
            Frame_Race_Time t;
            t.Update(s, Timing_Method::Frametimestamp, QStringLiteral("0"), false);
            const int time = t.m_Frame_Time;
            SCOPED_TRACE("record " + std::to_string(n) + " field " + std::to_string(field) + ": " +
                         std::to_string(time) + " ms, stamp " +
                         std::to_string(*heat.stamps[n] - start));
            if (field != 2) {
              EXPECT_LE(time, *heat.stamps[n] - start);
              EXPECT_NEAR(time, heat.taken[n] - start, tolerance);
            }
            if (n == 0 && field != 2) {
              previous = time;
              continue;
            }
            const int step = time - previous;
            previous = time;
            ASSERT_GT(step, 0);
            if (field == 2 || !heat.restarted[n]) {
              // Pictures: one field on, or from the last field of one frame
              // to the first of the next as many frames on as were taken.
              const int pictures = field == 2     ? 1
                                   : r.interlaced ? 2 * heat.periods[n] - 1
                                                  : heat.periods[n];
              EXPECT_NEAR(step, pictures * picture, 1.0);
            }
          }
        }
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
  EXPECT_EQ(t.Elapsed_Text(), QStringLiteral("10:46:33,02"));
  EXPECT_EQ(t.m_Capture_Local, 38793020);
  EXPECT_EQ(t.m_Frame_Time, 1020);  // no delay in marathon mode
  // A late stamp's time of day moves onto the grid with it.
  s.grid_offset = -13;
  t.Update(s, Timing_Method::Frametimestamp, QStringLiteral("abc"), true);
  EXPECT_EQ(t.m_Capture_Local, 38793007);
  EXPECT_EQ(t.m_Frame_Time, 1007);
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
