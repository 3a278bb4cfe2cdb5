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

#include "bench/bench_scene.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "imaging/overlay.h"
#include "replay/frame_race_time.h"
#include "replay/slider_picture.h"
#include "videofile/video_file_handler.h"

namespace {

constexpr int kFrames = 500;
constexpr int kSteps = 1000;
constexpr int kWindowHeight = 1000;

// An interlaced heat written the capture window's way; distinct pictures
// repeat every 25 frames (each record is decoded on its own all the same).
QString Write_Heat(int w, int h) {
  const QString path =
      QDir::tempPath() + QStringLiteral("/bench_replay_step_%1x%2.qd3").arg(w).arg(h);
  QFile::remove(path);
  std::vector<std::vector<uint8_t>> jpegs;
  mIntelJPEGLibrary codec;
  cDIBSection dib;
  dib.Create(w, h);
  int32_t largest = 0;
  for (int n = 0; n < 25; ++n) {
    bench::Paint_Scene(dib, n);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
    int32_t size = static_cast<int32_t>(out.size());
    codec.Save_JPG_To_Memory(dib, out.data(), size, 80);
    out.resize(static_cast<size_t>(size));
    largest = std::max(largest, size);
    jpegs.push_back(std::move(out));
  }
  cls_VideoFile_handler v;
  v.File_name(path);
  if (!v.Create_File()) return {};
  v.Cropped_X(w);
  v.Cropped_Y(h);
  v.RGB_interlaced(true);
  v.Create_QD3_header();
  v.Set_JPG_Maxsize(largest + 4096);
  v.Write_XML_Header();
  v.Position_at_End();
  for (int n = 1; n <= kFrames; ++n) {
    const auto& j = jpegs[static_cast<size_t>(n % 25)];
    v.Append_Compressed_RGB_Frame(36000000 + 40 * n, 100000 + 40 * n, 40, 80,
                                  static_cast<int32_t>(j.size()), j.data(), n);
  }
  v.Close_File();
  return path;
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
  const QString delay = QStringLiteral("200");
  const int32_t fields = std::min(2 * file.QD3_Num_fields(), kSteps);
  for (auto _ : state) {
    for (int32_t field = 1; field <= kSteps; ++field) {
      picture.Draw(file, true, (field - 1) % fields + 1, box, w, h);
      Replay_Overlay::Blit_Overlay(box, 0, 0, window.width(), window.height());
      // The stamps as the window reads them: header values and the sample's.
      Sample_Stamps s;
      s.measured_fps = file.Measured_fps();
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
