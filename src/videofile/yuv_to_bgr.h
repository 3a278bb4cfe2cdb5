#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

// Planar 4:2:0 studio-range video (Y 16-235, U and V 16-240, ITU-R BT.601)
// to 24-bit rows of blue, green and red, each chroma sample serving a 2 x 2
// block of pixels: the conversion libswscale makes for such frames, on the
// wide vector units of processors that have them.
//
// `planes` are Y, U and V with their `pitches`; the chroma planes hold
// (width + 1) / 2 samples a line and a line for every two. The rows start
// at `top_line`, `stride` bytes apart (negative for a bottom-up picture).
// False, writing nothing, when this processor lacks the vector units; the
// caller converts another way.
bool Yuv420_To_Bgr24(const uint8_t* const planes[3], const int pitches[3], int width, int height,
                     uint8_t* top_line, ptrdiff_t stride);

// Whether Yuv420_To_Bgr24 converts on this processor.
bool Yuv420_To_Bgr24_Available();

}  // namespace kv
