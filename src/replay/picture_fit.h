#pragma once
// Fitting the replay picture to the video and the window: a video that fits
// is shown 1:1 in a box 4 pixels larger (its border); a taller one is scaled
// down to the window's inner height at screen height. Pointer positions on
// the picture map back to video pixels through the same scale.
#include <cstdint>

namespace Picture_Fit {

struct Fitted_Picture {
  bool scaled = false;  // the video is taller than the window can show
  int32_t width = 0;    // picture box size, pixels
  int32_t height = 0;
  float scale = 1;  // shown pixels per video pixel
};

// `max_picture_height`: the window's inner height at screen height as first
// measured; `inner_height_at_screen`: that height now, with the window made
// as high as the screen (only used when the video is taller).
Fitted_Picture Fit(int32_t video_width, int32_t video_height, int32_t max_picture_height,
                   int32_t inner_height_at_screen);

// A picture coordinate as a video pixel: divided by the scale, rounded with
// halves to even, kept within the 16-bit range the pixel readers take.
int16_t To_Video(float picture_coordinate, float scale);

}  // namespace Picture_Fit
