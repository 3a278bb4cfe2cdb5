#pragma once
// JPEG size control of the capture object. Until the lock, every frame is
// encoded once at the start quality and the largest and smallest sizes are
// recorded. The lock (at a heat start) fixes the size limit at 1.2 times the
// largest size seen; from then on a frame too large is encoded again at
// ever lower quality until it fits, and a frame that does not fit even at
// the lowest quality is dropped and counted, because a heat file's record
// has room for exactly the limit.
#include <QString>
#include <cstdint>
#include <functional>

namespace kv {

class JpegSizeControl {
 public:
  // The next quality of the ladder: q x 0.8, rounded half to even (2 stays 2).
  static int16_t Next_Quality(int16_t q);
  // The limit the lock sets for a largest size: x 1.2, rounded half to even.
  static int32_t Threshold_For(int32_t largest);

  // Counters and sizes to their starting values; unlocked. The last length
  // and quality stay.
  void Reset();
  // Fixes the limit. Refused (false, with the reason) while no frame has
  // been measured since the last reset: a limit of nothing would drop them all.
  bool Lock(QString* why = nullptr);

  enum class Outcome { kKept, kDropped };
  // One frame: `encode(quality)` makes the JPEG and returns its length; an
  // error it raises passes through (the caller then counts the frame with
  // Frame_Without_Jpeg). Unlocked: one encoding, sizes widened. Locked: lower
  // quality until it fits; at the lowest quality still too large: dropped.
  Outcome Compress(int16_t start_quality, const std::function<int32_t(int16_t)>& encode);
  // The frame got no JPEG (dropped, or the encoder failed): counted, and the
  // last length becomes 0 so nobody takes the previous frame's JPEG for it.
  void Frame_Without_Jpeg();

  int32_t Threshold() const { return m_Threshold; }
  bool Locked() const { return m_Threshold > 0; }
  int32_t Max_Seen() const { return m_Max_Seen; }
  int32_t Min_Seen() const { return m_Min_Seen; }
  int32_t Last_Size() const { return m_Last_Size; }
  // The quality of the last JPEG made; 0 before the first.
  int16_t Last_Quality() const { return m_Last_Quality; }
  int32_t Compressed_Num() const { return m_Compressed_Num; }
  int32_t Reduced_Num() const { return m_Reduced_Num; }
  int32_t Dropped_Num() const { return m_Dropped_Num; }
  float Size_Sum() const { return m_Size_Sum; }

 private:
  int32_t m_Threshold = 0;
  int32_t m_Max_Seen = 0;
  int32_t m_Min_Seen = 999999;
  int32_t m_Last_Size = 0;
  int16_t m_Last_Quality = 0;
  int32_t m_Compressed_Num = 0;
  int32_t m_Reduced_Num = 0;
  int32_t m_Dropped_Num = 0;
  float m_Size_Sum = 0;
};

}  // namespace kv
