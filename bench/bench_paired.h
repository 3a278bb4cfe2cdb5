#pragma once
// Two sides of a comparison timed alternately inside one loop, so a busy
// machine slows both alike: each takes the first place every other round,
// so neither always meets the caches the other has just filled. The
// counters give the ratio of the two itself, and each side's time.
#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

// `subject` is what is measured, `bare` what it is measured against;
// `between` runs untimed before each round (a scratch file started afresh).
template <typename A, typename B, typename C = void (*)()>
void Paired(
    benchmark::State& state, A subject, B bare, C between = [] {}) {
  using Clock = std::chrono::steady_clock;
  Clock::duration ta{}, tb{};
  bool subject_first = true;
  for (auto _ : state) {
    between();
    const auto t0 = Clock::now();
    if (subject_first)
      subject();
    else
      bare();
    const auto t1 = Clock::now();
    if (subject_first)
      bare();
    else
      subject();
    const auto t2 = Clock::now();
    ta += subject_first ? t1 - t0 : t2 - t1;
    tb += subject_first ? t2 - t1 : t1 - t0;
    subject_first = !subject_first;
  }
  const double a = std::chrono::duration<double, std::milli>(ta).count();
  const double b = std::chrono::duration<double, std::milli>(tb).count();
  const double n = static_cast<double>(state.iterations());
  state.counters["ratio"] = b > 0 ? a / b : 0;
  state.counters["overhead_%"] = b > 0 ? (a / b - 1.0) * 100.0 : 0;
  state.counters["subject_ms"] = n > 0 ? a / n : 0;
  state.counters["bare_ms"] = n > 0 ? b / n : 0;
}

}  // namespace bench
