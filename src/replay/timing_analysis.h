#pragma once
// The three checks of a heat's frame timing the replay window offers. The
// file check reads every record's stamps, counts the intervals between
// camera frames and measures how far the race time by time stamp strays
// from the race time by frame count. The two position checks show every
// position of the slider's range in turn and test the race time computed
// for it. None of them changes the file.
#include <QString>
#include <cstdint>
#include <optional>

#include "videofile/file_timing_histogram.h"

class cls_VideoFile_handler;
class Replay_Station;
namespace kv {
class DeviceContext;
}

namespace Timing_Analysis {

// File timing analyze: every record of the open heat, read without
// decoding. `mill_per_event` is the time of one capture event the race time
// uses; `frame_size` the frame size text the replay window shows. Records
// that cannot be read are passed over and named in the report.
kv::File_Timing_Report Analyze_File(cls_VideoFile_handler& file, double mill_per_event,
                                    const QString& frame_size);

struct Pass {
  int32_t last_position = 0;  // the position shown last
  int32_t steps = 0;          // positions tested
  int32_t errors = 0;
  int32_t first_error = 0;  // position of the first, 0 for none
};

// Timing_method_analyze: every second position from `first` to `last`; the
// pass stops at the first whose race time by frame count differs from its
// race time by time stamp on the frame grid.
Pass Method_Pass(Replay_Station& station, kv::DeviceContext& box, int32_t first, int32_t last);
// Timing Increment analyze: every position from `first` to `last`; an
// error is a step whose race time is not 20 ms after the position before.
// The first step is taken from `first` itself, not from whatever picture
// was on screen.
Pass Increment_Pass(Replay_Station& station, kv::DeviceContext& box, int32_t first, int32_t last);

}  // namespace Timing_Analysis
