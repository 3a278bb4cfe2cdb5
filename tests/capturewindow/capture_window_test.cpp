// The capture window under the offscreen platform: load, colours, panel
// clicks, the Alt reveal, the road of a heat through its buttons, and Exit.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>

#include "capture_window_fixture.h"
#include "capturewindow/active_heat_recovery.h"
#include "capturewindow/form_capture_multi_file.h"
#include "capturewindow/tcp_remote_frame.h"
#include "coreui/picture_box.h"
#include "coreui/shutdown.h"
#include "coreui/window_utils.h"
#include "support/recording_ending.h"
#include "videofile/video_file_handler.h"

namespace kvtest {
namespace {

const QColor kOrange(255, 192, 128);

TEST_F(CaptureWindowTest, LoadCaptionsThePanelsAndSelectsPanelA) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Kavelund Capture multi-file 6.1.59"));
  EXPECT_EQ(window->Label_program_version->text(), QStringLiteral("6.1.59"));
  const QColor face = QApplication::palette().color(QPalette::Button);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(P(i).Frame_capture->title(), QStringLiteral("Heat ") + QChar(u'A' + i));
    EXPECT_EQ(P(i).Label_file_size->text(), QStringLiteral("0 MB"));
    EXPECT_EQ(Back(P(i).Frame_capture), i == 0 ? kOrange : face);
    EXPECT_EQ(Back(P(i).Lbl_heat_ID), i == 0 ? kOrange : face);
    EXPECT_EQ(Back(P(i).Label_active_start), i == 0 ? QColor(255, 0, 0) : face);
  }
  EXPECT_EQ(window->Lbl_capture_folder->text(), capture_dir.path());
  EXPECT_EQ(window->Text_Event_name->text(), QStringLiteral("Regatta"));
  EXPECT_FALSE(window->Menu_debug->menuAction()->isVisible());
  EXPECT_FALSE(window->menu_specials->menuAction()->isVisible());
  EXPECT_FALSE(window->Frame_Remote->isVisible());
  EXPECT_FALSE(window->Command_marathon_replay->isVisible());
}

TEST_F(CaptureWindowTest, PanelClicksMoveTheSelectionsAndCtrlMovesTheStartHeatAlone) {
  Mouse(P(1).Text_Heat_ID, QEvent::MouseButtonPress);
  EXPECT_EQ(station->Active_Capture_Heat(), 1);
  EXPECT_EQ(station->Active_Start_Heat(), 1);
  EXPECT_EQ(Back(P(1).Frame_capture), kOrange);

  Click(P(2).Label_active_start);  // without Ctrl: nothing
  EXPECT_EQ(station->Active_Start_Heat(), 1);
  keys.down.insert(kVkControl);
  Click(P(2).Label_active_start);
  keys.down.clear();
  EXPECT_EQ(station->Active_Capture_Heat(), 1);
  EXPECT_EQ(station->Active_Start_Heat(), 2);
  EXPECT_EQ(Back(P(2).Label_active_start), QColor(255, 0, 0));
  EXPECT_NE(Back(P(2).Frame_capture), kOrange);
  // Finish and the "Active" box select nothing.
  Click(P(0).Command_Finish);
  EXPECT_TRUE(station->Panel(0).finish_accepted);
  Click(P(0).Frame_active);
  EXPECT_EQ(station->Active_Capture_Heat(), 1);
}

TEST_F(CaptureWindowTest, AltWithTheFormMenuRevealsDebugAndSpecials) {
  keys.down.insert(kVkMenu);
  emit window->menu_form->aboutToShow();
  EXPECT_TRUE(window->Menu_debug->menuAction()->isVisible());
  EXPECT_TRUE(window->menu_specials->menuAction()->isVisible());
  emit window->menu_form->aboutToShow();
  EXPECT_FALSE(window->Menu_debug->menuAction()->isVisible());
  EXPECT_FALSE(window->menu_specials->menuAction()->isVisible());
  keys.down.clear();
  emit window->menu_form->aboutToShow();
  EXPECT_FALSE(window->Menu_debug->menuAction()->isVisible());
}

TEST_F(CaptureWindowTest, AHeatGoesThroughItsButtons) {
  Show();  // the activation finds the saved camera and runs it
  ASSERT_TRUE(station->Capture() && station->Capture()->Is_Running())
      << dialogs.Last().toStdString();
  EXPECT_TRUE(g_Capture.Capturing);
  EXPECT_TRUE(window->Activated_Once());
  Frames(131);

  window->Text_Event_name->setFocus();
  window->Text_Event_name->setText(QStringLiteral("Cup"));
  P(0).Text_Heat_ID->setFocus();  // leaving the box stores the name
  EXPECT_EQ(Read_Ini(QStringLiteral("Canoe"), QStringLiteral("event_name")), QStringLiteral("Cup"));
  P(0).Text_Heat_ID->setText(QStringLiteral("12"));
  clock.Advance(2500);
  Click(P(0).Command_newFile);
  const QString path = station->Panel(0).file_caption;
  ASSERT_TRUE(path.contains(QStringLiteral("/CupHeat12 "))) << dialogs.Last().toStdString();
  EXPECT_EQ(P(0).Label_filename->text(), path);
  // Made on the writer's thread.
  EXPECT_EQ(P(0).Label_file_size->text(), QStringLiteral("Waiting for disk"));
  Writer_Reported();
  EXPECT_EQ(P(0).Label_file_size->text(), QStringLiteral("0/0MB"));

  Frames(3);
  const int32_t tick = station->Capture()->last_Capture_mill();
  Click(P(0).Command_start);
  Writer_Reported();
  EXPECT_TRUE(P(0).Command_start->font().italic());
  EXPECT_EQ(P(0).Label_filename->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  cls_VideoFile_handler file;
  file.File_name(path);
  file.Open_RGB_File();
  EXPECT_EQ(file.Start_PC_Mill_time(1), tick);
  file.Close_File();

  Click(P(0).Command_start);
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Heat A already started! (m1)"));
  EXPECT_TRUE(station->Capture()->Is_Running());
}

// Asks the abort question with the Esc key still held: the desktop keeps
// repeating it while the box is open.
class Esc_Held_Dialogs : public FakeDialogs {
 public:
  int MsgBox(const QString& text, int style, const QString& title) override {
    if (window && title == QLatin1String("Kavelund Aborting Heat"))
      for (int i = 0; i < 5; ++i) Esc(*window, i > 0);
    return FakeDialogs::MsgBox(text, style, title);
  }
  static void Esc(QWidget& w, bool repeat) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(&w, &event);
  }
  QWidget* window = nullptr;
};

TEST_F(CaptureWindowTest, CaptureHeldWithAnyButtonRecordsAndHeldEscAsksOnce) {
  Show();
  Frames(131);
  New_File(0, QStringLiteral("12"));
  Click(P(0).Command_start);
  Writer_Reported();
  const QString path = station->Panel(0).file_caption;
  ASSERT_TRUE(station->Panel(0).started) << dialogs.Last().toStdString();

  // The right button holds the capture as well as the left.
  const QPointF at(5, 5);
  QMouseEvent down(QEvent::MouseButtonPress, at, window->Command_Capture->mapToGlobal(at),
                   Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(window->Command_Capture, &down);
  ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
  EXPECT_TRUE(window->Label_num_written->isVisibleTo(window));
  Frames(4);
  EXPECT_EQ(window->Label_num_written->text(), QStringLiteral("4"));
  // The heartbeat arm is red while the segment records.
  const QImage arm = window->Picture_HDMI_arm->grab().toImage();
  EXPECT_EQ(arm.pixelColor(arm.width() / 2, arm.height() / 2), QColor(255, 0, 0));

  // Esc held while frames arrive: one question, answered Cancel.
  Esc_Held_Dialogs held;
  held.window = window;
  held.answers = {kv::vbCancel};
  Esc_Held_Dialogs::Esc(*window, false);
  for (int i = 0; i < 20; ++i) {
    Esc_Held_Dialogs::Esc(*window, true);
    Frames(1);
  }
  int questions = 0;
  for (const auto& m : held.messages)
    questions += m.title == QLatin1String("Kavelund Aborting Heat");
  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(station->Panel(0).started);
  // A new press asks again; OK takes the start back, the segment runs on.
  held.answers = {kv::vbOK};
  held.window = nullptr;
  Esc_Held_Dialogs::Esc(*window, false);
  EXPECT_FALSE(station->Panel(0).started);
  EXPECT_EQ(P(0).Label_heat_time->text(), QStringLiteral("Aborted"));
  EXPECT_TRUE(station->Segment_Running());

  QMouseEvent up(QEvent::MouseButtonRelease, at, window->Command_Capture->mapToGlobal(at),
                 Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(window->Command_Capture, &up);
  EXPECT_FALSE(station->Segment_Running());
  EXPECT_FALSE(window->Label_num_written->isVisibleTo(window));

  Click(P(0).Command_Finish);
  EXPECT_EQ(P(0).Label_filename->text(), path + QStringLiteral(" finished"));
  EXPECT_EQ(P(0).Label_filename->palette().color(QPalette::WindowText), QColor(0, 255, 0));
}

// A press of Capture ends however the operator's hand ends it: the release
// lands elsewhere in the program (a menu), or the button loses the mouse
// to a box over the window (its release then never comes), to another
// window, or by being disabled. Each press starts one segment, ends it
// once, and the next press starts the next.
TEST_F(CaptureWindowTest, ACaptureEndsWhenItsPressEndsByAnyRoad) {
  Show();
  Frames(131);
  New_File(0, QStringLiteral("12"));
  Click(P(0).Command_start);
  Writer_Reported();
  ASSERT_TRUE(station->Panel(0).started) << dialogs.Last().toStdString();
  QWidget other;
  other.resize(100, 100);
  const struct {
    const char* what;
    std::function<void()> take, give_back;
  } roads[] = {
      {"the release on another control",
       [&] { Mouse(P(1).Text_Heat_ID, QEvent::MouseButtonRelease); }, [] {}},
      {"a box over the window",
       [&] {
         auto* box = new QDialog(window);
         box->setObjectName(QStringLiteral("box"));
         box->setModal(true);
         box->show();
       },
       [&] { delete window->findChild<QDialog*>(QStringLiteral("box")); }},
      {"another window taking over",
       [&] {
         other.show();
         other.activateWindow();
         ASSERT_TRUE(WaitUntil([&] { return !window->isActiveWindow(); }));
       },
       [&] { other.hide(); }},
      {"the button disabled", [&] { window->Command_Capture->setEnabled(false); },
       [&] { window->Command_Capture->setEnabled(true); }},
      {"the button hidden", [&] { window->Command_Capture->hide(); },
       [&] { window->Command_Capture->show(); }},
      {"the window hidden", [&] { window->hide(); }, [&] { Show(); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.what);
    window->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return window->isActiveWindow(); }));
    Mouse(window->Command_Capture, QEvent::MouseButtonPress);
    ASSERT_TRUE(station->Segment_Running()) << dialogs.Last().toStdString();
    Frames(2);
    const int32_t written = station->Frames_Written();
    road.take();
    EXPECT_FALSE(station->Segment_Running());
    Frames(3);
    EXPECT_EQ(station->Frames_Written(), written);
    road.give_back();
    // The hand lets go at last: that release ends nothing more.
    Mouse(window->Command_Capture, QEvent::MouseButtonRelease);
    EXPECT_FALSE(station->Segment_Running());
  }
  // The next press records again, and its release ends it.
  Mouse(window->Command_Capture, QEvent::MouseButtonPress);
  EXPECT_TRUE(station->Segment_Running());
  Mouse(window->Command_Capture, QEvent::MouseButtonRelease);
  EXPECT_FALSE(station->Segment_Running());
}

TEST_F(CaptureWindowTest, ExitAsksAndEndsCleanlyOnlyOnOk) {
  Show();
  ASSERT_TRUE(station->Capture());
  dialogs.answers.push_back(kv::vbCancel);
  window->item_exit->trigger();
  QCoreApplication::processEvents();
  ASSERT_TRUE(dialogs.Shown(QStringLiteral("are you sure?")));
  EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("Kavelund Exit"));
  EXPECT_TRUE(quits.empty());
  EXPECT_FALSE(g_Program.Program_Ending);
  EXPECT_TRUE(station->Capture()->Is_Running());

  dialogs.answers.push_back(kv::vbOK);
  window->item_exit->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(quits, std::vector<int>({0}));
  EXPECT_EQ(station->Capture(), nullptr);
  EXPECT_FALSE(g_Capture.Capturing);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(CaptureWindowTest, SwitchToReplayStopsTheCameraAndHidesTheWindow) {
  Show();
  int replays = 0;
  QObject::connect(window, &Form_capture_multi_file::Replay_Wanted, [&] { ++replays; });
  window->Switch_to_Replay();
  EXPECT_EQ(replays, 1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(g_Capture.Capturing);
  EXPECT_FALSE(station->Capture()->Is_Running());
  // Shown again, the camera runs again without the recovery question.
  Show();
  EXPECT_TRUE(station->Capture()->Is_Running());
}

// Restart camera runs the camera with the settings as they stand: the rate
// limit changed in the source selection takes effect at once, with the rate
// measured afresh.
TEST_F(CaptureWindowTest, RestartCameraRunsAtTheRateLimitAsItStands) {
  neighbours.limit_25_fps = true;
  Show();
  cls_Capture_HDMI& c = *station->Capture();
  ASSERT_TRUE(c.Is_Running());
  // The rate after this many camera frames of a run.
  auto rate_after = [&](int camera_frames, int events) {
    camera->Step(camera_frames);
    EXPECT_TRUE(WaitUntil([&] { return c.HDMI_events() >= events; }, 60000));
    return c.Running_Fps();
  };
  EXPECT_EQ(rate_after(200, 100), 25);
  for (const auto [limit, fps] : {std::pair{false, 50}, std::pair{true, 25}}) {
    SCOPED_TRACE(limit);
    neighbours.limit_25_fps = limit;
    window->item_restart_camera->trigger();
    EXPECT_TRUE(c.Is_Running());
    EXPECT_EQ(c.Running_Fps(), 0) << "a new run measures afresh";
    EXPECT_EQ(rate_after(fps == 50 ? 100 : 200, 100), fps);
  }
  // The same settings again: the run and its counters go on.
  const int32_t events = c.HDMI_events();
  window->item_restart_camera->trigger();
  EXPECT_EQ(c.HDMI_events(), events);
  EXPECT_EQ(c.Running_Fps(), 25);
}

TEST_F(CaptureWindowTest, TheRecoveryQuestionComesUntilAnActivationRunsThrough) {
  // Heat B was left started by the last run.
  const QString left = capture_dir.path() + QStringLiteral("/left.qd3");
  QFile file(left);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString record = left + QStringLiteral(",started,36000000,9,60000");
  auto asked = [this] {
    int n = 0;
    for (const auto& m : dialogs.messages) n += m.text == kv::Recovery_Question();
    return n;
  };
  Ini(QStringLiteral("active_heats"), QStringLiteral("Heat1"), record);
  kv::Station().Capture_Video_Property =
      QStringLiteral("-1");  // no source: the activation stops early
  dialogs.answers = {kv::vbCancel, kv::vbOK, kv::vbOK};
  Show();
  EXPECT_EQ(asked(), 1);
  EXPECT_FALSE(station->Started_Heats_Left()) << "Cancel forgets the records";
  EXPECT_TRUE(station->Panel(1).file_caption.isEmpty());
  window->hide();
  Ini(QStringLiteral("active_heats"), QStringLiteral("Heat1"), record);
  Show();
  EXPECT_EQ(asked(), 2);
  EXPECT_EQ(station->Panel(1).file_caption, left) << "OK reloads the heat";
  EXPECT_FALSE(window->Activated_Once());
  EXPECT_TRUE(dialogs.Shown(QStringLiteral("If you want to reload these heats, press OK")));
  kv::Station().Capture_Video_Property = QStringLiteral("2");
  window->hide();
  Show();
  EXPECT_TRUE(window->Activated_Once());
  window->hide();
  Show();
  EXPECT_EQ(asked(), 3);
}

}  // namespace
}  // namespace kvtest
