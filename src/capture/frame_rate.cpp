#include "capture/frame_rate.h"

#include "core/vb.h"
#include "platform/clock.h"

namespace kv {

void FrameRateMeter::Start() {
  *this = FrameRateMeter();
}

int32_t FrameRateMeter::Window_Rate(int32_t ms) {
  if (ms <= 0) return 0;
  const double rate = vb::RoundHalfEven(50000.0 / ms);
  return rate >= 24 && rate <= 52 ? static_cast<int32_t>(rate) : 0;
}

void FrameRateMeter::Frame(int32_t events, uint32_t tick) {
  if (++m_Fps_Count >= 50) {
    if (!m_Has_Mark) {
      // The first window of a run only sets its mark: there is no earlier
      // mark to measure from.
      m_Has_Mark = true;
      m_Fps_Prev_Mark = tick;
      m_Fps_Count = 0;
    } else if (const int32_t d = TickDiff(tick, m_Fps_Prev_Mark); d > 0) {
      if (const int32_t rate = Window_Rate(d)) m_Running_Fps = static_cast<float>(rate);
      m_Fps_Prev_Mark = tick;
      m_Fps_Count = 0;
    }
    // A window of no time is measured again at the next frame.
  }
  if (events == 21) {
    m_Has_21 = true;
    m_Tick_21 = tick;
  } else if (events == 31) {
    m_Has_31 = true;
    m_Tick_31 = tick;
  } else if (events == 131) {
    m_Has_131 = true;
    m_Tick_131 = tick;
  }
}

float FrameRateMeter::Measured_fps() const {
  if (!m_Has_131 || !m_Has_31) return 0;
  const int32_t d = TickDiff(m_Tick_131, m_Tick_31);
  if (d <= 0) return 0;
  const float seconds = static_cast<float>(d) / 1000.0f;
  return static_cast<float>(vb::RoundHalfEven(100.0f / seconds));
}

int32_t FrameRateMeter::HDMI_10_mill() const {
  return m_Has_31 && m_Has_21 ? TickDiff(m_Tick_31, m_Tick_21) : 0;
}

}  // namespace kv
