#pragma once
// What a heat file holds as a reader opens it: the header's counts, heat 1's
// start, and the capture event counter and JPEG quality of every record it
// shows.
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "videofile/video_file_handler.h"

namespace kvtest {

struct File_Facts {
  bool open = false;
  int32_t header_frames = 0, calculated_frames = 0;
  int16_t segments = 0;
  int32_t start_local = 0, start_mill = 0;
  std::vector<int32_t> events;     // capture event counter of each record
  std::vector<int32_t> qualities;  // JPEG quality of each record
};

inline File_Facts Read_File(const QString& path) {
  cls_VideoFile_handler file;
  file.File_name(path);
  file.Open_RGB_File();
  File_Facts f;
  f.open = file.File_open();
  if (!f.open) return f;
  f.header_frames = file.Num_Header_RGB_frames();
  f.calculated_frames = file.Num_Calculated_RGB_frames();
  f.segments = file.Segments_Num();
  f.start_local = file.Start_local_Mill_Time(1);
  f.start_mill = file.Start_PC_Mill_time(1);
  for (int32_t n = 1; n <= file.num_Frames(); ++n) {
    file.Read_RGB_sample(n, false);
    f.events.push_back(file.RGB_Read_UDT().HDMI_Events);
    f.qualities.push_back(file.RGB_Read_UDT().Quality);
  }
  file.Close_File();
  return f;
}

// Event counters of runs of consecutive frames: {first, count} each.
inline std::vector<int32_t> Event_Runs(std::initializer_list<std::pair<int32_t, int>> runs) {
  std::vector<int32_t> events;
  for (const auto& [first, count] : runs)
    for (int i = 0; i < count; ++i) events.push_back(first + i);
  return events;
}

}  // namespace kvtest
