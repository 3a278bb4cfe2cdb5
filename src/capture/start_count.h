#pragma once
// A heat start's frame count, settled from the pictures as they come.
#include <cstdint>

namespace kv {

// A start's frame count while the pictures after its signal are still to
// come: that of the last picture stamped at or before the signal. A picture
// at or before it that comes late raises it; the first picture after it
// fixes it at one less than its own count.
class Start_Count {
 public:
  Start_Count() = default;  // settled, 0
  Start_Count(uint32_t signal, int32_t events, bool settled)
      : signal_(signal), events_(events), settled_(settled) {}
  // The run's picture `events`, taken at `tick`, in the order the pictures
  // come; true when the count changed. A count at or below the start's is
  // a new run's (the camera started again): the count stands.
  bool Taken(uint32_t tick, int32_t events);
  int32_t Events() const { return events_; }
  bool Settled() const { return settled_; }

 private:
  uint32_t signal_ = 0;
  int32_t events_ = 0;
  bool settled_ = true;
};

}  // namespace kv
