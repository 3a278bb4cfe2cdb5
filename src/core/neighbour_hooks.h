#pragma once
// Calls from the application core into windows and objects of the layers
// above it (capture window, live preview, source selection, marathon windows,
// replay window, control box). Those layers register their member here when
// they are built; until then each slot keeps the stand-in described beside it.
// The core never includes a higher layer, so this is the only road up.
#include <QString>
#include <cstdint>
#include <functional>

namespace kv {

// What the capture window hands its capture object when the crop changes:
// rotate flag, crop in the camera's frame, cropping on, and for a turned
// camera the display offsets into the 1920 x 1080 frame.
struct CaptureCropOrder {
  bool rotate = false;
  int32_t crop_x = 0;
  int32_t crop_y = 0;
  bool cropping = false;
  bool has_offsets = false;
  int16_t offset_x = 0;
  int16_t offset_y = 0;
  int32_t orders = 0;  // how many orders have been handed over
};

// The order as Form_capture_multi_file::Set_OBJ_Capture_Crop builds it from
// the crop globals and the rotate flag it has stored.
CaptureCropOrder Build_Capture_Crop_Order(bool rotate);

struct NeighbourHooks {
  // Form_capture_multi_file::Set_Capture_Rotate: stores the rotate flag for the
  // next crop order. Stand-in: kept in Pending_Capture_Rotate().
  std::function<void(bool)> set_capture_rotate;
  // Form_capture_multi_file::Set_OBJ_Capture_Crop: creates the capture object
  // when there is none and hands it the crop. Stand-in: the order is kept in
  // Last_Capture_Crop_Order() for the capture object to take when it exists.
  std::function<void()> set_obj_capture_crop;
  // Frm_fullscreen::Set_Display_Crop (video width, height). Stand-in: nothing.
  std::function<void(int16_t, int16_t)> set_display_crop;
  // Shows Form_select_Video modeless. Stand-in: a message that the source
  // selection is not available in this build.
  std::function<void()> show_select_video;
  // Form_HDMI_marathon_Startup::Display_Settings. Stand-in: nothing.
  std::function<void()> display_marathon_settings;
  // Form_Kavelund_marathon visibility. Stand-in: nothing.
  std::function<void(bool)> set_marathon_register_visible;
  // Frm_Kavelund_Marathon_settime visibility; when shown, modeless with the
  // main window as owner. Stand-in: nothing.
  std::function<void(bool)> set_settime_visible;
  // Selects the start-up window's quality option with this caption. Stand-in: nothing.
  std::function<void(const QString&)> select_startup_quality;
  // Frm_kanot_2::Set_Timing_Frametimestamp (true) or Set_Timing_Framecount
  // (false). Stand-in: writes [Settings] timing as those members do.
  std::function<void(bool)> set_timing_method;
  // Gives the global replay file object its ID text. Stand-in: nothing.
  std::function<void(const QString&)> name_replay_file_object;
  // Whether the capture component can be created (one test instance, released
  // at once). Stand-in: the synthetic camera is always there, so true.
  std::function<bool()> capture_component_usable;
  // The linked JPEG and XML libraries answer whether they work. Stand-in: true.
  std::function<bool()> jpeg_library_usable;
  std::function<bool()> xml_library_usable;
  // The control-box library's version text; throws a vb::Error when no box
  // object can be made. Stand-in: the version of our simulated box layer.
  std::function<QString()> control_box_library_version;
  // Ends the program at once, without the shut-down sequence. Stand-in: exit.
  std::function<void(int)> end_program;
};

// The hooks in use; every slot starts with its stand-in.
NeighbourHooks& Neighbours();
// Puts every stand-in back (tests).
void Reset_Neighbours();

// State of the stand-ins, until the capture window takes them over.
bool& Pending_Capture_Rotate();
CaptureCropOrder& Last_Capture_Crop_Order();

}  // namespace kv
