// Frm_kanot_2: load, activation and unload.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTimer>
#include <algorithm>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/kavelund_init.h"
#include "core/kavelund_procedures.h"
#include "core/program_end.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "coreui/error_form.h"
#include "coreui/mouse_wheel.h"
#include "coreui/startup_window.h"
#include "coreui/window_utils.h"
#include "imaging/lane_settings.h"
#include "imaging/overlay.h"
#include "platform/dialog_provider.h"
#include "replay/frm_kanot_2.h"
#include "replay/frm_kanot_2_private.h"
#include "replay/replay_picture.h"
#include "replay/replay_rules.h"
#include "replay/replay_station.h"
#include "replay/single_instance.h"
#include "videofile/video_file_handler.h"

using namespace Frm_kanot_2_Parts;

void Frm_kanot_2::Form_Load() {
  Module_dependant::Trace_Text(QStringLiteral("Frm_kanot2 Form_Load start"));
  if (g_Program.Program_Ending) return;
  // The instance check comes first: a refused copy ends before it reads or
  // writes anything of the copy that runs.
  if (!Replay_Instance::Claim_Or_Refuse()) {
    kv::Ending().End_Now(0);
    return;
  }
  kv::Trap(kv::OfForm(QStringLiteral("Form_Load"), kForm), [this] { Form_Load_Steps(); });
}

void Frm_kanot_2::Form_Load_Steps() {
  Shape_circle->setVisible(!Non_dependant::In_IDE());
  if (g_Program.Product_Name.isEmpty()) Module_Kavelund::Kavelund_Initialization();
  if (g_Program.Program_Ending) return;
  menu_extras->menuAction()->setVisible(Non_dependant::In_IDE());
  Label_Program_version->setText(g_Program.Version);
  item_dock_results->setChecked(true);
  g_Current_File.Video_Width = 400;
  g_Current_File.Video_Height = 800;
  // Loaded again ("Restart program"), the window takes the screen's height
  // on its first showing as at the program's start, not the picture's.
  g_Current_File.Max_Picture_Height = 0;
  station_.View().Dragged_Lane = -1;
  station_.File_Rotated(true);
  Set_Picture_Size();
  Arrange_Layout(true);
  g_Program.Start_Tick = Non_dependant::Get_Time_ms();
  mTrace::Trace_Items({QStringLiteral("*Frm_Kanot, Form_load_2 start *")});
  mTrace::Trace_Items({QStringLiteral("Kavelund ") + kVersion});
  if (g_Program.Program_Ending) {
    mTrace::Trace_Items({QStringLiteral("*Frm_Kanot_2, Form_load start ending = true")});
    return;
  }
  Update_Form_Caption();
  item_video_capture->setVisible(true);
  Non_dependant::Mark_Loaded(this);
  loaded_ = true;
  Module1::Hook_MouseWheel(this);
  Timer_keyb_event->start();
  Module_dependant::Trace_Text(QStringLiteral("*before Check_Printer"));
  emit Printer_Size_Wanted();
  Module_dependant::Trace_Text(QStringLiteral("*after Check_Printer"));
  menu_result->menuAction()->setVisible(false);
  Module_dependant::Trace_Text(QStringLiteral("*before Load Form_LCS_preview"));
  emit Print_Preview_Wanted();
  Module_dependant::Trace_Text(QStringLiteral("*after Load Form_LCS_preview"));
  QDX_error_form::QDX_Error_Initialize();

  int16_t left = 0, top = 0, width = 0, height = 0;
  Module_dependant::Get_Form_Pos(kForm, left, top, width, height, false);
  move(left / 15, top / 15);
  item_use_size->setChecked(Non_dependant::Text_To_Bool(Non_dependant::Read_Setting(
      QStringLiteral("Settings"), QStringLiteral("uselastformpos"), QStringLiteral("False"))));
  // As high as the screen allows, sized while still hidden: the first
  // showing then finds it so (a size set while the desktop frames a window
  // shown again may land it with its title bar above the screen).
  if (!station_.Settings().Marathon_Mode) resize(this->width(), kv::Highest_In_Work_Area(this));
  if (item_use_size->isChecked()) Take_Stored_Place();

  Redraw_Overlay = true;

  const QString stamp = QStringLiteral("-11.22.33");
  const QFontMetricsF fm(Pict_heat_time->font());
  Pict_heat_time->resize(int(fm.horizontalAdvance(stamp)), int(0.85 * fm.height()));
  Get_stored_length();
  station_.View().Preview_Goal_Line = kDefault_Preview_Goal_Line;
  Module_Kavelund::Load_Event_name();
  Module_Kavelund::Load_Lane_Settings(station_.View());
  Update_Form_Caption();
  menu_debug->menuAction()->setVisible(Non_dependant::In_IDE());
  Module_dependant::Trace_Text(QStringLiteral("*Calling Arrange_Frames"));
  g_Program.Version_Text = Replay_Rules::Version_Text(kVersion, kCompileDate);
  menu_specials->menuAction()->setVisible(Non_dependant::In_IDE());
  emit Print_Footer_Wanted();
  Load_logo();
  // The slider takes its loaded size before the marathon shape closes the
  // column up around it, so that the window follows the final column.
  Slider_play->setTickInterval(3);
  Fit_Slider();
  // Each load takes the shape of the mode set now, also after a restart
  // that changed it.
  if (station_.Settings().Marathon_Mode)
    Marathon_Options();
  else
    Sprint_Options();
  Check_Screen_Height();
  P_Large_refresh();
  modCloseBtn::Disable_Close_Button(this, false);

  QString path = g_Program.Ini_File_Path;
  g_Capture.Last_Captured_File = Non_dependant::Read_Ini_String(
      QStringLiteral("Canoe"), QStringLiteral("last_captured_file"), path, QString());
  Chk_Show_lanemarks->setText(QStringLiteral("Show lane\nmarkers"));
  Lbl_Frame_size->clear();
  Label_heatID->clear();

  // The command-line file opens last, so that the steps above do not empty
  // the labels it fills. It is the program start's: loaded again ("Restart
  // program") the window shows no heat of before, that one included.
  Module_dependant::Trace_Text(QStringLiteral("*Command_dollar = ") + g_Program.Command_Line);
  Command_Line = g_Program.Command_Line;
  if (!Command_Line.isEmpty() && !command_line_opened_) {
    command_line_opened_ = true;
    Start_Association();
  }
  Module_dependant::Trace_Text(QStringLiteral("*Frm_kanot, Frm_load end"));
}

void Frm_kanot_2::Start_Association() {
  const QString path = Replay_Rules::Command_Line_File(Command_Line);
  // A missing file is reported by the open road rather than passed over.
  if (!path.isEmpty()) Handle_Open_File(path);
}

void Frm_kanot_2::Form_Activate() {
  if (g_Program.Program_Ending) return;
  kv::Trap(kv::OfForm(QStringLiteral("Form_Activate"), kForm), [this] {
    item_timing_calculation->setVisible(Non_dependant::In_IDE());
    if (!station_.Settings().Marathon_Mode && g_Current_File.Max_Picture_Height == 0) {
      resize(width(), kv::Highest_In_Work_Area(this));
      g_Current_File.Max_Picture_Height = vb::CInt(double(Inner_Height()));
      // A hidden window gets its resize events only when shown: lay out now
      // what was opened while hidden (the command-line file).
      Skip_Next_Resize = false;
      Form_Resize();
    }
    Set_Focus();
    Replay_Activated = true;
  });
}

void Frm_kanot_2::Form_QueryUnload() {
  kv::Trap(kv::OfForm(QStringLiteral("Form_QueryUnload"), kForm), [this] {
    Module_dependant::Trace_Text(QStringLiteral("*Frm_kanot_2 Form_QueryUnload, begin"));
    Timer_keyb_event->stop();
    // The heat goes with the window: loaded again ("Restart program") it
    // shows none, and the set-time window no frame of it.
    Close_File();
    Picture_large->Cls();
    update();
    kv::Store_Window_Pos(kForm, this, true);
    Module1::Unhook_MouseWheel();
    Module_dependant::Trace_Text(QStringLiteral("*Frm_kanot_2 Form_QueryUnload, end"));
  });
}

void Frm_kanot_2::closeEvent(QCloseEvent* event) {
  // Desktop closes never get here (the close box is taken away); the
  // program's own unload always goes through.
  Form_QueryUnload();
  loaded_ = false;
  event->accept();
}

void Frm_kanot_2::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  Form_Activate();
}

void Frm_kanot_2::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    // Shown again where it stood, this window is not moved, and the docked
    // results window was placed before the desktop had drawn this one's
    // borders: by now they are drawn.
    Follow_Docked_Results();
    Form_Activate();
  }
  if (event->type() == QEvent::WindowStateChange) Form_Resize();
}

void Frm_kanot_2::Activate_Marathon() {
  if (!station_.Settings().Marathon_Mode) return;
  if (QWidget* results = Results_Window()) results->hide();
  emit Marathon_Forms_Wanted(true);
}

void Frm_kanot_2::Command_resume_capture_Click() {
  item_video_capture_Click();
}

void Frm_kanot_2::Form_Click() {
  SliderPlay_Focus();
}

void Frm_kanot_2::item_video_capture_Click() {
  Module_dependant::Trace_Text(QStringLiteral("item_video_capture_Click"));
  item_close_Click();
  hide();
  if (QWidget* results = Results_Window()) results->hide();
  emit Capture_Window_Wanted();
  // Without a capture window to go to, the operator comes back here rather
  // than to a program without a window.
  if (!Non_dependant::Work_Window_Shown()) {
    show();
    raise();
    activateWindow();
  }
}

void Frm_kanot_2::Load_Options_from_ini() {
  station_.View().Options_Loading = true;
  QString path = g_Program.Ini_File_Path;
  auto read = [&path](const char* key, const char* fallback) {
    return Non_dependant::Checked_To_Value(Non_dependant::Read_Ini_String(
        QStringLiteral("Canoe"), QString::fromLatin1(key), path, QString::fromLatin1(fallback)));
  };
  Chk_Show_lanemarks->setChecked(read("ShowLanes", "Checked") == 1);
  Chk_Flip_Lanemarks->setChecked(read("FlipLanes", "UnChecked") == 1);
  Chk_Show_Goalline->setChecked(read("ShowGoalline", "Checked") == 1);
  station_.View().Options_Loading = false;
}

void Frm_kanot_2::MouseWheel(int, int rotation, int, int) {
  if (QApplication::focusWidget() != Slider_play || rotation == 0) return;
  // At either end the position stays and the picture is shown again.
  Set_Slider_Quietly(Slider_play, std::clamp(Slider_play->value() + (rotation < 0 ? 1 : -1),
                                             Slider_play->minimum(), Slider_play->maximum()));
  Slider_play_Scroll();
}

void Frm_kanot_2::menu_form_Click() {
  if (!Non_dependant::Alt_Down()) return;
  menu_extras->menuAction()->setVisible(!menu_extras->menuAction()->isVisible());
  menu_debug->menuAction()->setVisible(!menu_debug->menuAction()->isVisible());
}

void Frm_kanot_2::menu_help_click() {
  if (Non_dependant::Ctrl_Down()) menu_specials->menuAction()->setVisible(true);
}
