#include "core/neighbour_hooks.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>

#include "core/globals.h"
#include "core/kavelund_init.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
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
  h.set_capture_rotate = [](bool rotate) { Pending_Capture_Rotate() = rotate; };
  h.set_obj_capture_crop = [] {
    const int32_t orders = Last_Capture_Crop_Order().orders;
    Last_Capture_Crop_Order() = Build_Capture_Crop_Order(Pending_Capture_Rotate());
    Last_Capture_Crop_Order().orders = orders + 1;
  };
  h.set_display_crop = [](int16_t, int16_t) {};
  h.show_select_video = [] {
    kv::MsgBox(QStringLiteral("The video source selection is not available in this build."),
               vbInformation);
  };
  h.display_marathon_settings = [] {};
  h.set_marathon_register_visible = [](bool) {};
  h.set_settime_visible = [](bool) {};
  h.select_startup_quality = [](const QString&) {};
  h.set_timing_method = [](bool frametimestamp) {
    Non_dependant::Write_Ini_String(
        QStringLiteral("Settings"), QStringLiteral("timing"),
        frametimestamp ? QStringLiteral("frametimestamp") : QStringLiteral("framecount"),
        g_Program.Ini_File_Path);
  };
  h.name_replay_file_object = [](const QString&) {};
  h.jpeg_library_usable = [] { return true; };
  h.xml_library_usable = [] { return true; };
  h.control_box_library_version = [] {
    const std::unique_ptr<ControlBox> box = CreateControlBox();
    if (!box) vb::Raise(429, QStringLiteral("ActiveX component can't create object"));
    return box->LibraryVersion();
  };
  h.end_program = [](int code) { std::exit(code); };
  h.load_main_window = [] {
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
    vb::Raise(429, QStringLiteral("No JPEG benchmark in this build"));
  };
  h.quit_program = [](int code) {
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0)
      QCoreApplication::exit(code);
    else
      std::exit(code);
  };
  return h;
}

NeighbourHooks& Storage() {
  static NeighbourHooks hooks = StandIns();
  return hooks;
}

}  // namespace

CaptureCropOrder Build_Capture_Crop_Order(bool rotate) {
  CaptureCropOrder order;
  order.rotate = rotate;
  order.crop_x = kv::Station().Crop_X;
  order.crop_y = kv::Station().Crop_Y;
  order.cropping = true;
  if (kv::Station().Rotated_Camera) {
    order.has_offsets = true;
    order.offset_x = vb::CInt((1920 - kv::Station().Crop_X) / 2.0);
    order.offset_y = vb::CInt((1080 - kv::Station().Crop_Y) / 2.0);
  }
  return order;
}

NeighbourHooks& Neighbours() {
  return Storage();
}

void Reset_Neighbours() {
  Storage() = StandIns();
  Pending_Capture_Rotate() = false;
  Last_Capture_Crop_Order() = {};
}

bool& Pending_Capture_Rotate() {
  static bool rotate = false;
  return rotate;
}

CaptureCropOrder& Last_Capture_Crop_Order() {
  static CaptureCropOrder order;
  return order;
}

}  // namespace kv
