#include "replay/frame_race_time.h"

#include "core/time_utils.h"
#include "core/vb.h"
#include "platform/clock.h"

namespace {

int32_t Checked(int64_t v) {
  if (v < INT32_MIN || v > INT32_MAX) vb::Raise(6, vb::Describe(6));
  return static_cast<int32_t>(v);
}

// A time in whole ms, halves to even.
int32_t Whole(double ms) {
  const double r = vb::RoundHalfEven(ms);
  if (!(r >= INT32_MIN && r <= INT32_MAX)) vb::Raise(6, vb::Describe(6));
  return static_cast<int32_t>(r);
}

}  // namespace

namespace Replay_Timing {

int32_t Video_Delay_Mill(const QString& text) {
  return vb::CLng(vb::CDbl(text));
}

QString Frame_Number_Text(int32_t position) {
  return QStringLiteral("%1").arg(position, 4, 10, QLatin1Char('0'));
}

QString Delta_Text(int32_t frame_time, int32_t delta_reference) {
  const int64_t delta = static_cast<int64_t>(frame_time) - delta_reference;
  if (delta < 0) return QStringLiteral("---");
  return Non_dependant::Display_Mill_Time(Checked(delta), false);
}

}  // namespace Replay_Timing

void Frame_Race_Time::Calculate_Timings(const Sample_Stamps& s) {
  m_Start_Events = s.start_events;
  m_Capture_Events = s.capture_events;
  m_Elapsed_Events = Checked(static_cast<int64_t>(m_Capture_Events) - m_Start_Events);
  m_Events_Mill = Whole(m_Elapsed_Events * m_Mill_Per_Event);
  m_Start_Mill = s.start_mill;
  m_Capture_Mill = s.capture_mill;
  // The time of day moves onto the grid with the stamp: both were taken
  // at the same moment.
  m_Capture_Local = s.capture_local;
  if (s.grid_offset) {
    m_Capture_Local = Whole(s.capture_local + *s.grid_offset);
    if (m_Capture_Local < 0 && s.capture_local >= 0) m_Capture_Local += Non_dependant::kDayMs;
  }
  // Millisecond stamps are timer ticks: a heat may span the 32-bit wrap.
  m_Elapsed_Mill =
      kv::TickDiff(static_cast<uint32_t>(m_Capture_Mill), static_cast<uint32_t>(m_Start_Mill));
  m_Elapsed_Rounded_Mill = Whole(Stamp_Time(s));
  m_Rounding_Mill = Checked(static_cast<int64_t>(m_Elapsed_Rounded_Mill) - m_Elapsed_Mill);
}

double Frame_Race_Time::Stamp_Time(const Sample_Stamps& s) const {
  if (s.grid_offset) return m_Elapsed_Mill + *s.grid_offset;
  return s.timebase.On_Frame_Grid(m_Elapsed_Mill);
}

void Frame_Race_Time::Update(const Sample_Stamps& s, Replay_Timing::Timing_Method method,
                             const QString& video_delay, bool marathon) {
  const Frame_Timebase& tb = s.timebase;
  m_Mill_Per_Event = tb.Frame_Mill();
  // Until this run succeeds the time on record is no picture's time.
  m_Current_Time_Valid = false;
  Calculate_Timings(s);
  // The frame's time unrounded, so that a second field a fractional period
  // later rounds once.
  double frame_time = method == Replay_Timing::Timing_Method::Framecount
                          ? m_Elapsed_Events * tb.Frame_Mill()
                          : Stamp_Time(s);
  if (s.field_to_show == 2) {
    // The second field was taken half a frame later.
    frame_time += tb.Field_Mill();
    m_Capture_Local = Whole(m_Capture_Local + tb.Field_Mill());
  }
  m_Frame_Time = Whole(frame_time);
  QString elapsed;
  if (marathon) {
    elapsed = Non_dependant::Display_Time_Of_Day(m_Capture_Local);
  } else {
    m_Frame_Time = vb::CLng(static_cast<double>(m_Frame_Time) - vb::CDbl(video_delay));
    elapsed = Non_dependant::Display_Mill_Time(m_Frame_Time, false);
  }
  const QString delta = Replay_Timing::Delta_Text(m_Frame_Time, m_Delta_Reference);
  m_Current_Time = m_Frame_Time;
  m_Elapsed_Text = elapsed;
  m_Delta_Text = delta;
  m_Current_Time_Valid = true;
}

void Frame_Race_Time::Take_Delta_Reference() {
  m_Delta_Reference = m_Frame_Time;
}
