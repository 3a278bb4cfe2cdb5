// A video taller than the window: the picture is scaled to the window's
// inner height and the pointer's colour test reads the video pixel under it.
#include <gtest/gtest.h>

#include <QScreen>

#include "replay/replay_picture.h"
#include "support/replay_step_fixture.h"

namespace {

class PictureFitWindow : public kvtest::ReplayWindow {};

TEST_F(PictureFitWindow, TallVideoIsScaledAndThePointerReadsTheVideoLineUnderIt) {
  kvtest::Step_Heat plan;
  plan.width = 64;
  plan.height = 1080;
  plan.fps = 25;  // fields: the colour test reads the field picture
  plan.mills = {5000};
  plan.bands = true;
  const QString path = dir.path() + QStringLiteral("/tall.qd3");
  ASSERT_TRUE(kvtest::Write_Step_Heat(path, plan));
  Frm_kanot_2& w = Shown_Window();
  ASSERT_GT(g_Current_File.Max_Picture_Height, 0);
  ASSERT_LT(g_Current_File.Max_Picture_Height, 1080)
      << "the test screen must be lower than the video";
  w.Handle_Open_File(path);
  ASSERT_TRUE(station.File_Shown());
  const float scale = w.Picture_Scale;
  EXPECT_LT(scale, 1.0f);
  EXPECT_NEAR(scale * 1080, w.Picture_large->ScaleHeight(), 4);

  std::vector<uint32_t> colours;
  // A visible detection window hears the pixel under the pointer.
  QWidget detection;
  detection.show();
  w.Set_Detection_Window(&detection);
  QObject::connect(&w, &Frm_kanot_2::Pixel_Tested, &w, [&](uint32_t c) { colours.push_back(c); });
  // The pointer over video line 540 (band 33), and near the top and bottom.
  for (int line : {540, 40, 1060}) {
    colours.clear();
    w.Picture_large_MouseMove(0, 0, 10, line * scale);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(kvtest::Band_Of(colours[0]), line / 16) << "line " << line;
    EXPECT_FLOAT_EQ(w.m_Mouse_Y, line * scale);
  }
}

TEST_F(PictureFitWindow, VideoWiderThanTheScreenIsScaledToFitItAndThePointerStillReadsTheVideo) {
  kvtest::Step_Heat plan;
  plan.width = 1920;
  plan.height = 1080;
  plan.mills = {5000};
  plan.bands = true;
  const QString path = dir.path() + QStringLiteral("/hd.qd3");
  ASSERT_TRUE(kvtest::Write_Step_Heat(path, plan));
  Frm_kanot_2& w = Shown_Window();
  w.Handle_Open_File(path);
  ASSERT_TRUE(station.File().File_open());

  // The whole width of the window, the control column with it, stays on
  // the screen, borders included.
  const QRect area = w.screen()->availableGeometry();
  ASSERT_LT(area.width(), 1920 + w.Frame_Controls->width()) << "the test screen must be narrower";
  EXPECT_GE(w.frameGeometry().left(), area.left());
  EXPECT_LE(w.frameGeometry().right(), area.right());
  EXPECT_LE(w.Frame_Controls->geometry().right(), w.centralWidget()->width() - 1);
  // Scaled alike both ways, below what the height alone would give.
  const float scale = w.Picture_Scale;
  EXPECT_LT(scale * 1080, w.Inner_Height() - 10);
  EXPECT_NEAR(w.Picture_large->width(), 1920 * scale, 1);
  EXPECT_NEAR(w.Picture_large->height(), 1080 * scale, 1);

  std::vector<uint32_t> colours;
  // A shown detection window: the pointer's colour is tested under it.
  QWidget detection;
  detection.show();
  w.Set_Detection_Window(&detection);
  QObject::connect(&w, &Frm_kanot_2::Pixel_Tested, &w, [&](uint32_t c) { colours.push_back(c); });
  for (int line : {540, 40, 1060}) {
    colours.clear();
    w.Picture_large_MouseMove(0, 0, 1900 * scale, line * scale);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(kvtest::Band_Of(colours[0]), line / 16) << "line " << line;
  }
}

}  // namespace
