// Stepping through a heat in the replay window: per slider step the field
// (or frame) is decoded when its frame is not decoded yet, rebuilt to full
// height and stretched into a window-sized picture in one pass, the overlay
// is laid over it and the race time is computed. The official holds an
// arrow key down, so the picture has to follow: at 1920 x 1080 250 steps a
// second or more on one core, 400 or more when a second core decodes the
// next frames ahead.
//
//   taskset -c N bench_replay_step [google benchmark flags]     (one core)
//   taskset -c N,M bench_replay_step [google benchmark flags]   (two)
//
// Writes two interlaced heats of 500 frames (440 x 1080 and 1920 x 1080)
// into the temporary folder, then steps 1000 fields through each. The
// steps per second are the "items_per_second" column; "ahead" counts the
// frames the second thread had decoded when they were wanted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "imaging/overlay.h"
#include "replay/frame_race_time.h"
#include "replay/slider_picture.h"
#include "support/heat_builder.h"
#include "videofile/video_file_handler.h"

namespace {

constexpr int kFrames = 500;
constexpr int kSteps = 1000;
constexpr int kWindowHeight = 1000;

// A 25 fps interlaced heat written the capture window's way; distinct
// pictures repeat every 25 frames (each record is decoded on its own all
// the same).
QString Write_Heat(int w, int h) {
  const QString path =
      QDir::tempPath() + QStringLiteral("/bench_replay_step_%1x%2.qd3").arg(w).arg(h);
  kvheat::Heat heat = kvheat::Benchmark_Heat(kFrames, w, h, 25);
  heat.paint = kvheat::Finish_Scene();
  heat.distinct = 25;
  return kvheat::Write(path, heat) ? path : QString();
}

void BM_Slider_Steps(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const QString path = Write_Heat(w, h);
  cls_VideoFile_handler file;
  file.File_name(path);
  file.Open_RGB_File();
  if (!file.File_open()) {
    state.SkipWithError("heat did not open");
    return;
  }
  // The picture box the window gives a 1080-line video: its inner height.
  const float scale = static_cast<float>(kWindowHeight) / h;
  QImage window(static_cast<int>(w * scale), kWindowHeight, QImage::Format_BGR888);
  kv::DeviceContext box(&window, false);
  Module_Kavelund::Create_Overlay(w, h);
  Module_Kavelund::Clear_Graphics();
  g_Obj_Graphics.hDC()->MoveToEx(w / 10, h / 2);
  g_Obj_Graphics.hDC()->LineTo(w - w / 10, h / 2 + 40);
  Module_Kavelund::Overlay_Changed();
  Frame_Race_Time time;
  Replay_Scale::Slider_Picture picture;
  const Frame_Timebase timebase = file.Timebase();
  const QString delay = QStringLiteral("200");
  const int32_t fields = std::min(2 * file.QD3_Num_fields(), kSteps);
  for (auto _ : state) {
    for (int32_t field = 1; field <= kSteps; ++field) {
      picture.Draw(file, timebase.By_Field(), (field - 1) % fields + 1, box, w, h);
      Replay_Overlay::Blit_Overlay(box, 0, 0, window.width(), window.height());
      // The stamps as the window reads them: header values and the sample's.
      Sample_Stamps s;
      s.timebase = timebase;
      s.start_events = file.Start_HDMI_events(1);
      s.start_mill = file.RGB_startmill();
      s.capture_mill = file.QD3_Capture_mill();
      s.capture_local = file.QD3_Capture_local();
      s.capture_events = file.RGB_Read_UDT().HDMI_Events;
      s.field_to_show = file.Field_To_Show();
      time.Update(s, Replay_Timing::Timing_Method::Frametimestamp, delay, false);
      benchmark::DoNotOptimize(time.m_Current_Time);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
  state.counters["ahead"] = file.Frames_Decoded_Ahead();
  file.Close_File();
  QFile::remove(path);
}
BENCHMARK(BM_Slider_Steps)
    ->Args({440, 1080})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
