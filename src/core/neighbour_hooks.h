#pragma once
// Calls from the application core into windows and objects of the layers
// above it (capture window, live preview, source selection, marathon windows,
// replay window). Those layers register their member here when
// they are built; until then each slot keeps the stand-in described beside it.
// The core never includes a higher layer, so this is the only road up.
#include <QString>
#include <cstdint>
#include <functional>

namespace kv {

struct NeighbourHooks {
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
  // The linked JPEG and XML libraries answer whether they work. Stand-in: true.
  std::function<bool()> jpeg_library_usable;
  std::function<bool()> xml_library_usable;
  // The control-box library's version text; raises a vb::Error when no box
  // object can be made. Stand-in: asks the control-box layer (platform).
  std::function<QString()> control_box_library_version;
  // Ends the program at once, without the shut-down sequence. Stand-in: exit.
  std::function<void(int)> end_program;

  // Start-up window, shut-down and about box.
  // Loads Frm_kanot_2 hidden; its load handler runs the initialisation.
  // Stand-in: the initialisation and the event name, as that load does.
  std::function<void()> load_main_window;
  // Shows Frm_kanot_2 in its normal window state. Stand-in: a message.
  std::function<void()> show_main_window;
  // Frm_kanot_2::Marathon_Options. Stand-in: nothing.
  std::function<void()> main_window_marathon_options;
  // Makes Frm_kanot_2's "Specials" menu visible. Stand-in: nothing.
  std::function<void()> show_specials_menu;
  // Shows Form_capture_multi_file. Stand-in: a message.
  std::function<void()> show_capture_window;
  // Form_capture_multi_file::Stop_Capture. Stand-in: nothing.
  std::function<void()> stop_capture;
  // Form_capture_multi_file::Terminate_obj_Capture_HDMI. Stand-in: nothing.
  std::function<void()> terminate_capture_object;
  // Closes the capture window's open heat file the orderly way (counters in
  // its header) before the program ends. Stand-in: nothing.
  std::function<void()> close_capture_file;
  // Shows Form_HDMI_marathon_Startup modeless. Stand-in: a message.
  std::function<void()> show_marathon_startup;
  // Shows Form_Auto_detect. Stand-in: a message.
  std::function<void()> show_auto_detect;
  // The header round trip on the given QD3 path (start-up window's Debug
  // menu) through a new video file object. Stand-in: a message.
  std::function<void(const QString&)> qd3_header_test;
  // Version text of the image layer, for the about box. Stand-in: ours.
  std::function<QString()> graphics_library_version;
  // Makes one JPEG benchmark object; the returned call compresses a test
  // picture of width x height ten times and gives the mean milliseconds of
  // one compression. The object lives as long as the returned call.
  // Stand-in: raises 429, there is no benchmark below the capture layer.
  std::function<std::function<int16_t(int32_t, int32_t)>()> make_jpg_bench;
  // Ends the program with this exit status once the shut-down has unloaded
  // the windows. Stand-in: leaves the event loop (exit when none runs).
  std::function<void(int)> quit_program;
};

// The hooks in use; every slot starts with its stand-in.
NeighbourHooks& Neighbours();
// Puts every stand-in back (tests).
void Reset_Neighbours();

}  // namespace kv
