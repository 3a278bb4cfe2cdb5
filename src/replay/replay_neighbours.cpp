#include "replay/replay_neighbours.h"

namespace {

Replay_Hooks Stand_Ins() {
  Replay_Hooks h;
  h.results_window = []() -> QWidget* { return nullptr; };
  h.clear_results = [] {};
  h.clear_heat_data = [] {};
  h.complete_result_array = [] {};
  h.original_start_time = [](int32_t) {};
  h.set_event_caption = [](const QString&) {};
  h.goto_field = [](int16_t) {};
  h.get_printer_size = [] {};
  h.load_print_preview = [] {};
  h.make_print_footer = [] {};
  h.auto_detect_visible = [] { return false; };
  h.clear_auto_detect_labels = [] {};
  return h;
}

}  // namespace

Replay_Hooks& Replay_Neighbours() {
  static Replay_Hooks hooks = Stand_Ins();
  return hooks;
}

void Reset_Replay_Neighbours() {
  Replay_Neighbours() = Stand_Ins();
}
