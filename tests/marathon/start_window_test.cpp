// The marathon start window: its picture show ending in the settings
// summary, "Go!" and "Change parameters", and its menus.
#include <QAction>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "core/settings_store.h"
#include "marathon/form_hdmi_marathon_startup.h"
#include "marathon_window_fixture.h"

namespace kvtest {
namespace {

// Each test starts outside marathon mode, with "Marathon" as operating mode and crop index 6
// saved. The form's source check reads source_found, so a test can decide whether a capture source
// counts as found.
class StartWindow : public MarathonWindows {
 protected:
  void SetUp() override {
    MarathonWindows::SetUp();
    kv::Station().Marathon_Mode = false;
    Non_dependant::Write_Setting(QStringLiteral("settings"), QStringLiteral("operatingmode"),
                                 QStringLiteral("Marathon"));
    Non_dependant::Write_Setting(QStringLiteral("settings"), QStringLiteral("cropsizeindex"),
                                 QStringLiteral("6"));
    kv::Station().Capture_Friendly_Name = QStringLiteral("USB Capture HDMI");
    form = std::make_unique<Form_HDMI_marathon_Startup>([this] { return source_found; });
  }
  void TearDown() override {
    // The form's check captures this fixture, so the form goes first, before the base tears down
    // the stations it uses.
    form.reset();
    MarathonWindows::TearDown();
  }
  // Shown, and any show its activation started played to its end.
  void Show_Settled() {
    form->Form_Load();
    form->show();
    QElapsedTimer t;
    t.start();
    // Events run for at least 100 ms so a show the activation starts has time to begin, then until
    // it stops; the 10 s ceiling makes a stuck show fail instead of hanging.
    do QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    while ((form->Show().Running() || t.elapsed() < 100) && t.elapsed() < 10000);
  }
  // Runs events until the settings summary is visible or 10 s pass, and reports whether it came
  // up.
  bool Wait_For_Summary() {
    QElapsedTimer t;
    t.start();
    while (!form->Frame_save_params->isVisible() && t.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return form->Frame_save_params->isVisible();
  }

  bool source_found = false;
  std::unique_ptr<Form_HDMI_marathon_Startup> form;
};

TEST_F(StartWindow, ThePictureShowEndsInTheSummaryOfTheSavedSettings) {
  form->Form_Load();
  form->show();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Kavelund/HDMI Start Form 6.1.59"));
  form->Show_Startup_Pic();
  // The summary stays hidden while the show plays; only its end brings it up.
  EXPECT_FALSE(form->Frame_save_params->isVisible());
  EXPECT_GE(form->Picture_Number(), 1);
  EXPECT_LE(form->Picture_Number(), 5);
  ASSERT_TRUE(Wait_For_Summary());
  EXPECT_EQ(form->Picture1->size(), QSize(714, 477));
  EXPECT_FALSE(form->Stage().isNull());
  // SetUp cleared the mode, so true here can only come from the saved "Marathon" setting.
  EXPECT_TRUE(kv::Station().Marathon_Mode);  // read again from the settings
  // Crop index 6 reads as 1080*440, and the NB line is there because source_found is still false.
  EXPECT_EQ(form->Label_saved_params->text(),
            QStringLiteral("Cropping: 1080*440\r\nOperating mode = Marathon\r\n\r\n"
                           "Video capture source : USB Capture HDMI\r\n"
                           "NB! You need to select Video capture source! "));
  // The summary's lower edge sits 20 pixels above the bottom of the picture.
  EXPECT_EQ(form->Frame_save_params->geometry().bottom() + 1, form->Picture1->height() - 20);
  // The title has come up over the picture: the stage holds its blue.
  const QImage stage = form->Stage();
  bool blue = false;
  // Every second pixel of the top quarter is checked; any strongly blue pixel with little red
  // counts as the title's blue.
  for (int x = 0; x < stage.width() && !blue; x += 2)
    for (int y = 0; y < stage.height() / 4 && !blue; y += 2)
      blue = qBlue(stage.pixel(x, y)) > 200 && qRed(stage.pixel(x, y)) < 60;
  EXPECT_TRUE(blue);

  // With a source found, showing the settings again drops the warning.
  source_found = true;
  form->Display_Settings();
  EXPECT_FALSE(form->Label_saved_params->text().contains(QStringLiteral("NB!")));
}

TEST_F(StartWindow, GoOpensTheReplayWindowInTheSavedModeAndHides) {
  form->Form_Load();
  form->show();
  std::vector<bool> go;
  int settings = 0;
  QObject::connect(form.get(), &Form_HDMI_marathon_Startup::Go_Wanted,
                   [&](bool marathon) { go.push_back(marathon); });
  QObject::connect(form.get(), &Form_HDMI_marathon_Startup::Settings_Window_Wanted,
                   [&] { ++settings; });
  form->Display_Settings();
  form->Command_Change_Params->click();
  EXPECT_EQ(settings, 1);
  form->Command_Go->click();
  ASSERT_EQ(go.size(), 1u);
  EXPECT_TRUE(go[0]);
  EXPECT_FALSE(form->isVisible());

  // With the saved mode now "Sprint" and the settings shown again, Go reports false.
  Non_dependant::Write_Setting(QStringLiteral("settings"), QStringLiteral("operatingmode"),
                               QStringLiteral("Sprint"));
  form->show();
  form->Display_Settings();
  form->Command_Go->click();
  ASSERT_EQ(go.size(), 2u);
  EXPECT_FALSE(go[1]);
}

TEST_F(StartWindow, TheDebugMenuComesWithCtrlAndZoomInLeavesTheFrameHidden) {
  Show_Settled();
  EXPECT_FALSE(form->menu_debug->menuAction()->isVisible());
  form->menu_form_click();
  EXPECT_FALSE(form->menu_debug->menuAction()->isVisible());
  // The key the fixture holds down as Ctrl is released right after the click, so later steps see
  // no key held.
  keys.down.insert(0x11);
  form->menu_form_click();
  keys.down.clear();
  EXPECT_TRUE(form->menu_debug->menuAction()->isVisible());
  form->Display_Settings();
  form->findChild<QAction*>(QStringLiteral("item_zoom_in"))->trigger();
  // Unlike the startup show, the show zoom-in starts leaves the summary hidden, before and after
  // it ends.
  EXPECT_FALSE(form->Frame_save_params->isVisible());
  QElapsedTimer t;
  t.start();
  while (form->Show().Running() && t.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  EXPECT_FALSE(form->Frame_save_params->isVisible());
  int reg = 0;
  QObject::connect(form.get(), &Form_HDMI_marathon_Startup::Marathon_Register_Wanted,
                   [&] { ++reg; });
  form->findChild<QAction*>(QStringLiteral("item_marathon_reg"))->trigger();
  EXPECT_EQ(reg, 1);
  form->findChild<QAction*>(QStringLiteral("item_picture_sizes"))->trigger();
  // The picture sizes item reports through a dialog, which the fixture records as text.
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("picture1 scalewidth*height = ")));
}

}  // namespace
}  // namespace kvtest
