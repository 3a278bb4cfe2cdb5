// The replay window's own display road per slider step: the file object
// draws the field into the large picture, the overlay is laid over it and
// the picture is put on screen (copy and repaint), on the offscreen platform.
// Holding an arrow key asks for 200 steps a second or more.
//
//   bench_replay_window [google benchmark flags]
//
// Writes a 440 x 1080 heat of 200 frames into a temporary folder, opens it
// in the window and steps through its fields. Steps per second are the
// "items_per_second" column; "picture" repeats the step without the screen
// refresh to show what the copy and repaint cost.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSlider>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "bench/bench_replay_app.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "imaging/overlay.h"
#include "replay/frm_kanot_2.h"
#include "replay/replay_picture.h"
#include "replay/replay_station.h"
#include "replay/single_instance.h"
#include "support/heat_builder.h"
#include "videofile/video_file_handler.h"

namespace {

// A 25 fps interlaced heat with a goal line and three lanes.
QString Write_Heat(const QString& path, int frames) {
  kvheat::Heat heat = kvheat::Benchmark_Heat(frames, 440, 1080, 25);
  heat.paint = kvheat::Finish_Scene();
  heat.distinct = 1;
  heat.jpeg_quality = 85;
  heat.header = [](cls_VideoFile_handler& v) {
    v.Set_Goal_Line(200, 60, 200, 1000);
    v.Lane_count(3);
    for (int16_t i = 1; i <= 3; ++i) v.File_Lane_Pos(i, 120, 200 * i + 100);
    v.Show_goalline(Truth(true));
    v.Lanes_Visible(Truth(true));
  };
  kvheat::Write(path, heat);
  return path;
}

Replay_Station& Station() {
  return bench::Replay();
}

Frm_kanot_2& Window_With_Heat() {
  return bench::Replay_Window(
      [](const QString& folder) { return Write_Heat(folder + QStringLiteral("/b.qd3"), 200); });
}

void BM_SliderStep(benchmark::State& state) {
  Frm_kanot_2& w = Window_With_Heat();
  int position = 1;
  for (auto _ : state) {
    position = position >= w.Slider_play->maximum() ? 1 : position + 1;
    w.Slider_play->setValue(position);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SliderStep)->Unit(benchmark::kMillisecond);

void BM_PictureWithoutRefresh(benchmark::State& state) {
  Frm_kanot_2& w = Window_With_Heat();
  int field = 1;
  for (auto _ : state) {
    field = field >= 400 ? 1 : field + 1;
    Station().File().Draw_RGB_Field(field, *w.Picture_large->DC());
    Replay_Overlay::Blit_Overlay(*w.Picture_large->DC(), 0, 0, w.Picture_large->ScaleWidth(),
                                 w.Picture_large->ScaleHeight());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PictureWithoutRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::Run_With_Replay_Window(argc, argv);
}
