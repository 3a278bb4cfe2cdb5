#pragma once
// The pictures the camera took lately, as the frame work stamped them, and
// the last one it took at or before a given tick: a heat's start. On a busy
// machine the picture taken just before a start may still be on its way
// (late from the camera, or waiting for the worker or the UI thread) when
// the start is read; the camera takes its pictures on a steady grid, so the
// one at or before the tick is the last one stamped moved on by whole
// periods, and the count of frames by as many. The period is the one the
// stamps show, as a heat file's time base takes it from its records: frames
// lost on the way leave it alone, and an interlaced camera's pictures are
// its whole frames. Plain: the frame work keeps it under its lock.
#include <array>
#include <cstdint>
#include <optional>

#include "platform/source_clock.h"

namespace kv {

struct Grid_Picture {
  uint32_t tick = 0;   // when the camera took it, on the station's tick clock
  int32_t events = 0;  // its number among the run's frames, from 1
};

class Picture_Grid {
 public:
  // Over half a second at 60 frames a second: the period from many frames,
  // and the pictures a start read just before the latest stamps lies among.
  static constexpr int kKept = 32;
  // A picture is on its way for moments: one later than this would have
  // restarted the mapping of the camera's clock (SourceClock). With nothing
  // stamped for longer, the camera has fallen silent (no signal, paused,
  // stopped) and the pictures of its grid since will never come.
  static constexpr int64_t kOnTheWayMs = SourceClock::kJumpMs;

  // A run starts: no picture is known.
  void Clear() { count_ = 0; }
  // The run's frame number `events` was taken at `tick`; frames come in order.
  void Taken(uint32_t tick, int32_t events);
  // Ms between two pictures (may hold a fraction) as the kept stamps show
  // it; none before three pictures.
  std::optional<double> Period() const;
  // The last picture the camera took at or before `tick`, stamped or not:
  // the newest kept picture at or before it, moved on by whole periods to
  // the last place of the grid whose stamp is not after the tick. Never
  // after the tick, always less than a period before it. Between two kept
  // pictures a place of the grid is a frame lost on the way: it takes the
  // count of the picture before it, as the frames after it count on without
  // it; after a silence the count stays the newest picture's. Without a
  // period, the newest kept picture at or before the tick; none before the
  // run's first picture.
  std::optional<Grid_Picture> Last_At(uint32_t tick) const;

 private:
  // 0: the oldest kept picture.
  const Grid_Picture& At(int index) const;

  std::array<Grid_Picture, kKept> ring_{};
  int next_ = 0;  // where the next picture goes
  int count_ = 0;
};

}  // namespace kv
