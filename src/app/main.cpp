#include <QApplication>
#include <memory>

#include "capture/class_jpg_bench.h"
#include "capture/form_select_video.h"
#include "capture/header_round_trip.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/form_capture_multi_file.h"
#include "core/desktop_hooks.h"
#include "core/error_form.h"
#include "core/kavelund_init.h"
#include "core/neighbour_hooks.h"
#include "core/startup_window.h"
#include "platform/key_state.h"
#include "replay/frm_kanot_2.h"
#include "replay/replay_neighbours.h"

namespace {

// The source selection window, with its Select Done leading back to the
// station's lookup of the saved source.
void Show_Source_Selection(Capture_Station& station) {
  Form_select_Video::Show_Modeless();
  QObject::connect(&Form_select_Video::Instance(), &Form_select_Video::Source_Selected, &station,
                   &Capture_Station::Set_Source_and_Property, Qt::UniqueConnection);
}

// The capture station and its window meet the rest of the program here.
void Connect_Capture_Station(Capture_Station& station, Form_capture_multi_file& window) {
  kv::NeighbourHooks& core = kv::Neighbours();
  core.set_capture_rotate = [&station](bool rotate) { station.Set_Capture_Rotate(rotate); };
  core.set_obj_capture_crop = [&station] { station.Set_OBJ_Capture_Crop(); };
  core.stop_capture = [&station] { station.Stop_Capture(); };
  core.terminate_capture_object = [&station] { station.Terminate_obj_Capture_HDMI(); };
  core.close_capture_file = [&station] { station.Close_Capture_File(); };
  QDX_error_form::Set_Before_Exit_Hook([&station] { station.Close_Capture_File(); });
  core.show_capture_window = [&window] {
    window.Form_Load();
    window.show();
    window.raise();
    window.activateWindow();
  };
  core.show_select_video = [&station] { Show_Source_Selection(station); };
  station.source_selection_cancelled = [] {
    Form_select_Video* form = Form_select_Video::Loaded();
    return form && form->m_was_Cancelled;
  };
  // The selection window's box, ticked until the operator clears it there;
  // asking it must not load that window.
  station.limit_25_fps = [] {
    return !Form_select_Video::Loaded() || Form_select_Video::Limit_Capture_Fps();
  };
  QObject::connect(&window, &Form_capture_multi_file::Select_Video_Wanted, &station,
                   [&station] { Show_Source_Selection(station); });
  QObject::connect(&window, &Form_capture_multi_file::Replay_Wanted, &window,
                   [] { kv::Neighbours().show_main_window(); });
  QObject::connect(&window, &Form_capture_multi_file::Last_File_Wanted, &window, [] {
    if (QWidget* results = Replay_Neighbours().results_window()) results->show();
    Frm_kanot_2::Instance().Open_last_File();
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kavelund"));
  kv::InstallKeyFilter();
  // A second copy ends here, before it touches the settings or logs of the first.
  if (!Frm_kanot_2::Install()) return 0;
  Module_Kavelund::Install_Initialization_Hook();
  Non_dependant::Install_Keep_Awake();
  Class_JPG_Bench::Install_Hook();
  Form_select_Video::Install_Hook();
  kv::Install_Header_Round_Trip_Hook();
  Capture_Station station;
  auto* capture_window = new Form_capture_multi_file(station);
  Connect_Capture_Station(station, *capture_window);
  if (!Form_Kavelund_Full_Startup::Start(QCoreApplication::arguments())) return 0;
  // Exit (the program's shut-down) ends this loop.
  const int status = QApplication::exec();
  delete capture_window;
  return status;
}
