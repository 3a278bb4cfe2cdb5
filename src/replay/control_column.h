#pragma once
// The replay window's column of framed controls as the window design gives
// it, in twips relative to the frame that holds each control (the column
// itself for the frames and the version label), and its marathon shape.
// The window turns these into pixels; keeping the arithmetic in twips keeps
// the marathon steps exact, whatever the pixel rounding.
#include <array>
#include <cstddef>
#include <cstdint>

class Control_Column {
 public:
  // The controls the column places, by their control names.
  enum Control {
    Label_Program_version,
    frm_File_data,
    Lbl_Frame_size,
    Lbl_filesize,
    Shape_circle,
    Frm_options,
    Chk_Show_lanemarks,
    Chk_Flip_Lanemarks,
    Chk_reverse_lanes,
    Chk_Show_Goalline,
    Chk_invert_goalline,
    Frm_time,
    Lbl_heatID,
    Label_heatID,
    lbl_starttime,
    Label_start_time,
    Label_elapsed_time,
    lbl_elapsed_time,
    Label_Delta_time,
    Lbl_delta_time,
    Label_video_field,
    Lbl_frameno,
    Frm_play,
    Slider_play,
    Cmd_play,
    Command_resume_capture,
    kControls
  };

  struct Twips_Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t Right() const { return left + width; }
    int32_t Bottom() const { return top + height; }
    bool operator==(const Twips_Rect& o) const {
      return left == o.left && top == o.top && width == o.width && height == o.height;
    }
  };

  static constexpr int32_t kTwipsPerPixel = 15;
  // The column frame as designed, in twips.
  static constexpr int32_t kDesignedWidth = 2055;
  static constexpr int32_t kDesignedHeight = 9132;

  Control_Column();

  Twips_Rect& operator[](Control c) { return rects_[size_t(c)]; }
  const Twips_Rect& operator[](Control c) const { return rects_[size_t(c)]; }
  // The column frame's own height, in pixels.
  double Height_Px() const { return height_px_; }

  // At the window's load: the slider 300 high, 20 from the frame's left and
  // 60 narrower than the "Video Scroll" frame. In the marathon shape the
  // column closes up again around the taller slider.
  void Fit_Slider();
  // The marathon shape: the controls it hides are closed up and each frame
  // ends just below its last control. Running it again changes nothing, and
  // it gives the same column before or after Fit_Slider.
  // (Hiding and the captions are the window's part.)
  void Marathon();

  // Twips as pixels, rounded to the nearest: each edge on its own, so that
  // a control below another in twips stays below it in pixels.
  static int32_t Px(int32_t twips);

 private:
  std::array<Twips_Rect, kControls> rects_{};
  bool marathon_ = false;
  double height_px_ = double(kDesignedHeight) / kTwipsPerPixel;
};
