/*
 * Implements the meter: Frame is called once per arrived frame with the run's frame number, the
 * tick and the camera's sequence. It keeps a 50-frame window that yields the running rate, and it
 * records the tick and sequence at run frames 21, 31 and 131. The query methods derive the
 * measured rate and the ten-interval time from those marks. Start must be called at each run so no
 * mark survives from an earlier run.
 */
#include "capture/frame_rate.h"

#include "core/vb.h"
#include "platform/clock.h"

namespace kv {

void FrameRateMeter::Start() {
  *this = FrameRateMeter();
}

int64_t FrameRateMeter::Frames_Between(uint32_t later, uint32_t earlier, int64_t events) {
  if (later == 0 || earlier == 0) return events;
  // The subtraction wraps in uint32, so the count stays right across a sequence rollover: later 3
  // and earlier 0xFFFFFFFE give 5. A difference smaller than events falls back to events.
  const int64_t frames = static_cast<uint32_t>(later - earlier);
  return frames >= events ? frames : events;
}

int32_t FrameRateMeter::Window_Rate(int32_t ms, int64_t frames) {
  if (ms <= 0) return 0;
  // 50 frames in 2000 ms give 25; 50 in 960 ms give 52.08, rounded to 52 and kept; 50 in 900 ms
  // give 55.6, rounded to 56 and refused.
  const double rate = vb::RoundHalfEven(1000.0 * static_cast<double>(frames) / ms);
  return rate >= 24 && rate <= 52 ? static_cast<int32_t>(rate) : 0;
}

void FrameRateMeter::Frame(int32_t events, uint32_t tick, uint32_t sequence) {
  if (++m_Fps_Count >= 50) {
    if (!m_Has_Mark) {
      // The first window of a run only sets its mark: there is no earlier
      // mark to measure from.
      m_Has_Mark = true;
      m_Fps_Prev_Mark = tick;
      m_Seq_Prev_Mark = sequence;
      m_Fps_Count = 0;
    } else if (const int32_t d = TickDiff(tick, m_Fps_Prev_Mark); d > 0) {
      const int64_t frames = Frames_Between(sequence, m_Seq_Prev_Mark, m_Fps_Count);
      // A refused window still moves the mark, so the last accepted rate stays until a later
      // window is accepted.
      if (const int32_t rate = Window_Rate(d, frames)) m_Running_Fps = static_cast<float>(rate);
      m_Fps_Prev_Mark = tick;
      m_Seq_Prev_Mark = sequence;
      m_Fps_Count = 0;
    }
    // A window of no time is measured again at the next frame.
  }
  if (events == 21) {
    m_Has_21 = true;
    m_Tick_21 = tick;
    m_Seq_21 = sequence;
  } else if (events == 31) {
    m_Has_31 = true;
    m_Tick_31 = tick;
    m_Seq_31 = sequence;
  } else if (events == 131) {
    m_Has_131 = true;
    m_Tick_131 = tick;
    m_Seq_131 = sequence;
  }
}

float FrameRateMeter::Measured_fps() const {
  if (!m_Has_131 || !m_Has_31) return 0;
  const int32_t d = TickDiff(m_Tick_131, m_Tick_31);
  if (d <= 0) return 0;
  const float seconds = static_cast<float>(d) / 1000.0f;
  // 100 frames over 4000 ticks give 4 seconds and a rate of 25.
  const auto frames = static_cast<float>(Frames_Between(m_Seq_131, m_Seq_31, 100));
  return static_cast<float>(vb::RoundHalfEven(frames / seconds));
}

int32_t FrameRateMeter::HDMI_10_mill() const {
  if (!m_Has_31 || !m_Has_21) return 0;
  // Ten camera intervals, however many of them reached the capture object.
  const int64_t frames = Frames_Between(m_Seq_31, m_Seq_21, 10);
  // 400 ticks over 10 frames give 400; if the sequences show 12 camera frames, 400 * 10 / 12 =
  // 333.3 rounds to 333.
  return static_cast<int32_t>(
      vb::RoundHalfEven(TickDiff(m_Tick_31, m_Tick_21) * 10.0 / static_cast<double>(frames)));
}

}  // namespace kv
