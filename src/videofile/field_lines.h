#pragma once
// Which line of a frame a line of one of its fields shows: a field picture
// is rebuilt to full height by repeating each kept line.
#include <cstdint>

namespace kvvf {

// Picture line (from the top) of the frame that line y of the field picture
// repeats: parity 1 keeps the even lines, parity 2 the odd ones, parity 0 is
// the frame itself.
inline int32_t Field_Source_Line(int32_t y, int32_t height, int32_t parity) {
  if (parity == 0) return y;
  int32_t k = parity == 1 ? (y & ~1) : (y | 1);
  if (k >= height) k = height >= 2 ? height - 2 : 0;
  return k;
}

}  // namespace kvvf
