#pragma once
// The race time of the picture on screen: the time since the heat's start at
// which the camera took it, by the capture event counter ("Frame count") or
// by the capture millisecond stamp put on the frame grid of its records
// ("Frame timestamp"), with the second-field and video-delay corrections,
// and the texts of the time labels. The periods are the file's time base:
// consecutive pictures lie one picture period apart, and no two pictures
// share a time, wherever the start fell between two frames. No window: the
// replay window feeds it the stamps of the sample it drew and shows what
// comes out.
#include <QString>
#include <cstdint>
#include <optional>

#include "core/station_settings.h"
#include "videofile/frame_timebase.h"

namespace Replay_Timing {

using Timing_Method = kv::Timing_Method;

// The video delay box's text as milliseconds: a decimal number, halves to
// even; raises 13 for a text that is no number and 6 out of range.
int32_t Video_Delay_Mill(const QString& text);
// The slider position as the frame number label shows it: "0001".
QString Frame_Number_Text(int32_t position);
// "---" while the picture lies before its reference, else the long time text.
QString Delta_Text(int32_t frame_time, int32_t delta_reference);

}  // namespace Replay_Timing

// The stamps of the sample last drawn, as the video file object and its
// header give them.
struct Sample_Stamps {
  Frame_Timebase timebase;     // of the open file
  int32_t start_events = 0;    // capture event counter at heat 1's start
  int32_t capture_events = 0;  // of the sample
  int32_t start_mill = 0;      // capture ms stamp of heat 1's start
  int32_t capture_mill = 0;    // of the sample
  int32_t capture_local = 0;   // local time of day of the sample, ms
  int32_t field_to_show = 0;   // 1, 2, or 99 for a whole frame
  // Ms that put capture_mill on the frame grid of the records around it;
  // none when only the sample's own stamp is known (it is then rounded to
  // whole frame periods from the start).
  std::optional<double> grid_offset;
};

class Frame_Race_Time {
 public:
  // Fills m_Start_Events to m_Rounding_Mill from the stamps, with the
  // current m_Mill_Per_Event. Raises 6 when a time does not fit 32 bits.
  void Calculate_Timings(const Sample_Stamps& s);

  // The whole computation of the picture on screen: method, second field,
  // video delay (not in marathon mode), current time and label texts. A
  // failure marks the current time invalid before it raises, so no later
  // lane key can take an earlier picture's time for this one.
  void Update(const Sample_Stamps& s, Replay_Timing::Timing_Method method,
              const QString& video_delay, bool marathon);

  // The label texts of the last Update: the elapsed race time (time of day
  // in marathon mode) and the delta against the reference.
  const QString& Elapsed_Text() const { return m_Elapsed_Text; }
  const QString& Delta_Label_Text() const { return m_Delta_Text; }
  // The current time belongs to the picture on screen.
  bool Current_Time_Valid() const { return m_Current_Time_Valid; }
  // The picture on screen becomes the delta reference.
  void Take_Delta_Reference();
  // A file closed or opened: no picture, no time.
  void Invalidate() { m_Current_Time_Valid = false; }

  // Ms per capture event: the file's frame period, set by Update.
  double m_Mill_Per_Event = 40;
  int32_t m_Start_Events = 0;
  int32_t m_Capture_Events = 0;
  int32_t m_Elapsed_Events = 0;
  int32_t m_Events_Mill = 0;
  int32_t m_Start_Mill = 0;
  int32_t m_Capture_Mill = 0;
  int32_t m_Capture_Local = 0;
  int32_t m_Elapsed_Mill = 0;
  int32_t m_Elapsed_Rounded_Mill = 0;
  int32_t m_Rounding_Mill = 0;
  int32_t m_Frame_Time = 0;
  int32_t m_Current_Time = 0;
  int32_t m_Delta_Reference = 0;

 private:
  // The frame's time by its stamp, before rounding to whole ms.
  double Stamp_Time(const Sample_Stamps& s) const;

  bool m_Current_Time_Valid = false;
  QString m_Elapsed_Text;
  QString m_Delta_Text;
};
