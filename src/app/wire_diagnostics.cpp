// The capture diagnostics: the HDMI performance and JPEG statistics windows
// fed from the capture station's frames, the file timing histogram, and the
// self-test with its window, which plays in the replay window and drives the
// capture station.
#include "app/composition_root.h"
#include "capture/form_autotest.h"
#include "capture/form_hdmi_performance.h"
#include "capture/form_kavelund_hdmi_debug.h"
#include "capture/form_qd3_timing.h"
#include "capture/jpeg_statistics.h"
#include "capture/self_test.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/form_capture_multi_file.h"
#include "coreui/window_utils.h"
#include "platform/clock.h"
#include "replay/frm_kanot_2.h"

void Composition_Root::Wire_Diagnostics() {
  Capture_Station& station = *capture_;
  Form_capture_multi_file& window = *capture_window_;
  using Window = Form_capture_multi_file;
  self_test_ = std::make_unique<kv::Self_Test>();
  autotest_window_ = std::make_unique<Form_Autotest>(*self_test_);
  performance_window_ = std::make_unique<Form_HDMI_performance>();
  jpeg_window_ = std::make_unique<Form_Kavelund_HDMI_debug>();
  timing_window_ = std::make_unique<Form_QD3_Timing>();
  Form_HDMI_performance& performance = *performance_window_;
  Form_Kavelund_HDMI_debug& jpeg = *jpeg_window_;

  // "HDMI Performance": shown with the source's texts, counters restarted,
  // on top; its second click unloads it, its own "Hide  Form" hides it.
  connect(&window, &Window::HDMI_Performance_Wanted, &performance,
          [&performance](const kv::Performance_Source& source) {
            performance.Show_Properties(source.properties);
            performance.Reset_Counters();
            performance.show();
            performance.HDMI_Dimensions(source.dimensions);
            performance.Fill_min_max_fps(source.min_max);
            Non_dependant::Set_Topmost(&performance);
          });
  connect(&window, &Window::HDMI_Performance_Unload_Wanted, &performance,
          &Form_HDMI_performance::Unload);
  connect(&window, &Window::HDMI_Performance_Hide_Wanted, &performance, &QWidget::hide);
  connect(&performance, &Form_HDMI_performance::Hide_Wanted, &window,
          &Window::Hide_HDMI_performance);
  // Every camera frame while the window is shown; hidden, nothing is counted.
  connect(&station, &Capture_Station::Performance_Frame, &performance,
          [&performance](int32_t mill, int32_t delta) {
            if (performance.isVisible()) performance.HDMI_event(mill, delta);
          });

  // "Debug_form": the JPEG figures of every frame while it is shown.
  connect(&window, &Window::Debug_Form_Wanted, &jpeg, [&jpeg](bool visible) {
    jpeg.setVisible(visible);
    if (visible) Non_dependant::Set_Topmost(&jpeg);
  });
  connect(&jpeg, &Form_Kavelund_HDMI_debug::Closed, window.item_debug_form,
          [&window] { window.item_debug_form->setChecked(false); });
  connect(&station, &Capture_Station::Performance_Frame, &jpeg, [&jpeg, &station] {
    if (jpeg.isVisible() && station.Capture())
      jpeg.Show_Statistics(kv::Jpeg_Statistics::Of(*station.Capture(), kv::SystemClock().TickMs()));
  });

  // "Auto test": the self-test window. It opens each heat in the replay
  // window; there is no play loop in this build, so a heat counts as played
  // once it is open.
  kv::Self_Test& test = *self_test_;
  connect(&window, &Window::Autotest_Wanted, autotest_window_.get(), &Form_Autotest::Show_Window);
  connect(&test, &kv::Self_Test::Play_Wanted, &test, [this, &test](const QString& path) {
    if (replay_window_) replay_window_->Handle_Open_File(path);
    test.Play_Ended(replay_.Current_File());
  });
  connect(&test, &kv::Self_Test::Capture_Step_Wanted, &station,
          [&station, &window](kv::Capture_Test_Step step) {
            switch (step) {
              case kv::Capture_Test_Step::Heat_ID:
                window.Form_Load();
                station.Set_Heat_ID(0, QStringLiteral("atest"));
                return;
              case kv::Capture_Test_Step::New_File:
                station.Auto_New();
                return;
              case kv::Capture_Test_Step::Start:
                station.Auto_Start();
                return;
              case kv::Capture_Test_Step::Capture_Start:
                station.Auto_Capture_start();
                return;
              case kv::Capture_Test_Step::Capture_End:
                station.Auto_Capture_end();
                return;
              case kv::Capture_Test_Step::Finish:
                station.Auto_finish();
                return;
            }
          });
}
