#pragma once
// A clean overlay for one test: every lane, goal-line and overlay global back
// at its start value, no neighbour hooks, and an overlay of the given size
// filled with the key colour. Restores the same state afterwards.
#include <QImage>
#include <vector>

#include "core/globals.h"
#include "core/kavelund_globals.h"
#include "imaging/lane_result.h"
#include "imaging/overlay.h"
#include "imaging/overlay_text.h"

namespace kvtest {

inline void Reset_Overlay_Globals() {
  g_Lane_Objects.Clear();
  g_Lane_Num = 5;
  g_Preview_Goal_Line = {};
  g_File_Goal_Line = {};
  g_Top_Delimiter = {};
  g_Selected_Lane = -1;
  g_Selected_Lane_Index = 0;
  g_Selected_Goal_Handle = 0;
  g_Options_Loading = false;
  g_Preview_Show_Lanes = true;
  g_Preview_Flip_Lanes = false;
  g_Preview_Show_Goal_Line = true;
  g_Preview_Rotate = true;
  g_Preview_Lane_Zero = false;
  g_Dragged_Lane = -1;
  g_Down_X = g_Down_Y = 0;
  g_Lane_X_At_Down = g_Lane_Y_At_Down = 0;
  g_Goal_Line_At_Down = {};
  g_Show_Goal_Line = true;
  g_Invert_Goal_Line = false;
  g_Show_Lanes = true;
  g_Lane_Count = 0;
  g_Goal_Line_Source = 0;
  g_Marathon_Mode = false;
  g_Lane_Line_Length = 200;
  g_Lane_All_Heats_Array.clear();
  g_Lane_Active_Heat_Array = {};
  Overlay_Neighbours() = Overlay_Hooks{};
}

class OverlayScene {
 public:
  OverlayScene(int width, int height) {
    saved_width_ = g_Video_Width;
    saved_height_ = g_Video_Height;
    Reset_Overlay_Globals();
    g_Video_Width = width;
    g_Video_Height = height;
    Replay_Overlay::Create_obj_Graphics();
    Module_Kavelund::Clear_Graphics();
  }
  ~OverlayScene() {
    Reset_Overlay_Globals();
    g_Video_Width = saved_width_;
    g_Video_Height = saved_height_;
  }

  // A marker appended to the collection (and counted for drawing).
  Cls_lane& Add_Lane(int16_t number, int32_t x, int32_t y, int32_t time = 0) {
    Cls_lane lane;
    lane.Lane_number(number);
    lane.Lane_pos_X(x);
    lane.Lane_pos_Y(y);
    lane.time(time);
    g_Lane_Objects.Add(lane);
    g_Lane_Count = int16_t(g_Lane_Objects.Count());
    return g_Lane_Objects.Item(g_Lane_Objects.Count());
  }

  static kv::ColorRef Pixel(int x, int y) { return g_Obj_Graphics.hDC()->GetPixel(x, y); }
  static QImage Upright() { return g_Obj_Graphics.ToUprightImage(); }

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
