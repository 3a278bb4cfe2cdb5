// Heats of every camera rate in the replay window: the slider steps the
// file's own pictures (fields of an interlaced heat, frames of any other),
// and each picture's race time lies on its own step of the file's period,
// later than the picture before and within half a picture period of the
// moment the camera took it, by either timing method and after the delay.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <cmath>
#include <string>

#include "support/heat_builder.h"
#include "support/replay_fixture.h"

namespace {

struct Rate {
  int16_t fps;
  bool interlaced;
};

class FrameRateHeats : public kvtest::ReplayWindow {
 protected:
  Frm_kanot_2& Open(const kvheat::Heat& heat, const QString& delay) {
    const QString path = dir.path() + QStringLiteral("/heat_%1.qd3").arg(++heats_);
    EXPECT_TRUE(kvheat::Write(path, heat));
    return Window_Showing(path, delay);
  }

  static void Show(Frm_kanot_2& w, int position) {
    w.Slider_play->setValue(position);
    w.Slider_play_Scroll();
  }

  int heats_ = 0;
};

TEST_F(FrameRateHeats, EveryPictureGetsALaterTimeNearTheMomentItWasTaken) {
  constexpr int kFrames = 24;
  constexpr int kDelay = 200;
  // Arrival jitter of a real capture, ms.
  const int jitter[] = {0, 3, -2, 1, -3, 2};
  for (const Rate r : {Rate{25, true}, Rate{30, false}, Rate{50, false}, Rate{60, false}}) {
    const std::string name = std::to_string(r.fps) + (r.interlaced ? "i" : "p");
    const double period = 1000.0 / r.fps;
    // Frame n taken at exactly (n - 1) periods after tick 70000; the start
    // signal came 3 ms after frame 3, whose event it counts from.
    kvheat::Heat heat;
    heat.fps = r.fps;
    heat.interlaced = r.interlaced;
    for (int n = 1; n <= kFrames; ++n)
      heat.mills.push_back(70000 + int32_t(std::lround((n - 1) * period)) + jitter[n % 6]);
    const double start = 70000 + 2 * period + 3;
    heat.start_mill = int32_t(std::lround(start));
    heat.start_events = kvheat::Events_Of(heat, 3);
    Frm_kanot_2& w = Open(heat, QString::number(kDelay));
    const int pictures = r.interlaced ? 2 * kFrames : kFrames;
    ASSERT_EQ(station.Field_Mode(), r.interlaced) << name;
    ASSERT_EQ(w.Slider_play->maximum(), pictures) << name;
    const double picture = r.interlaced ? period / 2 : period;
    for (auto select :
         {&Frm_kanot_2::Set_Timing_Frametimestamp, &Frm_kanot_2::Set_Timing_Framecount}) {
      (w.*select)();
      int previous = INT32_MIN;
      for (int p = 1; p <= pictures; ++p) {
        SCOPED_TRACE(name + (w.item_timing_framecount->isChecked() ? " by count" : " by stamp") +
                     ", picture " + std::to_string(p));
        Show(w, p);
        const int frame = r.interlaced ? (p + 1) / 2 : p;
        const bool second_field = r.interlaced && p % 2 == 0;
        const double taken = 70000 + (frame - 1) * period + (second_field ? picture : 0);
        EXPECT_GT(station.Current_Time(), previous);
        EXPECT_LE(std::abs(station.Current_Time() - (taken - start - kDelay)), picture / 2);
        previous = station.Current_Time();
      }
    }
    TearDown();
    SetUp();
  }
}

// A heat captured while the machine was busy: its header says 23 frames a
// second (frames were dropped before they were counted) while its records
// lie 40 ms apart, and the start fell on a tie between two fields. The
// records' own stamps set the time base: every field is one field later
// than the one before and within half a field of its stamp.
TEST_F(FrameRateHeats, AHeaderRateItsRecordsDoNotBearOutGivesWayToTheirs) {
  constexpr int kFrames = 100;
  constexpr int kDelay = 200;
  const int jitter[] = {0, 3, -2, 1, -3, 2, 3, -1};
  kvheat::Heat heat;
  heat.fps = 23;
  heat.interlaced = true;
  for (int n = 1; n <= kFrames; ++n) heat.mills.push_back(70000 + (n - 1) * 40 + jitter[n % 8]);
  heat.start_mill = 70000 - 1010;
  heat.start_events = kvheat::Events_Of(heat, 1);
  Frm_kanot_2& w = Open(heat, QString::number(kDelay));
  w.Set_Timing_Frametimestamp();
  EXPECT_DOUBLE_EQ(station.File().Timebase().Frame_Mill(), 40);
  EXPECT_EQ(station.File().Timebase().Origin(), Frame_Timebase::Source::Records);
  ASSERT_EQ(w.Slider_play->maximum(), 2 * kFrames);
  int previous = INT32_MIN;
  for (int p = 1; p <= 2 * kFrames; ++p) {
    SCOPED_TRACE("field " + std::to_string(p));
    Show(w, p);
    const int frame = (p + 1) / 2;
    const double taken = heat.mills[size_t(frame - 1)] + (p % 2 == 0 ? 20 : 0);
    EXPECT_LE(std::abs(station.Current_Time() - (taken - *heat.start_mill - kDelay)), 10);
    if (previous != INT32_MIN) EXPECT_LE(std::abs(station.Current_Time() - previous - 20), 1);
    previous = station.Current_Time();
  }
}

TEST_F(FrameRateHeats, WriteBenchmarkHeatsStepTheirPicturesAndBothMethodsAgree) {
  constexpr int kPictureMill = 20;  // a field at 25 fps, a frame at 50
  for (const Rate r : {Rate{50, false}, Rate{25, true}}) {
    SCOPED_TRACE(r.fps);
    const kvheat::Heat heat = kvheat::Benchmark_Heat(50, 48, 64, r.fps);
    Frm_kanot_2& w = Open(heat, QStringLiteral("0"));
    EXPECT_EQ(station.Field_Mode(), r.interlaced);
    const int pictures = r.interlaced ? 100 : 50;
    ASSERT_EQ(w.Slider_play->maximum(), pictures);
    int previous = INT32_MIN;
    for (int p = 1; p <= pictures; ++p) {
      w.Set_Timing_Frametimestamp();
      Show(w, p);
      const int by_stamp = station.Current_Time();
      w.Set_Timing_Framecount();
      Show(w, p);
      EXPECT_GT(by_stamp, previous) << p;
      EXPECT_LE(std::abs(station.Current_Time() - by_stamp), kPictureMill) << p;
      previous = by_stamp;
    }
    EXPECT_EQ(w.Lbl_elapsed_time->text(),
              r.interlaced ? QStringLiteral(" 00:02,02") : QStringLiteral(" 00:01,00"));
    TearDown();
    SetUp();
  }
}

}  // namespace
