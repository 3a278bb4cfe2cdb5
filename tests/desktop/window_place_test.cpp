// Windows kept on the work area as a real desktop frames them: the window
// manager draws the title bar some time after a window is shown, and until
// then the program knows nothing of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include "coreui/window_utils.h"
#include "replay/frm_kanot_2.h"
#include "support/replay_fixture.h"

namespace {

int Title(const QWidget& w) {
  return w.windowHandle() ? w.windowHandle()->frameMargins().top() : 0;
}

// Lets the desktop carry out what was asked, until the window stands still
// with its title bar drawn.
void Settle(QWidget& w) {
  QElapsedTimer clock;
  clock.start();
  QRect last;
  qint64 still_since = 0;
  while (clock.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
    if (w.geometry() != last || Title(w) == 0) {
      last = w.geometry();
      still_since = clock.elapsed();
    } else if (clock.elapsed() - still_since >= 500) {
      return;
    }
  }
  ADD_FAILURE() << "the desktop did not settle the window: " << w.geometry().x() << ","
                << w.geometry().y() << " title " << Title(w);
}

void Hide(QWidget& w) {
  w.hide();
  for (int i = 0; i < 10; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

TEST(DesktopWindowPlace, AWindowShownAgainWhereItStoodKeepsItsPlace) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  kv::Keep_Shown_Windows_In_Work_Area();
  QWidget w;
  w.setWindowTitle(QStringLiteral("Replay"));
  w.resize(300, 200);
  w.move(0, 0);
  w.show();
  Settle(w);
  const QRect placed = w.geometry();
  ASSERT_GT(Title(w), 0);
  ASSERT_GE(placed.top() - kv::Work_Area(&w).top(), Title(w));
  // "Restart program": the window goes, comes back where it stood (as its
  // place is stored and read again), and is sized and kept right after
  // its showing, before the desktop has framed it anew. Never a few pixels
  // lower each time.
  for (int restart = 1; restart <= 3; ++restart) {
    const QPoint stored = w.pos();
    Hide(w);
    w.move(stored);
    w.show();
    w.resize(300, 200 + 10 * restart);
    kv::Keep_In_Work_Area(&w);
    Settle(w);
    EXPECT_EQ(w.geometry().topLeft(), placed.topLeft()) << "restart " << restart;
  }
}

TEST(DesktopWindowPlace, AWindowPutAtTheTopRightAfterItsShowingKeepsItsTitleBarOnTheScreen) {
  kv::Keep_Shown_Windows_In_Work_Area();
  const QRect work = kv::Work_Area(nullptr);
  QWidget tool;
  tool.setWindowTitle(QStringLiteral("Tool"));
  tool.resize(200, 100);
  // Shown, then placed (as tool windows are placed beside the replay
  // window), the first time and again.
  for (int showing = 1; showing <= 2; ++showing) {
    tool.show();
    tool.move(300, work.top());
    kv::Keep_In_Work_Area(&tool);
    Settle(tool);
    EXPECT_GE(tool.geometry().top() - work.top(), Title(tool)) << "showing " << showing;
    Hide(tool);
  }
}

// "Restart program" with the results window docked beside the replay
// window: both come back where they stood, the results window against the
// replay window's right border, level with its top, and the replay window
// as high as the screen allows, as at the program's start (not shrunk to
// its empty picture).
class DesktopReplay : public kvtest::ReplayWindow {};

TEST_F(DesktopReplay, AfterARestartTheDockedResultsWindowStandsBesideTheReplayWindowAsBefore) {
  kv::Keep_Shown_Windows_In_Work_Area();
  QWidget results;
  results.setWindowTitle(QStringLiteral("Results"));
  results.resize(300, 500);
  Frm_kanot_2& w = Window();
  w.Set_Results_Window(&results);
  w.Form_Load();
  w.Show_Window();
  Settle(w);
  Settle(results);
  const QRect replay = w.geometry();
  // As the desktop has framed them (a widget learns its borders late).
  auto gap = [&] {
    return results.windowHandle()->frameGeometry().left() -
           (w.windowHandle()->frameGeometry().right() + 1);
  };
  EXPECT_EQ(gap(), 0);
  EXPECT_EQ(results.geometry().top(), w.geometry().top());
  for (int restart = 1; restart <= 2; ++restart) {
    ASSERT_TRUE(Non_dependant::Unload_Form(&w));
    Hide(results);
    Hide(w);
    w.Show_Window();
    Settle(w);
    Settle(results);
    // The first showing sized it by an estimate of the desktop's title bar,
    // a restart by the one drawn.
    EXPECT_EQ(w.geometry().topLeft(), replay.topLeft()) << "restart " << restart;
    EXPECT_NEAR(w.height(), replay.height(), 1) << "restart " << restart;
    EXPECT_EQ(gap(), 0) << "restart " << restart;
    EXPECT_EQ(results.geometry().top(), w.geometry().top()) << "restart " << restart;
  }
}

}  // namespace
