#pragma once
// The capture object's frame-rate measurement: a running rate taken over
// every 50 frames, and the arrival ticks of frames 21, 31 and 131 of a run
// from which the measured rate and the ten-interval time come. Frames the
// camera sent that never reached the capture object (dropped while it was
// busy) count too, when the camera numbers its frames: the rate is the
// camera's, not what a busy machine handled.
#include <cstdint>

namespace kv {

class FrameRateMeter {
 public:
  // A run starts: the 50-frame count, the running rate and every mark are
  // cleared, so no figure ever mixes two runs.
  void Start();
  // Frame number `events` of the run (from 1) arrived at `tick`, as the
  // camera's frame `sequence` (counting those dropped on the way; 0 when
  // the camera does not number its frames).
  void Frame(int32_t events, uint32_t tick, uint32_t sequence = 0);

  // Last accepted 50-frame rate (a whole number from 24 to 52), 0 before one.
  float Running_Fps() const { return m_Running_Fps; }
  // 100 intervals over the ticks of frames 31 and 131, rounded; 0 before frame 131.
  float Measured_fps() const;
  // Ticks from frame 21 to frame 31; 0 before frame 31.
  int32_t HDMI_10_mill() const;
  // Arrival tick of frame 21 of the run; 0 before it (see Has_21).
  bool Has_21() const { return m_Has_21; }
  uint32_t Tick_21() const { return m_Tick_21; }
  int32_t Fps_Count() const { return m_Fps_Count; }

  // The rate a window of `frames` camera frames (50 when none were
  // dropped) in `ms` milliseconds gives, rounded half to even, when it lies
  // in 24..52; 0 when it is refused.
  static int32_t Window_Rate(int32_t ms, int64_t frames = 50);

 private:
  int32_t m_Fps_Count = 0;
  bool m_Has_Mark = false;
  uint32_t m_Fps_Prev_Mark = 0;
  uint32_t m_Seq_Prev_Mark = 0;
  // Camera frames between two marks: the sequences' difference when both
  // are known and it is no less than the events', else the events'.
  static int64_t Frames_Between(uint32_t later, uint32_t earlier, int64_t events);
  float m_Running_Fps = 0;
  bool m_Has_21 = false, m_Has_31 = false, m_Has_131 = false;
  uint32_t m_Tick_21 = 0, m_Tick_31 = 0, m_Tick_131 = 0;
  uint32_t m_Seq_21 = 0, m_Seq_31 = 0, m_Seq_131 = 0;
};

}  // namespace kv
