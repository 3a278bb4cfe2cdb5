// The automatic colour detection over a whole heat: each picture is shown as
// the replay window shows it (decoded, stretched into the window's picture)
// and every lane band of its goal line is searched, against the same
// pictures only shown. Every band is searched in every picture (no lane is
// ever done), the most a picture can cost. The search should add at most
// 10 % to the showing, and the whole heat should be searched faster than it
// was filmed: "pictures_per_s" at least the heat's frame rate.
//
//   taskset -c N bench_detection [google benchmark flags]     (one core)
//
// Writes a 1920 x 1080 heat of 3000 frames at 50 frames a second (about
// 1 GB) into the temporary folder and removes it afterwards. Arguments:
// the height of the window's picture (1000: stretched to fit a screen;
// 1080: shown one to one) and the heat's rate (50 progressive, 25 fields).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include "bench_offscreen_main.h"
#include "bench_paired.h"
#include "imaging/dib_section.h"
#include "imaging/finish_detection.h"
#include "replay/slider_picture.h"
#include "support/heat_builder.h"
#include "videofile/video_file_handler.h"

namespace {

constexpr int kFrames = 3000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The goal line where the lane ropes of the scene leave a gap.
constexpr int kGoalX = 972;

QString Write_Heat(int16_t fps) {
  const QString path = QDir::tempPath() + QStringLiteral("/bench_detection_%1.qd3").arg(fps);
  kvheat::Heat heat = kvheat::Benchmark_Heat(kFrames, kWidth, kHeight, fps);
  heat.distinct = 25;
  heat.header = [](cls_VideoFile_handler& v) { v.Set_Goal_Line(kGoalX, 5, kGoalX, kHeight - 5); };
  return kvheat::Write(path, heat) ? path : QString();
}

class File_Picture final : public Detection_Picture {
 public:
  explicit File_Picture(cls_VideoFile_handler& file) : file_(file) {}
  uint32_t Pixel(int16_t x, int16_t y) override { return file_.Get_Shown_Pixel(x, y); }
  void Mark(int16_t x, int16_t y, uint32_t colour) override { file_.Let_Shown_Pixel(x, y, colour); }

 private:
  cls_VideoFile_handler& file_;
};

void BM_Detection_Over_A_Heat(benchmark::State& state) {
  const int window_height = static_cast<int>(state.range(0));
  const auto fps = static_cast<int16_t>(state.range(1));
  const QString path = Write_Heat(fps);
  cls_VideoFile_handler file;
  file.File_name(path);
  file.Open_RGB_File();
  if (!file.File_open()) {
    state.SkipWithError("heat did not open");
    return;
  }
  const bool fields = file.Timebase().By_Field();
  const int32_t pictures = fields ? 2 * file.QD3_Num_fields() : file.QD3_Num_fields();
  QImage window(kWidth * window_height / kHeight, window_height, QImage::Format_BGR888);
  kv::DeviceContext box(&window, false);

  // Nine lanes as the scene has them, the goal line from the file.
  View_State view;
  for (int lane = 1; lane <= 9; ++lane) {
    Cls_lane marker;
    marker.Lane_number(int16_t(lane));
    marker.Lane_pos_X(100);
    marker.Lane_pos_Y(lane * (kHeight / 9) - 5);
    view.Lane_Objects.Add(marker);
  }
  view.File_Goal_Line = {kGoalX, 5, kGoalX, kHeight - 5};
  File_Picture picture(file);
  Finish_Detection detection(view);
  detection.Set_Picture(&picture);
  detection.Setup_Lanes();

  Replay_Scale::Slider_Picture shown;
  int64_t hits = 0;
  auto show_all = [&](bool search) {
    // As the replay station does while the detection searches every picture.
    if (search)
      file.Keep_Shown_Columns(kGoalX - 1, kGoalX + 1);
    else
      file.Keep_Shown_Columns(1, 0);
    for (int32_t p = 1; p <= pictures; ++p) {
      shown.Draw(file, fields, p, box, kWidth, kHeight);
      if (search) hits += detection.Test_Lanes(true) ? 1 : 0;
      benchmark::DoNotOptimize(window.constBits());
    }
  };
  bench::Paired(
      state, [&] { show_all(true); }, [&] { show_all(false); });
  const double subject_s = state.counters["subject_ms"] / 1000.0;
  state.counters["pictures_per_s"] = subject_s > 0 ? pictures / subject_s : 0;
  state.counters["filmed_per_s"] = fields ? 2.0 * fps : fps;
  state.counters["pictures_with_a_lane"] = double(hits) / double(state.iterations());
  file.Close_File();
  QFile::remove(path);
}
BENCHMARK(BM_Detection_Over_A_Heat)
    ->Args({1000, 50})
    ->Args({1080, 50})
    ->Args({1000, 25})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  return bench::Offscreen_Main(argc, argv);
}
