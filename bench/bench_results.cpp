// A lane key on the replay window: the finish time is attached to the lane,
// the sixteen results are stored into the heat file's header, the header is
// rewritten in place with a data sync, and places are sorted and listed
// again. An official keying a bunch finish presses one key after another,
// so each key has to be done in well under 20 ms.
//
//   bench_results [google benchmark flags]
//
// Writes a heat of 3000 frames at 440 x 1080 into the temporary folder and
// keys lanes 1 to 9 in turn; the time per key is the "Time" column.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include "results/lane_results.h"
#include "support/heat_builder.h"
#include "videofile/video_file_handler.h"

namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 1080;
constexpr int kFrames = 3000;

void BM_Lane_Key_To_Disk(benchmark::State& state) {
  kvheat::Heat heat = kvheat::Benchmark_Heat(kFrames, kWidth, kHeight, 50);
  heat.paint = kvheat::Finish_Scene();
  heat.distinct = 25;
  const QString path = QDir::tempPath() + QStringLiteral("/bench_results_heat.qd3");
  QFile::remove(path);
  cls_VideoFile_handler file;
  if (!kvheat::Write(path, heat)) {
    state.SkipWithError("heat was not written");
    return;
  }
  file.File_name(path);
  file.Open_RGB_File();
  if (!file.File_open()) {
    state.SkipWithError("heat did not open");
    return;
  }
  kvres::Heat_Results results(file);
  results.Complete_Result_Array();
  int32_t key = 0;
  for (auto _ : state) {
    kvres::Attach_Request r;
    r.lane = static_cast<int16_t>(key % 9 + 1);
    r.race_time = 60000 + 20 * (key % kFrames);
    r.click_tick = static_cast<uint32_t>(key);
    r.goal_field = key % kFrames + 1;
    const kvres::Change_Outcome out = results.Attach_Time(r);
    if (!out.write.Written() || !out.rebuild.loaded) {
      state.SkipWithError("the key was not stored");
      break;
    }
    ++key;
  }
  file.Close_File();
  QFile::remove(path);
}
BENCHMARK(BM_Lane_Key_To_Disk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
