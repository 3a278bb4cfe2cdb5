// Frm_kanot_2: the layout, settings and test commands of the Form,
// Settings, Under construction, Extras, Debug, Specials and Help menus that
// are neither replay nor judging, and Esc for what runs over time.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <algorithm>

#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/system_info.h"
#include "core/text_codec.h"
#include "core/trace.h"
#include "coreui/mouse_wheel.h"
#include "coreui/window_utils.h"
#include "platform/dialog_provider.h"
#include "replay/file_copy_job.h"
#include "replay/file_tools.h"
#include "replay/frm_kanot_2.h"
#include "replay/frm_kanot_2_private.h"
#include "replay/intro_animation.h"
#include "replay/replay_picture.h"
#include "replay/replay_rules.h"
#include "replay/replay_station.h"
#include "videofile/video_file_handler.h"

using namespace Frm_kanot_2_Parts;

namespace {

// [Settings] uselastformpos: "Use this size/position" is checked ("True").
const QString kUseFormPosKey = QStringLiteral("uselastformpos");

}  // namespace

void Frm_kanot_2::Build_Command_Controls() {
  // The intro label lies on the central widget and stays hidden until the animation's first Frame.
  Picture_intro = Named(new QLabel(centralWidget()), "Picture_intro");
  Picture_intro->hide();
  Picture_intro->installEventFilter(this);
  intro_ = new Intro_Animation(this);
  // Each frame moves and resizes the label to the given rectangle; raise keeps it above the other
  // children of the central widget while it plays.
  connect(intro_, &Intro_Animation::Frame, this, [this](const QRect& where, const QImage& picture) {
    Picture_intro->setGeometry(where);
    Picture_intro->setPixmap(QPixmap::fromImage(picture));
    Picture_intro->show();
    Picture_intro->raise();
  });
  // The label is hidden directly by the Finished signal, with no handler of this window in
  // between.
  connect(intro_, &Intro_Animation::Finished, Picture_intro, &QWidget::hide);
  // The copy job is a child of this window, and its Finished signal goes to Copy_Finished.
  copy_job_ = new File_Copy_Job(this);
  connect(copy_job_, &File_Copy_Job::Finished, this, &Frm_kanot_2::Copy_Finished);
  // Without this, drag-and-drop events would not reach this window.
  setAcceptDrops(true);
}

void Frm_kanot_2::Build_Command_Menus() {
  // The item lambda adds a named action to the menu, with this window as the receiver of its
  // handler.
  auto item = [this](QMenu* m, const QString& caption, const char* name, auto handler) {
    return kv::Add_Named_Item(m, caption, name, this, handler);
  };
  // It returns the same action, so it can wrap a call to item directly.
  auto checkable = [](QAction* action) {
    action->setCheckable(true);
    return action;
  };

  // Form: the newest heats beneath "Open last Finished heat".
  menu_open_newest = Named(new QMenu(QStringLiteral("Open Newest File"), this), "menu_open_newest");
  // insertMenu places the submenu just before item_close in the Form menu.
  item_Open_Newest_Root = menu_form->insertMenu(item_close, menu_open_newest);
  item_Open_Newest_Root->setObjectName(QStringLiteral("item_Open_Newest_Root"));
  // Every slot gets an action with no caption and the same object name. i is captured by value, so
  // each action passes its own index. The captions are filled by Update_Recent_Files each time the
  // submenu is about to show.
  for (int i = 0; i < int(item_Open_Newest.size()); ++i)
    item_Open_Newest[size_t(i)] = item(menu_open_newest, QString(), "item_Open_Newest",
                                       [this, i] { item_Open_Newest_Click(i); });
  connect(menu_open_newest, &QMenu::aboutToShow, this, [this] { Update_Recent_Files(); });
  item_video_capture->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));

  item_ange_match = item(menu_settings, QStringLiteral("Give event name"), "item_ange_match",
                         [this] { Enter_Event_name(); });
  item_select_logo_file = item(menu_settings, QStringLiteral("Select Logo file"),
                               "item_select_logo_file", [this] { item_select_logo_file_Click(); });

  menu_under_construction =
      Named(new QMenu(QStringLiteral("Under construction"), this), "menu_under_construction");
  // The menu's own action also gets the name, so a lookup by object name finds the menu bar entry
  // as well as the menu.
  menu_under_construction->menuAction()->setObjectName(QStringLiteral("menu_under_construction"));
  // The new menu goes into the menu bar just before the stretch menu's entry.
  menuBar()->insertMenu(menu_xstretch->menuAction(), menu_under_construction);
  item_restart = item(menu_under_construction, QStringLiteral("Restart program"), "item_restart",
                      [this] { emit Restart_Wanted(); });

  item_show_frame = item(menu_extras, QStringLiteral("Show frame"), "item_show_frame",
                         [this] { item_show_frame_Click(); });
  item_take_height = item(menu_extras, QStringLiteral("Take max Height"), "item_take_height",
                          [this] { item_take_height_Click(); });
  item_file_properties = item(menu_extras, QStringLiteral("File properties"),
                              "item_file_properties", [this] { item_file_properties_Click(); });

  item_reg4 = item(menu_debug, QStringLiteral("REG4"), "item_reg4", [this] { item_reg4_Click(); });
  item_wheelhook = item(menu_debug, QStringLiteral("WheelHook"), "item_wheelhook",
                        [this] { item_wheelhook_Click(); });
  item_whellUnhook = item(menu_debug, QStringLiteral("WheelUnhook"), "item_whellUnhook",
                          [this] { item_whellUnhook_Click(); });
  item_sizes =
      item(menu_debug, QStringLiteral("Sizes"), "item_sizes", [this] { item_sizes_Click(); });
  item_run_intro =
      item(menu_debug, QStringLiteral("Run intro"), "item_run_intro", [this] { Run_Intro(); });
  item_test_trace = item(menu_debug, QStringLiteral("Test tracing"), "item_test_trace",
                         [this] { item_test_trace_Click(); });
  // Being checkable, this action's state is read by item_taskbar_Click after each toggle.
  item_taskbar = checkable(item(menu_debug, QStringLiteral("Taskbar"), "item_taskbar",
                                [this] { item_taskbar_Click(); }));
  item_test_copy =
      item(menu_debug, QStringLiteral("Test Copy"), "item_test_copy", [this] { File_Copy(); });
  item_update_event =
      item(menu_debug, QStringLiteral("Update event name"), "item_update_event",
           [this] { emit Header_Event_Name_Wanted(QStringLiteral("Give event name")); });
  item_rename_file = item(menu_debug, QStringLiteral("Rename File"), "item_rename_file",
                          [this] { item_rename_file_Click(); });
  item_step_forward = item(menu_debug, QStringLiteral("Step forward"), "item_step_forward",
                           [this] { item_step_forward_Click(); });
  item_export_form =
      checkable(item(menu_debug, QStringLiteral("Export form"), "item_export_form",
                     [this] { emit Export_Window_Wanted(item_export_form->isChecked()); }));
  item_induce_crash = item(menu_debug, QStringLiteral("Induce_crash"), "item_induce_crash",
                           [this] { Induce_crash(); });

  item_rename_ini = item(menu_specials, QStringLiteral("Rename ini file"), "item_rename_ini",
                         [this] { item_rename_ini_Click(); });
  item_printer_test = item(menu_specials, QStringLiteral("printer test"), "item_printer_test",
                           [this] { emit Printer_Test_Wanted(); });
  item_set_lanenums = item(menu_specials, QStringLiteral("Set lanenums"), "item_set_lanenums",
                           [this] { emit Header_Lane_Count_Wanted(); });
  // Kept for the menu's sake: the lanes are saved where they are edited.
  item_save_lanes = item(menu_specials, QStringLiteral("Save lanes"), "item_save_lanes", [] {});
  item_set_heat_id = item(menu_specials, QStringLiteral("Set heat ID"), "item_set_heat_id",
                          [this] { emit Header_Heat_ID_Wanted(); });
  item_set_event = item(menu_specials, QStringLiteral("Set event"), "item_set_event",
                        [this] { emit Header_Event_Name_Wanted(QStringLiteral("Event")); });
  item_set_event_name =
      item(menu_specials, QStringLiteral("Set event name"), "item_set_event_name",
           [this] { emit Header_Event_Name_Wanted(QStringLiteral("Event name?")); });
  item_calibrate = item(menu_specials, QStringLiteral("Calibrate clock"), "item_calibrate",
                        [this] { emit Calibrate_Window_Wanted(); });

  item_about =
      item(menu_help, QStringLiteral("About"), "item_about", [this] { emit About_Wanted(); });
  item_about->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
}

// ---- Layout commands ----

void Frm_kanot_2::item_use_size_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("item_use_size_Click"), kForm), [this] {
    // By this point Qt has already toggled the check, so this is the state the user just chose.
    const bool use = item_use_size->isChecked();
    Non_dependant::Write_Setting(QStringLiteral("Settings"), kUseFormPosKey,
                                 Non_dependant::Bool_To_Text(use));
    // Unchecking keeps the stored place for a later check.
    if (!use) return;
    const QPoint at = kv::Frame_Position(this);
    Non_dependant::Write_Setting(
        QStringLiteral("Settings"), QStringLiteral("lastformpos"),
        Replay_Rules::Form_Place_Text(
            {vb::CLng(at.y() * 15.0), vb::CLng(at.x() * 15.0), vb::CLng(height() * 15.0)}));
  });
}

void Frm_kanot_2::Take_Stored_Place() {
  // "N/A" is what comes back when the key is missing. A parse that gives no value, like a damaged
  // one, leaves the window where it is.
  const QString stored = Non_dependant::Read_Setting(
      QStringLiteral("Settings"), QStringLiteral("lastformpos"), QStringLiteral("N/A"));
  std::optional<Replay_Rules::Form_Place> place;
  try {
    place = Replay_Rules::Parse_Form_Place(stored);
  } catch (const vb::Error&) {
    // A damaged setting leaves the window where it is; the file still opens.
    Module_eventlog::Log_Event(QStringLiteral(" Setting [Settings] lastformpos = \"") + stored +
                               QStringLiteral("\" is not valid, not used"));
    return;
  }
  if (!place) return;
  // Twips back to pixels by integer division: 1500 becomes 100, and any remainder is dropped.
  move(place->left / 15, place->top / 15);
  // A place stored on a taller screen must not run past this one's bottom.
  resize(width(), std::min(place->height / 15, kv::Highest_In_Work_Area(this)));
  // This runs after both the move and the resize, so it checks the final rectangle.
  kv::Keep_In_Work_Area(this);
}

void Frm_kanot_2::item_take_height_Click() {
  QList<QRect> monitors;
  for (QScreen* screen : QGuiApplication::screens()) monitors << screen->geometry();
  // A negative index means no monitor holds the window, and the primary screen is used instead.
  const int held = Replay_Rules::Monitor_Holding(frameGeometry(), monitors);
  const QRect monitor = held >= 0 ? monitors[held] : QGuiApplication::primaryScreen()->geometry();
  // A monitor's bottom is the first line below it.
  const int bottom = monitor.top() + monitor.height();
  // The message shows top, bottom and height before anything moves; for a 1080-high monitor at the
  // top, it reads "0,1080,1080".
  kv::MsgBox(QString::number(monitor.top()) + u',' + QString::number(bottom) + u',' +
                 QString::number(monitor.height()),
             kv::vbOKOnly);
  // The decoration is the frame height minus the client height. For example, with a 1080 monitor,
  // a 1040 frame and a 1000 client, it is 40, and the client is resized to 1040 so the whole frame
  // fills the monitor.
  const int decoration = frameGeometry().height() - height();
  move(monitor.left(), monitor.top());
  resize(width(), monitor.height() - decoration);
}

void Frm_kanot_2::item_sizes_Click() {
  Replay_Rules::Window_Sizes sizes;
  // The picture's inner scale size and its outer widget size are reported side by side.
  sizes.picture_inner = QSize(Picture_large->ScaleWidth(), Picture_large->ScaleHeight());
  sizes.picture_outer = Picture_large->size();
  sizes.window_inner = QSize(Inner_Width(), Inner_Height());
  sizes.window_outer_height = frameGeometry().height();
  // A window with no screen reports a screen height of 0.
  sizes.screen_height = screen() ? screen()->geometry().height() : 0;
  kv::MsgBox(Replay_Rules::Sizes_Text(sizes), kv::vbOKOnly);
}

void Frm_kanot_2::item_taskbar_Click() {
  // Checked passes -1 and unchecked passes 0.
  Non_dependant::Taskbar_Visible(item_taskbar->isChecked() ? -1 : 0);
}

// ---- Settings ----

void Frm_kanot_2::Enter_Event_name() {
  kv::Trap(kv::OfForm(QStringLiteral("Enter_Event_name"), kForm), [this] {
    kv::Station_Settings& settings = station_.Settings();
    // The box starts with the current event name. An empty optional is what Cancel gives.
    const std::optional<QString> answer =
        kv::Dialogs().InputBox(QStringLiteral("Enter event name!"),
                               QStringLiteral("Kavelund event name"), settings.Event_Name);
    // Cancel keeps the name in use.
    if (!answer) return;
    // It goes into heat files and over the start PC link, which hold
    // Windows-1252 text only.
    if (const QString outside = kv::First_Outside_Cp1252(*answer); !outside.isEmpty()) {
      kv::MsgBox(kv::Outside_Cp1252_Message(outside, QStringLiteral("the event name")),
                 kv::vbExclamation);
      return;
    }
    // The name is stored first, so that both caption updates read the new one.
    settings.Set_Event_Name(*answer);
    Update_Form_Caption();
    Set_Captions();
  });
}

// ---- Extras, Debug and Specials ----

void Frm_kanot_2::item_show_frame_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("item_show_frame_Click"), kForm), [this] {
    if (!File_Shown()) {
      kv::MsgBox(QStringLiteral("No file open!"), kv::vbOKOnly);
      return;
    }
    // The frame is drawn onto Picture_large's DC with a refresh callback, and the picture is
    // refreshed once more after the draw returns.
    station_.File().Draw_Current_RGB_frame(*Picture_large->DC(), [this] { P_Large_refresh(); });
    P_Large_refresh();
  });
}

void Frm_kanot_2::item_file_properties_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("item_file_properties_Click"), kForm), [this] {
    if (!File_Shown()) {
      kv::MsgBox(QStringLiteral("No file open!"), kv::vbOKOnly);
      return;
    }
    cls_VideoFile_handler& file = station_.File();
    // The file name and its properties, turned into text, go out with the signal, and this window
    // does not show them itself.
    emit File_Properties_Wanted(file.File_name(), file.QD3_Properties().toString());
  });
}

void Frm_kanot_2::item_reg4_Click() {
  kv::MsgBox(QStringLiteral("REG4 = ") + Module_AppCompatFlags::REG4(), kv::vbOKOnly);
}

void Frm_kanot_2::item_wheelhook_Click() {
  Module1::Hook_MouseWheel(this);
}

void Frm_kanot_2::item_whellUnhook_Click() {
  Module1::Unhook_MouseWheel();
}

void Frm_kanot_2::item_test_trace_Click() {
  mTrace::Trace_Items({QStringLiteral("Test a trace ************")});
}

void Frm_kanot_2::item_step_forward_Click() {
  if (!File_Shown()) return;
  // At the maximum, the value stays put, but Slider_play_Scroll below still runs, once per click
  // either way.
  if (Slider_play->value() < Slider_play->maximum())
    Set_Slider_Quietly(Slider_play, Slider_play->value() + 1);
  Slider_play_Scroll();
}

void Frm_kanot_2::item_rename_ini_Click() {
  // The lambda captures nothing; it works only on g_Program's settings path.
  kv::Trap(kv::OfForm(QStringLiteral("item_rename_ini_Click"), kForm), [] {
    const QString title = QStringLiteral("Rename ini file");
    const QString from = g_Program.Ini_File_Path;
    const QString to = Replay_File_Tools::Set_Aside_Path(from);
    // An empty result from Set_Aside_Path means the path has no "ini" suffix to replace.
    if (to.isEmpty()) {
      kv::MsgBox(QStringLiteral("The settings file has no \"ini\" suffix to change:\r\n") + from,
                 kv::vbExclamation, title);
      return;
    }
    const int answer = kv::MsgBox(
        QStringLiteral("Rename the settings file\r\n") + from + QStringLiteral("\r\nto\r\n") + to +
            QStringLiteral("?\r\nThis run goes on with the renamed file; the next start makes a "
                           "new settings file."),
        kv::vbOKCancel | kv::vbQuestion | kv::vbDefaultButton2, title);
    if (answer != kv::vbOK) return;
    // What the run handed to the settings writer goes into the file first.
    Non_dependant::Wait_Settings_Written();
    // An empty result means the move worked; otherwise it holds the reason to show. If a file is
    // already at the target, it is not replaced.
    const QString why = Replay_File_Tools::Move_Without_Replacing(from, to);
    if (!why.isEmpty()) {
      kv::MsgBox(why + QStringLiteral("\r\nThe settings file keeps its name."), kv::vbExclamation,
                 title);
      return;
    }
    // The path is changed only after a successful move, so the rest of the run writes to the
    // renamed file.
    g_Program.Ini_File_Path = to;
    Module_eventlog::Log_Event(QStringLiteral(" Settings file renamed to ") + to);
  });
}

// ---- Esc ----

bool Frm_kanot_2::Escape_Pressed() {
  // Esc stops the intro and asks for a stop, and always reports the key as handled.
  Stop_Intro();
  emit Stop_Wanted();
  return true;
}

void Frm_kanot_2::keyPressEvent(QKeyEvent* event) {
  // Keys other than Esc, and Esc if Escape_Pressed ever returned false, go on to QMainWindow.
  if (event->key() == Qt::Key_Escape && Escape_Pressed()) return;
  QMainWindow::keyPressEvent(event);
}
