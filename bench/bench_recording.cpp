// Recording a heat: the capture station's frame handler with the append of
// each frame to the heat file, at 1920 x 1080 camera frames of the
// synthetic camera's scene and the sprint crop 440 x 1080.
//
// The station is set up as the operator leaves it: the stepped synthetic
// camera measured, New file, the heat started, a capture segment running.
// Each timed frame is handed to the capture object as the camera delivers
// it; the call returns once the frame is cropped, compressed, handled and
// its record written to the heat file (handed to the system). Everything
// runs on this one thread.
//
// frames_per_s: frames handled per second of that work on one core;
// realtime_x: that against 50 frames a second. latency_median_ms and
// latency_worst_ms: from the frame's arrival to its record on disk.
// A clock that never sleeps lets the stepped camera set the station up at
// once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/bench_station_app.h"
#include "capture/cls_capture_hdmi.h"
#include "capturewindow/capture_station.h"
#include "core/globals.h"
#include "core/kavelund_procedures.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "imaging/lane_settings.h"
#include "platform/clock.h"
#include "platform/synthetic_camera.h"
#include "tests/support/capture_fakes.h"
#include "videofile/video_file_handler.h"

namespace {

constexpr int kSourceW = 1920;
constexpr int kSourceH = 1080;
constexpr int kFrames = 8;
constexpr double kFps = 50;

// Real time of day and ticks; a sleep passes at once. Installed while it
// lives.
class No_Sleep_Clock final : public kv::Clock {
 public:
  No_Sleep_Clock() { kv::SetClock(this); }
  ~No_Sleep_Clock() override { kv::SetClock(nullptr); }
  No_Sleep_Clock(const No_Sleep_Clock&) = delete;
  No_Sleep_Clock& operator=(const No_Sleep_Clock&) = delete;
  uint32_t TickMs() override { return real_.TickMs() + slept_; }
  uint32_t UptimeMs() override { return real_.UptimeMs() + slept_; }
  QDateTime Now() override { return real_.Now().addMSecs(slept_); }
  void SleepMs(int ms) override { slept_ += static_cast<uint32_t>(std::max(ms, 0)); }

 private:
  kv::Clock& real_ = kv::SystemClock();
  uint32_t slept_ = 0;
};

void Ini(const char* section, const char* key, const QString& value) {
  Non_dependant::Write_Ini_String(QString::fromLatin1(section), QString::fromLatin1(key), value,
                                  g_Program.Ini_File_Path);
}

void BM_RecordFrame(benchmark::State& state) {
  QTemporaryDir folder;
  kvtest::SteppedCameraFactory cameras;
  kv::Station().Crop_X = 440;
  kv::Station().Crop_Y = kSourceH;
  kv::Station().JPEG_Quality = 80;
  g_Capture.Direct_Write = true;
  View_State heat_view;
  Module_Kavelund::Load_Lanes(heat_view);
  Ini("capturesettings", "friendlyname", QStringLiteral("Kavelund synthetic camera"));
  Ini("capturesettings", "videoproperty", QStringLiteral("1"));  // 1920 x 1080 at 50 fps
  Ini("Canoe", "save_folder1", folder.path());
  Ini("Canoe", "event_name", QStringLiteral("Bench"));

  No_Sleep_Clock clock;
  Capture_Station station(heat_view);
  station.Load_capture_folder();
  station.Load_Event_name();
  station.Set_OBJ_Capture_Crop();
  if (!station.Set_Source_and_Property() || !station.Start_Camera()) {
    state.SkipWithError("the synthetic camera did not start");
    return;
  }
  cls_Capture_HDMI& capture = *station.Capture();
  cameras.camera->Step(140);
  kvtest::WaitUntil([&] { return capture.HDMI_events() >= 140; }, 60000);
  station.Set_Heat_ID(0, QStringLiteral("1"));
  station.Command_newFile_Click(0);
  station.Command_start_Click(0);
  station.Handle_Capture_Start(0);
  if (!station.Segment_Running()) {
    state.SkipWithError("no capture segment");
    return;
  }

  // The camera's pictures, as it hands them over.
  std::vector<std::vector<uint8_t>> pictures(kFrames);
  const int stride = kv::Rgb24Stride(kSourceW);
  for (int i = 0; i < kFrames; ++i) {
    pictures[size_t(i)].resize(size_t(stride) * kSourceH);
    kv::SyntheticScene::Render(pictures[size_t(i)].data(), kSourceW, kSourceH, stride, 300 + i);
  }
  kv::CaptureFrame frame;
  frame.width = kSourceW;
  frame.height = kSourceH;
  frame.stride = stride;
  frame.length = stride * kSourceH;
  frame.layout = kv::PixelLayout::kBgr24;
  uint32_t tick = capture.last_Capture_mill();
  uint32_t sequence = static_cast<uint32_t>(capture.HDMI_events());
  std::vector<double> latencies;
  int n = 0;
  using Clock = std::chrono::steady_clock;
  double busy_s = 0;
  for (auto _ : state) {
    const std::vector<uint8_t>& p = pictures[size_t(n++ % kFrames)];
    frame.pixels = p.data();
    frame.planes[0] = p.data();
    frame.plane_strides[0] = stride;
    frame.tick = tick += 20;
    frame.sequence = ++sequence;
    const auto arrived = Clock::now();
    capture.OnRGBEvent(frame);
    const auto recorded = Clock::now();
    const double s = std::chrono::duration<double>(recorded - arrived).count();
    busy_s += s;
    latencies.push_back(s * 1000.0);
  }
  const int32_t written = station.Frames_Written();
  station.Handle_Capture_End(0);
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) {
    state.counters["frames_per_s"] = double(latencies.size()) / busy_s;
    state.counters["realtime_x"] = double(latencies.size()) / busy_s / kFps;
    state.counters["latency_median_ms"] = latencies[latencies.size() / 2];
    state.counters["latency_worst_ms"] = latencies.back();
  }
  state.counters["records"] = written;
  if (written != static_cast<int32_t>(latencies.size()))
    state.SkipWithError("not every frame became a record");
  state.counters["record_kB"] = station.Capture_File().RGB_Compressed_buffer_Size() / 1024.0;
}

}  // namespace

BENCHMARK(BM_RecordFrame)->MinTime(3.0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return bench::Run_In_Data_Folder(argc, argv);
}
