#pragma once
// The anti-aliased line of a given width, optionally dashed, drawn by
// reading and rewriting single pixels.
#include <cstdint>

#include "imaging/device_context.h"

// A colour as the anti-aliased line takes it: blue, green, red.
struct Wu_Colour_Parts {
  uint8_t Blue = 0;
  uint8_t Green = 0;
  uint8_t Red = 0;
};

namespace Tolvi_WuLines {

struct Wu_Point {
  int16_t x = 0;
  int16_t y = 0;
};

// A coordinate outside the 16-bit range raises 6 (overflow). Pixels outside
// the picture are left alone.
void Draw_Wu_Line(kv::DeviceContext* dc, const Wu_Point& p1, const Wu_Point& p2,
                  const Wu_Colour_Parts& colour, int16_t width, bool dashed);
Wu_Colour_Parts& Wu_Split_Colour(Wu_Colour_Parts& parts, int32_t value);
int32_t Wu_Colour_From_Parts(const Wu_Colour_Parts& parts);
// The line counts 1 - w, the existing pixel w.
Wu_Colour_Parts& Wu_Blend_Colour(Wu_Colour_Parts& out, const Wu_Colour_Parts& line,
                                 const Wu_Colour_Parts& existing, float w);
uint8_t Wu_Blend_Channel(uint8_t a, uint8_t b, float w);

}  // namespace Tolvi_WuLines
