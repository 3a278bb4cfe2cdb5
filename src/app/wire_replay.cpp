// The replay window: its load at the start, its showing, and where its
// requests for the other windows lead.
#include "app/composition_root.h"
#include "capturewindow/form_capture_multi_file.h"
#include "coreui/window_utils.h"
#include "replay/frm_kanot_2.h"
#include "results/frm_results.h"

void Composition_Root::Wire_Replay() {
  Frm_kanot_2& window = *replay_window_;
  connect(&window, &Frm_kanot_2::Capture_Window_Wanted, this,
          &Composition_Root::Show_Capture_Window);
  // The colour detection's requests are wired in wire_detection.cpp, the
  // marathon windows' in wire_marathon.cpp, play in wire_play.cpp.
}

void Composition_Root::Load_Replay_Window() {
  // Loading the replay window runs the initialisation.
  Frm_kanot_2& window = *replay_window_;
  if (!window.Loaded()) window.Form_Load();
  // The results window is loaded hidden beside it; the replay window shows
  // and docks it.
  if (results_window_ && window.Loaded()) results_window_->Form_Load(&window);
}

void Composition_Root::Show_Replay_Window() {
  replay_window_->Show_Window();
}
