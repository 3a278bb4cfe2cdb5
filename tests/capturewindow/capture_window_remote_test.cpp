// The capture window with its remote inputs: the start PC starting the
// selected heat over the link, the control box's start refused without a
// box, the status line, and heats left started offered back at activation.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include "capture_window_fixture.h"
#include "capturewindow/active_heat_recovery.h"
#include "capturewindow/control_box_handler.h"
#include "capturewindow/control_box_remote.h"
#include "capturewindow/status_timer.h"
#include "capturewindow/tcp_remote_frame.h"
#include "core/time_utils.h"
#include "support/box_client.h"
#include "support/start_pc_client.h"
#include "videofile/video_file_handler.h"

namespace kvtest {
namespace {

bool Matches(const QByteArray& text, const char* pattern) {
  return QRegularExpression(QStringLiteral("^") + QLatin1String(pattern) + QStringLiteral("$"))
      .match(QString::fromLatin1(text))
      .hasMatch();
}

class CaptureWindowRemote : public CaptureWindowTest {
 protected:
  // "Activate tcp" on a free port; the window grows down to the frame.
  quint16 Activate_Tcp() {
    window->Remote().Link().Set_Port(0);
    const int height = window->height();
    window->item_tcp->trigger();
    EXPECT_TRUE(window->Frame_Remote->isVisible());
    EXPECT_GT(window->height(), height);
    return window->Remote().Link().Listening_Port();
  }
  QLabel* Label(const char* name) { return window->findChild<QLabel*>(QLatin1String(name)); }
  // The window shown, the camera's rate measured and a heat file made on
  // panel A with this ID; its path (empty when New file failed).
  QString New_Heat_On_A(const QString& id) {
    Show();
    EXPECT_TRUE(station->Capture() && station->Capture()->Is_Running());
    Frames(131);
    P(0).Text_Heat_ID->setText(id);
    clock.Advance(2500);
    Click(P(0).Command_newFile);
    Frames(2);  // the camera's signal is fresh again
    // The file is made on the writer's thread; a start PC that connects
    // before then is told the heat's state once it is made.
    EXPECT_TRUE(WaitUntil([&] { return !station->Create_Pending(0); }, 60000));
    return station->Panel(0).file_caption;
  }
  // One command line to the simulated box through its local socket; the
  // box's answer line.
  QByteArray Box(const QByteArray& line) { return box_.Send(line); }

 private:
  Box_Client box_;
};

TEST_F(CaptureWindowRemote, TheStartPcStartsTheSelectedHeatAndTheStatusLineShowsTheLink) {
  const QString path = New_Heat_On_A(QStringLiteral("12"));
  ASSERT_FALSE(path.isEmpty()) << dialogs.Last().toStdString();

  Start_Pc pc;
  pc.Connect(Activate_Tcp());
  ASSERT_TRUE(WaitUntil([&] { return window->Remote().Link().Connected(); }));
  window->Remote().Timer().Update_Status();
  EXPECT_EQ(window->Label_PC_Time->text(), QStringLiteral("13:26"));
  EXPECT_EQ(window->Label_running_FPS->text(), QStringLiteral("50 f/s"));
  EXPECT_EQ(window->Label_running_FPS->palette().color(QPalette::WindowText), kv::kFpsRed);
  EXPECT_EQ(Label("Label_tcp_status")->text(), QStringLiteral("Connected"));

  const int32_t tick = station->Capture()->last_Capture_mill();
  EXPECT_PRED2(Matches, pc.Ask("Kavelund Start%"), R"(\d\d:\d\d:\d\d Heat /12 /Started!%)");
  cls_VideoFile_handler file;
  file.File_name(path);
  file.Open_RGB_File();
  EXPECT_EQ(file.Start_PC_Mill_time(1), tick);
  EXPECT_GE(file.Start_local_Mill_Time(1), 1);
  file.Close_File();
  EXPECT_TRUE(Read_Ini(QStringLiteral("active_heats"), QStringLiteral("Heat0"))
                  .startsWith(path + QStringLiteral(",started,")));
  EXPECT_EQ(P(0).Label_filename->palette().color(QPalette::WindowText), QColor(255, 0, 0));

  // Once only: the refusal goes back as the start PC knows it, and no box.
  EXPECT_PRED2(Matches, pc.Ask("Kavelund Start%"),
               R"(\d\d:\d\d:\d\d Heat A already started! \(m1\)#%)");
  // Abort with no question on the capture PC; then the heat starts again.
  EXPECT_PRED2(Matches, pc.Ask("Kavelund Abort%"), R"(\d\d:\d\d:\d\d Heat /12 /Aborted!%)");
  EXPECT_FALSE(station->Panel(0).started);
  EXPECT_PRED2(Matches, pc.Ask("Kavelund Start%"), R"(\d\d:\d\d:\d\d Heat /12 /Started!%)");
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  EXPECT_TRUE(station->Capture()->Is_Running());

  // Switched off, the frame goes and the window shrinks back.
  const int height = window->height();
  window->item_tcp->trigger();
  EXPECT_FALSE(window->Frame_Remote->isVisible());
  EXPECT_LT(window->height(), height);
}

TEST_F(CaptureWindowRemote, TheBoxAttachesAndItsRefusedStartIsANoticeNotABox) {
  ASSERT_EQ(Box("plug\n"), "ok\n");
  ASSERT_TRUE(WaitUntil([] { return g_Capture.Control_Box_Attached; }));
  EXPECT_TRUE(P(0).Command_newFile->isEnabled());
  EXPECT_EQ(window->Command_phidget->palette().color(QPalette::Button), QColor(0, 255, 0));

  clock.Advance(kv::kBoxHoldOffMs);
  ASSERT_EQ(Box("input 2 on\n"), "ok\n");  // the start button, panel A has no file
  ASSERT_TRUE(WaitUntil([&] { return !window->Label_notice->text().isEmpty(); }));
  EXPECT_EQ(window->Label_notice->text(), QStringLiteral("File not initiated!"));
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();

  // Ctrl+B: the test panel, while it is open the button starts nothing.
  window->item_test_control_box->trigger();
  EXPECT_TRUE(window->Frame_Control_box->isVisible());
  EXPECT_TRUE(window->Remote().Box().Test_Panel_Visible());
  window->item_test_control_box->trigger();
  EXPECT_FALSE(window->Frame_Control_box->isVisible());
  g_Capture.Control_Box_Attached = false;
}

TEST_F(CaptureWindowRemote, TheBoxCaptureSwitchRecordsOneSegment) {
  ASSERT_FALSE(New_Heat_On_A(QStringLiteral("7")).isEmpty()) << dialogs.Last().toStdString();
  Click(P(0).Command_start);
  Writer_Reported();
  ASSERT_TRUE(station->Panel(0).started) << dialogs.Last().toStdString();

  ASSERT_EQ(Box("plug\n"), "ok\n");
  ASSERT_TRUE(WaitUntil([] { return g_Capture.Control_Box_Attached; }));
  clock.Advance(kv::kBoxHoldOffMs);
  const int32_t segments = g_Capture.Captured_Segments_Count;
  const QByteArray input = QByteArray::number(kv::kCaptureSwitchInput);
  ASSERT_EQ(Box("input " + input + " on\n"), "ok\n");
  ASSERT_TRUE(WaitUntil([&] { return station->Segment_Running(); }));
  Frames(10);
  EXPECT_GE(station->Frames_Written(), 10);
  ASSERT_EQ(Box("input " + input + " off\n"), "ok\n");
  ASSERT_TRUE(WaitUntil([&] { return !station->Segment_Running(); }));
  EXPECT_EQ(g_Capture.Captured_Segments_Count, segments + 1);
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  g_Capture.Control_Box_Attached = false;
}

TEST_F(CaptureWindowRemote, TheMenusCarryTheRemoteItems) {
  EXPECT_TRUE(window->menu_under_construction->actions().contains(window->item_tcp));
  EXPECT_EQ(window->item_tcp->text(), QStringLiteral("Activate tcp"));
  EXPECT_TRUE(window->menu_form->actions().contains(window->item_test_control_box));
  EXPECT_EQ(window->item_test_control_box->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
  auto debug = [this](const char* name) -> QAction* {
    for (QAction* a : window->Menu_debug->actions())
      if (a->objectName() == QLatin1String(name)) return a;
    return nullptr;
  };
  ASSERT_NE(debug("item_ring"), nullptr);
  debug("item_ring")->trigger();
  debug("item_fail")->trigger();
  ASSERT_EQ(sounds.played.size(), 2u);
  EXPECT_NE(sounds.played[0].first, sounds.played[1].first) << "the ring and the failure sound";
  window->Remote().Link().Set_Port(0);
  debug("item_start_winsock")->trigger();
  EXPECT_EQ(window->Remote().Link().State(), kv::kSockListening);
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
}

const char kQuestion[] =
    "Kavelund has detected one or more started heats present at shutdown,\r\n"
    "possibly following an abnormal shutdown of the program.\r\n"
    "If you want to reload these heats, press OK, otherwise Cancel!";

// A heat started on panel B, then the program gone without its shut-down.
class HeatLeftStarted : public CaptureWindowRemote {
 protected:
  void SetUp() override {
    CaptureWindowRemote::SetUp();
    Measured_Camera();
    New_File(1, QStringLiteral("7"));
    path = station->Panel(1).file_caption;
    ASSERT_FALSE(path.isEmpty()) << dialogs.Last().toStdString();
    Start_Kept(1);
    start_local = station->Panel(1).start_local;
    ASSERT_TRUE(Read_Ini(QStringLiteral("active_heats"), QStringLiteral("Heat1"))
                    .contains(QStringLiteral(",started,")));
    Ini(QStringLiteral("active_heats"), QStringLiteral("Heat0"), QStringLiteral("x.qd3 finished"));
    Run_Again();
    dialogs.messages.clear();
  }
  QString path;
  int32_t start_local = 0;
};

TEST_F(HeatLeftStarted, OkReloadsThePanelAndARestartKeepsTheCameraRunning) {
  dialogs.answers = {kv::vbOK};
  Show();
  ASSERT_FALSE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.messages.front().text, QString::fromLatin1(kQuestion));
  EXPECT_EQ(dialogs.messages.front().style, kv::vbOKCancel);
  EXPECT_EQ(P(1).Label_filename->text(), path);
  EXPECT_EQ(P(1).Label_filename->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(P(1).Text_Heat_ID->text(), QStringLiteral("7"));
  EXPECT_EQ(P(1).Label_start_time->text(), Non_dependant::Display_Time_Of_Day(start_local));
  EXPECT_EQ(station->Active_Start_Heat(), 1);
  EXPECT_TRUE(station->Panel(1).file_initiated);
  EXPECT_FALSE(station->Panel(1).started);
  EXPECT_TRUE(Read_Ini(QStringLiteral("active_heats"), QStringLiteral("Heat1"))
                  .contains(QStringLiteral(",started,")));
  EXPECT_TRUE(window->Activated_Once());

  // Its file holds the first start: a new start keeps it and the camera runs on.
  ASSERT_TRUE(station->Capture() && station->Capture()->Is_Running());
  Click(P(1).Command_start);
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Heat already started! (m2)"));
  EXPECT_TRUE(station->Capture()->Is_Running());
  cls_VideoFile_handler file;
  file.File_name(path);
  file.Open_RGB_File();
  EXPECT_EQ(file.Start_local_Mill_Time(1), start_local);
  file.Close_File();
}

TEST_F(HeatLeftStarted, CancelForgetsEveryRecordAndReloadsNothing) {
  dialogs.answers = {kv::vbCancel};
  Show();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages.front().text, QString::fromLatin1(kQuestion));
  const QByteArray settings = File_Bytes(g_Program.Ini_File_Path);
  for (const char* key : {"Heat0=", "Heat1="}) EXPECT_FALSE(settings.contains(key)) << key;
  EXPECT_TRUE(P(1).Label_filename->text().isEmpty());
  EXPECT_FALSE(station->Panel(1).file_initiated);
  window->hide();
  Show();
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

}  // namespace
}  // namespace kvtest
