/*
 * Holds the twip rectangles of the replay control column, keyed by control, and the constructor
 * sets a fixed standard layout. Marathon restacks the options, time and play frames more tightly
 * and works out the column's height in pixels. Fit_Slider sizes the play slider to its frame and
 * repeats the marathon stacking when that layout is on, because the play frame's height follows
 * the slider.
 */
#include "replay/control_column.h"

#include <cmath>

Control_Column::Control_Column() {
  auto& r = rects_;
  r[Label_Program_version] = {100, 150, 1812, 180};
  r[frm_File_data] = {120, 320, 1815, 1530};
  // The frame's two lines (image size, file size) and the build's mark.
  r[Lbl_Frame_size] = {120, 300, 1572, 255};
  r[Lbl_filesize] = {120, 660, 1572, 255};
  r[Shape_circle] = {1560, 1200, 180, 180};
  r[Frm_options] = {120, 1800, 1815, 1815};
  r[Chk_Show_lanemarks] = {120, 240, 1650, 495};
  r[Chk_Flip_Lanemarks] = {120, 720, 1650, 255};
  r[Chk_reverse_lanes] = {120, 960, 1650, 255};
  r[Chk_Show_Goalline] = {120, 1200, 1650, 255};
  r[Chk_invert_goalline] = {120, 1440, 1650, 255};
  r[Frm_time] = {120, 3600, 1815, 3540};
  r[Lbl_heatID] = {960, 120, 732, 228};
  r[Label_heatID] = {120, 360, 1572, 372};
  r[lbl_starttime] = {636, 720, 996, 228};
  r[Label_start_time] = {360, 960, 1332, 372};
  r[Label_elapsed_time] = {240, 1440, 1452, 240};
  r[lbl_elapsed_time] = {36, 1680, 1716, 372};
  r[Label_Delta_time] = {360, 2040, 1332, 240};
  r[Lbl_delta_time] = {360, 2280, 1416, 408};
  r[Label_video_field] = {480, 2760, 1188, 252};
  r[Lbl_frameno] = {960, 3000, 732, 372};
  r[Frm_play] = {120, 7200, 1815, 1095};
  r[Slider_play] = {120, 240, 1575, 255};
  r[Cmd_play] = {360, 600, 1095, 300};
  r[Command_resume_capture] = {120, 8400, 1692, 492};
}

void Control_Column::Fit_Slider() {
  Twips_Rect& slider = rects_[Slider_play];
  slider.left = 20;
  slider.height = 300;
  // The slider is 60 twips narrower than the play frame.
  slider.width = rects_[Frm_play].width - 60;
  if (marathon_) Marathon();
}

void Control_Column::Marathon() {
  // Each top is taken from the Bottom of the control placed before it, so these steps must run in
  // stacking order. Moving a line above the line it depends on would use a stale position.
  marathon_ = true;
  auto& r = rects_;
  r[Chk_Show_Goalline].top = 240;
  r[Chk_invert_goalline].top = r[Chk_Show_Goalline].Bottom() + 20;
  r[Frm_options].height = r[Chk_invert_goalline].Bottom() + 40;

  r[Label_elapsed_time].top = r[Label_heatID].Bottom() + 40;
  r[lbl_elapsed_time].top = r[Label_elapsed_time].Bottom() + 20;

  r[Label_video_field].top = r[lbl_elapsed_time].Bottom() + 10;
  r[Lbl_frameno].top = r[Label_video_field].Bottom() + 10;

  r[Frm_time].top = r[Frm_options].Bottom() + 40;
  r[Frm_time].height = r[Lbl_frameno].Bottom() + 40;
  r[Frm_play].top = r[Frm_time].Bottom() + 40;
  r[Frm_play].height = r[Slider_play].Bottom() + 40;
  r[Command_resume_capture].top = r[Frm_play].Bottom() + 80;
  // The column's height is the bottom of its last control in pixels plus a 20 pixel margin.
  height_px_ = double(r[Command_resume_capture].Bottom()) / kTwipsPerPixel + 20;
}

int32_t Control_Column::Px(int32_t twips) {
  // Rounds to the nearest pixel, with halves going away from zero.
  return int32_t(std::lround(double(twips) / kTwipsPerPixel));
}
