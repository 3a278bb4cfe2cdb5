// The program as its composition root puts it together: the start-up window
// loads the replay window hidden (which opens the command-line heat), "View
// recordings" shows it, Exit closes it again or leaves it running, and what
// is not built yet says so.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "app/composition_root.h"
#include "coreui/about_window.h"
#include "coreui/settings_window.h"
#include "coreui/shutdown.h"
#include "coreui/startup_window.h"
#include "imaging/overlay.h"
#include "replay/replay_picture.h"
#include "support/replay_fixture.h"
#include "support/startup_fixture.h"

namespace kvtest {
namespace {

class ProgramRun : public StartupRun {
 protected:
  void SetUp() override {
    StartupRun::SetUp();
    Reset_Overlay_Globals();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Replay_Instance::Set_Lock_Name(QStringLiteral("kv_station_") +
                                   QString::number(QCoreApplication::applicationPid()) + u'_' +
                                   QString::fromLatin1(info->name()));
    root = std::make_unique<Composition_Root>();
  }
  void TearDown() override {
    StartupRun::TearDown();
    root->Replay().File().Close_File();
    root.reset();
    Replay_Instance::Release();
    Reset_Overlay_Globals();
  }

  // The program started with these arguments; its start-up window.
  Form_Kavelund_Full_Startup* Start(const QStringList& arguments) {
    return root->Start(arguments) ? Form_Kavelund_Full_Startup::Loaded() : nullptr;
  }

  QTemporaryDir dir;
  std::unique_ptr<Composition_Root> root;
};

TEST_F(ProgramRun, ViewRecordingsShowsTheCommandLineHeat) {
  const QString heat = dir.path() + "/heat 3.qd3";
  ASSERT_TRUE(Write_Heat(heat, Heat_Spec{}));
  Form_Kavelund_Full_Startup* start = Start({"kavelund", "\"" + heat + "\""});
  ASSERT_NE(start, nullptr);
  Frm_kanot_2& w = Frm_kanot_2::Instance();
  EXPECT_TRUE(w.Loaded());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(root->Replay().Current_File(), heat);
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
  for (int dx = -3; dx <= 3; ++dx) {
    const QColor c = w.Picture_large->Picture().pixelColor(int(200 * s) + dx, int(500 * s));
    white = white || (c.red() > 200 && c.green() > 200 && c.blue() > 200);
  }
  EXPECT_TRUE(white);
}

TEST_F(ProgramRun, ExitCancelledKeepsTheWindowAndConfirmedClosesIt) {
  const QString heat = dir.path() + "/heat.qd3";
  ASSERT_TRUE(Write_Heat(heat, Heat_Spec{}));
  Form_Kavelund_Full_Startup* start = Start({"kavelund", heat});
  ASSERT_NE(start, nullptr);
  start->Option_capture_type[2]->click();
  start->Command_go->click();
  Frm_kanot_2& w = Frm_kanot_2::Instance();
  ASSERT_TRUE(w.isVisible());

  dialogs.answers = {kv::vbCancel};
  w.item_exit->trigger();
  EXPECT_TRUE(dialogs.Shown("Exiting Kavelund_HDMI, are you sure?"));
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(root->Replay().File().File_open());
  EXPECT_TRUE(quits.empty());

  dialogs.answers = {kv::vbOK};
  w.item_exit->trigger();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.Loaded());
  EXPECT_FALSE(root->Replay().File().File_open());
  EXPECT_EQ(quits, std::vector<int>{0});
  // The window's place is kept for the next run.
  QString ini = g_Program.Ini_File_Path;
  EXPECT_NE(Non_dependant::Read_Ini_String("windowpos", "Frm_kanot_2", ini, ""), "N/A");
}

TEST_F(ProgramRun, WhatIsNotBuiltSaysSoAndTheOtherRequestsAreAnswered) {
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  dialogs.messages.clear();
  start->item_auto_detect->trigger();
  EXPECT_EQ(dialogs.Last(), "The auto-detect window is not available in this build.");
  start->item_select_source->trigger();
  EXPECT_EQ(dialogs.Last(), "The video source selection is not available in this build.");
  start->item_new_settings->trigger();
  ASSERT_TRUE(Form_Kavelund_settings::Loaded());
  EXPECT_TRUE(Form_Kavelund_settings::Instance().isVisible());
  dialogs.messages.clear();
  Form_Kavelund_settings::Instance().Command_select_video->click();
  EXPECT_EQ(dialogs.messages.size(), 1u);

  // The header test makes its heat in the data folder.
  start->item_qd3_header_test->trigger();
  EXPECT_TRUE(QFile::exists(data.File(QStringLiteral("testfile.qd3"))));

  // The about box names the image layer; Ctrl with a click on its company
  // picture reveals the replay window's "Specials" menu.
  start->item_about->trigger();
  frmAbout* about = frmAbout::Loaded();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->Lbl_OrvoGraphics->text().startsWith(
      QStringLiteral("OrvoGraphics: kv imaging 6.1.59, Qt ")));
  keys.down.insert(17);
  about->Picture_company_Click();
  EXPECT_TRUE(Frm_kanot_2::Instance().menu_specials->menuAction()->isVisible());
}

}  // namespace
}  // namespace kvtest
