#pragma once
// The magnifier over the replay picture: a box whose top-left corner is the
// magnifier point, showing the video region there stretched to twice its
// width, with the overlay stretched the same way and a thick yellow frame.
#include <cstdint>

#include "imaging/device_context.h"

namespace Replay_Magnifier {

struct Magnifier_Box {
  // The box on the picture, picture pixels; (x2, y2) = (x1 + w, y1 + h).
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int16_t w = 0, h = 0;
  // The region shown, video pixels.
  int32_t src_left = 0, src_top = 0, src_w = 0, src_h = 0;
};

// The frame's colour: red 255, green 255, blue 16.
inline constexpr kv::ColorRef kFrameColour = 0x10FFFF;
inline constexpr int kFrameWidth = 4;

// The box for the magnifier point (zoom_x, zoom_y) on a picture of this
// size shown at `scale` picture pixels per video pixel. Half the picture's
// width wide and 0.7 of that high; in marathon mode (landscape pictures)
// half the picture's height high and 1.5 of that wide.
Magnifier_Box Box_For(float zoom_x, float zoom_y, int32_t picture_width, int32_t picture_height,
                      float scale, bool marathon);

// Draws the magnifier onto the picture: the region of `source` (averaged
// when `halftone`), then the same region of the overlay with `key` left
// out, then the frame. A missing source or overlay leaves that layer out.
void Draw(kv::DeviceContext& picture, const Magnifier_Box& box, const kv::DeviceContext* source,
          bool halftone, const kv::DeviceContext* overlay, kv::ColorRef key);

}  // namespace Replay_Magnifier
