// "Restart program" from the replay window, with heats of the capture
// window: loaded again, no window shows a heat of before, and a heat left
// started (or still recording) loses nothing and is offered back.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/composition_root.h"
#include "capture/cls_capture_hdmi.h"
#include "capturewindow/active_heat_recovery.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/form_capture_multi_file.h"
#include "capturewindow/remote_inputs.h"
#include "capturewindow/tcp_link.h"
#include "core/settings_store.h"
#include "core/time_utils.h"
#include "marathon/form_hdmi_marathon_startup.h"
#include "platform/synthetic_camera.h"
#include "program_fixture.h"
#include "results/frm_results.h"
#include "support/capture_fakes.h"
#include "support/heat_facts.h"

namespace kvtest {
namespace {

// What the operator sees of a heat panel, one text for each thing shown.
std::string Panel_Shown(const Heat_Panel_Controls& c) {
  const auto colour = [](const QWidget* w, QPalette::ColorRole role) {
    return w->palette().color(role).name() + (w->autoFillBackground() ? "/filled" : "");
  };
  const QStringList shown = {
      QStringLiteral("name ") + c.Label_filename->text(),
      QStringLiteral("name colour ") + colour(c.Label_filename, QPalette::WindowText),
      QStringLiteral("size ") + c.Label_file_size->text(),
      QStringLiteral("elapsed ") + c.Label_heat_time->text(),
      QStringLiteral("start ") + c.Label_start_time->text(),
      QStringLiteral("heat ID ") + c.Text_Heat_ID->text(),
      QStringLiteral("Start italic ") + QString::number(c.Command_start->font().italic()),
      QStringLiteral("Finish ") + colour(c.Command_Finish, QPalette::Window),
      QStringLiteral("panel ") + colour(c.Frame_capture, QPalette::Window),
      QStringLiteral("start heat ") + colour(c.Label_active_start, QPalette::Window)};
  return shown.join(QStringLiteral(" | ")).toStdString();
}

std::vector<std::string> Panels_Shown(const Form_capture_multi_file& w) {
  std::vector<std::string> shown;
  for (const Heat_Panel_Controls& c : w.Panels) shown.push_back(Panel_Shown(c));
  return shown;
}

class RestartProgram : public ProgramRun {
 protected:
  // The capture window shown, its camera measured.
  Form_capture_multi_file& Capture_Measured() {
    Form_capture_multi_file& capture = Capture_Shown();
    EXPECT_TRUE(capture.isVisible());
    Capture_Station& station = root->Capture();
    EXPECT_TRUE(station.Capture() && station.Capture()->Is_Running() && cameras.camera)
        << dialogs.Last().toStdString();
    if (!station.Capture() || !cameras.camera) return capture;
    cameras.camera->Step(262);  // limited to 25 a second, every second frame counts
    EXPECT_TRUE(WaitUntil([&] { return station.Capture()->Running_Fps() > 0; }, 60000));
    return capture;
  }
  // At least n more frames handled by the station.
  void Frames(int n) {
    cls_Capture_HDMI& c = *root->Capture().Capture();
    const int32_t target = c.HDMI_events() + n;
    cameras.camera->Step(2 * n);
    ASSERT_TRUE(WaitUntil([&] { return c.HDMI_events() >= target; }, 60000));
  }
  // New file and Start on the panel; the heat file's path.
  QString Started_Heat(int panel, const QString& id) {
    Form_capture_multi_file& capture = root->Capture_Window();
    Heat_Panel_Controls& c = capture.Panels[static_cast<size_t>(panel)];
    c.Text_Heat_ID->setText(id);
    clock.Advance(2500);
    c.Command_newFile->click();
    c.Command_start->click();
    EXPECT_TRUE(root->Capture().Panel(panel).started) << dialogs.Last().toStdString();
    return root->Capture().Panel(panel).File_Path();
  }
  // A capture segment of the panel's heat with n frames or more.
  void Segment(int panel, int n) {
    Capture_Station& station = root->Capture();
    station.Handle_Capture_Start(panel);
    ASSERT_TRUE(station.Segment_Running()) << dialogs.Last().toStdString();
    Frames(n);
    station.Handle_Capture_End(panel);
  }
  // "Restart program", then Go! on the marathon start window.
  void Restart_And_Go() {
    root->Replay_Window()->item_restart->trigger();
    QCoreApplication::processEvents();
    Flush_Deletes();
    ASSERT_TRUE(root->Marathon_Start_Window()->isVisible());
    root->Marathon_Start_Window()->Command_Go->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(root->Replay_Window()->isVisible());
  }
  // Video Capture from the replay window.
  void Video_Capture() {
    root->Replay_Window()->item_video_capture->trigger();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  static QString Active_Heat(int panel) {
    QString ini = g_Program.Ini_File_Path;
    return Non_dependant::Read_Ini_String(QStringLiteral("active_heats"),
                                          QStringLiteral("Heat") + QString::number(panel), ini,
                                          QStringLiteral("N/A"));
  }

  SteppedCameraFactory cameras;
};

TEST_F(RestartProgram, TheCaptureWindowLoadedAgainShowsNoHeatOfBefore) {
  Form_capture_multi_file& capture = Capture_Measured();
  ASSERT_FALSE(HasFailure());
  Capture_Station& station = root->Capture();
  const std::vector<std::string> initial = Panels_Shown(capture);

  // Heat 12 recorded on panel A, an ID typed on panel B, the start PC link
  // on; then Ctrl+Finish on A, which replays the heat.
  const QString heat = Started_Heat(0, QStringLiteral("12"));
  ASSERT_FALSE(heat.isEmpty());
  Segment(0, 10);
  capture.Panels[1].Text_Heat_ID->setText(QStringLiteral("13"));
  station.Set_Active_heat(1);
  capture.Remote().Link().Set_Port(0);
  capture.item_tcp->trigger();
  ASSERT_TRUE(capture.Remote().Remote_Frame()->isVisibleTo(&capture));
  keys.Press(17);  // Ctrl
  capture.Panels[0].Command_Finish->click();
  keys.down.clear();
  QCoreApplication::processEvents();
  ASSERT_EQ(capture.Panels[0].Label_filename->text(), heat + QStringLiteral(" finished"));
  ASSERT_NE(Panels_Shown(capture), initial);
  Frm_results& results = *root->Results_Window();
  ASSERT_EQ(root->Replay().Current_File(), heat);
  ASSERT_FALSE(results.Lbl_heat->text().isEmpty());
  ASSERT_FALSE(root->Replay_Window()->Label_heatID->text().isEmpty());
  Flush_Deletes();

  Restart_And_Go();
  EXPECT_FALSE(root->Replay().File_Shown());
  EXPECT_FALSE(root->Replay_Window()->windowTitle().contains(QStringLiteral(".qd3")))
      << root->Replay_Window()->windowTitle().toStdString();
  EXPECT_TRUE(root->Replay_Window()->Label_heatID->text().isEmpty());
  EXPECT_TRUE(results.Lbl_heat->text().isEmpty()) << results.Lbl_heat->text().toStdString();
  dialogs.messages.clear();
  Video_Capture();
  ASSERT_TRUE(capture.isVisible());
  // Nothing was left started: no question.
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  const std::vector<std::string> shown = Panels_Shown(capture);
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(kv::Panel_Caption(int(i)).toStdString());
    EXPECT_EQ(shown[i], initial[i]);
  }
  EXPECT_EQ(station.Active_Capture_Heat(), 0);
  EXPECT_FALSE(capture.Remote().Remote_Frame()->isVisibleTo(&capture));
  EXPECT_FALSE(capture.item_tcp->isChecked());
  // The finished heat is still the last one to replay.
  EXPECT_EQ(Active_Heat(0), heat + QStringLiteral(" finished"));
}

// A heat started at the restart, or recording with its capture held: the
// capture window's unload ends the segment with its header, the heat stays
// "started" in the settings, and the next Video Capture offers it back as
// after an abnormal end; it then goes on into the same file.
TEST_F(RestartProgram, AHeatStartedOrRecordingLosesNothingAndIsOfferedBack) {
  Form_capture_multi_file* capture = &Capture_Measured();
  ASSERT_FALSE(HasFailure());
  Capture_Station& station = root->Capture();
  for (const bool recording : {false, true}) {
    SCOPED_TRACE(recording ? "recording" : "started");
    const QString id = recording ? QStringLiteral("22") : QStringLiteral("21");
    const QString heat = Started_Heat(0, id);
    ASSERT_FALSE(heat.isEmpty());
    const int32_t start_local = station.Panel(0).start_local;
    ASSERT_NE(start_local, 0);
    Segment(0, 6);
    int32_t written = Read_File(heat).header_frames;
    if (recording) {
      station.Handle_Capture_Start(0, kv::Capture_Holder::Switch);
      Frames(5);
      ASSERT_TRUE(station.Segment_Running());
      written += station.Frames_Written();
    }
    ASSERT_GE(written, 6);

    Restart_And_Go();
    EXPECT_FALSE(station.Segment_Running());
    const File_Facts after = Read_File(heat);
    ASSERT_TRUE(after.open);
    EXPECT_EQ(after.header_frames, written);
    EXPECT_EQ(after.calculated_frames, written);
    EXPECT_EQ(after.events.size(), size_t(written));
    EXPECT_EQ(after.segments, recording ? 2 : 1);
    EXPECT_EQ(after.start_local, start_local);
    EXPECT_TRUE(Active_Heat(0).contains(QStringLiteral(",started,")))
        << Active_Heat(0).toStdString();

    dialogs.messages.clear();
    dialogs.answers = {kv::vbOK};
    Video_Capture();
    capture = &root->Capture_Window();
    ASSERT_TRUE(capture->isVisible());
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.front().text, kv::Recovery_Question());
    const Heat_Panel_Controls& a = capture->Panels[0];
    EXPECT_EQ(a.Label_filename->text(), heat);
    EXPECT_EQ(a.Label_filename->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(a.Text_Heat_ID->text(), id);
    EXPECT_EQ(a.Label_start_time->text(), Non_dependant::Display_Time_Of_Day(start_local));

    // Taken back, it records on into its own file and is finished.
    ASSERT_TRUE(cameras.camera && station.Capture() && station.Capture()->Is_Running());
    cameras.camera->Step(262);
    ASSERT_TRUE(WaitUntil([&] { return station.Capture()->Running_Fps() > 0; }, 60000));
    Segment(0, 4);
    capture->Panels[0].Command_Finish->click();
    const File_Facts finished = Read_File(heat);
    EXPECT_GE(finished.header_frames, written + 4);
    EXPECT_EQ(finished.calculated_frames, finished.header_frames);
    EXPECT_EQ(finished.start_local, start_local);
    EXPECT_EQ(Active_Heat(0), heat + QStringLiteral(" finished"));
  }
  capture->Form_QueryUnload();
}

}  // namespace
}  // namespace kvtest
