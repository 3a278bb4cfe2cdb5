/*
 * Runs the replay window's three timing checks over an open heat. Analyze_File goes through every
 * record by number and reads its stamps without decoding. It adds each capture delta to the
 * report's histogram and tracks the spread between race time by time stamp and race time by event
 * count, then fills the report text from the file's header. Method_Pass and Increment_Pass make a
 * Replay_Station show each position of a range in the picture box, then read back the race time it
 * computed, so each reading must follow its Show.
 */
#include "replay/timing_analysis.h"

#include <algorithm>

#include "core/globals.h"
#include "core/vb.h"
#include "platform/clock.h"
#include "replay/replay_station.h"
#include "videofile/video_file_handler.h"

namespace Timing_Analysis {

kv::File_Timing_Report Analyze_File(cls_VideoFile_handler& file, double mill_per_event,
                                    const QString& frame_size) {
  kv::File_Timing_Report report;
  const int32_t frames = file.num_Frames();
  const int64_t start_events = file.Start_HDMI_events(1);
  const uint32_t start_mill = static_cast<uint32_t>(file.RGB_startmill());
  // The differences start at 0, so high and low always take it in.
  int64_t high = 0, low = 0, last = 0;
  int32_t unreadable = 0;
  for (int32_t n = 1; n <= frames; ++n) {
    file.Read_RGB_sample(n, false);
    // The read reports failure through g_Current_File rather than a return value, so this check
    // must follow each read; an unreadable record adds nothing to the histogram or the spread.
    if (g_Current_File.RGB_Read_Error) {
      ++unreadable;
      continue;
    }
    const QD3SampleRecord& record = file.RGB_Read_UDT();
    report.histogram.Add(record.Capture_Delta);
    // In 64 bits: a heat never started has its start at tick 0 and event 0.
    const int64_t by_stamp = kv::TickDiff(static_cast<uint32_t>(record.Capture_Mill), start_mill);
    // The event count turned into ms: with mill_per_event 40, a record 150 events past the start
    // gives 6000 ms; a stamp 6004 ms after the start mill then gives a difference of 4.
    const int64_t by_count = static_cast<int64_t>(
        vb::RoundHalfEven((record.HDMI_Events - start_events) * mill_per_event));
    // last keeps the difference of the final readable record, which the report shows beside high
    // and low.
    last = by_stamp - by_count;
    high = std::max(high, last);
    low = std::min(low, last);
  }
  report.file_name = file.File_name();
  report.file_info = kv::File_Timing_Report::File_Info_Text(file.QD3_Num_Frames(), frame_size);
  report.cpu_info = file.Computer_name() + u' ' + file.Computer_CPUInfo();
  report.bitness = kv::File_Timing_Report::Bitness_Text(file.CPU_bitness(), file.OS_bitness());
  report.capture_info = file.Capture_Info();
  report.timing_diff = kv::File_Timing_Report::Timing_Diff_Text(high, low, last);
  const int32_t still = report.histogram.Non_Positive();
  if (still > 0)
    report.timing_diff += QStringLiteral(", ") + QString::number(still) +
                          QStringLiteral(" intervals of 0 ms or less");
  if (unreadable > 0)
    report.timing_diff +=
        QStringLiteral(", ") + QString::number(unreadable) + QStringLiteral(" records unreadable");
  return report;
}

namespace {

// Shows the position and computes its race time; false when it could not
// be read (the reader has said why).
bool Show(Replay_Station& station, kv::DeviceContext& box, int32_t position) {
  if (!station.Show(position, box)) return false;
  station.Update_Race_Time();
  return true;
}

// Only the first error's position is kept; later errors only raise the count.
void Count_Error(Pass& pass, int32_t position) {
  if (pass.errors++ == 0) pass.first_error = position;
}

}  // namespace

Pass Method_Pass(Replay_Station& station, kv::DeviceContext& box, int32_t first, int32_t last) {
  Pass pass;
  // Steps by two, so first 1 and last 6 show positions 1, 3 and 5, and last_position ends at 5.
  for (int32_t p = first; p <= last; p += 2) {
    pass.last_position = p;
    // A position that cannot be shown counts neither as a step nor as an error.
    if (!Show(station, box, p)) continue;
    ++pass.steps;
    const Frame_Race_Time& t = station.Race_Time();
    // The pass breaks at the first mismatch, so errors is 0 or 1 here.
    if (t.m_Events_Mill != t.m_Elapsed_Rounded_Mill) {
      Count_Error(pass, p);
      break;
    }
  }
  return pass;
}

Pass Increment_Pass(Replay_Station& station, kv::DeviceContext& box, int32_t first, int32_t last) {
  Pass pass;
  // Empty at the start, so the first shown position only seeds it; reset after an unreadable
  // position, so no step spans the gap.
  std::optional<int32_t> previous;
  for (int32_t p = first; p <= last; ++p) {
    pass.last_position = p;
    if (!Show(station, box, p)) {
      previous.reset();
      continue;
    }
    const int32_t now = station.Current_Time();
    if (previous) {
      ++pass.steps;
      // The difference is taken in 64 bits; 1000 then 1020 is a good step, while 1000 then 1040 is
      // an error and the pass goes on.
      if (static_cast<int64_t>(now) - *previous != 20) Count_Error(pass, p);
    }
    previous = now;
  }
  return pass;
}

}  // namespace Timing_Analysis
