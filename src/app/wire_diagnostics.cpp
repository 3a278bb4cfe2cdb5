#include "app/wire_diagnostics.h"

#include <QAction>
#include <QObject>

#include "capture/capture_performance.h"
#include "capture/cls_capture_hdmi.h"
#include "capture/jpeg_statistics.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/form_capture_multi_file.h"
#include "coreui/window_utils.h"
#include "platform/clock.h"
#include "replay/frm_kanot_2.h"
#include "replay/replay_station.h"

namespace {

void Wire_Performance(Diagnostics& d, Capture_Station& station, Form_capture_multi_file& window) {
  Form_HDMI_performance& performance = d.performance_window;
  QObject::connect(&window, &Form_capture_multi_file::HDMI_Performance_Wanted, &performance,
                   [&performance](const kv::Performance_Source& source) {
                     performance.Show_Properties(source.properties);
                     performance.Reset_Counters();
                     performance.show();
                     performance.HDMI_Dimensions(source.dimensions);
                     performance.Fill_min_max_fps(source.min_max);
                     Non_dependant::Set_Topmost(&performance);
                   });
  QObject::connect(&window, &Form_capture_multi_file::HDMI_Performance_Unload_Wanted, &performance,
                   &Form_HDMI_performance::Unload);
  QObject::connect(&window, &Form_capture_multi_file::HDMI_Performance_Hide_Wanted, &performance,
                   &QWidget::hide);
  QObject::connect(&performance, &Form_HDMI_performance::Hide_Wanted, &window,
                   &Form_capture_multi_file::Hide_HDMI_performance);
  // Every camera frame while the window is shown; hidden, nothing is counted.
  QObject::connect(&station, &Capture_Station::Performance_Frame, &performance,
                   [&performance](int32_t mill, int32_t delta) {
                     if (performance.isVisible()) performance.HDMI_event(mill, delta);
                   });
}

void Wire_Statistics(Diagnostics& d, Capture_Station& station, Form_capture_multi_file& window) {
  Form_Kavelund_HDMI_debug& debug = d.debug_window;
  QObject::connect(&window, &Form_capture_multi_file::Debug_Form_Wanted, &debug,
                   [&debug](bool visible) {
                     debug.setVisible(visible);
                     if (visible) Non_dependant::Set_Topmost(&debug);
                   });
  QObject::connect(&debug, &Form_Kavelund_HDMI_debug::Closed, window.item_debug_form,
                   [&window] { window.item_debug_form->setChecked(false); });
  QObject::connect(&station, &Capture_Station::Performance_Frame, &debug, [&debug, &station] {
    if (debug.isVisible() && station.Capture())
      debug.Show_Statistics(
          kv::Jpeg_Statistics::Of(*station.Capture(), kv::SystemClock().TickMs()));
  });
}

void Wire_Self_Test(Diagnostics& d, Capture_Station& station, Form_capture_multi_file& window,
                    Replay_Station& replay) {
  kv::Self_Test& test = d.self_test;
  QObject::connect(&window, &Form_capture_multi_file::Autotest_Wanted, &d.autotest_window,
                   &Form_Autotest::Show_Window);
  // The replay window opens the file. It has no play loop in this build: the
  // file counts as played once it is open.
  QObject::connect(&test, &kv::Self_Test::Play_Wanted, &test,
                   [&test, &replay](const QString& path) {
                     Frm_kanot_2::Instance().Handle_Open_File(path);
                     test.Play_Ended(replay.Current_File());
                   });
  QObject::connect(&test, &kv::Self_Test::Capture_Step_Wanted, &station,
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

}  // namespace

std::unique_ptr<Diagnostics> Wire_Diagnostics(Capture_Station& station,
                                              Form_capture_multi_file& capture_window,
                                              Replay_Station& replay) {
  auto d = std::make_unique<Diagnostics>();
  Wire_Performance(*d, station, capture_window);
  Wire_Statistics(*d, station, capture_window);
  Wire_Self_Test(*d, station, capture_window, replay);
  return d;
}
