#pragma once
// What the replay window needs of the windows above it (results window,
// print preview, auto-detect window). They register their members here when
// they are built; until then each slot keeps the stand-in named beside it.
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

struct Replay_Hooks {
  // Frm_results, loaded (hidden) on first use. Stand-in: none (nothing docks).
  std::function<QWidget*()> results_window;
  // Frm_results rows, heat label and capture-time label emptied. Stand-in: nothing.
  std::function<void()> clear_results;
  // Frm_results::Clear_Heat_Data. Stand-in: nothing.
  std::function<void()> clear_heat_data;
  // The heat's lane results from the open file into the result arrays,
  // sorted and shown (Complete_Result_Array). Stand-in: nothing.
  std::function<void()> complete_result_array;
  // Frm_results: orig_Start_Local_Time and Display_Original_Start_Time.
  // Stand-in: nothing.
  std::function<void(int32_t)> original_start_time;
  // The results window's event-name label and tooltip. Stand-in: nothing.
  std::function<void(const QString&)> set_event_caption;
  // Frm_results::GoTo_Field (row): the slider to the finish of that place.
  // Stand-in: nothing.
  std::function<void(int16_t)> goto_field;
  // Module_Kavelund::Get_Printer_Size, the print preview loaded hidden and
  // Make_Print_Footer. Stand-ins: nothing.
  std::function<void()> get_printer_size;
  std::function<void()> load_print_preview;
  std::function<void()> make_print_footer;
  // Form_Auto_detect visible, and its Clear_labels. Stand-ins: false, nothing.
  std::function<bool()> auto_detect_visible;
  std::function<void()> clear_auto_detect_labels;
};

Replay_Hooks& Replay_Neighbours();
void Reset_Replay_Neighbours();
