#pragma once
// The arithmetic of the record's JPEG room for buffered appends: which
// buffered frames are measured, the capacity their sizes give, and the
// quality steps a frame that does not fit goes down.
#include <algorithm>
#include <array>
#include <cstdint>

#include "core/vb.h"

namespace kv::qd3 {

// Frames N - 1, N / 2 (half to even) and 2, kept inside 1..N so a buffer of
// one frame is still measured. Meaningless for N = 0.
inline std::array<int32_t, 3> Capacity_Picks(int32_t count) {
  const int32_t picks[3] = {count - 1, vb::CLng(vb::RoundHalfEven(count / 2.0)), 2};
  std::array<int32_t, 3> out{};
  for (int i = 0; i < 3; ++i) out[i] = std::clamp(picks[i], 1, std::max(count, 1));
  return out;
}

// 5000 bytes plus a 500-byte margin over the largest sample, rounded down
// to whole thousands.
inline int32_t Rounded_Capacity(int32_t largest_sample) {
  return (std::max(largest_sample, 0) + 5500) / 1000 * 1000;
}

// The next quality to try: 85 % rounded half to even. Equal to q once the
// quality can go no lower (3 and below).
inline int16_t Next_Lower_Quality(int16_t q) {
  return vb::CInt(vb::RoundHalfEven(q * 0.85));
}

}  // namespace kv::qd3
