#pragma once
// A heat start's frame count, settled from the pictures as they come.
#include <cstdint>

namespace kv {

// What the pictures known so far tell of a start's frame count.
enum class Count_Basis : uint8_t {
  // No picture after the signal is known yet: those still to come settle it.
  kOpen,
  // A picture after the signal is known: the count is that of the last
  // picture that came at or before it (0: none came).
  kSettled,
  // The pictures around the signal are no longer kept: counted back along
  // the camera's grid, as if no picture had been lost in between. No
  // picture to come can tell more.
  kGuessed,
};

// A start's frame count while the pictures after its signal are still to
// come: that of the last picture stamped at or before the signal. A picture
// at or before it that comes late raises it; the first picture after it
// fixes it at one less than its own count.
class Start_Count {
 public:
  Start_Count() = default;  // settled, 0
  Start_Count(uint32_t signal, int32_t events, Count_Basis basis)
      : signal_(signal), events_(events), basis_(basis) {}
  // The run's picture `events`, taken at `tick`, in the order the pictures
  // come; true when the count changed. A count at or below the start's is
  // a new run's (the camera started again): the count stands.
  bool Taken(uint32_t tick, int32_t events);
  int32_t Events() const { return events_; }
  Count_Basis Basis() const { return basis_; }
  bool Settled() const { return basis_ == Count_Basis::kSettled; }

 private:
  uint32_t signal_ = 0;
  int32_t events_ = 0;
  Count_Basis basis_ = Count_Basis::kSettled;
};

}  // namespace kv
