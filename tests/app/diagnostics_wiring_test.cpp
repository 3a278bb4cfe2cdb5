// The capture diagnostics as the composition root wires them: the capture
// window's items reach their windows, the performance window counts the
// frames the station's frame handler passes on, the statistics window fills
// from them, and the self-test plays its files in the replay window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "app/composition_root.h"
#include "capture/cls_capture_hdmi.h"
#include "capture/form_autotest.h"
#include "capture/form_hdmi_performance.h"
#include "capture/form_kavelund_hdmi_debug.h"
#include "capture/self_test.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/form_capture_multi_file.h"
#include "core/station_settings.h"
#include "program_fixture.h"
#include "replay/frm_kanot_2.h"
#include "support/capture_fakes.h"

namespace kvtest {
namespace {

using DiagnosticsWiring = CameraProgramRun;

// Frames(n) delivers n camera frames. The 40 sent before the window is shown must not appear in
// its counts.
TEST_F(DiagnosticsWiring, ThePerformanceAndStatisticsWindowsFollowTheCameraFrames) {
  Form_capture_multi_file& capture = Capture_Shown();
  ASSERT_TRUE(root->Capture().Capture() && root->Capture().Capture()->Is_Running())
      << dialogs.Last().toStdString();
  Form_HDMI_performance& performance = root->Performance_Window();
  Form_Kavelund_HDMI_debug& jpeg = root->Jpeg_Window();
  Frames(40);
  capture.item_HDMI_performance->trigger();
  ASSERT_TRUE(performance.isVisible()) << dialogs.Last().toStdString();
  EXPECT_EQ(performance.Label_min_max_fps->text(), QStringLiteral("min max fps: 25/50"));
  EXPECT_TRUE(
      performance.Label_prop->text().startsWith(QStringLiteral("Kavelund synthetic camera / ")));
  // The 40 earlier frames arrived while the window was hidden, so the count starts at 0.
  EXPECT_EQ(performance.Label_Frames_received->text(), QStringLiteral("0"));
  Frames(10);
  EXPECT_EQ(performance.Counters().Received(), 10);
  EXPECT_EQ(performance.Label_Frames_received->text(), QStringLiteral("10"));

  capture.item_debug_form->trigger();
  ASSERT_TRUE(jpeg.isVisible());
  // These 2 frames also reach the performance counters, making 10 + 2 = 12 below.
  Frames(2);
  // The debug window's label must match the capture's own count of directly compressed frames.
  EXPECT_EQ(jpeg.Label_num_direct_comp->text(),
            QString::number(root->Capture().Capture()->Direct_Compressed_Num()));
  jpeg.close();
  // Closing the debug window clears its menu mark.
  EXPECT_FALSE(capture.item_debug_form->isChecked());

  // "Hide  Form" hides it and clears the menu mark; hidden, nothing is counted.
  const int32_t counted = performance.Counters().Received();
  EXPECT_EQ(counted, 12);
  performance.Command_Hide_Me->click();
  EXPECT_FALSE(performance.isVisible());
  EXPECT_FALSE(capture.item_HDMI_performance->isChecked());
  // Frames delivered while the window is hidden leave the counters where they were.
  Frames(10);
  EXPECT_EQ(performance.Counters().Received(), counted);
  capture.item_HDMI_performance->trigger();
  EXPECT_TRUE(performance.isVisible());
  // Showing the window again restarts the counters, so the 12 counted before do not come back.
  EXPECT_EQ(performance.Counters().Received(), 0) << "shown again: counters restarted";
  capture.item_HDMI_performance->trigger();
  EXPECT_FALSE(performance.isVisible());
  // The bottom-right pixel is checked against pure blue after the window is hidden, as the
  // streamed message states.
  const QImage& plot = performance.Plot_Picture();
  EXPECT_NE(plot.pixel(plot.width() - 1, plot.height() - 1), qRgb(0, 0, 255))
      << "unloaded: the next showing starts a clean plot";
  // The capture window is unloaded before the test ends.
  capture.Form_QueryUnload();
}

TEST_F(DiagnosticsWiring, AutoTestShowsTheSelfTestWhichPlaysItsFilesInTheReplayWindow) {
  Form_capture_multi_file& capture = Capture_Shown();
  Form_Autotest& autotest = root->Autotest_Window();
  capture.findChild<QAction*>(QStringLiteral("item_autotest"))->trigger();
  ASSERT_TRUE(autotest.isVisible());
  // Unloading the capture window before switching to replay means the camera is no longer running
  // when the self-test plays, unlike the next test.
  capture.Form_QueryUnload();
  capture.Switch_to_Replay();
  Heat_Plan plan;
  plan.frames = 20;
  plan.room = 110000;
  ASSERT_TRUE(Write_Heat(dir.filePath("Heat7.qd3"), plan));
  // The self-test reads its files from the folder named in this label.
  autotest.Label_read_folder->setText(dir.path());
  autotest.Command_Play_all->click();
  // WaitUntil returns false if the self-test never stops, which fails the test instead of hanging
  // it.
  ASSERT_TRUE(WaitUntil([&] { return !root->Self_Test().Running(); }));
  EXPECT_EQ(root->Replay().Current_File(), dir.filePath("Heat7.qd3"));
  Frm_kanot_2& replay = *root->Replay_Window();
  // A file played to its end leaves the replay slider at its maximum.
  EXPECT_EQ(replay.Slider_play->value(), replay.Slider_play->maximum()) << "played to its end";
  EXPECT_TRUE(autotest.Text_result->toPlainText().contains(QStringLiteral(" Played: ") +
                                                           dir.filePath("Heat7.qd3")));
}

// The self-test from the capture window while its camera runs: the play
// loop plays nothing then, and nothing is logged or counted as played.
TEST_F(DiagnosticsWiring, TheSelfTestPlaysNothingWhileTheCameraRunsAndSaysSo) {
  Form_capture_multi_file& capture = Capture_Shown();
  // Here the camera stays running while the self-test is started.
  ASSERT_TRUE(root->Capture().Capture() && root->Capture().Capture()->Is_Running());
  Heat_Plan plan;
  plan.frames = 20;
  plan.room = 110000;
  ASSERT_TRUE(Write_Heat(dir.filePath("Heat7.qd3"), plan));
  Form_Autotest& autotest = root->Autotest_Window();
  capture.findChild<QAction*>(QStringLiteral("item_autotest"))->trigger();
  autotest.Label_read_folder->setText(dir.path());
  dialogs.messages.clear();
  autotest.Command_Play_all->click();
  ASSERT_TRUE(WaitUntil([&] { return !root->Self_Test().Running(); }));
  // Played_Run counts files actually played; with the camera running it must stay 0.
  EXPECT_EQ(root->Self_Test().Played_Run(), 0);
  const QString log = autotest.Text_result->toPlainText();
  EXPECT_FALSE(log.contains(QStringLiteral(" Played: "))) << log.toStdString();
  // The file is still listed in the log, as not played.
  EXPECT_TRUE(log.contains(QStringLiteral(" Not played: ") + dir.filePath("Heat7.qd3")))
      << log.toStdString();
  EXPECT_TRUE(
      dialogs.Last().startsWith(QStringLiteral("The self-test stopped: no recording "
                                               "plays while the camera runs")))
      << dialogs.Last().toStdString();
  capture.Form_QueryUnload();
}

}  // namespace
}  // namespace kvtest
