// The whole road of a replay station: the start-up window loads the replay
// window hidden (which opens the command-line heat), "View recordings" shows
// it, and Exit closes it again or leaves it running.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/shutdown.h"
#include "core/startup_window.h"
#include "imaging/overlay.h"
#include "replay/replay_picture.h"
#include "support/replay_fixture.h"
#include "support/startup_fixture.h"

namespace kvtest {
namespace {

class ReplayStation : public StartupRun {
 protected:
  // The lock name holds the process id and the test's name, so runs of different tests or
  // processes never share the single-instance lock; the real replay window is then installed in
  // the station.
  void SetUp() override {
    StartupRun::SetUp();
    Reset_Replay_Neighbours();
    Reset_Overlay_Globals();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Replay_Instance::Set_Lock_Name(QStringLiteral("kv_station_") +
                                   QString::number(QCoreApplication::applicationPid()) + u'_' +
                                   QString::fromLatin1(info->name()));
    // The real replay window in place of the recorders.
    ASSERT_TRUE(Frm_kanot_2::Install(station));
  }
  // Teardown runs the base teardown first, then destroys the window, closes the station's file and
  // releases the lock, and last resets the globals that the next test starts from.
  void TearDown() override {
    StartupRun::TearDown();
    Frm_kanot_2::Destroy();
    station.File().Close_File();
    Replay_Instance::Release();
    Reset_Replay_Neighbours();
    Reset_Overlay_Globals();
  }

  QTemporaryDir dir;
  Replay_Station station{kv::Station()};
};

// A quoted command line opens the heat while the replay window is loaded but still hidden.
// Choosing the option at index 2 and pressing go shows the window, unloads the start-up form and
// draws the goal line on the fitted picture.
TEST_F(ReplayStation, ViewRecordingsShowsTheCommandLineHeat) {
  const QString heat = dir.path() + "/heat 3.qd3";
  ASSERT_TRUE(Write_Heat(heat, Heat_Spec{}));
  Form_Kavelund_Full_Startup* start =
      Form_Kavelund_Full_Startup::Start({"kavelund", "\"" + heat + "\""});
  ASSERT_NE(start, nullptr);
  Frm_kanot_2& w = Frm_kanot_2::Instance();
  EXPECT_TRUE(w.Loaded());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(station.Current_File(), heat);
  EXPECT_EQ(w.Lbl_Frame_size->text(), "440*1080");

  start->Option_capture_type[2]->click();
  start->Command_go->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Form_Kavelund_Full_Startup::Loaded(), nullptr);
  EXPECT_GT(g_View.Max_Picture_Height, 0);
  const double s = w.Picture_Scale;
  EXPECT_LT(s, 1.0);
  bool white = false;
  // The same seven-pixel bright-white test as in the open tests, done inline.
  for (int dx = -3; dx <= 3; ++dx) {
    const QColor c = w.Picture_large->Picture().pixelColor(int(200 * s) + dx, int(500 * s));
    white = white || (c.red() > 200 && c.green() > 200 && c.blue() > 200);
  }
  EXPECT_TRUE(white);
}

// A cancelled exit leaves the window, the file and the quit list as they were. A confirmed exit
// hides and unloads the window, closes the file, quits with code 0 and stores the window's place
// in the ini file.
TEST_F(ReplayStation, ExitCancelledKeepsTheWindowAndConfirmedClosesIt) {
  const QString heat = dir.path() + "/heat.qd3";
  ASSERT_TRUE(Write_Heat(heat, Heat_Spec{}));
  Form_Kavelund_Full_Startup* start = Form_Kavelund_Full_Startup::Start({"kavelund", heat});
  ASSERT_NE(start, nullptr);
  start->Option_capture_type[2]->click();
  start->Command_go->click();
  Frm_kanot_2& w = Frm_kanot_2::Instance();
  ASSERT_TRUE(w.isVisible());

  dialogs.answers = {kv::vbCancel};
  w.item_exit->trigger();
  EXPECT_TRUE(dialogs.Shown("Exiting Kavelund_HDMI, are you sure?"));
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(station.File().File_open());
  EXPECT_TRUE(quits.empty());

  dialogs.answers = {kv::vbOK};
  w.item_exit->trigger();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.Loaded());
  EXPECT_FALSE(station.File().File_open());
  EXPECT_EQ(quits, std::vector<int>{0});
  // The window's place is kept for the next run.
  QString ini = g_Program.Ini_File_Path;
  EXPECT_NE(Non_dependant::Read_Ini_String("windowpos", "Frm_kanot_2", ini, ""), "N/A");
}

}  // namespace
}  // namespace kvtest
