// Form_capture_multi_file: loading, activation, unloading, the switch to the
// replay window and the small window commands.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "capture/cls_capture_hdmi.h"
#include "capture/saved_source.h"
#include "capturewindow/active_heat_recovery.h"
#include "capturewindow/capture_names.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/control_box_handler.h"
#include "capturewindow/form_capture_multi_file.h"
#include "capturewindow/remote_inputs.h"
#include "capturewindow/tcp_link.h"
#include "capturewindow/tcp_remote_frame.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/kavelund_init.h"
#include "core/kavelund_procedures.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "core/vb.h"
#include "coreui/about_window.h"
#include "coreui/picture_box.h"
#include "coreui/shutdown.h"
#include "coreui/window_utils.h"
#include "imaging/lane_settings.h"
#include "imaging/overlay.h"
#include "platform/dialog_provider.h"

using kv::capwin::kForm;
using kv::capwin::Trace;

void Form_capture_multi_file::Form_Load() {
  if (m_Loaded) return;
  m_Loaded = true;
  kv::Trap(kv::OfForm(QStringLiteral("Form_Load"), kForm), [this] {
    Trace(QStringLiteral("*Form_capture_multi_file Form_Load, begin"));
    Non_dependant::Mark_Loaded(this);
    station_.Clear_Selection();
    Non_dependant::Do_Sleep(500, true);
    Menu_debug->menuAction()->setVisible(!g_Program.Compiled);
    Shape_circle->setVisible(!g_Program.Compiled);
    if (g_Program.Program_Ending) return;
    Label_program_version->setText(g_Program.Version);
    Non_dependant::Remove_Close_Menu(this);
    int16_t left = 0, top = 0, width = 0, height = 0;
    Module_dependant::Get_Form_Pos(kForm, left, top, width, height, true);
    move(left / 15, top / 15);
    station_.Load_capture_folder();
    // New heat files take the live preview's lanes, goal line and options.
    station_.Load_Heat_View();
    for (int i = 0; i < kPanels; ++i) Show_Panel(i);
    station_.Arrange_Frames();
    station_.Load_Event_name();
    // The box opens (its attach follows) and its hold-off runs from here.
    remote_->Load();
    Command_Capture->setEnabled(true);
    // Shown while a capture segment counts its frames.
    Label_num_written->hide();
    for (Heat_Panel_Controls& c : Panels) c.Command_newFile->setEnabled(true);
    if (g_Program.Compiled) menu_specials->menuAction()->setVisible(false);
    station_.Set_Active_heat(0);
    setWindowTitle(QStringLiteral("Kavelund Capture multi-file ") + g_Program.Version);
    Frame_Control_box->hide();
  });
}

void Form_capture_multi_file::Form_Activate() {
  if (g_Program.Program_Ending) return;
  kv::Trap(kv::OfForm(QStringLiteral("Form_Activate"), kForm), [this] {
    if (!g_Program.Initialized) Module_Kavelund::Kavelund_Initialization();
    if (!m_Loaded) Form_Load();
    if (!m_Activated_Once) station_.Align_Aborted_Heats();
    if (!m_Activated_Once && station_.Started_Heats_Left()) {
      const int answer = kv::MsgBox(kv::Recovery_Question(), kv::vbOKCancel);
      if (answer == kv::vbOK)
        station_.Reload_Started_Heats();
      else
        station_.Forget_Started_Heats();
    }
    if (!Run_Camera()) return;
    emit Marathon_Forms_Wanted(kv::Station().Marathon_Mode);
    Check_TCP_Active();
    Command_marathon_replay->setVisible(kv::Station().Marathon_Mode);
    Check_Capture_Switch();
    m_Activated_Once = true;
  });
}

bool Form_capture_multi_file::Run_Camera() {
  // With no camera saved, or the saved one not found, the source selection
  // is offered (the station offers it for a missing one); its Select Done
  // runs the camera chosen.
  if (vb::CDbl(kv::Station().Capture_Video_Property.isEmpty()
                   ? QStringLiteral("-1")
                   : kv::Station().Capture_Video_Property) < 0) {
    Show_Notice(kv::capwin::No_Camera_Text());
    emit Select_Video_Wanted();
    return false;
  }
  station_.Set_Source_and_Property();
  if (!station_.Capture() || !station_.Capture()->SourcePropFound()) {
    Trace(QStringLiteral("*obj_Capture_HDMI.SourcePropFound = False"));
    Show_Notice(kv::capwin::No_Camera_Text());
    return false;
  }
  if (station_.Start_Camera() && Label_notice->text() == kv::capwin::No_Camera_Text())
    Show_Notice(QString());
  return true;
}

void Form_capture_multi_file::Source_Chosen() {
  kv::Trap(kv::OfSub(QStringLiteral("Source_Chosen"), kForm), [this] {
    // The choice is in the settings file; the station's copy follows it now.
    kv::Read_Saved_Source();
    if (isVisible())
      Form_Activate();
    else
      station_.Set_Source_and_Property();
  });
}

void Form_capture_multi_file::Source_Choice_Cancelled() {
  if (!isVisible() || (station_.Capture() && station_.Capture()->Is_Running())) return;
  Show_Notice(kv::capwin::No_Camera_Text());
}

void Form_capture_multi_file::Place_Remote_Frame(bool beside) {
  panels_column_->removeWidget(Frame_Remote);
  body_row_->removeWidget(Frame_Remote);
  Frame_Remote->Stack_Upright(beside);
  if (beside)
    body_row_->addWidget(Frame_Remote, 0);
  else
    panels_column_->addWidget(Frame_Remote);
  // The panels keep their width; the frame beside them widens the window.
  const int width =
      kFormWidth + (beside ? body_row_->spacing() + Frame_Remote->sizeHint().width() : 0);
  setMinimumWidth(0);
  setMaximumWidth(QWIDGETSIZE_MAX);
  setFixedWidth(std::min(width, kv::Work_Area(this).width()));
}

void Form_capture_multi_file::Check_TCP_Active() {
  const bool remote = Frame_Remote->isVisibleTo(this);
  const QRect work = kv::Work_Area(this);
  for (bool beside : {false, true}) {
    // Beside the panels only where the screen is too low for it below.
    if (beside && (!remote || height() + kv::Decoration_Height(this) <= work.height())) break;
    Place_Remote_Frame(beside);
    // Laid out at its natural height first, so the bottoms are known.
    const int frame = frameGeometry().height() - height();
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    resize(width(), layout()->sizeHint().height());
    layout()->activate();
    const int panels_bottom = Panels[kPanels - 1].Frame_capture->geometry().bottom() + 1;
    const int remote_bottom =
        std::max(Frame_Remote->geometry().bottom() + 1, beside ? panels_bottom : 0);
    const int32_t twips = kv::Check_TCP_Active_Height(
        (height() + frame) * 15.0, height() * 15.0, remote, remote_bottom * 15, panels_bottom * 15);
    setFixedHeight(twips / 15 - frame + layout()->contentsMargins().bottom());
  }
  if (isVisible()) kv::Keep_In_Work_Area(this);
}

void Form_capture_multi_file::Check_Capture_Switch() {
  remote_->Box().Check_Capture_Switch();
}

void Form_capture_multi_file::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Each showing is an activation: the capture window is shown from the
  // start-up window and from the replay window's Video Capture command.
  if (!event->spontaneous()) QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void Form_capture_multi_file::Form_QueryUnload() {
  kv::Trap(kv::OfForm(QStringLiteral("Form_QueryUnload"), kForm), [this] {
    Trace(QStringLiteral("*Form_QueryUnload Form_capture_multi_file, begin"));
    // The running segment's header gets its counters before anything goes.
    station_.End_Running_Segment();
    station_.Terminate_obj_Capture_HDMI();
    Trace(QStringLiteral("*Form_QueryUnload obj_Capture_HDMI = Nothing"));
    station_.Close_Capture_File();
    Trace(QStringLiteral("*Form_QueryUnload obj_Capture_File_Handler = Nothing"));
    kv::Store_Window_Pos(kForm, this);
    // The status timer stops, the link closes, the box is let go.
    remote_->Unload();
    Trace(QStringLiteral("*Form_QueryUnload Form_capture_multi_file, end"));
  });
}

void Form_capture_multi_file::closeEvent(QCloseEvent* event) {
  // Desktop closes never get here (the close item is taken away); the
  // program's own unload always goes through.
  Form_QueryUnload();
  // Unloaded ("Restart program"), the window keeps no heat of before: loaded
  // again it shows empty panels, and its first activation offers a heat left
  // started back, as after an abnormal end.
  station_.Forget_Panels();
  Show_Notice(QString());
  m_Loaded = false;
  m_Activated_Once = false;
  event->accept();
}

void Form_capture_multi_file::Switch_to_Replay() {
  kv::Trap(kv::OfSub(QStringLiteral("Switch_to_Replay"), kForm), [this] {
    // The replay role records nothing: the segment ends with its header.
    station_.End_Running_Segment();
    Module_Kavelund::Stop_All_Captures();
    // Frames still queued run now, while this window still owns them.
    Non_dependant::Flush_DV_events();
    hide();
    emit Replay_Wanted();
    if (kv::Station().Marathon_Mode) emit Marathon_Forms_Wanted(true);
  });
}

void Form_capture_multi_file::item_view_last_Click() {
  Trace(QStringLiteral("item_view_last_Click"));
  Switch_to_Replay();
  emit Last_File_Wanted();
}

void Form_capture_multi_file::item_view_recording_Click() {
  station_.End_Running_Segment();
  Module_Kavelund::Stop_All_Captures();
  Non_dependant::Flush_DV_events();
  emit Replay_Wanted();
}

void Form_capture_multi_file::item_exit_Click() {
  // The shut-down unloads this window: it starts once the menu is done.
  QTimer::singleShot(0, [] {
    Module_Kavelund::Kavelund_exit();
    Trace(QStringLiteral("******After calling Kavelund_Exit"));
  });
}

void Form_capture_multi_file::item_about_Click() {
  Trace(QStringLiteral("item_about_Click"));
  emit About_Wanted();
}

void Form_capture_multi_file::item_activate_trace_Click() {
  mTrace::Trace_Activate();
}

void Form_capture_multi_file::item_active_control_Click() {
  QWidget* focus = QApplication::focusWidget();
  kv::MsgBox(focus ? focus->objectName() : QStringLiteral("No control has the focus"));
}

void Form_capture_multi_file::menu_form_Click() {
  if (!Non_dependant::Alt_Down()) return;
  Toggle_Menu(Menu_debug);
  Toggle_Menu(menu_specials);
}

void Form_capture_multi_file::menu_debug_Click() {
  if (Non_dependant::Alt_Down()) Toggle_Menu(Menu_debug);
}

void Form_capture_multi_file::item_stop_camera_Click() {
  Module_Kavelund::Stop_All_Captures();
  Non_dependant::Clear_Picture(Picture_HDMI_arm);
  Label_running_FPS->clear();
  Label_running_FPS->hide();
}

void Form_capture_multi_file::item_restart_camera_Click() {
  Trace(QStringLiteral("item_restart_camera_Click"));
  Form_Activate();
}

void Form_capture_multi_file::item_select_video_Click() {
  emit Select_Video_Wanted();
}

void Form_capture_multi_file::Item_pausecam_Click() {
  station_.Pause_Camera(Item_pausecam->isChecked());
}

void Form_capture_multi_file::item_timing_correction_Click() {
  station_.Enter_Timing_Correction();
}

void Form_capture_multi_file::Lbl_capture_folder_Click() {
  station_.Choose_Capture_Folder();
}

void Form_capture_multi_file::Text_Event_name_LostFocus() {
  station_.save_Event(Text_Event_name->text());
}
