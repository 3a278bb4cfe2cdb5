#pragma once
// The state of one heat panel of the capture station, and the 64-bit tick
// the station keeps its times in.
#include <QString>
#include <cstdint>

#include "capture/start_count.h"
#include "platform/clock.h"

namespace kv {

// How the panel shows its file name.
enum class Heat_Name_Colour { kBlack, kRed, kCyan, kGreen };

struct Heat_Panel {
  // From a successful New file until Finish (the recovery sets it too).
  bool file_initiated = false;
  // The heat counts as started on the capture clock; the tick itself is
  // never the test, so a tick of any value is a valid start.
  bool started = false;
  int64_t start_tick = 0;     // the last picture taken at or before the start signal
  uint32_t start_tick32 = 0;  // the same tick as a file stores it
  int32_t start_local = 0;    // ms since local midnight; 0: none
  // The frame count of the start this run wrote, settled by the pictures
  // that come after it; due: the file does not hold it yet (the next
  // segment writes it).
  Start_Count start_count;
  bool start_count_due = false;
  // The heat file's path, or the path followed by " finished"; empty: none.
  QString file_caption;
  QString heat_id;  // as typed
  Heat_Name_Colour name_colour = Heat_Name_Colour::kBlack;
  bool start_written = false;  // this run wrote the start into the file (Start in italics)
  bool finish_accepted = false;
  QString heat_time_text;
  QString start_time_text;
  QString size_text = QStringLiteral("0 MB");
  // JPEG room of a frame record fixed at the heat's start; 0 before.
  int32_t jpeg_room = 0;

  // What the caption of a finished heat has after the path.
  static QString Finished_Suffix() { return QStringLiteral(" finished"); }
  // The heat file's path: the caption without the suffix of a finished heat.
  QString File_Path() const {
    const QString finished = Finished_Suffix();
    return file_caption.endsWith(finished) ? file_caption.chopped(finished.size()) : file_caption;
  }

  // Nothing of a start remains (abort, finish).
  void Clear_Start() {
    started = false;
    start_tick = 0;
    start_tick32 = 0;
    start_local = 0;
    start_count = {};
    start_count_due = false;
    start_written = false;
  }
};

// Widens the clock's 32-bit millisecond ticks to 64 bits. Every tick handed
// in must lie within 24.8 days of the one before (the station feeds it each
// frame and each stamp), which keeps the count of wraps right.
class Tick_Extender {
 public:
  int64_t Extend(uint32_t tick) {
    if (!seen_) {
      seen_ = true;
      last32_ = tick;
      last64_ = tick;
      return last64_;
    }
    const int64_t t = last64_ + TickDiff(tick, last32_);
    if (t > last64_) {
      last64_ = t;
      last32_ = tick;
    }
    return t;
  }

 private:
  bool seen_ = false;
  uint32_t last32_ = 0;
  int64_t last64_ = 0;
};

// Panel i's caption: "Heat A", "Heat B", "Heat C".
inline QString Panel_Caption(int index) {
  return QStringLiteral("Heat ") + QChar(65 + index);
}

}  // namespace kv
