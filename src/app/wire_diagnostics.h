#pragma once
// The capture diagnostics: the JPEG statistics, performance, file timing and
// self-test windows with the self-test itself, made once and connected to
// the capture station, the capture window and the replay window.
#include <memory>

#include "capture/form_autotest.h"
#include "capture/form_hdmi_performance.h"
#include "capture/form_kavelund_hdmi_debug.h"
#include "capture/form_qd3_timing.h"
#include "capture/self_test.h"

class Capture_Station;
class Form_capture_multi_file;
class Replay_Station;

struct Diagnostics {
  kv::Self_Test self_test;
  Form_Kavelund_HDMI_debug debug_window;
  Form_HDMI_performance performance_window;
  // Shows a heat's timing report: Show_Report(const kv::File_Timing_Report&).
  Form_QD3_Timing timing_window;
  // Show_Window() is the entry of both stations' self-test items.
  Form_Autotest autotest_window{self_test};
};

std::unique_ptr<Diagnostics> Wire_Diagnostics(Capture_Station& station,
                                              Form_capture_multi_file& capture_window,
                                              Replay_Station& replay);
