#pragma once
// Fitting the replay picture to the video, the window and the screen: a video
// that fits is shown 1:1 in a box 4 pixels larger (its border); a taller one
// is scaled down to the window's inner height at screen height, and one too
// wide for the screen beside the controls is scaled down to the width left.
// Pointer positions on the picture map back to video pixels through the same
// scale.
#include <cstdint>

namespace Picture_Fit {

struct Fitted_Picture {
  bool scaled = false;  // the video is taller or wider than the window can show
  int32_t width = 0;    // picture box size, pixels
  int32_t height = 0;
  float scale = 1;  // shown pixels per video pixel
};

// `max_picture_height`: the window's inner height at screen height as first
// measured; `inner_height_at_screen`: that height now, with the window made
// as high as the screen (only used when the video is taller);
// `max_picture_width`: the widest picture the screen leaves beside the
// controls, 0 or less for no limit.
Fitted_Picture Fit(int32_t video_width, int32_t video_height, int32_t max_picture_height,
                   int32_t inner_height_at_screen, int32_t max_picture_width);

// The scale after a resize: the picture never higher than the inner height,
// nor, `stretch` times as wide, wider than `max_picture_width` (0 or less:
// no limit); never above 1.
float Scale_For(int32_t inner_height, int32_t video_width, int32_t video_height, float stretch,
                int32_t max_picture_width);

// A picture coordinate as a video pixel: divided by the scale, rounded with
// halves to even, kept within the 16-bit range the pixel readers take.
int16_t To_Video(float picture_coordinate, float scale);

}  // namespace Picture_Fit
