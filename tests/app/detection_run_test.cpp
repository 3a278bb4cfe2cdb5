// The colour detection as the program puts it together: a heat in which a
// coloured boat crosses the goal line in lane 3 at field 40 and another in
// lane 1 at field 60, searched from the auto-detect window of the replay
// window, with the times attached through the heat judge.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "app/composition_root.h"
#include "core/settings_store.h"
#include "coreui/startup_window.h"
#include "imaging/overlay.h"
#include "program_fixture.h"
#include "replay/form_auto_detect.h"
#include "replay/frm_kanot_2.h"
#include "replay/single_instance.h"
#include "results/lane_results.h"
#include "results/results_state.h"
#include "support/heat_builder.h"
#include "support/overlay_scene.h"
#include "support/replay_fixture.h"
#include "support/startup_fixture.h"
#include "videofile/video_file_handler.h"

namespace kvtest {
namespace {

// Yellow-green boats on dark water: hue 68, well inside the default levels.
constexpr uint32_t kBoat = 200 + 256 * 230;
constexpr uint32_t kWater = 40 + 256 * 45 + 65536 * 50;
constexpr int kGoalX = 200;

class DetectionRun : public ProgramRun {
 protected:
  void SetUp() override {
    ProgramRun::SetUp();
    g_Results = {};
    kvres::Reset_Results_State();
  }
  void TearDown() override {
    ProgramRun::TearDown();
    g_Results = {};
  }

  // An interlaced 25 fps heat of 40 frames (80 fields), 440 x 1080, goal
  // line at column 200, lane 3's band rows 500 to 700 and lane 1's within
  // 100 to 300 in both numberings.
  QString Heat(bool lane_zero) {
    const QString path = dir.path() + (lane_zero ? "/lane0.qd3" : "/lane1.qd3");
    kvheat::Heat heat;
    heat.width = 440;
    heat.height = 1080;
    heat.frames = 40;
    heat.fps = 25;
    heat.interlaced = true;
    heat.jpeg_quality = 95;
    heat.start_mill = heat.first_mill - 2000;
    heat.paint = kvheat::Crossing_Boats({{560, 640, 40, kBoat}, {150, 250, 60, kBoat}}, kGoalX,
                                        kWater, true);
    heat.header = [lane_zero](cls_VideoFile_handler& v) {
      v.Set_Goal_Line(kGoalX, 60, kGoalX, 1000);
      const std::vector<int> rows =
          lane_zero ? std::vector<int>{100, 300, 500, 700} : std::vector<int>{300, 500, 700};
      v.Lane_count(int16_t(rows.size()));
      for (size_t i = 0; i < rows.size(); ++i) v.File_Lane_Pos(int16_t(i + 1), 120, rows[i]);
      v.Start_Lane_Zero(Truth(lane_zero));
      v.Show_goalline(Truth(true));
      v.Lanes_Visible(Truth(true));
      v.Lanes_locked(Truth(true));
      v.Heat_ID(1, QStringLiteral("H7"));
    };
    EXPECT_TRUE(kvheat::Write(path, heat));
    return path;
  }

  // The program showing the heat in its replay window, the auto-detect
  // window opened from its menu.
  Form_Auto_detect& Open(const QString& path) {
    EXPECT_TRUE(root->Start({"kavelund", path}));
    Form_Kavelund_Full_Startup* start = root->Startup_Window();
    start->Option_capture_type[2]->click();
    start->Command_go->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(root->Replay().File_Shown());
    Window().item_auto_detect->trigger();
    Form_Auto_detect& form = *root->Auto_Detect_Window();
    EXPECT_TRUE(form.isVisible());
    dialogs.messages.clear();
    return form;
  }
  Frm_kanot_2& Window() { return *root->Replay_Window(); }
  Auto_Detect_Run& Detection_Run() { return *root->Detection_Run(); }
  // Presses the button and lets the run go until it stops.
  void Run(QPushButton* button) {
    button->click();
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents();
    while (Detection_Run().Running() && t.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(Detection_Run().Running());
  }
  void Expect_Attached_To_Lane_Three(Form_Auto_detect& form) {
    form.Check_halt_on_hit->setChecked(true);
    form.Check_set_times_auto->setChecked(true);
    Run(form.Command_start_Auto);
    ASSERT_EQ(Window().Slider_play->value(), 40);
    EXPECT_GE(Hits(form, 3), 3) << "row 3 holds lane 3";
    const int32_t expected = Time_Of(40);
    ASSERT_GT(g_Results.Lane_All_Heats_Array.size(), 3u);
    EXPECT_EQ(g_Results.Lane_All_Heats_Array[3].time, expected);
    EXPECT_EQ(g_Results.Lane_All_Heats_Array[3].goal_field, 40);
    for (int16_t lane : {0, 1, 2}) EXPECT_FALSE(kvres::Heat_Results::Has_Result(lane)) << lane;
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  }
  static int Hits(const Form_Auto_detect& form, int row) {
    return form.Label_lane_trigger[size_t(row)]->text().toInt();
  }
  // The race time of a field as the window shows it.
  int32_t Time_Of(int32_t field) {
    Window().Show_Position(field);
    return root->Replay().Current_Time();
  }
};

TEST_F(DetectionRun, StartHaltsAtTheFirstBoatAndContinueGoesOnToTheNext) {
  Form_Auto_detect& form = Open(Heat(false));
  Frm_kanot_2& w = Window();
  form.Check_halt_on_hit->click();
  Run(form.Command_start_Auto);
  EXPECT_EQ(w.Slider_play->value(), 40);
  EXPECT_GE(Hits(form, 3), 3);
  EXPECT_EQ(form.Label_lane_trigger[1]->text(), "0");
  EXPECT_FALSE(kvres::Heat_Results::Has_Result(3)) << "no time without \"Set times on auto hit\"";
  EXPECT_TRUE(form.Command_start_Auto->isEnabled());
  EXPECT_FALSE(form.Command_stop_Auto->isEnabled());

  Run(form.Command_Continue_Auto);
  EXPECT_EQ(w.Slider_play->value(), 60);
  EXPECT_GE(Hits(form, 1), 3);
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
}

// "Set times on auto hit": field 40's time goes to lane 3, the lane of the
// marker hit, whether the file counts its lanes from 0 or from 1.
TEST_F(DetectionRun, AHitAttachesTheTimeOfItsFieldToTheLaneHit) {
  Form_Auto_detect& form = Open(Heat(false));
  Expect_Attached_To_Lane_Three(form);
}

TEST_F(DetectionRun, AHitAttachesToTheLaneHitInALaneZeroFile) {
  Form_Auto_detect& form = Open(Heat(true));
  Expect_Attached_To_Lane_Three(form);
}

TEST_F(DetectionRun, StopEndsTheRunAtOnceAndTheLevelsAreStoredWhenTheWindowCloses) {
  Form_Auto_detect& form = Open(Heat(false));
  // No stored levels: the initial ones.
  EXPECT_EQ(form.Label_hue_min->text(), "40");
  EXPECT_EQ(form.Label_hue_max->text(), "88");
  EXPECT_EQ(form.Label_Sat_min->text(), "40");
  EXPECT_EQ(form.Label_lum_min->text(), "50");
  EXPECT_EQ(form.Label_lum_max->text(), "123");

  // Stop pressed while the run goes: the window answered between pictures.
  form.Command_start_Auto->click();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(Detection_Run().Running());
  EXPECT_TRUE(form.Command_stop_Auto->isEnabled());
  EXPECT_FALSE(form.Command_start_Auto->isEnabled());
  form.Command_stop_Auto->click();
  EXPECT_FALSE(Detection_Run().Running());
  const int32_t stopped_at = Window().Slider_play->value();
  EXPECT_LT(stopped_at, 40);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(Window().Slider_play->value(), stopped_at);

  form.close();
  EXPECT_FALSE(Window().item_auto_detect->isChecked());
  EXPECT_EQ(Non_dependant::Read_Setting("settings", "trigger_levels", "N/A"), "40,88,50,123,40");
}

// Escape closing a menu may leave its release unseen: a key held from before
// the run does not stop it; one pressed while it goes stops it.
TEST_F(DetectionRun, OnlyAKeyPressedDuringTheRunStopsIt) {
  Form_Auto_detect& form = Open(Heat(false));
  keys.Press(27);
  form.Check_halt_on_hit->setChecked(true);
  Run(form.Command_start_Auto);
  EXPECT_EQ(Window().Slider_play->value(), 40);

  form.Command_Continue_Auto->click();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(Detection_Run().Running());
  keys.Press(32);
  QElapsedTimer t;
  t.start();
  while (Detection_Run().Running() && t.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(Detection_Run().Running());
  EXPECT_LT(Window().Slider_play->value(), 60);
}

TEST_F(DetectionRun, TheStartUpItemShowsTheWindowAndBadStoredLevelsAreNamed) {
  ASSERT_TRUE(root->Start({"kavelund"}));
  Non_dependant::Write_Setting("settings", "trigger_levels", "30,100,x,90");
  Form_Kavelund_Full_Startup* start = root->Startup_Window();
  ASSERT_NE(start, nullptr);
  dialogs.messages.clear();
  start->item_auto_detect->trigger();
  Form_Auto_detect& form = *root->Auto_Detect_Window();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), "Boat AutoDetect");
  EXPECT_TRUE(Window().item_auto_detect->isChecked());
  EXPECT_EQ(form.Label_hue_min->text(), "30");
  EXPECT_EQ(form.Label_lum_min->text(), "50");
  EXPECT_EQ(form.Label_lum_max->text(), "90");
  EXPECT_TRUE(dialogs.Shown(
      "The stored lightness minimum \"x\" is not a whole number from 0 to 100; 50 is kept."));
  // Without a file the commands say so.
  dialogs.messages.clear();
  form.Command_start_Auto->click();
  EXPECT_EQ(dialogs.Last(), "No file open!");
  EXPECT_FALSE(Detection_Run().Running());
}

}  // namespace
}  // namespace kvtest
