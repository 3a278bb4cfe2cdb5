#include "core/neighbour_hooks.h"

#include <cstdlib>

#include "core/kavelund_globals.h"
#include "core/settings_store.h"
#include "core/vb.h"
#include "platform/dialog_provider.h"

namespace kv {
namespace {

// The text our control-box layer reports until the real layer answers itself.
const QString kStandInBoxLibrary =
    QStringLiteral("Phidget COM Library 2.1.8 - Phidget21 - Version 2.1.8");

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
        g_Ini_File_Path);
  };
  h.name_replay_file_object = [](const QString&) {};
  h.capture_component_usable = [] { return true; };
  h.jpeg_library_usable = [] { return true; };
  h.xml_library_usable = [] { return true; };
  h.control_box_library_version = [] { return kStandInBoxLibrary; };
  h.end_program = [](int code) { std::exit(code); };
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
  order.crop_x = g_Crop_X;
  order.crop_y = g_Crop_Y;
  order.cropping = true;
  if (g_Rotated_Camera) {
    order.has_offsets = true;
    order.offset_x = vb::CInt((1920 - g_Crop_X) / 2.0);
    order.offset_y = vb::CInt((1080 - g_Crop_Y) / 2.0);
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
