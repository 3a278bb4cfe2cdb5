// Where consecutive records of a heat lie on the frame grid.
//
// A record's stamp is never earlier than the moment the camera took its
// picture, and on a busy machine it may be much later (heats recorded with
// arrival ticks; a frame held up and delivered with the next). So a stamp is
// an upper bound of its picture's time, and the grid is laid along the lower
// envelope of the stamps, not through their middle. Two steps:
//  1. Places: how many frame periods lie from each record to the next. Each
//     pair of records is decided once, by one fit over the records around
//     it: the grid phase that leaves the least lateness in all, with every
//     record at the latest place its stamp allows and before the next
//     record's place. At least one period (consecutive records are different
//     pictures); more where the camera lost frames.
//  2. Phase: over the places, the grid follows the lower envelope of the
//     stamps, its phase moving by at most a small share of a period per frame
//     (two clocks drift apart). Every picture lies at or before its stamp,
//     and the next one within that share of its periods after it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/clock.h"
#include "videofile/frame_timebase.h"

namespace {

// Pairs of records that one fit decides, and the records on either side of
// them that it takes in as well: enough that a burst of late records or a
// stamp a little early at the edge does not move the places inside.
constexpr int64_t kGroup = 32;
constexpr int64_t kFit_Margin = 48;
// How far the grid's phase may move from one frame to the next, as a share
// of a period: far above any two clocks' drift (29.97 frames a second laid
// on a 30 fps grid drift 0.1 %), far below a lateness, so a run of late
// stamps barely lifts the grid.
constexpr double kDrift_Share = 1.0 / 256;
// A gap between two records that a capture held up can leave. A gap longer
// than this and than the frames a capture may lose is a pause between
// segments: the grid starts afresh after it.
constexpr double kStall_Ms = 1000;
// A stamp this close to a place is on it, not a rounding error before it.
constexpr double kOn_Place = 1e-9;
// A record this short of a place (a share of a period, at most some ms) is
// early against its neighbours (the clock's granularity, a stamp taken a
// little sooner than theirs), not late by nearly a period.
constexpr double kEarly_Share = 0.25;
constexpr double kEarly_Ms = 6;

// Each record at the latest place of the grid of `phase` that its stamp
// allows, and before the next record's place; returns the lateness in all.
double Place(const double* x, size_t n, double period, double phase, std::vector<int64_t>& place,
             double enough = std::numeric_limits<double>::infinity()) {
  double cost = 0;
  for (size_t i = n; i-- > 0;) {
    auto p = static_cast<int64_t>(std::floor((x[i] - phase) / period + kOn_Place));
    if (i + 1 < n) p = std::min(p, place[i + 1] - 1);
    place[i] = p;
    cost += x[i] - phase - static_cast<double>(p) * period;
    if (cost >= enough) break;
  }
  return cost;
}

// Places of a run of stamps `x` (ms from any origin) on a grid of `period`:
// the phase that leaves the least lateness in all; then lowered to take in
// a record that would lie just short of a place of its own, which is one a
// little early against the others (at the edge of the fit, where no
// neighbour pushes it back), not one nearly a period late.
void Fit_Places(const double* x, size_t n, double period, std::vector<int64_t>& best,
                std::vector<int64_t>& place, std::vector<double>& phases) {
  phases.clear();
  for (size_t i = 0; i < n; ++i) phases.push_back(x[i] - period * std::floor(x[i] / period));
  std::sort(phases.begin(), phases.end());
  place.resize(n);
  best.resize(n);
  double best_cost = std::numeric_limits<double>::infinity();
  double best_phase = 0;
  double tried = -1;
  for (double phase : phases) {
    if (phase - tried < kOn_Place) continue;
    tried = phase;
    const double cost = Place(x, n, period, phase, place, best_cost);
    if (cost < best_cost) {
      best_cost = cost;
      best_phase = phase;
      best.swap(place);
      place.resize(n);
    }
  }
  double lowest = best_phase;
  for (size_t i = 0; i < n; ++i) {
    const double own = std::floor((x[i] - best_phase) / period + kOn_Place);
    const double short_of_next = (own + 1) * period - (x[i] - best_phase);
    if (static_cast<double>(best[i]) == own &&
        short_of_next <= std::min(kEarly_Ms, kEarly_Share * period))
      lowest = std::min(lowest, best_phase - short_of_next);
  }
  if (lowest < best_phase) Place(x, n, period, lowest, best);
}

}  // namespace

std::vector<double> Frame_Timebase::Grid_Offsets(const std::vector<std::optional<int32_t>>& stamps,
                                                 int64_t first) const {
  const size_t n = stamps.size();
  std::vector<double> offsets(n, 0.0);
  if (n == 0) return offsets;
  const double period = m_Frame_Mill;
  // x: ms from the start of the record's run; joined: the record follows the
  // one before in one run. A run ends at a record that does not read and at
  // a pause between segments.
  std::vector<double> x(n, 0.0);
  std::vector<char> joined(n, 0);
  const double longest = std::max((kMax_Skip + 0.5) * period, kStall_Ms);
  for (size_t i = 1; i < n; ++i) {
    if (!stamps[i] || !stamps[i - 1]) continue;
    const int32_t gap =
        kv::TickDiff(static_cast<uint32_t>(*stamps[i]), static_cast<uint32_t>(*stamps[i - 1]));
    if (std::abs(gap) > longest) continue;
    joined[i] = 1;
    x[i] = x[i - 1] + gap;
  }

  // 1. Periods from record i to record i + 1, where they are joined. Pairs
  // are grouped by their place in the file, so spans read from different
  // places decide a pair they share alike.
  std::vector<int64_t> steps(n, 1);
  std::vector<int64_t> best, place;
  std::vector<double> phases;
  const int64_t count = static_cast<int64_t>(n);
  for (int64_t group = first / kGroup; group * kGroup < first + count; ++group) {
    const int64_t pairs_from = std::max<int64_t>(0, group * kGroup - first);
    const int64_t pairs_to = std::min<int64_t>(count - 1, (group + 1) * kGroup - first);
    if (pairs_from >= pairs_to) continue;
    const int64_t window_from = std::max<int64_t>(0, pairs_from - kFit_Margin);
    const int64_t window_to = std::min<int64_t>(count, pairs_to + 1 + kFit_Margin);
    for (int64_t run = window_from; run < window_to;) {
      int64_t end = run + 1;
      while (end < window_to && joined[static_cast<size_t>(end)]) ++end;
      // The group's pairs inside this run.
      const int64_t from = std::max(run, pairs_from), to = std::min(end - 1, pairs_to);
      if (from < to) {
        Fit_Places(&x[static_cast<size_t>(run)], static_cast<size_t>(end - run), period, best,
                   place, phases);
        for (int64_t i = from; i < to; ++i)
          steps[static_cast<size_t>(i)] =
              best[static_cast<size_t>(i + 1 - run)] - best[static_cast<size_t>(i - run)];
      }
      run = end;
    }
  }

  // 2. The phase of each run: the lower envelope of the stamps less their
  // places, moving by at most `drift` a frame.
  const double drift = kDrift_Share * period;
  std::vector<double> q(n), e(n);
  for (size_t run = 0; run < n;) {
    size_t end = run + 1;
    while (end < n && joined[end]) ++end;
    if (!stamps[run]) {
      run = end;
      continue;
    }
    int64_t at = 0;
    for (size_t i = run; i < end; ++i) {
      if (i > run) at += steps[i - 1];
      q[i] = x[i] - static_cast<double>(at) * period;
      e[i] = i > run ? std::min(q[i], e[i - 1] + drift) : q[i];
    }
    for (size_t i = end - 1; i-- > run;) e[i] = std::min(e[i], e[i + 1] + drift);
    for (size_t i = run; i < end; ++i) offsets[i] = e[i] - q[i];
    run = end;
  }
  return offsets;
}

double Frame_Timebase::Grid_Offset(const std::vector<std::optional<int32_t>>& stamps,
                                   size_t index) const {
  if (index >= stamps.size() || !stamps[index]) return 0;
  return Grid_Offsets(stamps)[index];
}
