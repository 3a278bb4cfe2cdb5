/*
 * A thick anti-aliased line is drawn by stepping one pixel at a time along its longer axis. At
 * each step the floor of the exact cross-axis position splits the width into a solid core and two
 * edge pixels. Each edge pixel gets the line colour blended in by the fractional part, read with
 * GetPixel and written back with SetPixelV, so the result depends on what is already drawn.
 * Colours pack red in the low byte and blue in the third. Every coordinate computed passes through
 * I16.
 */
#include "imaging/wu_lines.h"

#include <cmath>
#include <cstdlib>

#include "core/vb.h"

namespace Tolvi_WuLines {

namespace {

// Coordinates are 16-bit: one outside -32768..32767 raises error 6
// (overflow) rather than wrap.
int32_t I16(int64_t v) {
  // vb::Raise is called before the value is narrowed, so an out-of-range value is never silently
  // truncated.
  if (v < INT16_MIN || v > INT16_MAX) vb::Raise(vb::kOverflow);
  return int32_t(v);
}

void Mix(kv::DeviceContext* dc, int32_t x, int32_t y, const Wu_Colour_Parts& line, float w) {
  const kv::ColorRef existing = dc->GetPixel(x, y);
  // Pixels the context reports as invalid are left unblended.
  if (existing == kv::kInvalidColor) return;
  Wu_Colour_Parts old, mixed;
  Wu_Split_Colour(old, int32_t(existing));
  Wu_Blend_Colour(mixed, line, old, w);
  dc->SetPixelV(x, y, kv::ColorRef(Wu_Colour_From_Parts(mixed)));
}

int32_t FloorDiv2(int32_t v) {
  // Rounds toward minus infinity, unlike C++ division: 5 gives 2 and -5 gives -3, where -5 / 2
  // would give -2.
  return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

}  // namespace

Wu_Colour_Parts& Wu_Split_Colour(Wu_Colour_Parts& parts, int32_t value) {
  parts.Red = uint8_t(value & 255);
  parts.Green = uint8_t((value / 256) & 255);
  parts.Blue = uint8_t((value / 65536) & 255);
  return parts;
}

int32_t Wu_Colour_From_Parts(const Wu_Colour_Parts& parts) {
  return parts.Red + 256 * parts.Green + 65536 * parts.Blue;
}

uint8_t Wu_Blend_Channel(uint8_t a, uint8_t b, float w) {
  // w weights the second argument. For 0, 255 and w 0.5 the value is 127.5, which nearbyint under
  // the default rounding mode makes 128.
  const long double v = (1.0L - w) * a + (long double)w * b;
  return uint8_t(std::nearbyint(double(v)));
}

Wu_Colour_Parts& Wu_Blend_Colour(Wu_Colour_Parts& out, const Wu_Colour_Parts& line,
                                 const Wu_Colour_Parts& existing, float w) {
  // The line channel gets 1 - w and the existing one w.
  out.Blue = Wu_Blend_Channel(line.Blue, existing.Blue, w);
  out.Green = Wu_Blend_Channel(line.Green, existing.Green, w);
  out.Red = Wu_Blend_Channel(line.Red, existing.Red, w);
  return out;
}

void Draw_Wu_Line(kv::DeviceContext* dc, const Wu_Point& p1, const Wu_Point& p2,
                  const Wu_Colour_Parts& colour, int16_t width, bool dashed) {
  if (!dc) return;
  // A zero-length line draws nothing, which also keeps the divisions by dx and dy below off zero.
  if (p1.x == p2.x && p1.y == p2.y) return;
  // The width splits around the centre. For width 3, half is 1 and rest is 2: the core is yc and
  // yc + 1, with edges at yc - 1 and yc + 2.
  const int32_t half = FloorDiv2(width);
  const int32_t rest = I16(int64_t(width) - half);
  const kv::ColorRef solid = kv::ColorRef(Wu_Colour_From_Parts(colour));
  const int32_t adx = I16(std::abs(int32_t(p2.x) - p1.x));
  const int32_t ady = I16(std::abs(int32_t(p2.y) - p1.y));

  // Shallow lines step along x; equal spans take the steep branch.
  if (adx > ady) {
    const Wu_Point& s = p1.x < p2.x ? p1 : p2;
    const Wu_Point& e = p1.x < p2.x ? p2 : p1;
    const int32_t dx = adx;
    const int32_t dy = I16(int32_t(e.y) - s.y);
    for (int32_t i = 0; i <= dx; ++i) {
      const int32_t x = I16(int32_t(s.x) + i);
      // p is the exact y offset at this column, and f its fraction.
      const float p = float(double(i) / double(dx) * double(dy));
      const float fl = std::floor(p);
      const int32_t yc = I16(int64_t(fl) + s.y);
      const float f = p - fl;
      // The near edge keeps 1 - f of the line and the far edge f. For f 0.25 they are 75 % and 25
      // % line colour.
      Mix(dc, x, I16(yc - half), colour, f);
      Mix(dc, x, I16(yc + rest), colour, 1.0f - f);
      // Core pixels are set solid without reading them.
      for (int32_t y = I16(yc - half + 1); y <= yc + rest - 1; ++y) dc->SetPixelV(x, y, solid);
    }
    return;
  }

  const Wu_Point& s = p1.y < p2.y ? p1 : p2;
  const Wu_Point& e = p1.y < p2.y ? p2 : p1;
  const int32_t dy = ady;
  const int32_t dx = I16(int32_t(e.x) - s.x);
  int32_t dash = 0;
  for (int32_t i = 0; i <= dy; ++i) {
    // Only steep lines dash. The counter skips values 10 to 20 and resets on the step after 20,
    // which still draws. The first dash is 9 rows long, then 10 rows drawn alternate with 11
    // skipped.
    if (dashed) {
      ++dash;
      if (dash > 20)
        dash = 0;
      else if (dash >= 10)
        continue;
    }
    const int32_t y = I16(int32_t(s.y) + i);
    const float p = float(double(i) / double(dy) * double(dx));
    const float fl = std::floor(p);
    const int32_t xc = I16(int64_t(fl) + s.x);
    const float f = p - fl;
    Mix(dc, I16(xc - half), y, colour, f);
    Mix(dc, I16(xc + rest), y, colour, 1.0f - f);
    for (int32_t x = I16(xc - half + 1); x <= xc + rest - 1; ++x) dc->SetPixelV(x, y, solid);
  }
}

}  // namespace Tolvi_WuLines
