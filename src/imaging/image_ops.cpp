/*
 * Byte-level operations on padded, bottom-up 24-bit pictures: rotation, field line doubling,
 * mirroring, lighten/darken blending and motion-gated mixing. Each operation checks its buffers
 * with Fits before touching them. Padding bytes at the ends of rows are neither read nor written.
 */
#include "imaging/image_ops.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace image_ops {

namespace {

// Width 5 needs 16-byte rows, so a 5 x 2 picture needs 32 bytes; a zero or negative size fails.
bool Fits(size_t bytes, int32_t width, int32_t height) {
  return width > 0 && height > 0 && int64_t(bytes) >= Row_Bytes(width) * height;
}

// Rotation walks down the source in strips of this many columns: each source
// row gives one short contiguous read, and the strip's target rows are
// written as that many sequential streams, which the cache handles well.
constexpr int32_t kStrip = 8;

}  // namespace

bool Rotate90(std::span<const uint8_t> source, std::span<uint8_t> target, int32_t width,
              int32_t height, int32_t mode) {
  if (!Fits(source.size(), width, height) || !Fits(target.size(), height, width)) return false;
  const int64_t sbpl = Row_Bytes(width), tbpl = Row_Bytes(height);
  const uint8_t* __restrict src = source.data();
  uint8_t* __restrict dst = target.data();
  // In memory rows (bottom-up) a clockwise turn sends source row r, column x
  // to target row width-1-x, column r; an anticlockwise one to row x, column
  // height-1-r.
  const bool clockwise = mode == 0;
  // In a 4 x 2 source, the pixel at memory row 0, column 0 lands in target row 3, column 0 when
  // turning clockwise, and in target row 0, column 1 when turning anticlockwise.
  for (int32_t x0 = 0; x0 < width; x0 += kStrip) {
    const int32_t n = std::min(kStrip, width - x0);
    uint8_t* outs[kStrip];
    for (int32_t k = 0; k < n; ++k)
      outs[k] = dst + int64_t(clockwise ? width - 1 - x0 - k : x0 + k) * tbpl;
    const uint8_t* in = src + 3 * int64_t(x0);
    for (int32_t r = 0; r < height; ++r, in += sbpl) {
      const int64_t col = 3 * int64_t(clockwise ? r : height - 1 - r);
      // The full-strip branch has a fixed trip count that the compiler can unroll.
      if (n == kStrip) {
        for (int32_t k = 0; k < kStrip; ++k) {
          uint8_t* o = outs[k] + col;
          o[0] = in[3 * k];
          o[1] = in[3 * k + 1];
          o[2] = in[3 * k + 2];
        }
      } else {
        for (int32_t k = 0; k < n; ++k) {
          uint8_t* o = outs[k] + col;
          o[0] = in[3 * k];
          o[1] = in[3 * k + 1];
          o[2] = in[3 * k + 2];
        }
      }
    }
  }
  return true;
}

bool deinterlaceFrame2(std::span<const uint8_t> frame, std::span<uint8_t> field, int32_t width,
                       int32_t height, int32_t parity) {
  if (!Fits(frame.size(), width, height) || !Fits(field.size(), width, height)) return false;
  if (parity != 1 && parity != 2) return false;
  const int64_t bpl = Row_Bytes(width);
  const size_t used = size_t(width) * 3;
  for (int32_t y = 0; y < height; ++y) {
    // Line k counts from the top, so it sits at memory row height-1-k. Kept lines are never
    // overwritten: parity 1 reads even lines and writes odd ones, and parity 2 does the reverse.
    // Frame and field may therefore be one buffer, in which case kept lines are skipped.
    const int32_t k = Field_Line(y, height, parity);
    const uint8_t* in = frame.data() + int64_t(height - 1 - k) * bpl;
    uint8_t* out = field.data() + int64_t(height - 1 - y) * bpl;
    if (in != out) std::memmove(out, in, used);
  }
  return true;
}

bool FlipImageRGB24(std::span<uint8_t> picture, int32_t width, int32_t height) {
  if (!Fits(picture.size(), width, height)) return false;
  const int64_t bpl = Row_Bytes(width);
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* a = picture.data() + r * bpl;
    uint8_t* b = a + 3 * int64_t(width - 1);
    // The two ends walk inward. An odd width leaves the middle pixel in place, and width 1 swaps
    // nothing.
    for (; a < b; a += 3, b -= 3) {
      std::swap(a[0], b[0]);
      std::swap(a[1], b[1]);
      std::swap(a[2], b[2]);
    }
  }
  return true;
}

bool LBlend(std::span<const uint8_t> source, std::span<uint8_t> target, int32_t width,
            int32_t height, int32_t mode) {
  if (!Fits(source.size(), width, height) || !Fits(target.size(), width, height)) return false;
  if (mode != 1 && mode != 2) return false;
  const int64_t bpl = Row_Bytes(width);
  const int64_t used = int64_t(width) * 3;
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* s = source.data() + r * bpl;
    uint8_t* t = target.data() + r * bpl;
    // The choice is made per channel, so a result pixel may take channels from both pictures.
    if (mode == 1)
      for (int64_t i = 0; i < used; ++i) t[i] = std::max(t[i], s[i]);
    else
      for (int64_t i = 0; i < used; ++i) t[i] = std::min(t[i], s[i]);
  }
  return true;
}

bool ABlend(std::span<const uint8_t> source, std::span<uint8_t> target,
            std::span<const uint8_t> reference, int32_t width, int32_t height, int32_t factor) {
  if (!Fits(source.size(), width, height) || !Fits(target.size(), width, height) ||
      !Fits(reference.size(), width, height))
    return false;
  // Summed channel difference below which a pixel counts as background.
  constexpr int kMotion = 48;
  const int a = std::clamp(factor, 0, 100);
  const int64_t bpl = Row_Bytes(width);
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* s = source.data() + r * bpl;
    const uint8_t* f = reference.data() + r * bpl;
    uint8_t* t = target.data() + r * bpl;
    for (int32_t x = 0; x < width; ++x, s += 3, f += 3, t += 3) {
      // Source (100,100,100) against reference (80,80,80) gives 60, which is above 48, so that
      // pixel is mixed. Identical pictures leave the target untouched.
      const int d = std::abs(s[0] - f[0]) + std::abs(s[1] - f[1]) + std::abs(s[2] - f[2]);
      if (d <= kMotion) continue;
      // A rounded percentage mix: factor 30, source 200 and target 100 give (6000 + 7000 + 50) /
      // 100 = 130.
      for (int c = 0; c < 3; ++c) t[c] = uint8_t((a * s[c] + (100 - a) * t[c] + 50) / 100);
    }
  }
  return true;
}

const char* BlendVersion() {
  return "Kavelund image operations 1.0";
}

int64_t GetCycleCount() {
#if defined(__x86_64__) || defined(__i386__)
  return int64_t(__rdtsc());
#else
  // Without the x86 time-stamp counter, this counts steady_clock ticks, whose unit the library
  // chooses.
  return std::chrono::steady_clock::now().time_since_epoch().count();
#endif
}

}  // namespace image_ops
