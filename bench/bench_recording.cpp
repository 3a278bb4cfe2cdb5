// Recording a heat: the capture station's frame handler with the append of
// each frame to the heat file, at 1920 x 1080 camera frames of the
// synthetic camera's scene and the sprint crop 440 x 1080.
//
// The station is set up as the operator leaves it: the stepped synthetic
// camera measured, New file, the heat started. A clock that never sleeps
// lets the stepped camera set the station up at once.
//
// BM_RecordFrame: a capture segment running, each timed frame handed to the
// capture object as the camera delivers it; the call returns once the frame
// is cropped, compressed, handled and its record queued to the writer.
// Everything but the writer runs on this one thread. frames_per_s: frames
// handled per second of that work on one core; realtime_x: that against 50
// frames a second. latency_median_ms and latency_worst_ms: from the frame's
// arrival to its record queued.
//
// BM_RecordUnderLoad: the real hand-over. A camera thread delivers a frame
// every 20 ms (50 fps) through the frame delivery to the UI thread, which
// runs its event loop; every other core is kept busy by a spinning thread;
// the disk stalls 100 ms in the data sync at every segment end (and, to
// compare with, not at all, or with no core kept busy). Each
// iteration records a segment of 100 frames, ends it and handles 25 more
// frames before the next. dropped: frames the delivery dropped because the
// UI thread was still busy with the one before (target 0). latency_*_ms:
// from a frame's arrival on the camera thread to the end of its handling
// (its record queued, during a segment), over every frame after the first
// five; target: worst under one frame period, 20 ms. segment_end_ms: the longest the UI thread
// spent ending a segment. records_lost: records queued but not in the file
// once the writer is through (target 0).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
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
#include "platform/disk.h"
#include "platform/frame_delivery.h"
#include "platform/synthetic_camera.h"
#include "tests/support/capture_fakes.h"
#include "videofile/video_file_handler.h"
#include "videofile/write_behind.h"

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

// The camera's pictures, as it hands them over.
std::vector<std::vector<uint8_t>> Pictures() {
  std::vector<std::vector<uint8_t>> pictures(kFrames);
  const int stride = kv::Rgb24Stride(kSourceW);
  for (int i = 0; i < kFrames; ++i) {
    pictures[size_t(i)].resize(size_t(stride) * kSourceH);
    kv::SyntheticScene::Render(pictures[size_t(i)].data(), kSourceW, kSourceH, stride, 300 + i);
  }
  return pictures;
}

// A station on the stepped synthetic camera, measured, with a new heat on
// panel 0 started. The folder and the camera factory live as long as it.
struct Started_Station {
  QTemporaryDir folder;
  kvtest::SteppedCameraFactory cameras;
  No_Sleep_Clock clock;
  View_State heat_view;
  std::unique_ptr<Capture_Station> station;
  QString error;

  Started_Station() {
    kv::Station().Crop_X = 440;
    kv::Station().Crop_Y = kSourceH;
    kv::Station().JPEG_Quality = 80;
    g_Capture.Direct_Write = true;
    Module_Kavelund::Load_Lanes(heat_view);
    Ini("capturesettings", "friendlyname", QStringLiteral("Kavelund synthetic camera"));
    Ini("capturesettings", "videoproperty", QStringLiteral("1"));  // 1920 x 1080 at 50 fps
    Ini("Canoe", "save_folder1", folder.path());
    Ini("Canoe", "event_name", QStringLiteral("Bench"));
    station = std::make_unique<Capture_Station>(heat_view);
    station->Load_capture_folder();
    station->Load_Event_name();
    station->Set_OBJ_Capture_Crop();
    if (!station->Set_Source_and_Property() || !station->Start_Camera()) {
      error = QStringLiteral("the synthetic camera did not start");
      return;
    }
    cls_Capture_HDMI& capture = *station->Capture();
    cameras.camera->Step(140);
    kvtest::WaitUntil([&] { return capture.HDMI_events() >= 140; }, 60000);
    station->Set_Heat_ID(0, QStringLiteral("1"));
    station->New_File(0);
    station->Start_Heat(0);
    if (!station->Panel(0).started) error = QStringLiteral("the heat did not start");
  }
};

// The station, or nothing when it could not be set up (the benchmark is
// then skipped with the reason).
Capture_Station* Ready(benchmark::State& state, const Started_Station& set_up) {
  if (set_up.error.isEmpty()) return set_up.station.get();
  state.SkipWithError(set_up.error.toStdString().c_str());
  return nullptr;
}

void BM_RecordFrame(benchmark::State& state) {
  Started_Station set_up;
  Capture_Station* ready = Ready(state, set_up);
  if (!ready) return;
  Capture_Station& station = *ready;
  cls_Capture_HDMI& capture = *station.Capture();
  station.Handle_Capture_Start(0);
  if (!station.Segment_Running()) {
    state.SkipWithError("no capture segment");
    return;
  }
  const std::vector<std::vector<uint8_t>> pictures = Pictures();
  const int stride = kv::Rgb24Stride(kSourceW);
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

// A disk whose data sync takes `stall_ms`, as a busy disk's does at a
// segment end.
class Stalling_Disk final : public kv::Disk {
 public:
  explicit Stalling_Disk(int stall_ms) : stall_ms_(stall_ms) { kv::SetDisk(this); }
  ~Stalling_Disk() override { kv::SetDisk(nullptr); }
  Stalling_Disk(const Stalling_Disk&) = delete;
  Stalling_Disk& operator=(const Stalling_Disk&) = delete;
  ssize_t Pwrite(int fd, const void* data, size_t size, int64_t offset) override {
    return ::pwrite(fd, data, size, static_cast<off_t>(offset));
  }
  ssize_t Write(int fd, const void* data, size_t size) override { return ::write(fd, data, size); }
  int Sync(int fd) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(stall_ms_));
    return ::fdatasync(fd);
  }

 private:
  int stall_ms_;
};

// Every core but one kept busy while it lives (none when not `on`).
class Busy_Cores {
 public:
  explicit Busy_Cores(bool on) {
    const unsigned n = on ? std::max(2u, std::thread::hardware_concurrency()) - 1 : 0;
    for (unsigned i = 0; i < n; ++i)
      threads_.emplace_back([this] {
        volatile uint64_t x = 0;
        while (!stop_.load(std::memory_order_relaxed)) x = x + 1;
      });
  }
  ~Busy_Cores() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }
  Busy_Cores(const Busy_Cores&) = delete;
  Busy_Cores& operator=(const Busy_Cores&) = delete;
  size_t Count() const { return threads_.size(); }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

void BM_RecordUnderLoad(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr int kSegment_Frames = 100;
  constexpr int kBetween_Frames = 25;
  constexpr auto kPeriod = std::chrono::milliseconds(20);
  Started_Station set_up;
  Capture_Station* ready = Ready(state, set_up);
  if (!ready) return;
  Capture_Station& station = *ready;
  cls_Capture_HDMI& capture = *station.Capture();
  const std::vector<std::vector<uint8_t>> pictures = Pictures();

  kv::FrameDelivery delivery;
  kv::CapEventSink sink(&capture);
  delivery.SetSink(&sink);
  delivery.Open(kSourceW, kSourceH, kv::PixelLayout::kBgr24);

  // Arrival of each frame on the camera thread, by the tick it was stamped with.
  std::mutex arrivals_mutex;
  std::map<uint32_t, Clock::time_point> arrivals;
  std::vector<double> latencies;
  QObject::connect(&station, &Capture_Station::Frame_Handled, [&] {
    const auto now = Clock::now();
    std::lock_guard lock(arrivals_mutex);
    // Noted just after the delivery stamped the frame: the same ms or a
    // little later, and frames lie 20 ms apart.
    const auto tick = static_cast<uint32_t>(capture.last_Capture_mill());
    const auto it = arrivals.lower_bound(tick);
    if (it == arrivals.end() || it->first - tick > 5) return;
    latencies.push_back(std::chrono::duration<double, std::milli>(now - it->second).count());
    arrivals.erase(arrivals.begin(), std::next(it));
  });

  const int stall_ms = static_cast<int>(state.range(0));
  Stalling_Disk disk(stall_ms);
  Busy_Cores busy(state.range(1) != 0);
  std::atomic<bool> camera_on{true};
  std::thread camera([&] {
    auto due = Clock::now();
    int64_t n = 0;
    while (camera_on.load()) {
      std::this_thread::sleep_until(due);
      due += kPeriod;
      const auto arrived = Clock::now();
      kv::FrameDelivery::Slot* slot = delivery.Begin(n * 200000);
      const std::vector<uint8_t>& p = pictures[size_t(n++ % kFrames)];
      if (!slot) continue;
      {
        std::lock_guard lock(arrivals_mutex);
        arrivals[kv::SystemClock().TickMs()] = arrived;
      }
      std::copy(p.begin(), p.end(), slot->pixels);
      delivery.Publish(slot);
    }
  });
  // The UI thread's event loop, sleeping between frames as the program's
  // does, until `frames` more frames were handled.
  const auto handle = [&](int frames) {
    const int32_t target = capture.HDMI_events() + frames;
    QEventLoop loop;
    QObject::connect(&station, &Capture_Station::Frame_Handled, &loop, [&] {
      if (capture.HDMI_events() >= target) loop.quit();
    });
    loop.exec();
  };
  // The first frames make the delivery's buffers and the encoder, as the
  // camera's first frames do long before a heat is recorded; they count
  // neither as dropped nor in the latencies.
  handle(5);
  {
    std::lock_guard lock(arrivals_mutex);
    latencies.clear();
  }
  const uint32_t dropped_before = delivery.Dropped();
  double segment_end_ms = 0;
  int32_t queued = 0;
  for (auto _ : state) {
    station.Handle_Capture_Start(0);
    handle(kSegment_Frames);
    queued += station.Frames_Written();
    const auto t0 = Clock::now();
    station.Handle_Capture_End(0);
    segment_end_ms = std::max(segment_end_ms,
                              std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    handle(kBetween_Frames);
  }
  const uint32_t dropped = delivery.Dropped() - dropped_before;
  camera_on = false;
  camera.join();
  delivery.Close();
  kv::Write_Behind::Instance().Wait_All();

  cls_VideoFile_handler file;
  file.File_name(station.Panel(0).file_caption);
  file.Open_RGB_File();
  const int32_t records = file.File_open() ? file.Num_Calculated_RGB_frames() : 0;
  const int32_t counted = file.File_open() ? file.Num_Header_RGB_frames() : 0;
  file.Close_File();

  std::sort(latencies.begin(), latencies.end());
  state.counters["dropped"] = dropped;
  state.counters["busy_threads"] = double(busy.Count());
  state.counters["stall_ms"] = stall_ms;
  state.counters["segment_end_ms"] = segment_end_ms;
  if (!latencies.empty()) {
    state.counters["latency_median_ms"] = latencies[latencies.size() / 2];
    state.counters["latency_p99_ms"] = latencies[latencies.size() * 99 / 100];
    state.counters["latency_worst_ms"] = latencies.back();
    state.counters["frames"] = double(latencies.size());
  }
  state.counters["records_lost"] = queued - records;
  if (records != counted) state.SkipWithError("the header does not count the file's records");
}

}  // namespace

BENCHMARK(BM_RecordFrame)->MinTime(3.0)->Unit(benchmark::kMillisecond);
// {stall ms, other cores busy}: the case that counts, the same without the
// stall (what the load alone costs), and the stall on a quiet machine.
BENCHMARK(BM_RecordUnderLoad)
    ->Args({100, 1})
    ->Args({0, 1})
    ->Args({100, 0})
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return bench::Run_In_Data_Folder(argc, argv);
}
