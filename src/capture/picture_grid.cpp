#include "capture/picture_grid.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "videofile/frame_timebase.h"

namespace kv {

Picture_Grid::Picture_Grid() : ring_(kLateStartPictures) {}

void Picture_Grid::Clear() {
  count_ = 0;
  forgot_ = false;
}

void Picture_Grid::Taken(uint32_t tick, int32_t events) {
  ring_[static_cast<size_t>(next_)] = {tick, events};
  next_ = (next_ + 1) % kLateStartPictures;
  if (count_ < kLateStartPictures)
    ++count_;
  else
    forgot_ = true;
}

const Picture_Grid::Stamped_Picture& Picture_Grid::At(int index) const {
  return ring_[static_cast<size_t>((next_ - count_ + index + kLateStartPictures) %
                                   kLateStartPictures)];
}

std::optional<double> Picture_Grid::Period() const {
  const int from = std::max(0, count_ - kPeriodPictures);
  std::vector<int32_t> deltas;
  deltas.reserve(kPeriodPictures);
  for (int i = from + 1; i < count_; ++i) deltas.push_back(TickDiff(At(i).tick, At(i - 1).tick));
  return Frame_Timebase::Records_Period(deltas);
}

std::optional<Grid_Picture> Picture_Grid::Last_At(uint32_t tick) const {
  if (count_ == 0) return std::nullopt;
  // The newest kept picture at or before the tick: a start read late looks
  // back as far as it waited.
  int base = count_ - 1;
  while (base >= 0 && TickDiff(tick, At(base).tick) < 0) --base;
  const Stamped_Picture& from = At(std::max(base, 0));
  const int32_t since = TickDiff(tick, from.tick);
  const std::optional<double> period = Period();
  // Stamps are whole ms: the last place of the grid whose stamp is not
  // after the tick, `k` periods from the picture (before it when negative).
  int64_t k = 0;
  uint32_t place_tick = from.tick;
  if (period) {
    auto place = [&](int64_t n) { return std::llround(static_cast<double>(n) * *period); };
    k = static_cast<int64_t>(std::floor((since + 0.5) / *period));
    while (place(k) > since) --k;
    place_tick = from.tick + static_cast<uint32_t>(place(k));
  } else if (since < 0) {
    place_tick = tick;
  }
  if (base >= 0) {
    // Frames count the pictures that came: the places after the newest
    // picture at or before the tick add none. A picture after the tick
    // known settles the count.
    const bool after = base + 1 < count_;
    return Grid_Picture{place_tick, from.events,
                        after ? Count_Basis::kSettled : Count_Basis::kOpen};
  }
  // Every kept picture came after the tick.
  if (!forgot_) return Grid_Picture{place_tick, from.events - 1, Count_Basis::kSettled};
  // The pictures up to the tick are forgotten: the places counted back
  // stand for pictures, those lost among them too.
  const int64_t events = std::max<int64_t>(from.events + std::min<int64_t>(k, -1), 0);
  return Grid_Picture{place_tick, static_cast<int32_t>(events), Count_Basis::kGuessed};
}

}  // namespace kv
