// What the live preview costs on top of the capture path, at 1920 x 1080
// camera frames and the sprint crop 440 x 1080, on the offscreen platform.
//
// BM_PreviewOnCapture: each round hands one frame to the capture object
// (crop and JPEG under the size lock) with and without the preview painting
// it from the frame handler, each followed by the event loop (the repaint),
// timed alternately. preview_core_% is the extra time per frame times 50
// frames per second: the share of one core the preview takes at 50 fps.
// Frames come in BGR and, as HDMI grabbers deliver them, in I420.
//
// BM_LiveCamera: the synthetic camera running at its own 50 frames per
// second for a few seconds, preview shown or not; core_% is the process's
// processor time against the time passed, dropped_frames what the camera
// had to throw away because the frame handler was still busy.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/bench_paired.h"
#include "bench/bench_station_app.h"
#include "capture/cls_capture_hdmi.h"
#include "capture/frm_fullscreen.h"
#include "capture/live_preview.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "imaging/lane_settings.h"
#include "platform/clock.h"
#include "platform/synthetic_camera.h"
#include "tests/support/yuv_frames.h"

namespace {

constexpr int kSourceW = 1920;
constexpr int kSourceH = 1080;
constexpr int kCropW = 440;
constexpr int kFrames = 4;
constexpr double kFps = 50;

// The sprint picture and a set-up as an operator leaves it: eight lanes,
// goal line, top delimiter shown.
void Sprint_Scene(View_State& view) {
  g_Current_File.Video_Width = kCropW;
  g_Current_File.Video_Height = kSourceH;
  g_Current_File.Goal_Line_Source = 1;
  view.Lane_Objects.Clear();
  for (int i = 0; i < 16; ++i) {
    Cls_lane lane;
    lane.Lane_number(int16_t(i + 1));
    lane.Lane_pos_X(60);
    lane.Lane_pos_Y(100 + 110 * i);
    view.Lane_Objects.Add(lane);
  }
  view.Lane_Num = 8;
  view.Preview_Goal_Line = {220, 60, 230, 1040};
  view.Top_Delimiter = {0, 80};
}

std::vector<kvtest::HeldFrame> Camera_Frames(kv::PixelLayout layout) {
  std::vector<kvtest::HeldFrame> frames(kFrames);
  std::vector<uint8_t> bgr(size_t(kv::Rgb24Stride(kSourceW)) * kSourceH);
  for (int i = 0; i < kFrames; ++i) {
    kv::SyntheticScene::Render(bgr.data(), kSourceW, kSourceH, kv::Rgb24Stride(kSourceW), 100 + i);
    kvtest::MakeFrame(frames[size_t(i)], layout, bgr.data(), kSourceW, kSourceH,
                      kv::Rgb24Stride(kSourceW));
  }
  return frames;
}

void Open_Preview(Live_Preview& live) {
  live.Toggle_Video_Preview();
  live.Window()->Check_top_delim->setChecked(true);
  QCoreApplication::processEvents();
}

void BM_PreviewOnCapture(benchmark::State& state, kv::PixelLayout layout) {
  std::vector<kvtest::HeldFrame> frames = Camera_Frames(layout);
  cls_Capture_HDMI capture(std::make_unique<kv::SyntheticCamera>());
  capture.set_HDMI_Crop(kCropW, kSourceH);
  capture.Do_CROP(true);
  Live_Preview live;
  Sprint_Scene(live.View());
  Open_Preview(live);
  bool preview = false;
  QObject::connect(&capture, &cls_Capture_HDMI::HDMIreceived, [&] {
    if (preview) live.Paint_Preview(capture);
  });
  uint32_t tick = kv::SystemClock().TickMs();
  int n = 0;
  auto frame = [&] {
    kv::CaptureFrame& f = frames[size_t(n++ % kFrames)].frame;
    f.tick = tick += 20;
    capture.OnRGBEvent(f);
    QCoreApplication::processEvents();
  };
  for (int i = 0; i < kFrames; ++i) frame();
  if (!capture.Lock_Max_Direct_Compressed_size()) state.SkipWithError("no frame was measured");
  bench::Paired(
      state,
      [&] {
        preview = true;
        frame();
      },
      [&] {
        preview = false;
        frame();
      });
  state.counters["preview_core_%"] =
      (state.counters["subject_ms"] - state.counters["bare_ms"]) * kFps / 10.0;
  if (capture.Dropped_Frames_Num() + capture.Refused_Frames_Num() > 0)
    state.SkipWithError("frames were dropped or refused");
  if (Frm_fullscreen* w = live.Window()) w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_LiveCamera(benchmark::State& state) {
  const bool with_preview = state.range(0) != 0;
  const int seconds = 4;
  auto camera = std::make_unique<kv::SyntheticCamera>();
  kv::SyntheticCamera* cam = camera.get();
  cls_Capture_HDMI capture(std::move(camera));
  kv::OrvoCap5& c = capture.Capture_Component();
  if (!c.Select_Source(QStringLiteral("video:1")) ||
      !c.Send_Command(QStringLiteral("SetFormat"), QStringLiteral("1"))) {
    state.SkipWithError("no 50 fps source");
    return;
  }
  capture.set_HDMI_Crop(kCropW, kSourceH);
  capture.Do_CROP(true);
  Live_Preview live;
  Sprint_Scene(live.View());
  if (with_preview) Open_Preview(live);
  QObject::connect(&capture, &cls_Capture_HDMI::HDMIreceived, [&] {
    if (live.Preview_Visible()) live.Paint_Preview(capture);
  });
  const std::clock_t cpu0 = std::clock();
  QElapsedTimer wall;
  wall.start();
  for (auto _ : state) {
    if (!capture.Capture_Run()) {
      state.SkipWithError("the camera did not start");
      break;
    }
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    capture.Stop_Capture();
  }
  const double cpu_ms = double(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC;
  state.counters["core_%"] = 100.0 * cpu_ms / double(std::max<qint64>(wall.elapsed(), 1));
  state.counters["frames"] = capture.HDMI_events();
  state.counters["frames_per_s"] = capture.HDMI_events() / double(seconds);
  state.counters["dropped_frames"] = cam->DroppedFrames();
  if (Frm_fullscreen* w = live.Window()) w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

BENCHMARK_CAPTURE(BM_PreviewOnCapture, bgr, kv::PixelLayout::kBgr24)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_PreviewOnCapture, i420, kv::PixelLayout::kI420)->MinTime(2.0);
// Processor time of the whole process (the camera's own thread too) against
// the time passed: core_% below is the share of one core.
BENCHMARK(BM_LiveCamera)
    ->ArgName("preview")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return bench::Run_In_Data_Folder(argc, argv);
}
