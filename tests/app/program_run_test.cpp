// The program as its composition root puts it together: the start-up window
// loads the replay window hidden (which opens the command-line heat), "View
// recordings" shows it, Exit closes it again or leaves it running, and what
// is not built yet says so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QTcpSocket>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "app/composition_root.h"
#include "capture/cls_capture_hdmi.h"
#include "capture/form_autotest.h"
#include "capture/form_qd3_timing.h"
#include "capture/form_select_video.h"
#include "capture/frm_fullscreen.h"
#include "capture/live_preview.h"
#include "capturewindow/active_heat_recovery.h"
#include "capturewindow/capture_names.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/form_capture_multi_file.h"
#include "capturewindow/remote_inputs.h"
#include "capturewindow/status_timer.h"
#include "capturewindow/tcp_link.h"
#include "core/program_end.h"
#include "core/settings_store.h"
#include "core/time_utils.h"
#include "coreui/about_window.h"
#include "coreui/qt_dialogs.h"
#include "coreui/settings_window.h"
#include "coreui/shutdown.h"
#include "coreui/startup_window.h"
#include "imaging/overlay.h"
#include "marathon/form_hdmi_marathon_startup.h"
#include "platform/synthetic_camera.h"
#include "program_fixture.h"
#include "replay/replay_picture.h"
#include "results/export_panel.h"
#include "results/frm_results.h"
#include "results/header_write.h"
#include "results/results_state.h"
#include "results/start_correction_panel.h"
#include "support/capture_fakes.h"
#include "support/replay_fixture.h"
#include "support/startup_fixture.h"
#include "videofile/video_file_handler.h"

namespace kvtest {
namespace {

// One road through a real dialog (the desktop's dialog service, not the
// scripted one) under the program's own event loop: the road runs, the
// dialog is answered as an operator would (a message box by the button of
// this role, any other dialog by Cancel) and the test then ends the run
// itself with 42. An earlier end (the desktop's last-window rule) returns 0.
int Run_Road_Under_Event_Loop(const std::function<void()>& road, QMessageBox::ButtonRole answer) {
  kv::DialogProvider* scripted = &kv::Dialogs();
  kv::SetDialogs(&kv::DesktopDialogs());
  QTimer operator_hand, end_of_test, nobody_answered;
  end_of_test.setSingleShot(true);
  QObject::connect(&end_of_test, &QTimer::timeout, [] { QCoreApplication::exit(42); });
  nobody_answered.setSingleShot(true);
  QObject::connect(&nobody_answered, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
  operator_hand.setInterval(20);
  QObject::connect(&operator_hand, &QTimer::timeout, [&operator_hand, &end_of_test, answer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    operator_hand.stop();
    // The closed dialog's own events run before the test ends the run.
    end_of_test.start(200);
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == answer) return b->click();
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
  QTimer::singleShot(0, &operator_hand, [&] {
    operator_hand.start();
    road();
  });
  nobody_answered.start(20000);
  const int code = QApplication::exec();
  kv::SetDialogs(scripted);
  return code;
}

struct Road {
  const char* what;
  std::function<void()> go;
  QMessageBox::ButtonRole answer;
};

TEST_F(ProgramRun, ViewRecordingsShowsTheCommandLineHeat) {
  const QString heat = dir.path() + "/heat 3.qd3";
  ASSERT_TRUE(Write_Heat(heat, Heat_Plan{}));
  Form_Kavelund_Full_Startup* start = Start({"kavelund", "\"" + heat + "\""});
  ASSERT_NE(start, nullptr);
  Frm_kanot_2& w = (*root->Replay_Window());
  EXPECT_TRUE(w.Loaded());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(root->Replay().Current_File(), heat);
  EXPECT_EQ(w.Lbl_Frame_size->text(), "440*1080");

  View_Recordings(start);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(root->Startup_Window(), nullptr);
  EXPECT_GT(g_Current_File.Max_Picture_Height, 0);
  const double s = w.Picture_Scale;
  EXPECT_LT(s, 1.0);
  bool white = false;
  for (int dx = -3; dx <= 3; ++dx) {
    const QColor c = w.Picture_large->Picture().pixelColor(int(200 * s) + dx, int(500 * s));
    white = white || (c.red() > 200 && c.green() > 200 && c.blue() > 200);
  }
  EXPECT_TRUE(white);
}

// The program's first settings read (a window's place, before the start-up
// window is made) runs the initialisation: the start-up window still shows
// the saved quality, the one the camera's JPEGs are made with.
TEST_F(ProgramRun, TheStartUpWindowShowsTheSavedJpegQuality) {
  Preset("settings", "initial_q", "85");
  // As the program starts: the settings file is found by the first read.
  const QString ini = g_Program.Ini_File_Path;
  g_Program.Ini_File_Path.clear();
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  EXPECT_EQ(g_Program.Ini_File_Path, ini);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(kv::Station().JPEG_Quality, 85);
  EXPECT_TRUE(start->Option_quality[2]->isChecked());
  EXPECT_FALSE(start->Option_quality[1]->isChecked());
}

TEST_F(ProgramRun, ALaneKeyIsListedInTheDockedResultsWindowAndTheExitKeepsItsPlace) {
  ASSERT_FALSE(Heat_Shown_From_Command_Line().isEmpty());
  Frm_kanot_2& w = (*root->Replay_Window());
  Frm_results* results = root->Results_Window();
  ASSERT_NE(results, nullptr);
  EXPECT_TRUE(results->isVisible());
  // Docked at the right edge, as far as the screen has room for it.
  const QRect work = results->screen()->availableGeometry();
  EXPECT_EQ(results->x(), std::min(w.frameGeometry().right() + 1,
                                   work.right() + 1 - results->frameGeometry().width()));
  EXPECT_TRUE(work.contains(results->frameGeometry()));
  EXPECT_EQ(results->Lbl_heat->text(), "H12");

  w.Show_Position(3);
  QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier);
  QCoreApplication::sendEvent(w.Slider_play, &three);
  EXPECT_EQ(results->Lbl_result_lane[0]->text(), "3");
  EXPECT_EQ(results->Lbl_result_delta_time[0]->text(), "+0,00");
  w.Show_Position(1);
  results->Lbl_result_rank_MouseDown(0);
  EXPECT_EQ(w.Slider_play->value(), 3) << "the place click shows lane 3's finish";

  // The export panel sits in the results window with the rows shown.
  auto* panel = results->findChild<kvres::Export_Panel*>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Shown_Results().rows.size(), 1u);
  // "Print results" reaches the printing: the preview shows the page.
  results->item_print_results->trigger();
  QWidget* preview = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->windowTitle() == QStringLiteral("Printer preview")) preview = top;
  ASSERT_NE(preview, nullptr);
  preview->close();

  dialogs.answers = {kv::vbOK};
  w.item_exit->trigger();
  QString ini = g_Program.Ini_File_Path;
  EXPECT_TRUE(Non_dependant::Read_Ini_String("windowpos", "Frm_results", ini, "").endsWith(",0,0"));
  g_Results = {};
}

// Specials, "Set heat ID" on a judged heat: once the header holds the new ID,
// the replay window's label, the results window and both exports use it; a
// write the file refuses changes nothing shown.
TEST_F(ProgramRun, ASetHeatIdIsShownAndExportedAtOnceAndARefusedOneChangesNothing) {
  const QString heat = Heat_Shown_From_Command_Line();
  ASSERT_FALSE(heat.isEmpty());
  Frm_kanot_2& w = *root->Replay_Window();
  Frm_results& results = *root->Results_Window();
  auto* panel = results.findChild<kvres::Export_Panel*>();
  ASSERT_NE(panel, nullptr);
  w.Show_Position(3);
  QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier);
  QCoreApplication::sendEvent(w.Slider_play, &three);
  ASSERT_EQ(w.Label_heatID->text(), "H12");
  ASSERT_EQ(results.Lbl_heat->text(), "H12");

  dialogs.inputs = {QStringLiteral("H8")};
  w.item_set_heat_id->trigger();
  ASSERT_EQ(root->Replay().File().Heat_ID(1), "H8") << dialogs.Last().toStdString();
  EXPECT_EQ(w.Label_heatID->text(), "H8");
  EXPECT_EQ(results.Lbl_heat->text(), "H8");
  EXPECT_EQ(results.Lbl_result_lane[0]->text(), "3");
  EXPECT_EQ(panel->Shown_Results().heat_label, "H8");
  g_Results_State.Export_Folder = dir.path();
  panel->Opt_exp_format[1]->click();
  panel->Cmd_export->click();
  QFile csv(dir.path() + "/KV_Result_HeatH8.csv");
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << dialogs.Last().toStdString();
  EXPECT_EQ(csv.readLine().split(';').value(1), "H8");
  panel->Opt_exp_format[2]->click();
  panel->Cmd_export->click();
  QFile xml(dir.path() + "/KV_Result_HeatH8.xml");
  ASSERT_TRUE(xml.open(QIODevice::ReadOnly)) << dialogs.Last().toStdString();
  EXPECT_TRUE(xml.readAll().contains("<heat id=\"H8\""));

  // The file made read-only: the header keeps H8, and so does every window.
  ASSERT_TRUE(QFile::setPermissions(heat, QFileDevice::ReadOwner));
  dialogs.inputs = {QStringLiteral("H9")};
  w.item_set_heat_id->trigger();
  QFile::setPermissions(heat, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(dialogs.Last(), kvres::kFileReadOnly);
  EXPECT_EQ(root->Replay().File().Heat_ID(1), "H8");
  EXPECT_EQ(w.Label_heatID->text(), "H8");
  EXPECT_EQ(results.Lbl_heat->text(), "H8");
  EXPECT_EQ(panel->Shown_Results().heat_label, "H8");
  g_Results = {};
}

TEST_F(ProgramRun, ExitCancelledKeepsTheWindowAndConfirmedClosesIt) {
  const QString heat = dir.path() + "/heat.qd3";
  ASSERT_TRUE(Write_Heat(heat, Heat_Plan{}));
  Form_Kavelund_Full_Startup* start = Start({"kavelund", heat});
  ASSERT_NE(start, nullptr);
  View_Recordings(start);
  Frm_kanot_2& w = (*root->Replay_Window());
  ASSERT_TRUE(w.isVisible());

  dialogs.answers = {kv::vbCancel};
  w.item_exit->trigger();
  EXPECT_TRUE(dialogs.Shown("Exiting Kavelund_HDMI, are you sure?"));
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(root->Replay().File().File_open());
  EXPECT_TRUE(quits.empty());

  dialogs.answers = {kv::vbOK};
  w.item_exit->trigger();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.Loaded());
  EXPECT_FALSE(root->Replay().File().File_open());
  EXPECT_EQ(quits, std::vector<int>{0});
  // The window's place is kept for the next run.
  QString ini = g_Program.Ini_File_Path;
  EXPECT_NE(Non_dependant::Read_Ini_String("windowpos", "Frm_kanot_2", ini, ""), "N/A");
}

TEST_F(ProgramRun, TheStartUpMenuRequestsAreAnswered) {
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  // The source selection comes from the start-up menu and from the
  // settings window.
  start->item_select_source->trigger();
  ASSERT_NE(root->Source_Selection(), nullptr);
  EXPECT_TRUE(root->Source_Selection()->isVisible());
  root->Source_Selection()->hide();
  start->item_new_settings->trigger();
  ASSERT_TRUE(root->Settings_Window());
  EXPECT_TRUE((*root->Settings_Window()).isVisible());
  (*root->Settings_Window()).Command_select_video->click();
  EXPECT_TRUE(root->Source_Selection()->isVisible());
  // Closed with its close box the settings window unloads; made again, its
  // request is answered again.
  root->Source_Selection()->hide();
  root->Settings_Window()->close();
  Flush_Deletes();
  EXPECT_EQ(root->Settings_Window(), nullptr);
  start->item_new_settings->trigger();
  ASSERT_NE(root->Settings_Window(), nullptr);
  root->Settings_Window()->Command_select_video->click();
  EXPECT_TRUE(root->Source_Selection()->isVisible());

  // The header test makes its heat in the data folder.
  start->item_qd3_header_test->trigger();
  EXPECT_TRUE(QFile::exists(data.File(QStringLiteral("testfile.qd3"))));

  // The about box names the image layer; Ctrl with a click on its company
  // picture reveals the replay window's "Specials" menu.
  start->item_about->trigger();
  frmAbout* about = root->About_Box();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->Lbl_OrvoGraphics->text().startsWith(
      QStringLiteral("OrvoGraphics: kv imaging 6.1.59, Qt ")));
  keys.down.insert(17);
  about->Picture_company_Click();
  EXPECT_TRUE((*root->Replay_Window()).menu_specials->menuAction()->isVisible());
}

// New heats take the live preview's lanes, from the settings, whatever heat
// the replay window shows.
TEST_F(ProgramRun, TheReplayedHeatsLanesStayWithTheReplay) {
  const QString heat = dir.path() + "/heat.qd3";
  ASSERT_TRUE(Write_Heat(heat, Heat_Plan{}));
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  View_Recordings(start);
  Frm_kanot_2& w = *root->Replay_Window();
  w.item_video_capture->trigger();
  QCoreApplication::processEvents();
  ASSERT_TRUE(root->Capture_Window().isVisible());
  EXPECT_EQ(&root->Capture().Heat_View(), &root->Preview().View());
  EXPECT_EQ(root->Capture().Heat_View().Lane_Objects.Count(), 16);
  const int32_t settings_y = root->Capture().Heat_View().Lane_Objects.Item(2).Y();
  root->Capture_Window().item_view_recording_Click();
  QCoreApplication::processEvents();
  w.Handle_Open_File(heat);
  ASSERT_EQ(root->Replay().View().Lane_Objects.Count(), 3);
  EXPECT_EQ(root->Capture().Heat_View().Lane_Objects.Count(), 16);
  EXPECT_EQ(root->Capture().Heat_View().Lane_Objects.Item(2).Y(), settings_y);
  EXPECT_NE(root->Replay().View().Lane_Objects.Item(2).Y(), settings_y);
}

TEST_F(ProgramRun, VideoCaptureGoesToTheCaptureWindowAndItsReplayItemComesBack) {
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  View_Recordings(start);
  Frm_kanot_2& w = (*root->Replay_Window());
  ASSERT_TRUE(w.isVisible());
  w.item_video_capture->trigger();
  QCoreApplication::processEvents();
  Form_capture_multi_file& capture = root->Capture_Window();
  EXPECT_TRUE(capture.isVisible());
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(capture.windowTitle().startsWith(QStringLiteral("Kavelund Capture multi-file ")));
  // "Video preview" opens the live preview and closes it again, its check
  // mark following.
  capture.item_preview->trigger();
  EXPECT_TRUE(root->Preview().Video_Preview_Checked());
  EXPECT_TRUE(capture.item_preview->isChecked());
  ASSERT_NE(root->Preview().Window(), nullptr);
  EXPECT_TRUE(root->Preview().Window()->isVisible());
  capture.item_preview->trigger();
  EXPECT_FALSE(root->Preview().Video_Preview_Checked());
  EXPECT_FALSE(capture.item_preview->isChecked());
  capture.item_view_recording_Click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.isVisible());
}

// A first start on a fresh data folder: the capture window reached from the
// replay window offers the source selection, says how to start a camera
// while none runs (Cancel included), and runs the camera chosen there.
TEST_F(ProgramRun, VideoCaptureWithNoCameraSavedOffersTheSelectionAndRunsTheChoice) {
  SteppedCameraFactory cameras;
  dialogs.answers = {kv::vbYes};  // the settings file is made
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  View_Recordings(start);
  ASSERT_LT(kv::Station().Capture_Video_Property.toDouble(), 0);
  Preset("Canoe", "save_folder1", dir.path());
  kv::Station().Crop_X = 120;
  kv::Station().Crop_Y = 200;
  dialogs.messages.clear();
  root->Replay_Window()->item_video_capture->trigger();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  Form_capture_multi_file& capture = root->Capture_Window();
  Capture_Station& station = root->Capture();
  ASSERT_TRUE(capture.isVisible());
  Form_select_Video* selection = root->Source_Selection();
  ASSERT_NE(selection, nullptr);
  EXPECT_TRUE(selection->isVisible());
  EXPECT_FALSE(station.Capture() && station.Capture()->Is_Running());
  EXPECT_EQ(capture.Label_notice->text(), kv::capwin::No_Camera_Text());
  // New file without a camera says so, and how to start one; the click on
  // the capture window brought it over the selection, which comes back in
  // front.
  capture.activateWindow();
  ASSERT_TRUE(WaitUntil([&] { return capture.isActiveWindow(); }, 60000));
  capture.Panels[0].Text_Heat_ID->setText(QStringLiteral("7"));
  capture.Panels[0].Command_newFile->click();
  EXPECT_EQ(dialogs.Last(), kv::capwin::No_Camera_Text());
  EXPECT_TRUE(station.Panel(0).file_caption.isEmpty());
  EXPECT_TRUE(WaitUntil([&] { return selection->isActiveWindow(); }, 60000));

  // Cancel: nothing runs and the window still says how to start a camera;
  // Restart camera offers the selection again.
  selection->Command_Cancel->click();
  EXPECT_FALSE(selection->isVisible());
  EXPECT_EQ(capture.Label_notice->text(), kv::capwin::No_Camera_Text());
  EXPECT_TRUE(capture.Label_notice->isVisibleTo(&capture));
  capture.item_restart_camera->trigger();
  EXPECT_TRUE(selection->isVisible());

  // The synthetic camera's row and Select Done: the camera runs.
  int row = -1;
  for (size_t i = 0; i < selection->Rows().size(); ++i)
    if (selection->Rows()[i].property_number == QStringLiteral("2")) row = static_cast<int>(i);
  ASSERT_GE(row, 0);
  selection->ListView_prop_ItemClick(selection->ListView_prop->topLevelItem(row));
  dialogs.messages.clear();
  selection->Command_select_done->click();
  QCoreApplication::processEvents();
  ASSERT_TRUE(station.Capture() && station.Capture()->Is_Running()) << dialogs.Last().toStdString();
  EXPECT_TRUE(g_Capture.Capturing);
  EXPECT_TRUE(capture.Activated_Once());
  EXPECT_FALSE(capture.Label_notice->isVisibleTo(&capture));
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();

  // Its frames give the rate, and New file makes the heat.
  auto* camera =
      dynamic_cast<kv::SyntheticCamera*>(&station.Capture()->Capture_Component().Component());
  ASSERT_NE(camera, nullptr);
  camera->Step(262);
  ASSERT_TRUE(WaitUntil([&] { return station.Capture()->Running_Fps() > 0; }, 60000));
  clock.Advance(2500);
  capture.Panels[0].Command_newFile->click();
  EXPECT_FALSE(station.Panel(0).file_caption.isEmpty()) << dialogs.Last().toStdString();
  capture.Form_QueryUnload();
}

// The top-level window of the program with this object name, or null.
QWidget* Window_Named(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name) return w;
  return nullptr;
}

TEST_F(ProgramRun, TheReplayWindowsToolsReachTheirWindows) {
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  View_Recordings(start);
  Frm_kanot_2& w = *root->Replay_Window();
  dialogs.messages.clear();
  w.item_file_properties->trigger();
  EXPECT_EQ(dialogs.Last(), "No file open!");
  const QString heat = dir.path() + "/Heat4_x.qd3";
  ASSERT_TRUE(Write_Heat(heat, Heat_Plan{}));
  w.Handle_Open_File(heat);
  w.item_file_properties->trigger();
  QWidget* properties = Window_Named("Form_properties");
  ASSERT_NE(properties, nullptr);
  EXPECT_TRUE(properties->isVisible());
  EXPECT_EQ(properties->findChild<QLabel*>("Label_FileName")->text(), heat);

  w.item_export_form->trigger();
  QWidget* frame_export = Window_Named("Frm_frame_export");
  ASSERT_NE(frame_export, nullptr);
  EXPECT_TRUE(frame_export->isVisible());
  w.item_export_form->trigger();
  EXPECT_FALSE(frame_export->isVisible());
  w.item_calibrate->trigger();
  ASSERT_NE(Window_Named("Form_calibrate"), nullptr);
  EXPECT_TRUE(Window_Named("Form_calibrate")->isVisible());

  // Help > About shows the about box.
  w.item_about->trigger();
  ASSERT_NE(root->About_Box(), nullptr);
  EXPECT_TRUE(root->About_Box()->isVisible());

  // "Give event name" is the name the capture window's box shows.
  dialogs.inputs = {QStringLiteral("Sprint cup")};
  w.item_ange_match->trigger();
  EXPECT_EQ(root->Capture_Window().Text_Event_name->text(), "Sprint cup");
}

TEST_F(ProgramRun, RestartProgramRunsOnInTheMarathonStartWindow) {
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  View_Recordings(start);
  Frm_kanot_2& w = *root->Replay_Window();
  ASSERT_TRUE(w.isVisible());
  const QString heat = dir.path() + "/Heat4_x.qd3";
  ASSERT_TRUE(Write_Heat(heat, Heat_Plan{}));
  w.Handle_Open_File(heat);
  Flush_Deletes();  // the start-up window gave way, as the event loop lets it
  w.item_restart->trigger();
  QCoreApplication::processEvents();
  Flush_Deletes();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(root->Results_Window()->isVisible());
  EXPECT_FALSE(root->Replay().File_Shown());
  // The program runs on in the marathon start window, whose Go! leads on.
  Form_HDMI_marathon_Startup& marathon = *root->Marathon_Start_Window();
  EXPECT_TRUE(marathon.isVisible());
  EXPECT_TRUE(marathon.windowTitle().startsWith(QStringLiteral("Kavelund/HDMI Start Form")));
  EXPECT_TRUE(ended.empty());
  marathon.Command_Go->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.isVisible());
}

// Every window goes with "Restart program": the results window loaded
// again lists no place, heat or start of the heat shown before.
TEST_F(ProgramRun, AfterRestartProgramTheResultsWindowShowsNoHeatOfBefore) {
  g_Results = {};
  kvres::Reset_Results_State();
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  View_Recordings(start);
  Frm_kanot_2& w = *root->Replay_Window();
  Frm_results& results = *root->Results_Window();
  const auto start_shown = [&results] {
    QString hms;
    for (QLabel* part : results.Frm_time_select->Lbl_hms) hms += part->text() + u' ';
    return hms;
  };
  const QString heat = dir.path() + "/Regatta Heat4_1.qd3";
  Heat_Plan plan;
  plan.start_local = 36000000 - 2000;  // 09:59:58,00
  ASSERT_TRUE(Write_Heat(heat, plan));
  w.Handle_Open_File(heat);
  w.Show_Position(3);
  QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier);
  QCoreApplication::sendEvent(w.Slider_play, &three);
  ASSERT_EQ(results.Lbl_result_lane[0]->text(), "3");
  ASSERT_EQ(results.Lbl_heat->text(), "H12");
  ASSERT_EQ(start_shown(), QStringLiteral("09 59 58 00 "));
  Flush_Deletes();

  w.item_restart->trigger();
  QCoreApplication::processEvents();
  Flush_Deletes();
  root->Marathon_Start_Window()->Command_Go->click();
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.isVisible());
  ASSERT_FALSE(root->Replay().File_Shown());
  EXPECT_TRUE(results.isVisible());
  EXPECT_TRUE(results.Lbl_heat->text().isEmpty()) << results.Lbl_heat->text().toStdString();
  for (QLabel* row : results.Lbl_result_lane) EXPECT_TRUE(row->text().isEmpty());
  for (QLabel* row : results.Lbl_result_time) EXPECT_TRUE(row->text().isEmpty());
  EXPECT_EQ(start_shown(), QStringLiteral("00 00 00 00 "));

  // Loaded again with the replay window, so the next restart takes it too.
  w.item_restart->trigger();
  QCoreApplication::processEvents();
  Flush_Deletes();
  EXPECT_TRUE(root->Marathon_Start_Window()->isVisible());
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(results.isVisible());
  g_Results = {};
}

TEST_F(ProgramRun, TheCaptureWindowOffersHeatsLeftStartedAndServesTheStartPc) {
  SteppedCameraFactory cameras;
  kv::SyntheticCamera*& camera = cameras.camera;
  Preset_Synthetic_Camera();
  // The last run ended with heat C started: its file holds the start.
  const QString left = dir.path() + "/left.qd3";
  Heat_Plan plan;
  plan.start_local = 36000000;
  ASSERT_TRUE(Write_Heat(left, plan));
  Preset("active_heats", "Heat2", left + QStringLiteral(",started,36000000,9,60000"));

  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  View_Recordings(start);
  // A crop that fits the synthetic camera's picture.
  kv::Station().Crop_X = 120;
  kv::Station().Crop_Y = 200;
  dialogs.answers = {kv::vbOK};
  (*root->Replay_Window()).item_video_capture->trigger();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  Form_capture_multi_file& capture = root->Capture_Window();
  Capture_Station& station = root->Capture();
  ASSERT_TRUE(capture.isVisible());
  ASSERT_FALSE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.messages.front().text, kv::Recovery_Question());
  // Left by an earlier run: possibly an abnormal shutdown.
  EXPECT_TRUE(dialogs.messages.front().text.startsWith(
      QStringLiteral("Kavelund has detected one or more started heats present at shutdown,\r\n"
                     "possibly following an abnormal shutdown of the program.")))
      << dialogs.messages.front().text.toStdString();
  EXPECT_EQ(capture.Panels[2].Label_filename->text(), left);
  EXPECT_EQ(capture.Panels[2].Text_Heat_ID->text(), QStringLiteral("9"));
  EXPECT_EQ(capture.Panels[2].Label_start_time->text(), QStringLiteral("10:00:00,00"));

  // Heat A, ID 12, started by the start PC.
  ASSERT_TRUE(station.Capture() && station.Capture()->Is_Running() && camera)
      << dialogs.Last().toStdString() << kv::Station().Capture_Video_Property.toStdString();
  camera->Step(262);  // limited to 25 a second, every second frame counts
  ASSERT_TRUE(WaitUntil([&] { return station.Capture()->Running_Fps() > 0; }, 60000));
  station.Set_Active_heat(0);
  capture.Panels[0].Text_Heat_ID->setText(QStringLiteral("12"));
  clock.Advance(2500);
  capture.Panels[0].Command_newFile->click();
  const QString heat = station.Panel(0).file_caption;
  ASSERT_FALSE(heat.isEmpty()) << dialogs.Last().toStdString();
  // Made on the writer's thread.
  ASSERT_TRUE(WaitUntil([&] { return !station.Create_Pending(0); }, 60000));
  capture.Remote().Link().Set_Port(0);
  capture.item_tcp->trigger();
  QTcpSocket pc;
  QByteArray received;
  QObject::connect(&pc, &QTcpSocket::readyRead, [&] { received += pc.readAll(); });
  pc.connectToHost(QHostAddress::LocalHost, capture.Remote().Link().Listening_Port());
  ASSERT_TRUE(WaitUntil([&] { return capture.Remote().Link().Connected(); }));
  auto ask = [&](const QByteArray& text) {
    received.clear();
    pc.write(text);
    pc.flush();
    WaitUntil([&] { return received.endsWith('%'); });
    return QString::fromLatin1(received);
  };
  auto matches = [](const QString& text, const char* pattern) {
    return QRegularExpression(QLatin1String(pattern)).match(text).hasMatch();
  };
  EXPECT_PRED2(matches, ask("Kavelund Ping%"), R"(^\d\d:\d\d:\d\d Ping ACK%$)");
  EXPECT_PRED2(matches, ask("Kavelund Start%"), R"(^\d\d:\d\d:\d\d Heat /12 /Started!%$)");
  cls_VideoFile_handler file;
  file.File_name(heat);
  file.Open_RGB_File();
  EXPECT_GE(file.Start_local_Mill_Time(1), 1);
  file.Close_File();

  capture.Remote().Timer().Update_Status();
  EXPECT_PRED2(matches, capture.Label_PC_Time->text(), R"(^\d\d:\d\d$)");
  EXPECT_EQ(capture.findChild<QLabel*>("Label_tcp_status")->text(), QStringLiteral("Connected"));
  EXPECT_EQ(dialogs.messages.size(), 1u) << dialogs.Last().toStdString();
  pc.abort();
  capture.Form_QueryUnload();
}

TEST_F(ProgramRun, ClosingADialogNeverEndsTheRunWhateverWindowIsShown) {
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  ASSERT_TRUE(start->isVisible());
  const Road startup_roads[] = {
      {"start-up window: Exit, Cancel", [start] { start->item_exit->trigger(); },
       QMessageBox::RejectRole},
      {"start-up window: Enter custom crop, Cancel", [start] { start->Command_custom->click(); },
       QMessageBox::RejectRole},
  };
  for (const Road& road : startup_roads) {
    SCOPED_TRACE(road.what);
    EXPECT_EQ(Run_Road_Under_Event_Loop(road.go, road.answer), 42);
    EXPECT_TRUE(start->isVisible());
  }

  // "View recordings": the start-up window gives way, the replay window is
  // the only one shown.
  View_Recordings(start);
  Flush_Deletes();
  Frm_kanot_2& w = (*root->Replay_Window());
  ASSERT_TRUE(w.isVisible());
  ASSERT_EQ(root->Startup_Window(), nullptr);
  g_Capture.Last_Captured_File = QStringLiteral("N/A");
  const Road replay_roads[] = {
      {"Exit, Cancel", [&w] { w.item_exit->trigger(); }, QMessageBox::RejectRole},
      {"Open File, Cancel", [&w] { w.item_open->trigger(); }, QMessageBox::RejectRole},
      {"Open last Finished heat, OK", [&w] { w.item_open_last->trigger(); },
       QMessageBox::AcceptRole},
  };
  for (const Road& road : replay_roads) {
    SCOPED_TRACE(road.what);
    EXPECT_EQ(Run_Road_Under_Event_Loop(road.go, road.answer), 42);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(g_Program.Program_Ending);
  }
  EXPECT_TRUE(quits.empty());

  // Exit, confirmed, still ends the run, with 0, the program's own way.
  kv::Set_Ending(nullptr);
  EXPECT_EQ(Run_Road_Under_Event_Loop([&w] { w.item_exit->trigger(); }, QMessageBox::AcceptRole),
            0);
  kv::Set_Ending(&ending);
  EXPECT_FALSE(w.isVisible());
}

// The program started on a heat of 25 frames 40 ms apart, viewed in the
// replay window.
class HeatReplayed : public ProgramRun {
 protected:
  Frm_kanot_2* Replay_Heat() {
    Heat_Plan plan;
    plan.frames = 25;
    if (!Write_Heat(heat, plan)) return nullptr;
    Form_Kavelund_Full_Startup* start = Start({"kavelund", heat});
    if (!start) return nullptr;
    View_Recordings(start);
    return root->Replay_Window();
  }
  const QString heat = dir.path() + "/Regatta Heat6.qd3";
};

TEST_F(HeatReplayed, CtrlPPlaysTheHeatToItsEndAtTheRecordedPaceAndAKeyStopsIt) {
  Frm_kanot_2* replay = Replay_Heat();
  ASSERT_NE(replay, nullptr);
  Frm_kanot_2& w = *replay;
  ASSERT_TRUE(w.isVisible());
  ASSERT_EQ(w.item_play->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  QElapsedTimer t;
  auto run_while_playing = [&](int limit_ms) {
    while (!w.Cmd_play->isEnabled() && t.elapsed() < limit_ms)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  };
  t.start();
  w.item_play->trigger();
  EXPECT_FALSE(w.Cmd_play->isEnabled());
  run_while_playing(5000);
  EXPECT_GE(t.elapsed(), 1000);
  EXPECT_EQ(w.Slider_play->value(), 50);
  EXPECT_EQ(w.Lbl_frameno->text(), "0050");

  // The Play button plays it again; Space stops it where it is.
  t.start();
  w.Cmd_play->click();
  run_while_playing(300);
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QCoreApplication::sendEvent(w.Slider_play, &space);
  EXPECT_TRUE(w.Cmd_play->isEnabled());
  EXPECT_LT(w.Slider_play->value(), 50);
  EXPECT_EQ(w.Lbl_frameno->text(), Replay_Timing::Frame_Number_Text(w.Slider_play->value()));
}

// The replay window's diagnostics reach the capture diagnostics' windows:
// the file timing report and the self-test.
TEST_F(HeatReplayed, TimingAnalyzeAndAutotestShowTheDiagnosticsWindows) {
  Frm_kanot_2* replay = Replay_Heat();
  ASSERT_NE(replay, nullptr);
  Frm_kanot_2& w = *replay;
  Form_QD3_Timing& timing = root->Timing_Window();
  w.item_timing_analyze->trigger();
  ASSERT_TRUE(timing.isVisible());
  EXPECT_EQ(timing.Label_filename->text(), heat);
  EXPECT_TRUE(timing.Label_File_info->text().startsWith(QStringLiteral("25 frames, ")));
  EXPECT_TRUE(timing.Label_timing_diff->text().startsWith(
      QStringLiteral("Timing differences (High/low/last) = ")));
  w.item_autotest->trigger();
  EXPECT_TRUE(root->Autotest_Window().isVisible());
}

}  // namespace
}  // namespace kvtest
