// Play in the replay window: the play loop shows a 1920 x 1080 heat of
// interlaced frames (50 fields a second) at its recorded pace in the window
// on the offscreen platform, each frame decoded, stretched to the window,
// overlaid and painted. A picture is late when it reaches the screen after
// the next one was due; the loop never skips, so a late picture delays all
// behind it. Target: none late on one core.
//
//   taskset -c N bench_play [google benchmark flags]     (one core)
//   bench_play [google benchmark flags]                  (every core)
//
// Writes the heat into a temporary folder and plays it whole once per
// iteration (20 s). "late" counts late pictures, "worst_late_ms" the most
// a picture came after its due time, "frames" the pictures shown.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

#include "bench/bench_replay_app.h"
#include "replay/frm_kanot_2.h"
#include "replay/play_loop.h"
#include "support/heat_builder.h"
#include "videofile/video_file_handler.h"

namespace {

constexpr int kFrames = 500;
constexpr double kFrame_Ms = 40;  // 25 frames, 50 fields a second

// The window as the loop sees it, with the moment each picture was on screen.
class Timed_Window final : public Play_Target {
 public:
  explicit Timed_Window(Frm_kanot_2& w) : w_(w) {}
  kv::DeviceContext& Play_Picture() override { return w_.Play_Picture(); }
  int32_t Play_Position() const override { return w_.Play_Position(); }
  bool Play_Check_Timing() const override { return false; }
  void Play_Started() override {
    w_.Play_Started();
    shown_ms.clear();
    clock_.start();
  }
  // The window paints the picture before it returns.
  void Play_Shown(int32_t position) override {
    w_.Play_Shown(position);
    shown_ms.push_back(clock_.nsecsElapsed() / 1e6);
  }
  void Play_Ended(bool show_position) override { w_.Play_Ended(show_position); }

  std::vector<double> shown_ms;

 private:
  Frm_kanot_2& w_;
  QElapsedTimer clock_;
};

Replay_Station& Station() {
  return bench::Replay();
}

Frm_kanot_2& Window_With_Heat() {
  return bench::Replay_Window([](const QString& folder) {
    const QString path = folder + QStringLiteral("/Regatta Heat1.qd3");
    return kvheat::Write(path, kvheat::Benchmark_Heat(kFrames, 1920, 1080, 25)) ? path : QString();
  });
}

void BM_Play_1080p_50_Fields(benchmark::State& state) {
  Frm_kanot_2& w = Window_With_Heat();
  if (!Station().File_Shown()) return state.SkipWithError("heat did not open");
  Timed_Window timed(w);
  Play_Loop loop(Station(), timed);
  int64_t late = 0, frames = 0;
  double worst = 0;
  for (auto _ : state) {
    loop.Play(false);
    while (loop.Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (size_t k = 0; k < timed.shown_ms.size(); ++k) {
      const double behind = timed.shown_ms[k] - static_cast<double>(k) * kFrame_Ms;
      worst = std::max(worst, behind);
      if (behind > kFrame_Ms) ++late;
    }
    frames += static_cast<int64_t>(timed.shown_ms.size());
  }
  state.counters["late"] = static_cast<double>(late);
  state.counters["worst_late_ms"] = worst;
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_Play_1080p_50_Fields)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::Run_With_Replay_Window(argc, argv);
}
