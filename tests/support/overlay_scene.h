#pragma once
// A clean overlay for one test: the results and core globals back at their
// start values, a view state of its own, and an overlay of the given size
// filled with the key colour. Restores the same state afterwards.
#include <QImage>
#include <vector>

#include "fresh_globals.h"
#include "imaging/lane_result.h"
#include "imaging/overlay.h"
#include "imaging/overlay_text.h"

namespace kvtest {

// The results group and the core's groups back at their start.
inline void Reset_Overlay_Globals() {
  Reset_Core_Globals();
  g_Results = {};
}

class OverlayScene {
 public:
  OverlayScene(int width, int height) {
    view.Lane_Num = 5;
    saved_width_ = g_Current_File.Video_Width;
    saved_height_ = g_Current_File.Video_Height;
    Reset_Overlay_Globals();
    g_Current_File.Video_Width = width;
    g_Current_File.Video_Height = height;
    Replay_Overlay::Create_obj_Graphics();
    Module_Kavelund::Clear_Graphics();
  }
  ~OverlayScene() {
    Reset_Overlay_Globals();
    g_Current_File.Video_Width = saved_width_;
    g_Current_File.Video_Height = saved_height_;
  }

  // A marker appended to the collection (and counted for drawing).
  Cls_lane& Add_Lane(int16_t number, int32_t x, int32_t y, int32_t time = 0) {
    Cls_lane lane;
    lane.Lane_number(number);
    lane.Lane_pos_X(x);
    lane.Lane_pos_Y(y);
    lane.time(time);
    view.Lane_Objects.Add(lane);
    view.Lane_Count = int16_t(view.Lane_Objects.Count());
    return view.Lane_Objects.Item(view.Lane_Objects.Count());
  }

  static kv::ColorRef Pixel(int x, int y) { return g_Obj_Graphics.hDC()->GetPixel(x, y); }
  static QImage Upright() { return g_Obj_Graphics.ToUprightImage(); }

  // What the scene draws.
  View_State view;

 private:
  int32_t saved_width_ = 0;
  int32_t saved_height_ = 0;
};

// Colour values as the program writes them: red + 256 green + 65536 blue.
constexpr kv::ColorRef Rgb(int r, int g, int b) {
  return kv::ColorRef(r + 256 * g + 65536 * b);
}
inline constexpr kv::ColorRef kKey = Rgb(128, 128, 128);

}  // namespace kvtest
