// "Restart program" from the replay window, with heats of the capture
// window: loaded again, no window shows a heat of before, and a heat left
// started (or still recording) loses nothing and is offered back.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "app/composition_root.h"
#include "capture/cls_capture_hdmi.h"
#include "capturewindow/active_heat_recovery.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/form_capture_multi_file.h"
#include "capturewindow/remote_inputs.h"
#include "capturewindow/tcp_link.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/time_utils.h"
#include "coreui/settings_window.h"
#include "marathon/form_hdmi_marathon_startup.h"
#include "marathon/form_kavelund_marathon.h"
#include "marathon/frm_kavelund_marathon_settime.h"
#include "platform/synthetic_camera.h"
#include "program_fixture.h"
#include "replay/frm_kanot_2.h"
#include "results/export_panel.h"
#include "results/frm_results.h"
#include "results/lane_results.h"
#include "results/results_state.h"
#include "results/start_correction_panel.h"
#include "support/capture_fakes.h"
#include "support/file_bytes.h"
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

class RestartProgram : public CameraProgramRun {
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
  // New file and Start on the panel; the heat file's path.
  QString Started_Heat(int panel, const QString& id) {
    Form_capture_multi_file& capture = root->Capture_Window();
    Heat_Panel_Controls& c = capture.Panels[static_cast<size_t>(panel)];
    c.Text_Heat_ID->setText(id);
    clock.Advance(2500);
    c.Command_newFile->click();
    c.Command_start->click();
    // Shown once the writer has the file, then the start, on the disk.
    EXPECT_TRUE(WaitUntil(
        [&] {
          return !root->Capture().Create_Pending(panel) && !root->Capture().Start_Pending(panel);
        },
        60000));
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
  // The heat written and opened from the command line in the replay window;
  // false (with the failure recorded) where it is not shown.
  bool Heat_From_Command_Line(const Heat_Plan& plan, const QString& heat) {
    if (!Write_Heat(heat, plan)) return false;
    Form_Kavelund_Full_Startup* start = Start({"kavelund", heat});
    EXPECT_NE(start, nullptr);
    if (!start) return false;
    View_Recordings(start);
    QCoreApplication::processEvents();
    return true;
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

// The heat of the command line, closed or still open at the restart: the
// windows loaded again show no heat, and its start is not shown either.
class RestartAfterCommandLine : public RestartProgram,
                                public ::testing::WithParamInterface<bool> {};

TEST_P(RestartAfterCommandLine, TheHeatOfTheCommandLineDoesNotComeBack) {
  Heat_Plan plan;
  plan.heat_id = QStringLiteral("K1 200m Heat 3");
  plan.start_local = 36000000;  // 10:00:00
  const QString heat = dir.path() + QStringLiteral("/heat3.qd3");
  ASSERT_TRUE(Heat_From_Command_Line(plan, heat));
  Frm_kanot_2& w = *root->Replay_Window();
  Frm_results& results = *root->Results_Window();
  ASSERT_TRUE(root->Replay().File_Shown());
  ASSERT_EQ(results.Lbl_heat->text(), plan.heat_id);
  ASSERT_EQ(results.Frm_time_select->Lbl_hms[0]->text(), QStringLiteral("10"));
  if (GetParam()) w.item_close_Click();

  Restart_And_Go();
  EXPECT_FALSE(root->Replay().File_Shown());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Kavelund Video Replay "));
  EXPECT_TRUE(w.Label_heatID->text().isEmpty()) << w.Label_heatID->text().toStdString();
  EXPECT_TRUE(results.Lbl_heat->text().isEmpty()) << results.Lbl_heat->text().toStdString();
  EXPECT_EQ(results.Frm_time_select->Lbl_hms[0]->text(), QStringLiteral("00"));
}

INSTANTIATE_TEST_SUITE_P(ClosedOrOpen, RestartAfterCommandLine, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "ClosedFirst" : "OpenAtTheRestart");
                         });

// A judged heat exported, then "Restart program" and Go!: the export panel
// holds no heat of before either. Its note is gone, both formats have
// nothing to export, and the good export of before stays as it was.
TEST_F(RestartProgram, AnExportAfterTheRestartHasNothingToExportAndKeepsTheOneBefore) {
  g_Results = {};
  kvres::Reset_Results_State();
  const QString out = dir.path() + QStringLiteral("/out");
  ASSERT_TRUE(QDir().mkpath(out));
  Preset("Canoe", "export_folder", out);
  Heat_Plan plan;
  plan.heat_id = QStringLiteral("H7");
  plan.start_local = 48701000;  // 13:31:41
  const QString heat = dir.path() + QStringLiteral("/Regatta HeatH7_1.qd3");
  ASSERT_TRUE(Heat_From_Command_Line(plan, heat));
  Frm_kanot_2& w = *root->Replay_Window();
  auto* panel = root->Results_Window()->findChild<kvres::Export_Panel*>();
  ASSERT_NE(panel, nullptr);
  w.Show_Position(3);
  QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier);
  QCoreApplication::sendEvent(w.Slider_play, &three);
  ASSERT_EQ(panel->Shown_Results().rows.size(), 1u);
  panel->Cmd_export->click();
  const QString csv = out + QStringLiteral("/KV_Result_HeatH7.csv");
  const QByteArray exported = File_Bytes(csv);
  // The heat's facts: its ID, creation date and start.
  ASSERT_TRUE(exported.contains(";H7;20") && exported.contains(";13:31:41;"))
      << dialogs.Last().toStdString() << exported.constData();
  ASSERT_FALSE(panel->Frm_export_mess->isHidden());

  Restart_And_Go();
  EXPECT_TRUE(panel->Frm_export_mess->isHidden());
  EXPECT_TRUE(panel->Shown_Results().rows.empty());
  for (int format : {1, 2}) {
    SCOPED_TRACE(format == 1 ? "CSV" : "XML");
    panel->Opt_exp_format[size_t(format)]->click();
    dialogs.messages.clear();
    panel->Cmd_export->click();
    EXPECT_EQ(dialogs.Last(), "Nothing to export!");
    EXPECT_TRUE(panel->Frm_export_mess->isHidden());
  }
  EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"KV_Result_HeatH7.csv"});
  EXPECT_EQ(File_Bytes(csv), exported);
  g_Results = {};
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
      // The camera's last steps taken too: a picture still waiting for the
      // UI thread at the restart is recorded before the segment ends.
      kv::CaptureComponent& camera = station.Capture()->Capture_Component().Component();
      ASSERT_TRUE(WaitUntil(
          [&] { return cameras.camera->PendingSteps() == 0 && !camera.SinkBusy(); }, 60000));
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
    // Left by the restart, and said so: no abnormal shutdown is claimed.
    EXPECT_TRUE(dialogs.messages.front().text.startsWith(QStringLiteral(
        "Kavelund has found one or more heats still started when the program was restarted.")))
        << dialogs.messages.front().text.toStdString();
    EXPECT_FALSE(dialogs.messages.front().text.contains(QStringLiteral("abnormal")));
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
    // Recorded finished once the writer has the heat on the disk.
    EXPECT_TRUE(WaitUntil([&] { return !station.Finish_Pending(0); }, 60000));
    EXPECT_EQ(Active_Heat(0), heat + QStringLiteral(" finished"));
  }
  capture->Form_QueryUnload();
}

// What the replay window's control column shows, one line a control, and
// which of the mode's windows are shown.
std::string Mode_Layout_Shown(Composition_Root& root) {
  Frm_kanot_2& w = *root.Replay_Window();
  QStringList shown;
  const auto rect = [](const QWidget* c) {
    const QRect g = c->geometry();
    return QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
  };
  for (QWidget* c : w.Frame_Controls->findChildren<QWidget*>()) {
    if (c->objectName().isEmpty()) continue;
    QString line = c->objectName() +
                   (c->isVisibleTo(&w) ? QStringLiteral(" shown ") : QStringLiteral(" hidden "));
    if (auto* label = qobject_cast<QLabel*>(c))
      line += QStringLiteral("\"") + label->text() + QStringLiteral("\" ");
    if (auto* frame = qobject_cast<QGroupBox*>(c))
      line += QStringLiteral("\"") + frame->title() + QStringLiteral("\" ");
    line += QString::number(c->font().pointSizeF()) + u' ' + rect(c);
    shown.append(line);
  }
  shown.sort();
  shown.append(QStringLiteral("column ") + rect(w.Frame_Controls));
  shown.append(QStringLiteral("window width ") + QString::number(w.width()));
  shown.append(QStringLiteral("results ") + QString::number(root.Results_Window()->isVisible()));
  shown.append(QStringLiteral("registration ") +
               QString::number(root.Marathon_Registration()->isVisible()));
  shown.append(QStringLiteral("set time ") +
               QString::number(root.Marathon_Set_Time()->isVisible()));
  return shown.join(u'\n').toStdString();
}

// Mode switches by the real road: "Restart program", "Change parameters" on
// the marathon start window, the mode chosen in the settings window, Close,
// and Go!, which takes the first click after the settings window closes.
// Each restart is logged, and every window takes the mode set: the column of
// the other mode, and the first mode's column again as before.
class RestartModes : public RestartProgram, public ::testing::WithParamInterface<bool> {
 protected:
  void Restart_Into(bool marathon) {
    root->Replay_Window()->item_restart->trigger();
    QCoreApplication::processEvents();
    Flush_Deletes();
    Form_HDMI_marathon_Startup& start = *root->Marathon_Start_Window();
    ASSERT_TRUE(start.isVisible());
    // The picture show ends in the saved settings with Go!.
    ASSERT_TRUE(WaitUntil([&] { return start.Frame_save_params->isVisible(); }, 60000));
    start.Command_Change_Params->click();
    Form_Kavelund_settings* settings = root->Settings_Window();
    ASSERT_NE(settings, nullptr);
    settings->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return settings->isActiveWindow(); }, 60000));
    settings->Option_mode[marathon ? 1 : 0]->click();
    settings->Command_settings_Close->click();
    ASSERT_EQ(kv::Station().Marathon_Mode, marathon);
    // Back in the start window (the desktop gives it the focus, or the
    // click on Go! does): Go! stays for that first click.
    start.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return start.isActiveWindow(); }, 60000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(start.Command_Go->isVisible());
    ASSERT_FALSE(start.Show().Running());
    start.Command_Go->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(root->Replay_Window()->isVisible());
  }
};

TEST_P(RestartModes, EveryWindowTakesTheModeSetAtTheRestart) {
  const bool marathon = GetParam();
  Preset(QStringLiteral("settings"), QStringLiteral("operatingmode"),
         QString::fromLatin1(kv::kOperatingModes[marathon ? 1 : 0]));
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  View_Recordings(start);
  QCoreApplication::processEvents();
  Frm_kanot_2& w = *root->Replay_Window();
  ASSERT_TRUE(w.isVisible());
  ASSERT_EQ(kv::Station().Marathon_Mode, marathon);
  const qsizetype lines_before = Event_Lines().size();
  // The mode's windows as Go! on the marathon start window shows them.
  Restart_Into(marathon);
  ASSERT_FALSE(HasFailure());
  const std::string first = Mode_Layout_Shown(*root);

  Restart_Into(!marathon);
  ASSERT_FALSE(HasFailure());
  // The other mode's column: the marathon shape hides what only a sprint shows.
  for (QWidget* c : std::initializer_list<QWidget*>{
           w.Chk_Show_lanemarks, w.Chk_Flip_Lanemarks, w.lbl_starttime, w.Label_start_time,
           w.Label_Delta_time, w.Lbl_delta_time, w.Cmd_play}) {
    SCOPED_TRACE(c->objectName().toStdString());
    EXPECT_EQ(c->isVisibleTo(&w), marathon);
  }
  EXPECT_EQ(w.Label_elapsed_time->text(),
            marathon ? QStringLiteral("Elapsed time") : QStringLiteral("Clock time"));
  EXPECT_EQ(w.Lbl_heatID->text(), marathon ? QStringLiteral("Heat ID") : QStringLiteral("File ID"));
  EXPECT_EQ(w.Frm_time->title(), marathon ? QStringLiteral("Time") : QStringLiteral("Video file"));
  EXPECT_EQ(root->Marathon_Registration()->isVisible(), !marathon);
  EXPECT_EQ(root->Marathon_Set_Time()->isVisible(), !marathon);
  EXPECT_NE(Mode_Layout_Shown(*root), first);

  Restart_Into(marathon);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(Mode_Layout_Shown(*root), first);

  const QStringList restarts =
      Event_Lines().mid(lines_before).filter(QStringLiteral("Kavelund Restart program"));
  EXPECT_EQ(restarts.size(), 3) << Event_Lines().mid(lines_before).join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(FromEachMode, RestartModes, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Marathon" : "Sprint");
                         });

}  // namespace
}  // namespace kvtest
