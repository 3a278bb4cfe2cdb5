#pragma once
// Whole-picture operations on 24-bit pictures laid out as cDIBSection holds
// them: blue-green-red pixels, rows padded to a multiple of 4 bytes, bottom
// row first. Every operation checks the buffers against the sizes it is
// given and writes nothing (returns false) when a buffer is too small.
#include <cstdint>
#include <span>

namespace image_ops {

// Bytes of one padded row of a 24-bit picture `width` pixels wide.
constexpr int64_t Row_Bytes(int32_t width) {
  return (int64_t(width) * 3 + 3) & ~int64_t(3);
}

// Turns the width x height source by 90 degrees into the target, which is
// height pixels wide and width high. Mode 0 turns clockwise (the top-left
// pixel goes to the top right); any other mode turns anticlockwise.
bool Rotate90(std::span<const uint8_t> source, std::span<uint8_t> target, int32_t width,
              int32_t height, int32_t mode);

// Builds a whole picture from one field of the frame by line doubling.
// Counting picture lines from the top from 0, parity 1 keeps the even lines
// and repeats each into the line below it; parity 2 keeps the odd lines and
// repeats each into the line above it.
bool deinterlaceFrame2(std::span<const uint8_t> frame, std::span<uint8_t> field, int32_t width,
                       int32_t height, int32_t parity);

// The frame line (from the top) that line y of the field picture of that
// parity repeats; the last line of a picture of odd height repeats the
// field's last line.
constexpr int32_t Field_Line(int32_t y, int32_t height, int32_t parity) {
  int32_t k = parity == 1 ? (y & ~1) : (y | 1);
  if (k >= height) k = height >= 2 ? height - 2 : 0;
  return k;
}

// Mirrors the picture left to right, in place.
bool FlipImageRGB24(std::span<uint8_t> picture, int32_t width, int32_t height);

// Lays the source over the target: mode 1 keeps the lighter of the two per
// channel, mode 2 the darker.
bool LBlend(std::span<const uint8_t> source, std::span<uint8_t> target, int32_t width,
            int32_t height, int32_t mode);

// Where the source differs from the reference picture (something moved),
// mixes the source into the target with `factor` percent (0..100).
bool ABlend(std::span<const uint8_t> source, std::span<uint8_t> target,
            std::span<const uint8_t> reference, int32_t width, int32_t height, int32_t factor);

// Version text of these operations (NUL-terminated, under 64 bytes).
const char* BlendVersion();

// A free-running processor cycle count.
int64_t GetCycleCount();

}  // namespace image_ops
