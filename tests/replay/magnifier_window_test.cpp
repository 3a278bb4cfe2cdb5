// The magnifier in the replay window: Ctrl+Z, placing and dragging it with
// the left button, and what the button release keeps of the lane picking.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>

#include "imaging/lane_settings.h"
#include "replay/magnifier.h"
#include "replay/replay_picture.h"
#include "support/replay_step_fixture.h"

namespace {

class MagnifierWindow : public kvtest::ReplayWindow {
 protected:
  Frm_kanot_2& Open() {
    kvtest::Step_Heat plan;
    plan.width = 200;
    plan.height = 300;
    plan.fps = 50;
    plan.mills = {5000, 5020};
    const QString path = dir.path() + QStringLiteral("/zoom.qd3");
    EXPECT_TRUE(kvtest::Write_Step_Heat(path, plan));
    Frm_kanot_2& w = Shown_Window();
    w.Handle_Open_File(path);
    EXPECT_TRUE(station.File_Shown());
    return w;
  }

  // A pointer event on the large picture at picture pixel (x, y).
  static void Pointer(Frm_kanot_2& w, QEvent::Type type, int x, int y, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    const QPointF at = QPointF(x, y) + QPointF(w.Picture_large->contentsRect().topLeft());
    QMouseEvent e(type, at, w.Picture_large->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Picture_large, &e);
  }

  static bool Frame_At(Frm_kanot_2& w, int x, int y) {
    const QColor c = w.Picture_large->Picture().pixelColor(x, y);
    return c == kv::ToQColor(Replay_Magnifier::kFrameColour);
  }
};

TEST_F(MagnifierWindow, CtrlZWithoutAFileOnlySwitchesTheMagnifierOff) {
  Frm_kanot_2& w = Shown_Window();
  EXPECT_EQ(w.item_zoom->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  w.item_zoom->trigger();
  EXPECT_FALSE(w.item_zoom->isChecked());
  EXPECT_FALSE(w.Zoom_On);
  // On while the file was closed meanwhile: switched off.
  w.item_zoom->setChecked(true);
  w.Zoom_On = true;
  w.item_zoom->trigger();
  EXPECT_FALSE(w.item_zoom->isChecked());
  EXPECT_FALSE(w.Zoom_On);
}

TEST_F(MagnifierWindow, CtrlZShowsTheFramedRegionAndALeftDragMovesIt) {
  Frm_kanot_2& w = Open();
  ASSERT_EQ(w.Picture_Scale, 1.0f);
  EXPECT_FALSE(Frame_At(w, 1, 35));
  w.item_zoom->trigger();
  ASSERT_TRUE(w.Zoom_On);
  ASSERT_TRUE(w.item_zoom->isChecked());
  // Box 100 x 70 at the magnifier point (0, 0).
  EXPECT_TRUE(Frame_At(w, 1, 35));
  EXPECT_TRUE(Frame_At(w, 98, 35));
  EXPECT_FALSE(Frame_At(w, 50, 35));

  Pointer(w, QEvent::MouseButtonPress, 40, 100, Qt::LeftButton, Qt::LeftButton);
  Pointer(w, QEvent::MouseMove, 60, 120, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(w.m_Zoom_X, 60);
  EXPECT_EQ(w.m_Zoom_Y, 120);
  EXPECT_TRUE(Frame_At(w, 61, 155));
  EXPECT_FALSE(Frame_At(w, 1, 35));  // the picture was drawn afresh
  Pointer(w, QEvent::MouseButtonRelease, 60, 120, Qt::LeftButton, Qt::NoButton);

  // The right button does not move it.
  Pointer(w, QEvent::MouseMove, 10, 10, Qt::NoButton, Qt::RightButton);
  EXPECT_EQ(w.m_Zoom_X, 60);
  EXPECT_TRUE(Frame_At(w, 61, 155));

  // Off: the picture without the box; the point is kept for next time.
  w.item_zoom->trigger();
  EXPECT_FALSE(w.Zoom_On);
  EXPECT_FALSE(Frame_At(w, 61, 155));
  EXPECT_EQ(w.m_Zoom_X, 60);
}

TEST_F(MagnifierWindow, ReleaseKeepsTheLanePickOnlyWithTheMagnifierOn) {
  Frm_kanot_2& w = Open();
  for (bool zoom : {true, false}) {
    if (w.Zoom_On != zoom) w.item_zoom->trigger();
    station.View().Selected_Lane = 3;
    station.View().Selected_Lane_Index = 2;
    station.View().Selected_Goal_Handle = 1;
    station.View().Dragged_Lane = 3;
    Pointer(w, QEvent::MouseButtonRelease, 20, 20, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(station.View().Dragged_Lane, -1);
    EXPECT_EQ(station.View().Selected_Lane_Index, 0);
    EXPECT_EQ(station.View().Selected_Lane, zoom ? 3 : -1);
    EXPECT_EQ(station.View().Selected_Goal_Handle, zoom ? 1 : 0);
  }
}

}  // namespace
