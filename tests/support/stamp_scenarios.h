#pragma once
// Capture stamps of heats whose pictures were taken at known moments: the
// camera takes frame n at base + n periods; each record is stamped when the
// capture got hold of it, never before it was taken and never before the
// record before (a frame held up holds up those behind it). Faults: frames
// the camera lost, frames delivered late, jitter of the stamps either way,
// the camera started again mid-heat.
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace kvtest {

struct Stamped_Heat {
  std::vector<std::optional<int32_t>> stamps;
  std::vector<double> taken;    // when each record's picture was taken
  std::vector<int> periods;     // periods from the record before (0 for the first)
  std::vector<bool> restarted;  // the camera started again before this record
};

struct Stamp_Plan {
  double period = 40;
  double base = 1000000;
  int frames = 120;         // camera frames, lost ones included
  std::set<int> lost;       // camera frames that never reached a record
  std::map<int, int> late;  // camera frame -> ms it was held up
  int jitter = 0;           // stamps off by up to this many ms either way
  uint32_t seed = 1;
  // The camera starts again before this frame (-1: never): its frames then
  // fall `restart_shift` ms later than the old grid, after `restart_gap`
  // more periods.
  int restart_at = -1;
  double restart_shift = 0;
  int restart_gap = 0;
};

inline Stamped_Heat Stamp(const Stamp_Plan& plan) {
  Stamped_Heat h;
  std::mt19937 random(plan.seed);
  std::uniform_int_distribution<int> jitter(-plan.jitter, plan.jitter);
  int64_t delivered = INT64_MIN;  // the last record's stamp
  int since = 0;
  double shift = 0;
  for (int n = 0; n < plan.frames; ++n) {
    ++since;
    bool restarted = false;
    if (n == plan.restart_at) {
      shift = plan.restart_shift;
      since += plan.restart_gap;
      restarted = true;
    }
    const double taken =
        plan.base +
        (n + (n >= plan.restart_at && plan.restart_at >= 0 ? plan.restart_gap : 0)) * plan.period +
        shift;
    if (plan.lost.count(n)) continue;
    const auto held = plan.late.find(n);
    int64_t stamp = static_cast<int64_t>(std::ceil(taken - 1e-9)) +
                    (held == plan.late.end() ? 0 : held->second);
    if (plan.jitter > 0) {
      stamp += jitter(random);
    } else if (stamp < delivered) {
      stamp = delivered;  // held up behind the record before
    }
    delivered = stamp;
    h.stamps.push_back(static_cast<int32_t>(stamp));
    h.taken.push_back(taken);
    h.periods.push_back(h.stamps.size() == 1 ? 0 : since);
    h.restarted.push_back(restarted && h.stamps.size() > 1);
    since = 0;
  }
  return h;
}

// A capture PC under load: most frames come within a ms or two, many a few
// ms late, some held up for tens of ms (and those behind them with them);
// now and then the camera loses one.
inline Stamp_Plan Busy_Plan(double period, int frames, uint32_t seed) {
  Stamp_Plan p;
  p.period = period;
  p.frames = frames;
  p.seed = seed;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> u(0, 1);
  for (int n = 0; n < frames; ++n) {
    const double r = u(random);
    if (r < 0.01)
      p.lost.insert(n);
    else if (r < 0.06)
      p.late[n] = 20 + static_cast<int>(u(random) * 100);
    else if (r < 0.3)
      p.late[n] = static_cast<int>(u(random) * 12);
    else
      p.late[n] = static_cast<int>(u(random) * 2);
  }
  return p;
}

}  // namespace kvtest
