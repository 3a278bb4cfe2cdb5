// The replay window's display at the slider position: race times by both
// methods, the timing menu and its setting, the frame and delta labels, the
// sample-data beep, re-entry and failures, and the decode kept per frame.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>

#include "core/error_handler.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/vb.h"
#include "coreui/window_utils.h"
#include "replay/replay_picture.h"
#include "support/replay_step_fixture.h"

namespace {

using kvtest::Step_Heat;

class SliderDisplay : public kvtest::ReplayWindow {
 protected:
  void TearDown() override {
    Non_dependant::Set_Beep(nullptr);
    kvtest::ReplayWindow::TearDown();
  }

  Frm_kanot_2& Open(const Step_Heat& plan, const QString& delay = QStringLiteral("200")) {
    const QString path = dir.path() + QStringLiteral("/step_heat_%1.qd3").arg(++heats_);
    EXPECT_TRUE(kvtest::Write_Step_Heat(path, plan));
    return Window_Showing(path, delay);
  }

  int heats_ = 0;

  static void Step(Frm_kanot_2& w, int position) { w.Slider_play->setValue(position); }

  static QString Timing_Setting() {
    QString ini = g_Program.Ini_File_Path;
    return Non_dependant::Read_Ini_String(QStringLiteral("Settings"), QStringLiteral("timing"), ini,
                                          QStringLiteral("none"));
  }
};

TEST_F(SliderDisplay, TimeStampHeatShowsRoundedRaceTimesPerFieldAfterTheVideoDelay) {
  Step_Heat plan;
  plan.mills = {5020, 5060, 5100, 5140};
  Frm_kanot_2& w = Open(plan);
  w.Set_Timing_Frametimestamp();
  ASSERT_EQ(w.Slider_play->maximum(), 8);
  // Stamp differences 20, 60, 100, 140, on the grid of their records as they
  // stand (whole frame periods apart); the second field of each frame 20
  // more; then the 200 ms video delay comes off. No two pictures share a time.
  const int want[] = {20, 40, 60, 80, 100, 120, 140, 160};
  for (int field = 1; field <= 8; ++field) {
    Step(w, field);
    EXPECT_EQ(station.Current_Time(), want[field - 1] - 200) << "field " << field;
    EXPECT_TRUE(station.Current_Time_Valid());
  }
  EXPECT_EQ(w.Lbl_frameno->text(), QStringLiteral("0008"));
  EXPECT_EQ(w.Lbl_elapsed_time->text(), QStringLiteral("-00:00,04"));
  Step(w, 3);
  EXPECT_EQ(w.Lbl_frameno->text(), QStringLiteral("0003"));
  EXPECT_EQ(w.Lbl_elapsed_time->text(), QStringLiteral("-00:00,14"));
}

TEST_F(SliderDisplay, TimingMenuRedisplaysAtOnceAndStoresItsExactText) {
  Step_Heat plan;
  plan.mills = {5000, 5040, 5080};  // time stamps 0, 40, 80
  plan.events = {110, 111, 112};    // frame count 400, 440, 480
  Frm_kanot_2& w = Open(plan, QStringLiteral("0"));
  Step(w, 3);
  w.item_timing_framecount->trigger();
  EXPECT_TRUE(w.item_timing_framecount->isChecked());
  EXPECT_FALSE(w.item_timing_frametimestamp->isChecked());
  EXPECT_EQ(Timing_Setting(), QStringLiteral("framecount"));
  EXPECT_EQ(station.Current_Time(), 440);
  EXPECT_EQ(w.Lbl_elapsed_time->text(), QStringLiteral(" 00:00,44"));
  w.item_timing_frametimestamp->trigger();
  EXPECT_FALSE(w.item_timing_framecount->isChecked());
  EXPECT_TRUE(w.item_timing_frametimestamp->isChecked());
  EXPECT_EQ(Timing_Setting(), QStringLiteral("frametimestamp"));
  EXPECT_EQ(station.Current_Time(), 40);
  EXPECT_EQ(w.Lbl_elapsed_time->text(), QStringLiteral(" 00:00,04"));
  // The menu lives under Settings > "Timing calculation method".
  EXPECT_EQ(w.item_timing_calculation->menu(), w.menu_timing);
}

TEST_F(SliderDisplay, StartUpTimingSettingSelectsFrameCountUnlessExactlyFrameTimestamp) {
  for (const char* stored : {"FrameTimestamp", "frametimestamp"}) {
    Frm_kanot_2& w = Shown_Window();
    Non_dependant::Write_Ini_String(QStringLiteral("Settings"), QStringLiteral("timing"),
                                    QString::fromLatin1(stored), g_Program.Ini_File_Path);
    // The initialisation's last step loads the stored choice; the window shows it.
    kv::Station().Load_Timing();
    const bool exact = QByteArray(stored) == "frametimestamp";
    EXPECT_EQ(w.item_timing_frametimestamp->isChecked(), exact) << stored;
    EXPECT_EQ(w.item_timing_framecount->isChecked(), !exact) << stored;
    EXPECT_EQ(Timing_Setting(),
              exact ? QStringLiteral("frametimestamp") : QStringLiteral("framecount"));
    TearDown();
    SetUp();
  }
}

TEST_F(SliderDisplay, DeltaLabelShowsDashesOnePictureBeforeItsReference) {
  Step_Heat plan;
  plan.mills = {5000, 5040, 5080, 5120};
  Frm_kanot_2& w = Open(plan);
  w.Set_Timing_Frametimestamp();
  Step(w, 5);
  w.Lbl_delta_time_Click();
  EXPECT_EQ(w.Lbl_delta_time->text(), QStringLiteral(" 00:00,00"));
  Step(w, 4);
  EXPECT_EQ(w.Lbl_delta_time->text(), QStringLiteral("---"));
  Step(w, 7);
  EXPECT_EQ(w.Lbl_delta_time->text(), QStringLiteral(" 00:00,04"));
}

TEST_F(SliderDisplay, BadVideoDelayLeavesNoTimeToAttachAndTheNextPictureRecovers) {
  Step_Heat plan;
  plan.mills = {5000, 5040, 5080};
  Frm_kanot_2& w = Open(plan);
  w.Set_Timing_Frametimestamp();
  Step(w, 3);
  ASSERT_TRUE(station.Current_Time_Valid());
  const QString elapsed = w.Lbl_elapsed_time->text();
  // A delay no setter would take, put in directly.
  kv::Station().Video_Delay = QStringLiteral("abc");
  Step(w, 5);
  EXPECT_FALSE(station.Current_Time_Valid());
  EXPECT_EQ(w.Lbl_elapsed_time->text(), elapsed);
  EXPECT_TRUE(QDX_error_form::Report_Lines().join(u'\n').contains(
      QStringLiteral("Update_Frame_Time of Form Frm_kanot_2")));
  EXPECT_EQ(w.Lbl_frameno->text(), QStringLiteral("0005"));  // the picture itself is shown
  kv::Station().Video_Delay = QStringLiteral("200");
  Step(w, 6);
  EXPECT_TRUE(station.Current_Time_Valid());
  EXPECT_EQ(station.Current_Time(), 80 + 20 - 200);
}

TEST_F(SliderDisplay, NestedDisplayReturnsAtOnceAndAFailedDisplayLeavesTheNextWorking) {
  Step_Heat plan;
  plan.mills = {5000, 5040, 5080};
  Frm_kanot_2& w = Open(plan);
  w.item_auto_for_frame->setChecked(true);
  int calls = 0;
  bool fail = false;
  std::function<void()> auto_lanes;
  QObject::connect(&w, &Frm_kanot_2::Auto_Lanes_Test_Wanted, &w, [&](bool) { auto_lanes(); });
  auto_lanes = [&] {
    ++calls;
    if (fail) vb::Raise(5, QStringLiteral("detection failed"));
    // A nested display, as a message pump inside the display would cause.
    const QSignalBlocker block(w.Slider_play);
    w.Slider_play->setValue(6);
    w.Slider_play_Scroll();
  };
  Step(w, 2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(w.Lbl_frameno->text(), QStringLiteral("0002"));  // the nested call drew nothing
  fail = true;
  Step(w, 3);
  EXPECT_TRUE(QDX_error_form::Report_Lines().join(u'\n').contains(
      QStringLiteral("Slider_play_Scroll of Form Frm_kanot_2")));
  fail = false;
  auto_lanes = [&] { ++calls; };
  Step(w, 4);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(w.Lbl_frameno->text(), QStringLiteral("0004"));
}

TEST_F(SliderDisplay, SampleDataBeepsBelowQualityEightyAndPrintsItsBlock) {
  Step_Heat plan;
  plan.mills = {5000, 5040};
  plan.qualities = {79, 80};
  Frm_kanot_2& w = Open(plan);
  int beeps = 0;
  Non_dependant::Set_Beep([&] { ++beeps; });
  Step(w, 1);
  EXPECT_EQ(beeps, 0);  // only with "Display sample data" checked
  w.item_display_sample_data->trigger();
  EXPECT_EQ(beeps, 1);
  Step(w, 3);  // frame 2, quality 80
  EXPECT_EQ(beeps, 1);
  const QStringList lines = station.Sample_Data_Text().split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 23);
  EXPECT_EQ(lines[2], QStringLiteral("Quality = 80"));
  EXPECT_EQ(lines[3], QStringLiteral("fps = 25 Interlaced"));
  EXPECT_EQ(lines[20], QStringLiteral("HD Frame  = 2"));
  EXPECT_EQ(lines[21], QStringLiteral("HD Field  = 1"));
  // The block lies on blue at the picture's top-left corner.
  const QImage& shown = w.Picture_large->Picture();
  EXPECT_EQ(shown.pixelColor(1, int(shown.height() * 0.01) + 2), QColor(0, 0, 255));
}

TEST_F(SliderDisplay, SetLocalHeatStartStoresTenFortySixThirtyThreeInTheFile) {
  Step_Heat plan;
  plan.mills = {5000};
  Frm_kanot_2& w = Open(plan);
  const QString path = station.File().File_name();
  w.itemLocalheatstart->trigger();
  station.File().Close_File();
  cls_VideoFile_handler again;
  again.File_name(path);
  again.Open_RGB_File();
  ASSERT_TRUE(again.File_open());
  EXPECT_EQ(again.Start_local_Mill_Time(1), 38793000);
}

TEST(SampleData, FontFollowsThePictureSize) {
  EXPECT_EQ(Frm_kanot_2::Sample_Data_Font_Size(440, 699), 12);
  EXPECT_EQ(Frm_kanot_2::Sample_Data_Font_Size(440, 700), 16);
  EXPECT_EQ(Frm_kanot_2::Sample_Data_Font_Size(399, 1080), 10);
}

TEST_F(SliderDisplay, SecondFieldOfTheSameFrameReusesItsDecode) {
  Step_Heat plan;
  plan.mills = {5000, 5040};
  Frm_kanot_2& w = Open(plan);
  Step(w, 1);
  const int grey1 = qGray(w.Picture_large->Picture().pixel(10, 10));
  EXPECT_NEAR(grey1, kvtest::Frame_Grey(1), 3);
  // Frame 1's record now holds frame 2's picture on disk.
  cls_VideoFile_handler& file = station.File();
  const qint64 size = file.Read_RGB_Sample_size();
  QFile disk(file.File_name());
  ASSERT_TRUE(disk.open(QIODevice::ReadWrite));
  ASSERT_TRUE(disk.seek(file.RGB_video_adress(2) - 1));
  const QByteArray record2 = disk.read(size);
  ASSERT_TRUE(disk.seek(file.RGB_video_adress(1) - 1));
  disk.write(record2);
  disk.close();
  Step(w, 2);  // second field of frame 1: not read again
  EXPECT_NEAR(qGray(w.Picture_large->Picture().pixel(10, 10)), grey1, 3);
  Step(w, 3);
  Step(w, 1);  // another frame in between: frame 1 is read anew
  EXPECT_NEAR(qGray(w.Picture_large->Picture().pixel(10, 10)), kvtest::Frame_Grey(2), 3);
}

}  // namespace
