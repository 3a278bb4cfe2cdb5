#pragma once
// The pictures the camera took lately, as the frame work stamped them, and
// the last one it took at or before a given tick: a heat's start. On a busy
// machine the picture taken just before a start may still be on its way
// (late from the camera, or waiting for the worker or the UI thread) when
// the start is read; the camera takes its pictures on a steady grid, so the
// one at or before the tick is the last one stamped moved on by whole
// periods. The period is the one the stamps show, as a heat file's time base
// takes it from its records: frames lost on the way leave it alone, and an
// interlaced camera's pictures are its whole frames. Plain: the frame work
// keeps it under its lock.
//
// The count of frames is another matter: it counts the pictures that came,
// and a place of the grid whose picture never comes (lost on the way, a
// camera that paused) has none. A start's count is that of the last picture
// stamped at or before its tick, one less than the first stamped after it;
// while no picture after the tick is known, Start_Count (start_count.h)
// settles it from the pictures that come. A start may be read long after its
// signal (queued behind a question while the frames run on), so the
// pictures of the last minute are kept: their counts answer it.
#include <cstdint>
#include <optional>
#include <vector>

#include "capture/start_count.h"

namespace kv {

struct Grid_Picture {
  uint32_t tick = 0;   // when the camera took it, on the station's tick clock
  int32_t events = 0;  // its number among the run's frames, from 1
  Count_Basis basis = Count_Basis::kOpen;
};

class Picture_Grid {
 public:
  // The newest pictures the period is taken from: over half a second at 60
  // frames a second.
  static constexpr int kPeriodPictures = 32;
  // The pictures kept for the starts read late: over a minute at 60 frames
  // a second.
  static constexpr int kLateStartPictures = 4096;

  Picture_Grid();
  // A run starts: no picture is known.
  void Clear();
  // The run's frame number `events` was taken at `tick`; frames come in order.
  void Taken(uint32_t tick, int32_t events);
  // Ms between two pictures (may hold a fraction) as the newest stamps show
  // it; none before three pictures.
  std::optional<double> Period() const;
  // The last picture the camera took at or before `tick`, stamped or not:
  // the newest kept picture at or before it, moved on by whole periods to
  // the last place of the grid whose stamp is not after the tick. Never
  // after the tick, always less than a period before it (without a period,
  // the newest kept picture at or before it). Its count is that of the
  // newest kept picture at or before the tick, never one of a place whose
  // picture has not come. From before every kept picture the place is
  // counted back along the grid (the tick itself without a period): while
  // the run's first picture is kept, no picture came by the tick and the
  // count is 0; else the count is counted back too, a guess. None while the
  // run has no picture.
  std::optional<Grid_Picture> Last_At(uint32_t tick) const;

 private:
  struct Stamped_Picture {
    uint32_t tick;
    int32_t events;
  };
  // 0: the oldest kept picture.
  const Stamped_Picture& At(int index) const;

  std::vector<Stamped_Picture> ring_;
  int next_ = 0;  // where the next picture goes
  int count_ = 0;
  bool forgot_ = false;  // the run's first pictures are no longer kept
};

}  // namespace kv
