#pragma once
// Helpers for tests that take frames from a camera: a sink that records what
// it was given, a wait that keeps the event loop running, stepped synthetic
// cameras for the capture objects the program makes, and a camera whose
// frames the test hands in.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/capture_adapter.h"
#include "platform/capture_component.h"
#include "platform/synthetic_camera.h"

namespace kvtest {

namespace detail {
inline bool Wait(const std::function<bool()>& cond, int timeout_ms, bool run_events) {
  QElapsedTimer timer;
  timer.start();
  while (!cond()) {
    if (timer.elapsed() > timeout_ms) return cond();
    if (run_events) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
}  // namespace detail

// Runs the event loop until cond() holds or timeout_ms pass; returns cond().
inline bool WaitUntil(const std::function<bool()>& cond, int timeout_ms = 5000) {
  return detail::Wait(cond, timeout_ms, true);
}

// Waits for cond() on another thread's work without running the event loop,
// so nothing that thread posts reaches its receiver meanwhile.
inline bool WaitWithoutEvents(const std::function<bool()>& cond, int timeout_ms = 5000) {
  return detail::Wait(cond, timeout_ms, false);
}

// While it lives, every capture object the program makes gets a stepped
// synthetic camera (frames arrive only when the test steps it); `camera` is
// the latest one made.
class SteppedCameraFactory {
 public:
  SteppedCameraFactory() {
    kv::SetCaptureFactory([this] {
      auto cam = std::make_unique<kv::SyntheticCamera>();
      cam->SetMode(kv::SyntheticCamera::Mode::kStepped);
      camera = cam.get();
      return std::unique_ptr<kv::CaptureComponent>(std::move(cam));
    });
  }
  ~SteppedCameraFactory() { kv::SetCaptureFactory({}); }
  SteppedCameraFactory(const SteppedCameraFactory&) = delete;
  SteppedCameraFactory& operator=(const SteppedCameraFactory&) = delete;

  kv::SyntheticCamera* camera = nullptr;
};

// A camera whose frames the test hands in, each at the tick it has set on
// the test clock: frame n is the picture the camera took n frame intervals
// after the run began (its own time says so), however late it arrives. An
// arrived frame is on its way (worked on, then waiting for the UI thread)
// until the test runs the event loop. Its one source has the given name and
// formats.
class HandFedCamera final : public kv::CaptureComponent {
 public:
  HandFedCamera(QString name, std::vector<kv::VideoFormat> formats)
      : name_(std::move(name)), formats_(std::move(formats)) {}
  ~HandFedCamera() override { Stop(); }

  int SourceCount() override { return 1; }
  bool SelectSource(int number) override {
    if (number != 1) {
      SetLastError(QStringLiteral("There is no video source %1").arg(number));
      return false;
    }
    selected_ = true;
    return true;
  }
  int SelectedSource() const override { return selected_ ? 1 : 0; }
  QString SourceFriendlyName() const override { return selected_ ? name_ : QString(); }
  QString SourceDescription() const override { return QString(); }
  std::vector<kv::VideoFormat> Formats() const override {
    return selected_ ? formats_ : std::vector<kv::VideoFormat>();
  }
  bool SetFormat(int index) override {
    if (!selected_ || index < 0 || index >= static_cast<int>(formats_.size())) {
      SetLastError(QStringLiteral("No format %1").arg(index));
      return false;
    }
    format_ = index;
    return true;
  }
  std::optional<kv::VideoFormat> CurrentFormat() const override {
    if (!selected_) return std::nullopt;
    return formats_[static_cast<size_t>(format_)];
  }
  bool Run() override {
    if (running_) return true;
    const kv::VideoFormat& f = formats_[static_cast<size_t>(format_)];
    Delivery().Open(f.width, f.height);
    running_ = true;
    return true;
  }
  void Stop() override {
    Delivery().Close();
    running_ = false;
  }
  bool IsRunning() const override { return running_; }
  QString BuildText() const override { return QStringLiteral("hand-fed 1"); }

  // Frame n arrives now; false when the delivery did not take it.
  bool Arrive(int64_t n) {
    if (!running_) return false;
    const kv::VideoFormat& f = formats_[static_cast<size_t>(format_)];
    kv::FrameDelivery::Slot* slot = Delivery().Begin(n * f.frame_interval);
    if (!slot) return false;
    kv::SyntheticScene::Render(slot->pixels, slot->width, slot->height, slot->stride, n);
    Delivery().Publish(slot);
    return true;
  }

 private:
  QString name_;
  std::vector<kv::VideoFormat> formats_;
  bool selected_ = false;
  int format_ = 0;
  bool running_ = false;
};

// The station's saved source as a hand-fed synthetic camera (format 2, the
// one saved, 1280 x 720 every `interval` 100 ns), made whenever the station
// opens a camera; `fed` is the camera made last.
inline void Use_Hand_Fed_Camera(HandFedCamera** fed, int64_t interval) {
  kv::SetCaptureFactory([fed, interval] {
    auto cam = std::make_unique<HandFedCamera>(
        QStringLiteral("Kavelund synthetic camera"),
        std::vector<kv::VideoFormat>{{1920, 1080, 400000, QStringLiteral("BGR")},
                                     {1920, 1080, 200000, QStringLiteral("BGR")},
                                     {1280, 720, interval, QStringLiteral("BGR")}});
    *fed = cam.get();
    return std::unique_ptr<kv::CaptureComponent>(std::move(cam));
  });
}

struct SeenFrame {
  int width = 0;
  int height = 0;
  int stride = 0;
  int length = 0;
  uint32_t tick = 0;
  uint32_t arrival = 0;
  int32_t local_ms = -1;
  uint32_t sequence = 0;
  int64_t source_time = 0;
  int64_t number = -1;  // synthetic frame number read from the pixels
  bool on_ui_thread = false;
  std::vector<uint8_t> pixels;  // kept only when keep_pixels is set
};

// Records every frame; can hold the UI thread for a while on chosen frames.
class RecordingSink : public kv::FrameSink, public kv::IVideoCapEvent {
 public:
  void OnFrame(const kv::CaptureFrame& frame) override { Record(frame); }
  void OnRGBEvent(const kv::CaptureFrame& frame) override { Record(frame); }

  bool keep_pixels = false;
  bool read_numbers = true;
  // Called after recording frame index i (0-based); e.g. to sleep.
  std::function<void(size_t)> after;
  std::vector<SeenFrame> frames;

 private:
  void Record(const kv::CaptureFrame& f) {
    SeenFrame s;
    s.width = f.width;
    s.height = f.height;
    s.stride = f.stride;
    s.length = f.length;
    s.tick = f.tick;
    s.arrival = f.arrival;
    s.local_ms = f.local_ms;
    s.sequence = f.sequence;
    s.source_time = f.source_time;
    s.on_ui_thread = QThread::currentThread() == QCoreApplication::instance()->thread();
    if (read_numbers)
      s.number = kv::SyntheticScene::ReadFrameNumber(f.pixels, f.width, f.height, f.stride);
    if (keep_pixels) s.pixels.assign(f.pixels, f.pixels + f.length);
    frames.push_back(std::move(s));
    if (after) after(frames.size() - 1);
  }
};

}  // namespace kvtest
