#pragma once
// Heats with chosen time stamps for the replay display tests, written by the
// heat builder: every frame carries the capture millisecond stamp, event
// count and JPEG quality the test gives, and a picture that tells the frame
// (flat grey) or the row (16-row colour bands) apart after decoding.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "replay_fixture.h"
#include "support/heat_builder.h"
#include "videofile/video_file_handler.h"

namespace kvtest {

// Defaults of the display tests: 48 x 64, 25 fps (interlaced, as a capture
// marks it), heat 1 started at tick 5000 and event 100, frames counted on
// from there, each a flat grey of its own.
struct Step_Heat : kvheat::Heat {
  Step_Heat() {
    start_mill = 5000;
    start_events = 100;
    paint = kvheat::Grey_Per_Frame();
    header = [](cls_VideoFile_handler& v) { v.Heat_ID(1, QStringLiteral("H7")); };
  }
  bool bands = false;  // 16-row colour bands instead of the grey
};

using kvheat::Band_Colour;
using kvheat::Band_Of;
using kvheat::Frame_Grey;

inline bool Write_Step_Heat(const QString& path, Step_Heat s) {
  if (s.events.empty()) s.first_event = s.start_events.value_or(0) + 1;
  if (!s.mills.empty()) s.first_local = 36000000 + s.mills.front();
  if (s.bands) s.paint = kvheat::Bands();
  return kvheat::Write(path, s);
}

}  // namespace kvtest
