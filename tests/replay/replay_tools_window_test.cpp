// The replay window's layout, settings and test commands, its file tools,
// the intro and the event logo, as the official uses them.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QUrl>

#include "core/error_handler.h"
#include "core/event_log.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "coreui/mouse_wheel.h"
#include "coreui/window_utils.h"
#include "replay/file_tools.h"
#include "replay/replay_picture.h"
#include "support/fake_desktop_shell.h"
#include "support/replay_fixture.h"

using namespace kvtest;

namespace {

class ReplayTools : public ReplayWindow {
 protected:
  // Reads with "N/A" as the default, so a key that was never written compares as "N/A" rather than
  // as an empty string.
  QString Setting(const char* section, const char* key) {
    return Non_dependant::Read_Setting(section, key, "N/A");
  }
  // A heat with pictures enough to count as recorded, last written `age`
  // seconds before 2024-05-01 12:00.
  QString Recorded_Heat(const QString& name, int age) {
    // Forty frames make the file larger than kRecordedHeatBytes, which the check below asserts.
    Heat_Plan plan;
    plan.frames = 40;
    plan.paint = kvheat::Finish_Scene();
    const QString path = dir.path() + u'/' + name;
    EXPECT_TRUE(kvheat::Write(path, plan));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    EXPECT_GT(file.size(), Replay_File_Tools::kRecordedHeatBytes);
    // The modification time is set to a fixed instant minus `age`, so a smaller age means a newer
    // file no matter when the test runs.
    file.setFileTime(QDateTime(QDate(2024, 5, 1), QTime(12, 0)).addSecs(-age),
                     QFileDevice::FileModificationTime);
    return path;
  }
  static void Key(QWidget* w, int key) {
    // Only the key press is sent, with no release.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
  }
};

}  // namespace

TEST_F(ReplayTools, UseThisSizePositionIsStoredAndTakenAtTheNextStart) {
  {
    // The first window is scoped so that it goes away with TearDown before the restart below.
    Frm_kanot_2& w = Shown_Window();
    w.move(60, 50);
    w.resize(w.width(), 600);
    // Lets the move and resize take effect before the command reads the window's geometry.
    QCoreApplication::processEvents();
    w.item_use_size->trigger();
    ASSERT_TRUE(w.item_use_size->isChecked());
    // Stored as top, left, height, each at 15 times its pixel value; a window at y 50 stores 750
    // first.
    const QString stored = QString::number(w.y() * 15) + u',' + QString::number(w.x() * 15) + u',' +
                           QString::number(w.height() * 15);
    EXPECT_EQ(Setting("Settings", "lastformpos"), stored);
    EXPECT_EQ(Setting("Settings", "uselastformpos"), "True");

    // Unchecked: the place stays stored, the window no longer takes it.
    w.item_use_size->trigger();
    EXPECT_EQ(Setting("Settings", "uselastformpos"), "False");
    EXPECT_EQ(Setting("Settings", "lastformpos"), stored);
    w.move(90, 80);
    // Opening a heat is the moment the stored place would be applied; unchecked, the window stays
    // where it was moved.
    w.Handle_Open_File(Heat("heat.qd3"));
    EXPECT_EQ(w.pos(), QPoint(90, 80));
    // Checked again so that the restart below begins with "uselastformpos" set to True.
    w.item_use_size->trigger();
  }
  // The next start: checked, and the window where it was stored.
  TearDown();
  SetUp();
  // Written before the window loads: top 1500 / 15 = 100 and left 0 / 15 = 0 give the position (0,
  // 100).
  Non_dependant::Write_Setting("Settings", "lastformpos", "1500,0,6000");
  Frm_kanot_2& w = Shown_Window();
  EXPECT_TRUE(w.item_use_size->isChecked());
  EXPECT_EQ(w.pos(), QPoint(0, 100));
  // Stored on a taller screen: the window keeps within this one.
  Non_dependant::Write_Setting("Settings", "lastformpos", "0,0,30000");
  w.Handle_Open_File(Heat("heat.qd3"));
  EXPECT_LE(w.frameGeometry().bottom(), kv::Work_Area(&w).bottom());
  // A damaged place is passed over; the heat opens all the same.
  Non_dependant::Write_Setting("Settings", "lastformpos", "100,x");
  w.move(70, 60);
  w.Handle_Open_File(Heat("heat.qd3"));
  EXPECT_TRUE(station.File().File_open());
  EXPECT_EQ(w.pos(), QPoint(70, 60));
  // The damaged value must not raise any message either.
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
}

TEST_F(ReplayTools, CaptionHiddenMenusAndAbout) {
  FakeKeys keys;
  Frm_kanot_2& w = Shown_Window();
  // With no file open the caption ends in a trailing space where the file name goes.
  EXPECT_EQ(w.windowTitle(), "Kavelund Video Replay ");
  w.Handle_Open_File(Heat("Heat7_x.qd3"));
  EXPECT_EQ(w.windowTitle(), "Kavelund Video Replay Heat7_x.qd3");

  keys.down = {18};  // Alt while "Form" opens
  // Each opening of "Form" with Alt held flips the two hidden menus, so a second opening hides
  // them again.
  w.menu_form_Click();
  EXPECT_TRUE(w.menu_extras->menuAction()->isVisible());
  EXPECT_TRUE(w.menu_debug->menuAction()->isVisible());
  w.menu_form_Click();
  EXPECT_FALSE(w.menu_extras->menuAction()->isVisible());
  EXPECT_FALSE(w.menu_debug->menuAction()->isVisible());
  keys.down = {17};  // Ctrl while "Help" opens
  // Unlike the Form menu, two openings with Ctrl leave Specials shown.
  w.menu_help_click();
  w.menu_help_click();
  EXPECT_TRUE(w.menu_specials->menuAction()->isVisible());

  EXPECT_TRUE(w.menu_help->actions().contains(w.item_about));
  EXPECT_EQ(w.item_about->text(), "About");
  EXPECT_EQ(w.item_about->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
  EXPECT_EQ(w.item_video_capture->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
  int about = 0;
  // The about box is not shown by the window itself; it is asked for through About_Wanted, counted
  // here.
  QObject::connect(&w, &Frm_kanot_2::About_Wanted, [&about] { ++about; });
  w.item_about->trigger();
  EXPECT_EQ(about, 1);
}

TEST_F(ReplayTools, ADroppedHeatOpens) {
  Frm_kanot_2& w = Shown_Window();
  const QString heat = Heat("dropped.qd3");
  // Sends a drag-enter and then a drop carrying the given URLs, as a drag would, and asserts that
  // the window accepts the enter for every list.
  auto drop = [&w](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
  };
  // A remote URL alone opens nothing.
  drop({QUrl("https://example.org/heat.qd3")});
  EXPECT_FALSE(station.File().File_open());
  // The first file dropped opens; the others are left.
  drop({QUrl("https://example.org/x"), QUrl::fromLocalFile(heat),
        QUrl::fromLocalFile(Heat("second.qd3"))});
  EXPECT_TRUE(station.File().File_open());
  EXPECT_EQ(station.File().File_name(), heat);
  EXPECT_EQ(w.windowTitle(), "Kavelund Video Replay dropped.qd3");
}

TEST_F(ReplayTools, RenameFileStaysInTheFolderAndShowsTheHeatAgain) {
  Frm_kanot_2& w = Shown_Window();
  const QString heat = Heat("Heat12_a.qd3");
  // An existing "taken.qd3" makes the rename to "taken" collide below.
  Heat("taken.qd3");
  w.Handle_Open_File(heat);

  // A nullopt input is a cancelled dialog; no message follows it and the file stays open under its
  // name.
  dialogs.inputs = {std::nullopt};  // Cancel
  w.item_rename_file->trigger();
  EXPECT_EQ(dialogs.prompts.last(), "New filename?");
  EXPECT_TRUE(station.File().File_open());
  EXPECT_TRUE(QFile::exists(heat));
  EXPECT_TRUE(dialogs.messages.empty());

  // The answer has no extension; ".qd3" is added, so it clashes with the existing taken.qd3.
  dialogs.inputs = {QString("taken")};
  w.item_rename_file->trigger();
  EXPECT_TRUE(dialogs.Last().contains("exists already")) << dialogs.Last().toStdString();
  EXPECT_TRUE(QFile::exists(heat));
  EXPECT_EQ(station.File().File_name(), heat);

  // A path that would move the heat out of its folder is refused.
  dialogs.inputs = {QString("/tmp/elsewhere")};
  w.item_rename_file->trigger();
  EXPECT_TRUE(dialogs.Last().contains("within its folder")) << dialogs.Last().toStdString();
  EXPECT_TRUE(QFile::exists(heat));

  dialogs.messages.clear();
  // Pointing the last captured file at this heat checks that it follows the rename.
  g_Capture.Last_Captured_File = heat;
  dialogs.inputs = {QString("Heat12_final")};
  w.item_rename_file->trigger();
  // The new name gets ".qd3" added and stays in the heat's folder.
  const QString renamed = dir.path() + "/Heat12_final.qd3";
  EXPECT_FALSE(QFile::exists(heat));
  EXPECT_TRUE(QFile::exists(renamed));
  EXPECT_TRUE(station.File().File_open());
  EXPECT_EQ(station.File().File_name(), renamed);
  EXPECT_EQ(w.windowTitle(), "Kavelund Video Replay Heat12_final.qd3");
  EXPECT_EQ(g_Capture.Last_Captured_File, renamed);
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  // g_Capture is program-wide and outlives the test, so its marker value is restored.
  g_Capture.Last_Captured_File = "N/A";
}

TEST_F(ReplayTools, NewestFilesListsTheFoldersNewestHeats) {
  Frm_kanot_2& w = Shown_Window();
  // No folder yet.
  emit w.menu_open_newest->aboutToShow();
  // Before any heat has been opened there is no folder to list, so a single disabled placeholder
  // is shown.
  EXPECT_EQ(w.item_Open_Newest[0]->text(), "[no files]");
  EXPECT_FALSE(w.item_Open_Newest[0]->isEnabled());

  Recorded_Heat("old.qd3", 300);
  const QString newest = Recorded_Heat("newest.qd3", 100);
  Recorded_Heat("middle.qd3", 200);
  // Only supplies the folder; small.qd3 is not among the entries shown.
  w.Handle_Open_File(Heat("small.qd3"));  // the folder of the last opening
  emit w.menu_open_newest->aboutToShow();
  QStringList shown;
  for (QAction* entry : w.item_Open_Newest)
    if (entry->isVisible()) shown << entry->text();
  // Ordered newest first by modification time, ages 100, 200 and 300 seconds, not by the order of
  // writing.
  EXPECT_EQ(shown, (QStringList{"newest.qd3", "middle.qd3", "old.qd3"}));
  // The first entry opens the newest heat.
  w.item_Open_Newest[0]->trigger();
  EXPECT_EQ(station.File().File_name(), newest);
}

TEST_F(ReplayTools, GiveEventNameStoresTheAnswerAndCancelKeepsTheName) {
  Frm_kanot_2& w = Shown_Window();
  kv::Station().Set_Event_Name("Autumn");
  int changed = 0;
  std::vector<QString> captions;
  // The program-wide settings outlive the test: the connections go with it.
  QObject receiver;
  QObject::connect(&kv::Station(), &kv::Station_Settings::Event_Name_Changed, &receiver,
                   [&] { ++changed; });
  QObject::connect(&w, &Frm_kanot_2::Event_Caption_Shown, &receiver,
                   [&captions](const QString& name) { captions.push_back(name); });

  // Cancelling leaves both the station's name and the stored setting at "Autumn" and emits no
  // change, as the count of 1 below confirms.
  dialogs.inputs = {std::nullopt};
  w.item_ange_match->trigger();
  EXPECT_EQ(kv::Station().Event_Name, "Autumn");
  EXPECT_EQ(Setting("Canoe", "event_name"), "Autumn");

  dialogs.inputs = {QString("Vårregatta 2024")};
  w.item_ange_match->trigger();
  EXPECT_EQ(dialogs.prompts.last(), "Enter event name!");
  EXPECT_EQ(kv::Station().Event_Name, "Vårregatta 2024");
  EXPECT_EQ(Setting("Canoe", "event_name"), "Vårregatta 2024");
  // Exactly one change signal and one caption came from the accepted name.
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(captions, std::vector<QString>{"Vårregatta 2024"});

  // A name the heat files cannot hold is refused, naming the character.
  dialogs.inputs = {QString("Regatta \u2603")};
  w.item_ange_match->trigger();
  // The refusal message names the offending character, and the name set before is kept.
  EXPECT_TRUE(dialogs.Last().contains(QString("\u2603"))) << dialogs.Last().toStdString();
  EXPECT_EQ(kv::Station().Event_Name, "Vårregatta 2024");
}

TEST_F(ReplayTools, ChosenLogoIsShownAndCancelKeepsIt) {
  Frm_kanot_2& w = Shown_Window();
  EXPECT_FALSE(w.Picture_logo->isVisible());
  QImage picture(242, 50, QImage::Format_RGB32);  // twice as wide for its height as the box
  picture.fill(Qt::red);
  const QString logo = dir.path() + "/logo.png";
  ASSERT_TRUE(picture.save(logo));

  dialogs.files = {logo};
  w.item_select_logo_file->trigger();
  // No logo has been chosen yet, so the file dialog opens with an empty folder.
  EXPECT_EQ(dialogs.file_dirs.last(), "");  // never chosen: no folder of its own
  EXPECT_EQ(Setting("Canoe", "event_logo"), logo);
  EXPECT_TRUE(w.Logo().Loaded());
  EXPECT_TRUE(w.Picture_logo->isVisible());
  const QSize box = w.Picture_logo->size();
  // The pixmap fills the box's width and keeps the picture's proportions: a box 121 wide gets 121
  // * 50 / 242 = 25 rows.
  EXPECT_EQ(w.Picture_logo->pixmap().size(), QSize(box.width(), box.width() * 50 / 242));

  // Cancel changes nothing: the setting, the logo and its box stay.
  dialogs.files = {QString()};
  w.item_select_logo_file->trigger();
  // Once a logo is set, the dialog starts in that logo's folder.
  EXPECT_EQ(dialogs.file_dirs.last(), dir.path());
  // Read with a default of "none" so a removed setting could not pass as an unchanged one.
  EXPECT_EQ(Non_dependant::Read_Setting("Canoe", "event_logo", "none"), logo);
  EXPECT_EQ(w.Logo().File(), logo);
  EXPECT_TRUE(w.Logo().Loaded());
  EXPECT_TRUE(w.Picture_logo->isVisible());
  EXPECT_EQ(w.Picture_logo->pixmap().size(), QSize(box.width(), box.width() * 50 / 242));

  // A file that holds no picture is reported and not taken as a logo.
  const QString broken = dir.path() + "/broken.jpg";
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  dialogs.files = {broken};
  w.item_select_logo_file->trigger();
  // The message names the file, and the logo loaded earlier stays shown.
  EXPECT_TRUE(dialogs.Last().contains(broken)) << dialogs.Last().toStdString();
  EXPECT_TRUE(w.Logo().Loaded());
  EXPECT_TRUE(w.Picture_logo->isVisible());
}

TEST_F(ReplayTools, OnlyALogoThatLoadsIsKept) {
  const QString good = dir.path() + "/logo.png";
  QImage picture(80, 40, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(good));
  const QString broken = dir.path() + "/broken.jpg";
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  const QString wide = dir.path() + "/wide.png";
  // A picture 4097 pixels wide is refused as well as one that cannot be read.
  ASSERT_TRUE(QImage(4097, 4, QImage::Format_RGB32).save(wide));
  {
    Frm_kanot_2& w = Shown_Window();
    dialogs.files = {good};
    w.item_select_logo_file->trigger();
    ASSERT_EQ(Setting("Canoe", "event_logo"), good);

    // Each refused file gives exactly one message and leaves the setting, the logo file and its
    // box as they were.
    for (const QString& refused : {broken, wide}) {
      SCOPED_TRACE(refused.toStdString());
      dialogs.messages.clear();
      dialogs.files = {refused};
      w.item_select_logo_file->trigger();
      ASSERT_EQ(dialogs.messages.size(), 1u);
      EXPECT_TRUE(dialogs.Last().contains(refused)) << dialogs.Last().toStdString();
      EXPECT_EQ(Setting("Canoe", "event_logo"), good);
      EXPECT_EQ(w.Logo().File(), good);
      EXPECT_TRUE(w.Picture_logo->isVisible());
    }
  }
  // The next start shows the good logo without a word.
  TearDown();
  SetUp();
  // Messages from the first window are cleared so only the restart's own can be counted.
  dialogs.messages.clear();
  Frm_kanot_2& w = Shown_Window();
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  EXPECT_TRUE(w.Logo().Loaded());
  EXPECT_EQ(w.Logo().File(), good);
}

TEST_F(ReplayTools, IntroRunsOnATimerAndStopsOnEscOrAClick) {
  Frm_kanot_2& w = Shown_Window();
  w.item_run_intro->trigger();
  EXPECT_TRUE(w.Intro_Running());
  EXPECT_TRUE(w.Picture_intro->isVisible());
  // Waits up to 2 seconds in 20 ms slices of event processing for the timer-driven intro to grow
  // its picture to 100 pixels.
  const QDeadlineTimer deadline(2000);
  while (w.Picture_intro->width() < 100 && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_GE(w.Picture_intro->width(), 100);  // it grows while the window answers
  // Esc reaches the intro through the slider, which holds the focus, and stops it.
  Key(w.Slider_play, Qt::Key_Escape);
  EXPECT_FALSE(w.Intro_Running());
  EXPECT_FALSE(w.Picture_intro->isVisible());

  w.item_run_intro->trigger();
  // A mouse release on the intro picture stops it as well; no press is needed.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w.Picture_intro, &release);
  EXPECT_FALSE(w.Intro_Running());
  EXPECT_FALSE(w.Picture_intro->isVisible());
}

TEST_F(ReplayTools, MessageCommands) {
  Frm_kanot_2& w = Shown_Window();
  w.item_reg4->trigger();
  // The command reports the register's value in this form; under the test it always reads as
  // failed.
  EXPECT_EQ(dialogs.Last(), "REG4 = **REG4 failed");

  w.item_sizes->trigger();
  const QStringList lines = dialogs.Last().split("\r\n");
  // The sizes report has 7 lines joined by CRLF; only the first and last are checked here.
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[0], QString("Picture_large.ScaleWidth/Picture_large.ScaleHeight= %1/%2")
                          .arg(w.Picture_large->ScaleWidth())
                          .arg(w.Picture_large->ScaleHeight()));
  EXPECT_EQ(
      lines[6],
      QString("Screen.Height / Screen.TwipsPerPixelY = %1").arg(w.screen()->geometry().height()));

  w.item_take_height->trigger();
  const QRect monitor = w.screen()->geometry();
  // Reported as top, bottom and height of the monitor, and the window is moved to the monitor's
  // top-left corner.
  EXPECT_EQ(dialogs.Last(), QString("%1,%2,%3")
                                .arg(monitor.top())
                                .arg(monitor.top() + monitor.height())
                                .arg(monitor.height()));
  EXPECT_EQ(w.pos(), monitor.topLeft());

  w.item_show_frame->trigger();
  EXPECT_EQ(dialogs.Last(), "No file open!");
  // Hooking makes this window the one the wheel procedure serves; unhooking clears it.
  w.item_wheelhook->trigger();
  EXPECT_EQ(Module1::Hooked_Window(), &w);
  w.item_whellUnhook->trigger();
  EXPECT_EQ(Module1::Hooked_Window(), nullptr);
}

TEST_F(ReplayTools, ShowFrameAndStepForward) {
  Frm_kanot_2& w = Shown_Window();
  Heat_Plan plan;
  plan.colour = QColor(200, 30, 30);
  w.Handle_Open_File(Heat("heat.qd3", plan));
  // The picture is cleared first so the colour read below can only come from the show-frame
  // command.
  w.Picture_large->Cls();
  w.item_show_frame->trigger();
  const QColor shown = w.Picture_large->Picture().pixelColor(10, 10);
  // A tolerance of 12 allows for colour lost when the frame is stored and decoded.
  EXPECT_NEAR(shown.red(), 200, 12);
  EXPECT_NEAR(shown.green(), 30, 12);

  // Placed one step before the end so that one step reaches the maximum and a second has nowhere
  // to go.
  w.Show_Position(w.Slider_play->maximum() - 1);
  w.item_step_forward->trigger();
  EXPECT_EQ(w.Slider_play->value(), w.Slider_play->maximum());
  w.item_step_forward->trigger();
  EXPECT_EQ(w.Slider_play->value(), w.Slider_play->maximum());
}

TEST_F(ReplayTools, TaskbarItemAsksTheDesktop) {
  FakeDesktopShell desktop;
  Frm_kanot_2& w = Shown_Window();
  // The item toggles: the first trigger checks it and asks for the taskbar shown, the second asks
  // for it hidden.
  w.item_taskbar->trigger();  // checked: shown
  w.item_taskbar->trigger();  // unchecked: hidden
  EXPECT_EQ(desktop.taskbar_calls, (std::vector<bool>{true, false}));
}

TEST_F(ReplayTools, RenameIniFileAfterAQuestion) {
  Frm_kanot_2& w = Shown_Window();
  Non_dependant::Write_Setting("Canoe", "event_name", "Kept");
  // The settings must be on disk before the file itself is renamed.
  Non_dependant::Wait_Settings_Written();
  const QString ini = g_Program.Ini_File_Path;
  // The set-aside name is the ini file's own folder and base name with the extension ".inx".
  const QString inx = QFileInfo(ini).path() + "/" + QFileInfo(ini).completeBaseName() + ".inx";

  dialogs.answers = {kv::vbCancel};
  w.item_rename_ini->trigger();
  EXPECT_TRUE(QFile::exists(ini));
  EXPECT_EQ(g_Program.Ini_File_Path, ini);

  dialogs.answers = {kv::vbOK};
  w.item_rename_ini->trigger();
  // After OK the ini file is gone and its contents live on under ".inx".
  EXPECT_FALSE(QFile::exists(ini));
  EXPECT_TRUE(QFile::exists(inx));
  // The run goes on with the renamed file.
  EXPECT_EQ(g_Program.Ini_File_Path, inx);
  EXPECT_EQ(Setting("Canoe", "event_name"), "Kept");

  // Never over a file set aside before.
  g_Program.Ini_File_Path = ini;
  Non_dependant::Write_Setting("Canoe", "event_name", "New");
  dialogs.answers = {kv::vbOK};
  w.item_rename_ini->trigger();
  // The rename is refused rather than overwriting the earlier ".inx", and the path stays on the
  // ini file.
  EXPECT_TRUE(dialogs.Last().contains("exists already")) << dialogs.Last().toStdString();
  EXPECT_TRUE(QFile::exists(ini));
  EXPECT_EQ(g_Program.Ini_File_Path, ini);
}

TEST_F(ReplayTools, InduceCrashIsReportedAndTheWindowGoesOn) {
  Frm_kanot_2& w = Shown_Window();
  // The error form's lines are cleared so the report read below holds only this crash.
  QDX_error_form::Clear_Text_Array();
  w.item_induce_crash->trigger();
  const QString report = QDX_error_form::Report_Lines().join(u'\n');
  EXPECT_TRUE(report.contains("Induce_crash of Form Frm_kanot_2")) << report.toStdString();
  // The report must carry the error's number 9 along with the form and procedure name.
  EXPECT_TRUE(report.contains("9")) << report.toStdString();
  // The error is reported, not fatal: the window stays shown and can still open a heat.
  EXPECT_TRUE(w.isVisible());
  w.Handle_Open_File(Heat("heat.qd3"));
  EXPECT_TRUE(station.File().File_open());
}

TEST_F(ReplayTools, TestCopyCopiesTheLastCapturedHeatWithOtherCommandsHeld) {
  Frm_kanot_2& w = Shown_Window();
  // "N/A" marks that no heat has been captured; the command then only reports that.
  g_Capture.Last_Captured_File = "N/A";
  w.item_test_copy->trigger();
  EXPECT_EQ(dialogs.Last(), "No last captured file to copy!");

  const QString heat = Recorded_Heat("Heat3_x.qd3", 10);
  g_Capture.Last_Captured_File = heat;
  const QString folder = dir.path() + "/backup";
  ASSERT_TRUE(QDir().mkpath(folder));
  dialogs.messages.clear();
  // An empty folder answer is a cancelled dialog: no copy starts and no message is shown.
  dialogs.files = {QString()};  // the folder dialog cancelled
  w.item_test_copy->trigger();
  EXPECT_FALSE(w.Copying());
  EXPECT_TRUE(dialogs.messages.empty());

  dialogs.files = {folder};
  w.item_test_copy->trigger();
  // The copy runs in the background; while it does, the menu bar and the resume-capture button are
  // disabled.
  ASSERT_TRUE(w.Copying());
  EXPECT_FALSE(w.menuBar()->isEnabled());
  EXPECT_FALSE(w.Command_resume_capture->isEnabled());
  // Waits up to 10 seconds in 20 ms slices for the copy to finish.
  const QDeadlineTimer deadline(10000);
  while (w.Copying() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_FALSE(w.Copying());
  EXPECT_TRUE(w.menuBar()->isEnabled());
  EXPECT_EQ(dialogs.Last(), "File copied to " + folder);
  QFile a(heat), b(folder + "/Heat3_x.qd3");
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  // The copy must match the captured heat byte for byte.
  EXPECT_EQ(a.readAll(), b.readAll());

  // A copy there already is replaced only on Yes.
  b.close();
  // Replaces the copy with 4 bytes so that any overwrite would change its size.
  ASSERT_TRUE(b.open(QIODevice::WriteOnly));
  b.write("mine");
  b.close();
  dialogs.files = {folder};
  // Answering No to the overwrite question starts no copy, and the 4-byte file stays.
  dialogs.answers = {kv::vbNo};
  w.item_test_copy->trigger();
  EXPECT_FALSE(w.Copying());
  EXPECT_EQ(QFile(folder + "/Heat3_x.qd3").size(), 4);
  g_Capture.Last_Captured_File = "N/A";
}
