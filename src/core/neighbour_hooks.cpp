#include "core/neighbour_hooks.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>

#include "core/globals.h"
#include "core/kavelund_init.h"
#include "core/vb.h"
#include "platform/control_box.h"
#include "platform/dialog_provider.h"

namespace kv {
namespace {

// A window of a layer that is not in this build yet.
void Not_Built(const QString& what) {
  kv::MsgBox(what + QStringLiteral(" is not available in this build."), vbInformation);
}

NeighbourHooks StandIns() {
  NeighbourHooks h;
  h.show_select_video = [] {
    kv::MsgBox(QStringLiteral("The video source selection is not available in this build."),
               vbInformation);
  };
  h.display_marathon_settings = [] {};
  h.set_marathon_register_visible = [](bool) {};
  h.set_settime_visible = [](bool) {};
  h.jpeg_library_usable = [] { return true; };
  h.xml_library_usable = [] { return true; };
  h.control_box_library_version = [] {
    const std::unique_ptr<ControlBox> box = CreateControlBox();
    // Does the same as Module_Kavelund::Control_Box_Library_Version and raises the same 429 when
    // no box object can be made.
    if (!box) vb::Raise(429, QStringLiteral("ActiveX component can't create object"));
    return box->LibraryVersion();
  };
  h.end_program = [](int code) { std::exit(code); };
  h.load_main_window = [] {
    // An empty product name means Run has not yet filled g_Program. A repeat call would return at
    // once anyway.
    if (g_Program.Product_Name.isEmpty()) Module_Kavelund::Kavelund_Initialization();
    Module_Kavelund::Load_Event_name();
  };
  h.show_main_window = [] { Not_Built(QStringLiteral("The replay window")); };
  h.main_window_marathon_options = [] {};
  h.show_specials_menu = [] {};
  h.show_capture_window = [] { Not_Built(QStringLiteral("The capture window")); };
  h.stop_capture = [] {};
  h.terminate_capture_object = [] {};
  h.close_capture_file = [] {};
  h.show_marathon_startup = [] { Not_Built(QStringLiteral("The marathon start window")); };
  h.show_auto_detect = [] { Not_Built(QStringLiteral("The auto-detect window")); };
  h.qd3_header_test = [](const QString&) { Not_Built(QStringLiteral("The video file test")); };
  h.graphics_library_version = [] {
    return QStringLiteral("kv imaging ") + kVersion + QStringLiteral(", Qt ") +
           QString::fromLatin1(qVersion());
  };
  h.make_jpg_bench = []() -> std::function<int16_t(int32_t, int32_t)> {
    // Always raises, so no benchmark call is ever returned.
    vb::Raise(429, QStringLiteral("No JPEG benchmark in this build"));
  };
  h.quit_program = [](int code) {
    // Inside a running event loop on this thread, exit lets exec return with the code. Otherwise
    // the process ends at once.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0)
      QCoreApplication::exit(code);
    else
      std::exit(code);
  };
  return h;
}

NeighbourHooks& Storage() {
  // Built once, on the first call of Neighbours or Reset_Neighbours.
  static NeighbourHooks hooks = StandIns();
  return hooks;
}

}  // namespace

NeighbourHooks& Neighbours() {
  return Storage();
}

void Reset_Neighbours() {
  Storage() = StandIns();
}

}  // namespace kv
