#pragma once
// The overlay: one picture the size of the video holding everything drawn
// over a shown video picture (goal line and its handles, lane markers, top
// delimiter, lap stamp), the rest filled with a key colour. It is redrawn
// only when what it shows changes; every shown picture then receives it by
// one transparent, stretched copy.
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

#include "imaging/dib_section.h"
#include "imaging/lane_settings.h"

// The overlay picture, shared by the replay window and the live preview.
extern cDIBSection g_Obj_Graphics;

namespace Module_Kavelund {

// Fills the whole overlay with the key colour.
void Clear_Graphics();
// The view's goal line (from the settings while the live preview shows, else
// from the open file) and, in the live preview, its end handles.
void Draw_Goal_line(const View_State& view);
// The two 12 x 12 end handles; only while g_Current_File.Goal_Line_Source is 1.
void Draw_Selection_Boxes(const View_State& view);
// The view's first Lane_Count markers; none in marathon mode or with lanes hidden.
void Draw_lanes(View_State& view, bool flipped);
// The top delimiter of automatic detection at row y, 5 % to 95 % of the width.
// Errors go to the caller.
void Draw_Top_Delimiter(int16_t y);

// Re-creates the overlay at this size (the old picture is released). The
// live preview sizes the shared overlay through here too, so the text
// settings and the transparency found for the old picture go with it.
void Create_Overlay(int32_t width, int32_t height);

// Marks the overlay as changed, so the next copy finds its transparent
// pixels again. Every drawing procedure here calls it; call it after drawing
// into g_Obj_Graphics by any other road.
void Overlay_Changed();

}  // namespace Module_Kavelund

// The picture an overlay is drawn for and what its window shows beside it;
// the replay window fills one in for each call.
struct Overlay_Target {
  // The picture the overlay is copied over; none: nothing is copied.
  kv::DeviceContext* picture = nullptr;
  // The picture's scale size; empty: the picture's own size.
  QSize scale;
  // Puts the picture on screen.
  std::function<void()> refresh;
  // The lap stamp box with the text printed in it (36 points, green on
  // 255, 255, 192); empty: Replay_Overlay::Render_Lap_Stamp.
  std::function<QImage(const QString&)> stamp_box;
  // A file is shown, its markers flipped, and its top delimiter row.
  bool file_open = false;
  bool flip_lanemarks = false;
  int16_t topdelim_y = 0;
  // Automatic detection on, the lap to stamp (0: none), the magnifier on.
  bool auto_detect = false;
  int16_t lap = 0;
  bool magnifier_on = false;
};

// The overlay members of the replay window; Frm_kanot_2's members of the
// same names forward here with the target they are drawn for.
namespace Replay_Overlay {

// Re-creates the overlay at g_Current_File.Video_Width x g_Current_File.Video_Height (nothing while
// the width is 0).
void Create_obj_Graphics();
// Redraws the whole overlay (the view's goal line and lanes unless
// skip_lines, top delimiter with auto detect on, lap stamp), copies it onto
// the target's picture and refreshes that when refresh is (or, with the
// magnifier off, becomes) true.
void Draw_Graphics(bool& refresh, bool skip_lines, View_State& view, const Overlay_Target& target);
// Puts "Lap: " and the lap into the overlay at 75 % and 92 % of the target's
// scale size; nothing for lap 0.
void Overlay_Lap(int16_t lap, const Overlay_Target& target);
// Copies the overlay over the target's picture, stretched to its scale size,
// key colour transparent. Does not refresh the picture.
void Blit_Graphics(const Overlay_Target& target);
// Copies the overlay over (x, y, w, h) of any picture the same way: the live
// preview's copy and Blit_Graphics both come here.
void Blit_Overlay(kv::DeviceContext& dest, int x, int y, int w, int h);

// The stamp box's picture: the text at 36 points, green on light yellow.
QImage Render_Lap_Stamp(const QString& text);

}  // namespace Replay_Overlay
