// The replay window's play loop, timing checks and tool commands: where
// their requests lead.
#include "app/composition_root.h"
#include "coreui/window_utils.h"
#include "replay/frm_kanot_2.h"
#include "replay/play_loop.h"

void Composition_Root::Wire_Play() {
  Frm_kanot_2& window = *replay_window_;
  // The loop runs beside the replay station and shows its frames in the window.
  play_loop_ = std::make_unique<Play_Loop>(replay_, window);
  Play_Loop& loop = *play_loop_;
  connect(&window, &Frm_kanot_2::Play_Wanted, &loop, &Play_Loop::Play);
  connect(&window, &Frm_kanot_2::Play_Key_Down, &loop, &Play_Loop::Key_Down);
  connect(&window, &Frm_kanot_2::Play_Stop_Wanted, &loop, &Play_Loop::Stop);

  // The tool windows of the replay window and the self-test come with
  // their own features.
  connect(&window, &Frm_kanot_2::File_Properties_Wanted, this,
          [] { kv::Not_In_This_Build(QStringLiteral("The file properties window")); });
  connect(&window, &Frm_kanot_2::Calibrate_Window_Wanted, this,
          [] { kv::Not_In_This_Build(QStringLiteral("The clock calibration window")); });
  connect(&window, &Frm_kanot_2::Export_Window_Wanted, this, [](bool visible) {
    if (visible) kv::Not_In_This_Build(QStringLiteral("The frame export window"));
  });
  connect(&window, &Frm_kanot_2::Autotest_Wanted, this,
          [] { kv::Not_In_This_Build(QStringLiteral("The self-test window")); });
}
