#include "capture/picture_grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/clock.h"
#include "videofile/frame_timebase.h"

namespace kv {

void Picture_Grid::Taken(uint32_t tick, int32_t events) {
  ring_[static_cast<size_t>(next_)] = {tick, events};
  next_ = (next_ + 1) % kKept;
  if (count_ < kKept) ++count_;
}

const Grid_Picture& Picture_Grid::At(int index) const {
  return ring_[static_cast<size_t>((next_ - count_ + index + kKept) % kKept)];
}

std::optional<double> Picture_Grid::Period() const {
  std::vector<int32_t> deltas;
  deltas.reserve(static_cast<size_t>(count_));
  for (int i = 1; i < count_; ++i) deltas.push_back(TickDiff(At(i).tick, At(i - 1).tick));
  return Frame_Timebase::Records_Period(deltas);
}

std::optional<Grid_Picture> Picture_Grid::Last_At(uint32_t tick) const {
  if (count_ == 0) return std::nullopt;
  // The newest kept picture at or before the tick; from before them all,
  // the grid is counted back from the oldest.
  int base = count_ - 1;
  while (base > 0 && TickDiff(tick, At(base).tick) < 0) --base;
  const Grid_Picture& from = At(base);
  const int32_t since = TickDiff(tick, from.tick);
  const bool settled = since < 0 || base + 1 < count_;
  const std::optional<double> period = Period();
  if (!period) {
    if (since < 0) return std::nullopt;
    return Grid_Picture{from.tick, from.events, settled};
  }
  // Stamps are whole ms: the last place of the grid whose stamp is not
  // after the tick.
  auto place = [&](int64_t k) { return std::llround(static_cast<double>(k) * *period); };
  int64_t k = static_cast<int64_t>(std::floor((since + 0.5) / *period));
  while (place(k) > since) --k;
  // Frames count the pictures that came: the places after the newest
  // picture at or before the tick add none.
  const int64_t events = from.events + std::min<int64_t>(k, 0);
  if (events < 1) return std::nullopt;
  return Grid_Picture{from.tick + static_cast<uint32_t>(place(k)), static_cast<int32_t>(events),
                      settled};
}

}  // namespace kv
