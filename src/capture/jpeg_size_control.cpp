/*
 * Encodes frames through a caller's function while tracking JPEG sizes. Reset clears the counters,
 * Lock turns the largest size seen into the limit, and Compress then steps quality down until each
 * frame fits or drops it.
 */
#include "capture/jpeg_size_control.h"

#include <algorithm>
#include <limits>

#include "core/vb.h"

namespace kv {
namespace {

// The counter stops at the int32 maximum instead of overflowing.
void Count(int32_t& counter) {
  if (counter < std::numeric_limits<int32_t>::max()) ++counter;
}

}  // namespace

int16_t JpegSizeControl::Next_Quality(int16_t q) {
  // Quality 10 gives 8. Quality 3 gives 2.4, which rounds to 2. Quality 2 gives 1.6, which rounds
  // back to 2, so the ladder ends there.
  return static_cast<int16_t>(vb::RoundHalfEven(q * 0.8));
}

int32_t JpegSizeControl::Threshold_For(int32_t largest) {
  // A largest size of 1000 bytes gives a limit of 1200.
  return static_cast<int32_t>(vb::RoundHalfEven(largest * 1.2));
}

void JpegSizeControl::Reset() {
  m_Threshold = 0;
  m_Max_Seen = 0;
  // Starts high so the first measured frame always lowers it.
  m_Min_Seen = 999999;
  m_Compressed_Num = 0;
  m_Reduced_Num = 0;
  m_Dropped_Num = 0;
  m_Size_Sum = 0;
}

bool JpegSizeControl::Lock(QString* why) {
  if (m_Max_Seen <= 0) {
    if (why)
      *why = QStringLiteral(
          "No frame has been compressed since the crop was set, so the JPEG size limit cannot "
          "be fixed yet");
    return false;
  }
  m_Threshold = Threshold_For(m_Max_Seen);
  return true;
}

JpegSizeControl::Outcome JpegSizeControl::Compress(int16_t start_quality,
                                                   const std::function<int32_t(int16_t)>& encode) {
  int16_t q = start_quality;
  int32_t n = encode(q);
  if (!Locked()) {
    m_Max_Seen = std::max(m_Max_Seen, n);
    m_Min_Seen = std::min(m_Min_Seen, n);
  } else {
    while (n > m_Threshold) {
      const int16_t lower = Next_Quality(q);
      // No lower quality exists, so the frame is counted as dropped and its last length becomes 0.
      if (lower == q) {
        Frame_Without_Jpeg();
        return Outcome::kDropped;
      }
      // This counts each extra encoding, not each frame, so one frame can add several.
      Count(m_Reduced_Num);
      q = lower;
      n = encode(q);
    }
  }
  // The record of this frame carries the quality its JPEG was made with,
  // locked or not (a heat reloaded after a stop records unlocked).
  m_Last_Quality = q;
  m_Last_Size = n;
  Count(m_Compressed_Num);
  m_Size_Sum += static_cast<float>(n);
  return Outcome::kKept;
}

void JpegSizeControl::Frame_Without_Jpeg() {
  Count(m_Dropped_Num);
  m_Last_Size = 0;
}

}  // namespace kv
