// The replay window's play loop, timing checks and tool commands: where
// their requests lead.
#include <memory>

#include "app/composition_root.h"
#include "capture/form_autotest.h"
#include "capture/form_qd3_timing.h"
#include "capture/self_test.h"
#include "core/globals.h"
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

  // The self-test plays each of its heats to the end (or until stopped)
  // before it takes the next; a heat that does not play is reported as not
  // played. While the camera runs nothing plays, so the run stops at once.
  kv::Self_Test& test = *self_test_;
  auto test_playing = std::make_shared<bool>(false);
  connect(&test, &kv::Self_Test::Play_Wanted, &loop,
          [this, &window, &loop, &test, test_playing](const QString& path) {
            if (g_Capture.Capturing) {
              test.Play_Refused(path,
                                QStringLiteral("no recording plays while the camera runs; stop "
                                               "it (Form, Stop Camera) and start the test again"),
                                true);
              return;
            }
            window.Handle_Open_File(path);
            *test_playing = loop.Play(false);
            if (*test_playing) return;
            test.Play_Refused(path,
                              replay_.Current_File() == path
                                  ? QStringLiteral("the replay window did not play it")
                                  : QStringLiteral("it could not be opened"),
                              false);
          });
  connect(&loop, &Play_Loop::Ended, &test, [this, &test, test_playing] {
    if (!*test_playing) return;
    *test_playing = false;
    test.Play_Ended(replay_.Current_File());
  });

  connect(&window, &Frm_kanot_2::Timing_Report_Wanted, timing_window_.get(),
          &Form_QD3_Timing::Show_Report);
  connect(&window, &Frm_kanot_2::Autotest_Wanted, autotest_window_.get(),
          &Form_Autotest::Show_Window);
}
