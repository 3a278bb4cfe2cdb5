// A 25 fps interlaced heat, the common case at a regatta, stepped field by
// field in the replay window: every position's race time by both methods,
// after the video delay. By time stamp each frame lies on the grid its
// records make, so every field is later than the one before, one field
// (20 ms) on, or a frame more where the camera dropped one. A stamp is never
// earlier than its picture was taken, so the grid lies along the earliest
// stamps (frame 8, 9 ms before the grid of the others) and no field is
// shown later than its own stamp; the very late frame keeps its place on
// the grid rather than its stamp.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "core/station_settings.h"
#include "support/replay_step_fixture.h"

namespace {

class InterlacedHeatTimes : public kvtest::ReplayWindow {
 protected:
  // Twelve frames 40 ms apart with the jitter of a real capture: early and
  // late arrivals, one exactly half way between two steps (frame 5), one
  // frame the camera dropped (after frame 9) and one very late frame (12).
  // The start signal came 13 ms after frame 1.
  static kvtest::Step_Heat Heat() {
    kvtest::Step_Heat s;
    s.fps = 25;
    s.interlaced = true;
    s.start_mill = 5013;
    s.start_events = 1000;
    s.mills = {5000, 5043, 5076, 5128, 5153, 5202, 5249, 5271, 5325, 5400, 5439, 5501};
    s.events = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1010, 1011, 1012};
    return s;
  }

  Frm_kanot_2& Open() {
    const QString path = dir.path() + QStringLiteral("/heat_25i.qd3");
    EXPECT_TRUE(kvtest::Write_Step_Heat(path, Heat()));
    Frm_kanot_2& w = Shown_Window();
    EXPECT_TRUE(kv::Station().Set_Video_Delay(QStringLiteral("200")));
    w.Handle_Open_File(path);
    EXPECT_TRUE(station.File().File_open());
    return w;
  }
};

TEST_F(InterlacedHeatTimes, EveryFieldKeepsItsRaceTimeByBothMethods) {
  // Race times in ms after the 200 ms video delay, field 1 to 24.
  const int by_stamp[] = {-221, -201, -181, -161, -141, -121, -101, -81, -62, -42, -22, -2,
                          18,   38,   58,   78,   98,   118,  178,  198, 218, 238, 259, 279};
  const int by_count[] = {-200, -180, -160, -140, -120, -100, -80, -60, -40, -20, 0,   20,
                          40,   60,   80,   100,  120,  140,  200, 220, 240, 260, 280, 300};
  Frm_kanot_2& w = Open();
  ASSERT_TRUE(station.Field_Mode());
  EXPECT_EQ(w.Label_video_field->text(), QStringLiteral("Video field"));
  ASSERT_EQ(w.Slider_play->maximum(), 24);
  struct Method {
    const char* name;
    void (Frm_kanot_2::*select)();
    const int* want;
  };
  for (const Method& m : {Method{"time stamp", &Frm_kanot_2::Set_Timing_Frametimestamp, by_stamp},
                          Method{"frame count", &Frm_kanot_2::Set_Timing_Framecount, by_count}}) {
    (w.*m.select)();
    for (int field = 1; field <= 24; ++field) {
      w.Slider_play->setValue(field);
      w.Slider_play_Scroll();
      EXPECT_EQ(station.Current_Time(), m.want[field - 1]) << m.name << ", field " << field;
      EXPECT_TRUE(station.Current_Time_Valid());
    }
  }
  // The label shows the last one.
  EXPECT_EQ(w.Lbl_elapsed_time->text(), QStringLiteral(" 00:00,30"));
}

}  // namespace
