#pragma once
// The picture the benchmarks compress and draw: a realistic finish-line crop,
// so JPEG sizes and decode times are those of a real heat.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "imaging/dib_section.h"

namespace bench {

// A finish-line scene: water with waves, lane ropes, boats with paddlers
// and a little sensor noise, the kind of picture a capture crop holds.
inline void Paint_Scene(cDIBSection& dib, int frame) {
  const int w = dib.Width(), h = dib.Height(), stride = dib.BytesPerScanLine();
  uint8_t* bits = dib.DIBSectionBitsPtr();
  uint32_t seed = 0x9E3779B9u ^ static_cast<uint32_t>(frame);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = bits + static_cast<size_t>(h - 1 - y) * stride;  // bottom-up
    const bool rope = (y % (h / 9 + 1)) < 3;
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = static_cast<int>(seed >> 28) - 8;
      const double wave = 18 * std::sin(x * 0.05 + y * 0.11 + frame * 0.3);
      int b = 140 + static_cast<int>(wave) + noise, g = 110 + static_cast<int>(wave / 2) + noise,
          r = 60 + noise;
      if (rope && (x / 12) % 2 == 0) r = 230, g = 200, b = 40;
      // Boats: one per lane, moving with the frame number.
      const int lane = y / (h / 9 + 1);
      const int bx = (lane * 97 + frame * 6) % (w + 200) - 100;
      const int by = lane * (h / 9 + 1) + (h / 18);
      if (std::abs(y - by) < h / 60 + 2 && x > bx && x < bx + w / 3) r = 240, g = 240, b = 235;
      if (std::abs(y - by) < h / 25 && std::abs(x - (bx + w / 6)) < w / 40 + 2)
        r = 200, g = 30 + lane * 20, b = 30;
      row[x * 3 + 0] = static_cast<uint8_t>(std::clamp(b, 0, 255));
      row[x * 3 + 1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
      row[x * 3 + 2] = static_cast<uint8_t>(std::clamp(r, 0, 255));
    }
  }
}

}  // namespace bench
