// The windows of the replay and capture stations on a 1366 x 768 screen, as
// the program opens them: the replay window after the marathon start
// window's Go! and after Ctrl+Finish, the live preview, and the auto-detect,
// export and calibrate windows over the replay window. Every control of each
// lies in the work area with room for a title bar, and no tool window covers
// the replay window's menus.
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QMenuBar>
#include <QPushButton>

#include "app/composition_root.h"
#include "capture/frm_fullscreen.h"
#include "capture/live_preview.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/form_capture_multi_file.h"
#include "coreui/window_utils.h"
#include "marathon/form_hdmi_marathon_startup.h"
#include "program_fixture.h"
#include "replay/frm_kanot_2.h"
#include "support/capture_fakes.h"
#include "support/screen_size.h"

namespace kvtest {
namespace {

class WindowReach : public ProgramRun {
 protected:
  // What keeps `w` from being used on this screen, one line each.
  static QStringList Out_Of_Reach(QWidget* w) {
    QStringList out = Controls_Out_Of_Reach(w);
    const QRect work = w->screen()->availableGeometry();
    if (w->height() + kv::Decoration_Height(w) > work.height())
      out << QStringLiteral("%1 %2 high leaves no room for its title bar in %3")
                 .arg(w->objectName())
                 .arg(w->height())
                 .arg(work.height());
    return out;
  }
  // The replay window's menu bar on the screen.
  QRect Menus() {
    QMenuBar* bar = root->Replay_Window()->menuBar();
    return QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
  }
  // The tool window stands in reach and leaves the replay window's menus free.
  void Tool_In_Reach(QWidget* tool) {
    ASSERT_NE(tool, nullptr);
    SCOPED_TRACE(tool->objectName().toStdString());
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(Out_Of_Reach(tool).join(u'\n').toStdString(), "");
    // With the title bar a desktop gives it, above or below its place.
    const int title = kv::Decoration_Height(tool);
    const QRect frame = tool->frameGeometry();
    const QRect covered(frame.x(), frame.y() - title, frame.width(), tool->height() + 2 * title);
    EXPECT_FALSE(covered.intersects(Menus()))
        << "over the menus: " << covered.y() << " to " << covered.bottom();
  }

  SteppedCameraFactory cameras;
};

TEST_F(WindowReach, TheReplayWindowAfterTheMarathonGo) {
  if (!On_Screen(1366, 768)) return;
  Preset(QStringLiteral("settings"), QStringLiteral("operatingmode"), QStringLiteral("Marathon"));
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  start->item_new_startup->trigger();
  Form_HDMI_marathon_Startup& window = *root->Marathon_Start_Window();
  window.Display_Settings();
  window.Command_Go->click();
  QCoreApplication::processEvents();
  Frm_kanot_2& replay = *root->Replay_Window();
  ASSERT_TRUE(replay.isVisible());
  EXPECT_EQ(Out_Of_Reach(&replay).join(u'\n').toStdString(), "");
  EXPECT_EQ(replay.Frm_time->title(), "Video file");
}

TEST_F(WindowReach, TheReplayWindowOpenedByCtrlFinish) {
  if (!On_Screen(1366, 768)) return;
  Preset("capturesettings", "friendlyname", QStringLiteral("Kavelund synthetic camera"));
  Preset("capturesettings", "videoproperty", QStringLiteral("2"));
  Preset("Canoe", "save_folder1", dir.path());
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  start->Option_capture_type[1]->click();
  start->Command_go->click();
  QCoreApplication::processEvents();
  ASSERT_TRUE(root->Capture_Window().isVisible());
  const QString heat = dir.filePath(QStringLiteral("Heat3_x.qd3"));
  ASSERT_TRUE(Write_Heat(heat, Heat_Spec{}));
  emit root->Capture().Replay_File_Wanted(heat);
  QCoreApplication::processEvents();
  Frm_kanot_2& replay = *root->Replay_Window();
  ASSERT_TRUE(replay.isVisible());
  EXPECT_EQ(root->Replay().Current_File(), heat);
  EXPECT_EQ(Out_Of_Reach(&replay).join(u'\n').toStdString(), "");
  EXPECT_TRUE(replay.Command_resume_capture->isVisible());
}

TEST_F(WindowReach, TheLivePreview) {
  if (!On_Screen(1366, 768)) return;
  Preset("capturesettings", "friendlyname", QStringLiteral("Kavelund synthetic camera"));
  Preset("capturesettings", "videoproperty", QStringLiteral("2"));
  Preset("Canoe", "save_folder1", dir.path());
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  start->Option_capture_type[1]->click();
  start->Command_go->click();
  QCoreApplication::processEvents();
  Form_capture_multi_file& capture = root->Capture_Window();
  capture.item_preview->trigger();
  QCoreApplication::processEvents();
  QWidget* preview = root->Preview().Window();
  ASSERT_NE(preview, nullptr);
  ASSERT_TRUE(preview->isVisible());
  EXPECT_EQ(Out_Of_Reach(preview).join(u'\n').toStdString(), "");
  capture.item_preview->trigger();
  EXPECT_FALSE(preview->isVisible());
}

// The top-level window of the program with this object name, or null.
QWidget* Window_Named(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name) return w;
  return nullptr;
}

TEST_F(WindowReach, TheToolWindowsOverTheReplayWindow) {
  if (!On_Screen(1366, 768)) return;
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  View_Recordings(start);
  Frm_kanot_2& w = *root->Replay_Window();
  const QString heat = dir.filePath(QStringLiteral("Heat4_x.qd3"));
  ASSERT_TRUE(Write_Heat(heat, Heat_Spec{}));
  w.Handle_Open_File(heat);
  QCoreApplication::processEvents();
  EXPECT_EQ(Out_Of_Reach(&w).join(u'\n').toStdString(), "");

  w.item_auto_detect->trigger();
  QCoreApplication::processEvents();
  QWidget* detect = Window_Named(QStringLiteral("Form_Auto_detect"));
  Tool_In_Reach(detect);
  // Closed from itself: its own close command.
  ASSERT_TRUE(detect->windowFlags() & Qt::WindowCloseButtonHint);
  ASSERT_TRUE(detect->windowFlags() & Qt::WindowSystemMenuHint);
  QAction* close = detect->findChild<QAction*>(QStringLiteral("item_close"));
  ASSERT_NE(close, nullptr);
  close->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(detect->isVisible());
  EXPECT_FALSE(w.item_auto_detect->isChecked());

  w.item_export_form->trigger();
  QCoreApplication::processEvents();
  Tool_In_Reach(Window_Named(QStringLiteral("Frm_frame_export")));
  w.item_calibrate->trigger();
  QCoreApplication::processEvents();
  Tool_In_Reach(Window_Named(QStringLiteral("Form_calibrate")));
}

}  // namespace
}  // namespace kvtest
