#include <QApplication>

#include "capture/class_jpg_bench.h"
#include "capture/form_select_video.h"
#include "capture/header_round_trip.h"
#include "core/desktop_hooks.h"
#include "core/kavelund_init.h"
#include "core/startup_window.h"
#include "platform/key_state.h"
#include "replay/frm_kanot_2.h"
#include "results/print_replay_source.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kavelund"));
  kv::InstallKeyFilter();
  // A second copy ends here, before it touches the settings or logs of the first.
  if (!Frm_kanot_2::Install()) return 0;
  kvprint::Install_Replay_Printing();
  Module_Kavelund::Install_Initialization_Hook();
  Non_dependant::Install_Keep_Awake();
  Class_JPG_Bench::Install_Hook();
  Form_select_Video::Install_Hook();
  kv::Install_Header_Round_Trip_Hook();
  if (!Form_Kavelund_Full_Startup::Start(QCoreApplication::arguments())) return 0;
  // Exit (the program's shut-down) ends this loop.
  return QApplication::exec();
}
