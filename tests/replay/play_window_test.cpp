// Play in the replay window: Ctrl+P and the Play button run the loop beside
// the station, keys and clicks of any window stop it, and the file and the
// program never go away under it.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <memory>

#include "replay/play_loop.h"
#include "replay/replay_picture.h"
#include "support/replay_fixture.h"

namespace {

class PlayWindow : public kvtest::ReplayWindow {
 protected:
  void TearDown() override {
    loop.reset();
    ReplayWindow::TearDown();
  }

  // The heat open in the window, with the loop connected as the program
  // connects it.
  Frm_kanot_2& Open(int frames) {
    kvtest::Heat_Plan plan;
    plan.frames = frames;
    Frm_kanot_2& w = Window_Showing(Heat(QStringLiteral("Regatta Heat2.qd3"), plan), "0");
    loop = std::make_unique<Play_Loop>(station, w);
    QObject::connect(&w, &Frm_kanot_2::Play_Wanted, loop.get(), &Play_Loop::Play);
    QObject::connect(&w, &Frm_kanot_2::Play_Key_Down, loop.get(), &Play_Loop::Key_Down);
    QObject::connect(&w, &Frm_kanot_2::Play_Stop_Wanted, loop.get(), &Play_Loop::Stop);
    return w;
  }

  // Runs the event loop until `done` or `limit_ms` has passed.
  template <typename F>
  bool Run_Until(F done, int limit_ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limit_ms)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
  }
  bool Playing_Past(Frm_kanot_2& w, int position) {
    return Run_Until([&] { return w.Slider_play->value() >= position; }) && loop->Busy();
  }

  std::unique_ptr<Play_Loop> loop;
};

TEST_F(PlayWindow, CtrlPPlaysToTheEndAtTheRecordedPace) {
  Frm_kanot_2& w = Open(25);
  ASSERT_EQ(w.item_play->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  QElapsedTimer t;
  t.start();
  w.item_play->trigger();
  EXPECT_TRUE(loop->Busy());
  EXPECT_FALSE(w.Cmd_play->isEnabled());
  ASSERT_TRUE(Run_Until([&] { return !loop->Busy(); }));
  EXPECT_GE(t.elapsed(), 1000);
  // Interlaced: two fields a frame.
  EXPECT_EQ(w.Slider_play->value(), 50);
  EXPECT_EQ(w.Lbl_frameno->text(), QStringLiteral("0050"));
  EXPECT_TRUE(w.Cmd_play->isEnabled());
  EXPECT_EQ(station.Shown_Position(), 50);
}

TEST_F(PlayWindow, SpaceShiftOrAClickStopAtOnceAndShowThePositionCtrlDoesNot) {
  Frm_kanot_2& w = Open(200);
  struct Stop {
    const char* what;
    std::function<void()> send;
  };
  auto key = [&w](int k, Qt::KeyboardModifiers mods) {
    return [&w, k, mods] {
      QKeyEvent press(QEvent::KeyPress, k, mods);
      QApplication::sendEvent(w.Slider_play, &press);
    };
  };
  const Stop stops[] = {{"Space", key(Qt::Key_Space, Qt::NoModifier)},
                        {"Shift", key(Qt::Key_Shift, Qt::ShiftModifier)},
                        {"click", [&w] {
                           QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                           QApplication::sendEvent(w.Picture_large, &press);
                         }}};
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.what);
    w.Cmd_play->click();
    ASSERT_TRUE(Playing_Past(w, 6));
    key(Qt::Key_Control, Qt::ControlModifier)();
    key(Qt::Key_F5, Qt::NoModifier)();
    EXPECT_TRUE(loop->Busy());
    stop.send();
    EXPECT_FALSE(loop->Busy());
    EXPECT_TRUE(w.Cmd_play->isEnabled());
    EXPECT_EQ(w.Lbl_frameno->text(), Replay_Timing::Frame_Number_Text(w.Slider_play->value()));
    EXPECT_EQ(station.Shown_Position(), w.Slider_play->value());
    EXPECT_LT(w.Slider_play->value(), 400);
  }
}

TEST_F(PlayWindow, ClosingOpeningOrLeavingTheFileStopsPlayFirst) {
  Frm_kanot_2& w = Open(200);
  w.item_play->trigger();
  ASSERT_TRUE(Playing_Past(w, 4));
  w.item_close->trigger();
  EXPECT_FALSE(loop->Busy());
  EXPECT_TRUE(w.Cmd_play->isEnabled());
  EXPECT_FALSE(station.File_Shown());

  // Open File: stopped before the dialog; Cancel leaves no file.
  w.Handle_Open_File(Heat(QStringLiteral("Regatta Heat3.qd3")));
  w.item_play->trigger();
  ASSERT_TRUE(loop->Busy());
  dialogs.files.push_back(QString());
  w.item_open->trigger();
  EXPECT_FALSE(loop->Busy());

  // Delete file: stopped before its question, also when it is cancelled.
  w.Handle_Open_File(Heat(QStringLiteral("Regatta Heat3.qd3")));
  w.item_play->trigger();
  ASSERT_TRUE(loop->Busy());
  dialogs.answers.push_back(kv::vbCancel);
  w.item_Delete_File->trigger();
  EXPECT_FALSE(loop->Busy());
  EXPECT_TRUE(station.File_Shown());

  // Video Capture closes the file.
  w.item_play->trigger();
  ASSERT_TRUE(loop->Busy());
  w.item_video_capture->trigger();
  EXPECT_FALSE(loop->Busy());
  EXPECT_FALSE(station.File_Shown());
  w.Show_Window();

  // Exit, even when the operator then cancels it.
  w.Handle_Open_File(Heat(QStringLiteral("Regatta Heat4.qd3")));
  w.item_play->trigger();
  ASSERT_TRUE(loop->Busy());
  dialogs.answers.push_back(kv::vbCancel);
  w.item_exit->trigger();
  EXPECT_FALSE(loop->Busy());
  EXPECT_TRUE(ended.empty());
  EXPECT_EQ(w.item_exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
}

}  // namespace
