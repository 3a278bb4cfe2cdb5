// Frm_kanot_2: the settings, diagnostics, test and special commands of the
// menus: the settings they store, the reports they show and the few header
// changes they make. Their work is done by Replay_Tools and the station.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <vector>

#include "core/diagnostics.h"
#include "core/error_trap.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/trace.h"
#include "coreui/mouse_wheel.h"
#include "coreui/shutdown.h"
#include "platform/dialog_provider.h"
#include "replay/frm_kanot_2.h"
#include "replay/frm_kanot_2_private.h"
#include "replay/replay_station.h"
#include "replay/replay_tools.h"
#include "videofile/video_file_handler.h"

using namespace Frm_kanot_2_Parts;

namespace {

QString Handler(const char* name) {
  // This gives a handler of this window its error location, built the same way as the kv::OfForm
  // calls elsewhere in the window.
  return kv::OfForm(QString::fromLatin1(name), kForm);
}

// An error test without a trap of its own: what no handler traps is still
// reported, and the program goes on.
template <typename F>
void Untrapped(const char* name, F body) {
  // The body still runs inside kv::Trap. Only " (untrapped)" is added to the location, so the
  // report shows where no handler of its own caught the error.
  kv::Trap(Handler(name) + QStringLiteral(" (untrapped)"), body);
}

}  // namespace

void Frm_kanot_2::Build_Tools_Menus() {
  // Each item gets its object name and a handler bound to this window. check returns the same
  // action made checkable, so the two helpers can nest.
  auto item = [this](QMenu* m, const QString& caption, const char* name, auto handler) {
    return kv::Add_Named_Item(m, caption, name, this, handler);
  };
  auto check = [](QAction* a) {
    a->setCheckable(true);
    return a;
  };

  // These settings items are added to the existing settings menu.
  item_lane_line_length = item(menu_settings, QStringLiteral("Lane line length"),
                               "item_lane_line_length", [this] { item_lane_line_length_Click(); });
  item_handle_mousewheel =
      check(item(menu_settings, QStringLiteral("Handle Mouse wheel events"),
                 "item_handle_mousewheel", [this] { item_handle_mousewheel_Click(); }));
  // The mouse wheel item is created but hidden, so it cannot be clicked from the menu.
  item_handle_mousewheel->setVisible(false);

  // The Diagnostics menu is made here and is named both as a menu and through its menu action.
  menu_diagnostics = Named(new QMenu(QStringLiteral("Diagnostics"), this), "menu_diagnostics");
  menu_diagnostics->menuAction()->setObjectName(QStringLiteral("menu_diagnostics"));
  // It is placed just before menu_xstretch, which must already be in the menu bar.
  menuBar()->insertMenu(menu_xstretch->menuAction(), menu_diagnostics);
  item_timing_analyze = item(menu_diagnostics, QStringLiteral("File timing analyze"),
                             "item_timing_analyze", [this] { Timing_Analyze(); });

  // Check_Timing has an empty handler, so clicking it only toggles its tick.
  item_check_timing =
      check(item(menu_extras, QStringLiteral("Check_Timing"), "item_check_timing", [] {}));
  item_misbehave = item(menu_extras, QStringLiteral("Misbehave (trapped)"), "item_misbehave",
                        [this] { item_misbehave_Click(); });
  item_misbehave_uncaptured =
      item(menu_extras, QStringLiteral("Misbehave (untrapped)"), "item_misbehave_uncaptured",
           [this] { item_misbehave_uncaptured_Click(); });

  // Autotest is not run here; the window only emits Autotest_Wanted.
  item_autotest = item(menu_debug, QStringLiteral("Autotest"), "item_autotest",
                       [this] { emit Autotest_Wanted(); });
  item_display_mode = item(menu_debug, QStringLiteral("Display mode"), "item_display_mode",
                           [this] { item_display_mode_Click(); });
  item_display_time = item(menu_debug, QStringLiteral("Display time"), "item_display_time",
                           [this] { item_display_time_Click(); });
  item_lanes_visible_false =
      item(menu_debug, QStringLiteral("Lanes Visible false"), "item_lanes_visible_false",
           [this] { item_lanes_visible_false_Click(); });
  item_marathon_options = item(menu_debug, QStringLiteral("Marathon_options"),
                               "item_marathon_options", [this] { Marathon_Options(); });
  // The trace items call mTrace directly, with no trap around them.
  item_activate_trace = item(menu_debug, QStringLiteral("Activate trace"), "item_activate_trace",
                             [] { mTrace::Trace_Activate(); });
  item_do_trace = item(menu_debug, QStringLiteral("Do trace"), "item_do_trace",
                       [] { mTrace::Trace_Items({QStringLiteral("This is a trace!...")}); });
  item_computer_model = item(menu_debug, QStringLiteral("Computer_model"), "item_computer_model",
                             [this] { item_computer_model_Click(); });
  item_display_jpeg_bench =
      item(menu_debug, QStringLiteral("Display Jpeg Bench"), "item_display_jpeg_bench",
           [this] { item_display_jpeg_bench_Click(); });
  item_dump_xml_header = item(menu_debug, QStringLiteral("Dump_XML_header"), "item_dump_xml_header",
                              [this] { item_dump_xml_header_Click(); });
  // Debug_Stop, like Assert False further down, has an empty handler and does nothing when
  // clicked.
  item_debug_stop = item(menu_debug, QStringLiteral("Debug_Stop"), "item_debug_stop", [] {});
  item_display_positions =
      item(menu_debug, QStringLiteral("Display positions"), "item_display_positions",
           [this] { item_display_positions_Click(); });
  item_assert_false = item(menu_debug, QStringLiteral("Assert False"), "item_assert_false", [] {});
  item_browse_for_folder =
      item(menu_debug, QStringLiteral("Browse for folder"), "item_browse_for_folder",
           [this] { item_browse_for_folder_Click(); });
  item_timing_method = item(menu_debug, QStringLiteral("Timing_method_analyze"),
                            "item_timing_method", [this] { Timing_Method_Analyze(); });
  item_timing_increment_analyze =
      item(menu_debug, QStringLiteral("Timing Increment analyze"), "item_timing_increment_analyze",
           [this] { Timing_Increment_analyze(); });

  item_heat_start = item(menu_specials, QStringLiteral("Set Heat start"), "item_heat_start",
                         [this] { item_heat_start_Click(); });
  item_Delete_File = item(menu_specials, QStringLiteral("Delete file"), "item_Delete_File",
                          [this] { item_Delete_File_Click(); });
  item_disk_perf = item(menu_specials, QStringLiteral("Disk performance"), "item_disk_perf",
                        [this] { item_disk_perf_Click(); });
  // Offered only where the file carries a start to set.
  connect(menu_specials, &QMenu::aboutToShow, this, [this] {
    // This is checked each time the menu opens, so the item follows the file shown at that moment
    // and not the one shown when the menu was built.
    item_heat_start->setEnabled(Replay_Tools::Old_Heat_Start(station_.File()).has_value());
  });
}

// This is a shared guard. It returns true when a file is shown; otherwise it shows a message and
// returns false so the caller stops.
bool Frm_kanot_2::File_Needed() {
  if (File_Shown()) return true;
  kv::MsgBox(QStringLiteral("No file open!"), kv::vbOKOnly);
  return false;
}

// ---- Form and Settings ----

void Frm_kanot_2::item_exit_Click() {
  // Nothing plays on while the program ends.
  emit Play_Stop_Wanted();
  // The stop request is sent before the trap, so it goes out even if the exit call raises an
  // error.
  kv::Trap(Handler("item_exit_Click"), [] { Module_Kavelund::Kavelund_exit(); });
}

void Frm_kanot_2::item_dock_results_Click() {
  kv::Trap(Handler("item_dock_results_Click"), [this] {
    // The docked state is stored as text under settings/resultsdocked before the layout is redone.
    Non_dependant::Write_Setting(QStringLiteral("settings"), QStringLiteral("resultsdocked"),
                                 Non_dependant::Bool_To_Text(item_dock_results->isChecked()));
    Form_Resize();
    // Also where the layout has nothing to change.
    Dock_Results();
  });
}

void Frm_kanot_2::item_lane_line_length_Click() {
  kv::Trap(Handler("item_lane_line_length_Click"), [this] {
    kv::Station_Settings& settings = station_.Settings();
    // The old value is both the dialog's default and the length named in the error message.
    const QString old = QString::number(settings.Lane_Line_Length);
    const std::optional<QString> answer =
        kv::Dialogs().InputBox(QStringLiteral("Please give desired Lane line length!"),
                               QStringLiteral("Lane line length"), old);
    // Cancel, or input that is only blanks, leaves the setting as it is without any message.
    if (!answer || answer->trimmed().isEmpty()) return;
    // Set_Lane_Line_Length is given the raw answer. When it returns false, a message follows and
    // nothing more is done here.
    if (!settings.Set_Lane_Line_Length(*answer))
      kv::MsgBox(QStringLiteral("\"") + *answer +
                     QStringLiteral("\" is no lane line length: give a whole number from -32768 "
                                    "to 32767.\r\nThe lane line length stays ") +
                     old + u'.',
                 kv::vbExclamation);
  });
}

void Frm_kanot_2::item_handle_mousewheel_Click() {
  kv::Trap(Handler("item_handle_mousewheel_Click"), [this] {
    // The item's checked state decides whether the wheel hook is set or removed.
    if (item_handle_mousewheel->isChecked()) {
      Module1::Hook_MouseWheel(this);
      kv::MsgBox(QStringLiteral("Mousewheel events now handled by Kavelund!"), kv::vbOKOnly);
    } else {
      Module1::Unhook_MouseWheel();
      kv::MsgBox(QStringLiteral("Mousewheel events now handled by Windows!"), kv::vbOKOnly);
    }
  });
}

// ---- Extras ----

void Frm_kanot_2::item_misbehave_Click() {
  // This uses kv::OfSub rather than Handler, so the error is reported under a different kind of
  // location. The misbehaviour itself is done by Replay_Tools.
  kv::Trap(kv::OfSub(QStringLiteral("item_misbehave_Click"), kForm),
           [] { Replay_Tools::Misbehave(); });
}

void Frm_kanot_2::item_misbehave_uncaptured_Click() {
  // This runs the same misbehaviour as the trapped item; only the reported location differs.
  Untrapped("item_misbehave_uncaptured_Click", [] { Replay_Tools::Misbehave(); });
}

// ---- Debug ----

void Frm_kanot_2::item_display_mode_Click() {
  // There is no trap here; this shows the text for the current marathon mode.
  kv::MsgBox(Replay_Tools::Mode_Text(station_.Settings().Marathon_Mode), kv::vbOKOnly);
}

void Frm_kanot_2::item_display_time_Click() {
  kv::Trap(Handler("item_display_time_Click"),
           [] { kv::MsgBox(Replay_Tools::Display_Time_Text(), kv::vbOKOnly); });
}

void Frm_kanot_2::item_lanes_visible_false_Click() {
  kv::Trap(Handler("item_lanes_visible_false_Click"), [this] {
    if (!File_Needed()) return;
    // Counts when the file is next opened; the overlay stays as it is.
    station_.File().Lanes_Visible(Truth(false));
    // The changed flag is written into the file's XML header so that it is kept in the file.
    station_.File().Write_XML_Header();
  });
}

void Frm_kanot_2::item_computer_model_Click() {
  kv::Trap(Handler("item_computer_model_Click"),
           [] { kv::MsgBox(Replay_Tools::Computer_Model_Text(), kv::vbOKOnly); });
}

void Frm_kanot_2::item_display_jpeg_bench_Click() {
  kv::Trap(Handler("item_display_jpeg_bench_Click"), [this] {
    if (!File_Needed()) return;
    // The first file comment is shown as the benchmark report. When it is empty, a fixed message
    // is shown instead.
    const QString report = station_.File().File_comment1();
    kv::MsgBox(
        report.isEmpty() ? QStringLiteral("This file holds no JPEG benchmark report.") : report,
        kv::vbOKOnly);
  });
}

void Frm_kanot_2::item_dump_xml_header_Click() {
  kv::Trap(Handler("item_dump_xml_header_Click"), [this] {
    if (File_Needed()) station_.File().Dump_XML_Header(QString());
  });
}

void Frm_kanot_2::item_display_positions_Click() {
  setWindowTitle(QStringLiteral("me.top: ") + QString::number(y() * 15) +
                 QStringLiteral(" me.left: ") + QString::number(x() * 15));
}

void Frm_kanot_2::item_browse_for_folder_Click() {
  kv::Trap(Handler("item_browse_for_folder_Click"),
           [] { kv::Dialogs().FolderName(QStringLiteral("Example"), QDir::rootPath()); });
}

// ---- Specials ----

void Frm_kanot_2::item_heat_start_Click() {
  kv::Trap(Handler("item_heat_start_Click"), [this] {
    if (!File_Needed()) return;
    cls_VideoFile_handler& file = station_.File();
    // The start comes from the file. Without one the user is told, and the file is not touched.
    const std::optional<int32_t> start = Replay_Tools::Old_Heat_Start(file);
    if (!start) {
      kv::MsgBox(QStringLiteral("This file carries no heat start to set."), kv::vbOKOnly);
      return;
    }
    const QString question = QStringLiteral("Set the start of heat 1 (PC clock) to ") +
                             QString::number(*start) + QStringLiteral(" ms in\r\n") +
                             file.File_name() + u'?';
    // Cancel is the default button, so pressing Enter alone leaves the file as it is.
    if (kv::MsgBox(question, kv::vbOKCancel | kv::vbQuestion | kv::vbDefaultButton2) != kv::vbOK)
      return;
    Replay_Tools::Set_Heat_Start(file, *start);
  });
}

void Frm_kanot_2::item_Delete_File_Click() {
  kv::Trap(Handler("item_Delete_File_Click"), [this] {
    // Playback is asked to stop before the file check, so it stops even when no file is open.
    emit Play_Stop_Wanted();
    if (!File_Needed()) return;
    // The path is read while the file is still open. item_close_Click closes the file before
    // removal is tried.
    const QString path = station_.File().File_name();
    const QString question = QStringLiteral("Delete the file\r\n") + path +
                             QStringLiteral("?\r\nIt goes to the trash where the desktop has one.");
    if (kv::MsgBox(question, kv::vbOKCancel | kv::vbQuestion | kv::vbDefaultButton2) != kv::vbOK)
      return;
    item_close_Click();
    QString why;
    // Only a Failed result gives a message, which carries the reason that Remove_Heat_File wrote
    // into why.
    if (Replay_Tools::Remove_Heat_File(path, &why) == Replay_Tools::Removed::Failed)
      kv::MsgBox(QStringLiteral("The file could not be deleted:\r\n") + path +
                     QStringLiteral("\r\n") + why,
                 kv::vbExclamation);
  });
}

void Frm_kanot_2::item_disk_perf_Click() {
  // A fresh Class_disk_mem_perf runs the measurement, and its text is shown.
  kv::Trap(Handler("item_disk_perf_Click"),
           [] { kv::MsgBox(Class_disk_mem_perf().DiskPerf(), kv::vbOKOnly); });
}
