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
#include <turbojpeg.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/bench_offscreen_main.h"
#include "bench/bench_paired.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "imaging/overlay.h"
#include "replay/frame_race_time.h"
#include "replay/slider_picture.h"
#include "support/heat_builder.h"
#include "videofile/decode_ahead.h"
#include "videofile/video_file_handler.h"

namespace {

constexpr int kFrames = 500;
constexpr int kSteps = 1000;
constexpr int kWindowHeight = 1000;
constexpr int kDistinct = 25;

// A 25 fps interlaced heat written the capture window's way; distinct
// pictures repeat every 25 frames (each record is decoded on its own all
// the same).
QString Write_Heat(int w, int h) {
  const QString path =
      QDir::tempPath() + QStringLiteral("/bench_replay_step_%1x%2.qd3").arg(w).arg(h);
  kvheat::Heat heat = kvheat::Benchmark_Heat(kFrames, w, h, 25);
  heat.paint = kvheat::Finish_Scene();
  heat.distinct = kDistinct;
  return kvheat::Write(path, heat) ? path : QString();
}

// The replay window's step: the picture at a slider position drawn into a
// window-sized box, the overlay laid over it and the race time computed.
class Stepper {
 public:
  Stepper(cls_VideoFile_handler& file, int w, int h)
      : file_(file),
        w_(w),
        h_(h),
        window_(static_cast<int>(w * (static_cast<float>(kWindowHeight) / h)), kWindowHeight,
                QImage::Format_BGR888),
        box_(&window_, false),
        timebase_(file.Timebase()) {
    Module_Kavelund::Create_Overlay(w, h);
    Module_Kavelund::Clear_Graphics();
    g_Obj_Graphics.hDC()->MoveToEx(w / 10, h / 2);
    g_Obj_Graphics.hDC()->LineTo(w - w / 10, h / 2 + 40);
    Module_Kavelund::Overlay_Changed();
  }

  void Step(int32_t position) {
    picture_.Draw(file_, timebase_.By_Field(), position, box_, w_, h_);
    Replay_Overlay::Blit_Overlay(box_, 0, 0, window_.width(), window_.height());
    // The stamps as the window reads them: header values and the sample's.
    Sample_Stamps s;
    s.timebase = timebase_;
    s.start_events = file_.Start_HDMI_events(1);
    s.start_mill = file_.RGB_startmill();
    s.capture_mill = file_.QD3_Capture_mill();
    s.capture_local = file_.QD3_Capture_local();
    s.capture_events = file_.RGB_Read_UDT().HDMI_Events;
    s.field_to_show = file_.Field_To_Show();
    s.grid_offset = file_.QD3_Grid_Offset();
    time_.Update(s, Replay_Timing::Timing_Method::Frametimestamp, delay_, false);
    benchmark::DoNotOptimize(time_.m_Current_Time);
  }

 private:
  cls_VideoFile_handler& file_;
  const int w_, h_;
  QImage window_;
  kv::DeviceContext box_;
  const Frame_Timebase timebase_;
  Frame_Race_Time time_;
  Replay_Scale::Slider_Picture picture_;
  const QString delay_ = QStringLiteral("200");
};

bool Open(cls_VideoFile_handler& file, const QString& path, benchmark::State& state) {
  file.File_name(path);
  file.Open_RGB_File();
  if (file.File_open()) return true;
  state.SkipWithError("heat did not open");
  return false;
}

void BM_Slider_Steps(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const QString path = Write_Heat(w, h);
  cls_VideoFile_handler file;
  if (!Open(file, path, state)) return;
  Stepper stepper(file, w, h);
  const int32_t fields = std::min(2 * file.QD3_Num_fields(), kSteps);
  for (auto _ : state)
    for (int32_t field = 1; field <= kSteps; ++field) stepper.Step((field - 1) % fields + 1);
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

// Both fields of kBlock frames stepped in turn against a bare TurboJPEG
// decode of the same frames' JPEGs into a picture of their size, the two
// timed alternately. "field_ratio" is one field step against one decode;
// "ratio" both fields of a frame against its decode. Blocks short enough
// that even the large heat alternates several rounds, so a burst of load
// elsewhere falls on both sides. With a second core, "by_thread" and
// "helped" count the decodes the thread and the stepping thread did, and
// "waited_ms" the stepping thread's time waiting for the thread.
constexpr int kBlock = 50;

void BM_Field_Steps_Paired(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const QString path = Write_Heat(w, h);
  cls_VideoFile_handler file;
  if (!Open(file, path, state)) return;
  Stepper stepper(file, w, h);
  kvheat::Heat heat = kvheat::Benchmark_Heat(kFrames, w, h, 25);
  heat.paint = kvheat::Finish_Scene();
  std::vector<std::vector<uint8_t>> jpegs;
  for (int p = 1; p <= kDistinct; ++p) jpegs.push_back(kvheat::Frame_Jpeg(heat, p));
  cDIBSection bare_target;
  bare_target.Create(w, h);
  tjhandle tj = tjInitDecompress();
  const int32_t frames = file.num_Frames();
  int32_t first = 1;  // frame the next block starts at
  bench::Paired(
      state,
      [&] {
        for (int32_t n = 0; n < kBlock; ++n) {
          const int32_t frame = (first - 1 + n) % frames + 1;
          stepper.Step(2 * frame - 1);
          stepper.Step(2 * frame);
        }
      },
      [&] {
        for (int32_t n = 0; n < kBlock; ++n) {
          const int32_t frame = (first - 1 + n) % frames + 1;
          const auto& j = jpegs[static_cast<size_t>((frame - 1) % kDistinct)];
          tjDecompress2(tj, j.data(), j.size(), bare_target.DIBSectionBitsPtr(), w,
                        bare_target.BytesPerScanLine(), h, TJPF_BGR, TJFLAG_BOTTOMUP);
        }
      },
      [&] { first = (first - 1 + kBlock) % frames + 1; });
  tjDestroy(tj);
  state.counters["field_ratio"] = state.counters["ratio"] / 2;
  state.counters["ahead"] = file.Frames_Decoded_Ahead();
  if (const kvvf::Decode_Ahead* ahead = file.Decoding_Ahead()) {
    const kvvf::Decode_Ahead::Counts c = ahead->Tally();
    state.counters["by_thread"] = c.by_thread;
    state.counters["helped"] = c.helped;
    state.counters["gave_up"] = c.gave_up;
    state.counters["waited_ms"] = c.waited_ms;
  }
  state.SetItemsProcessed(state.iterations() * 2 * kBlock);
  file.Close_File();
  QFile::remove(path);
}
BENCHMARK(BM_Field_Steps_Paired)
    ->Args({440, 1080})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::Offscreen_Main(argc, argv);
}
