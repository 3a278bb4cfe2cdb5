#pragma once
// A camera without hardware: deterministic pictures of a regatta finish for
// trying the capture station on any machine and for end-to-end tests.
//
// Each picture shows water, lane lines, one boat per lane moving left to right
// whose bow reaches the goal column at a known frame, and the frame number as a
// block code at the picture's centre (readable again after crop and JPEG).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>

#include "platform/capture_component.h"

namespace kv {

// What the synthetic camera draws, so tests can check pictures against it.
namespace SyntheticScene {
inline constexpr int kLanes = 6;
inline constexpr int kCodeCell = 16;  // code block size in pixels
inline constexpr int kCodeColumns = 6;
inline constexpr int kCodeRows = 8;  // 4 rows of the number's 24 bits, 4 of their inverse
inline constexpr uint8_t kWater[3] = {140, 104, 38};  // blue, green, red
inline constexpr uint8_t kLaneLine[3] = {40, 200, 230};
inline constexpr uint8_t kHull[3] = {30, 60, 200};

int GoalColumn(int width);
// Top row and height of lane i (0 = top lane), in top-down picture rows.
int LaneTop(int lane, int height);
int LaneHeight(int height);
// Frame at which the bow of boat i is exactly in the goal column.
int CrossingFrame(int boat);
// Bow column of boat i in frame n (may lie outside the picture).
int BowX(int boat, int64_t frame, int width);
int BoatLength(int width);
// Hull rows (top-down) of boat i.
int HullTop(int boat, int height);
int HullHeight(int height);
// Top-left corner (top-down) of the frame number code.
int CodeLeft(int width);
int CodeTop(int height);

// Draws frame n into a bottom-up 24-bit picture.
void Render(uint8_t* pixels, int width, int height, int stride, int64_t frame);
// Reads the frame number back from a 24-bit picture (bottom_up as delivered,
// or top-down). -1 when the code is unreadable.
int64_t ReadFrameNumber(const uint8_t* pixels, int width, int height, int stride,
                        bool bottom_up = true);
}  // namespace SyntheticScene

class SyntheticCamera final : public CaptureComponent {
 public:
  enum class Mode {
    kLive,     // paces itself by the clock on a thread of its own
    kStepped,  // delivers frames only when told to (Step)
  };

  explicit SyntheticCamera(int sources = 1);
  ~SyntheticCamera() override;

  int SourceCount() override { return sources_; }
  bool SelectSource(int number) override;
  int SelectedSource() const override { return selected_; }
  QString SourceFriendlyName() const override;
  QString SourceDescription() const override;
  std::vector<VideoFormat> Formats() const override;
  bool SetFormat(int index) override;
  std::optional<VideoFormat> CurrentFormat() const override;
  bool Run() override;
  void Stop() override;
  bool IsRunning() const override { return running_; }
  QString BuildText() const override;

  void SetMode(Mode mode);
  Mode GetMode() const { return mode_; }
  // Stepped mode: lets `frames` frame times pass. Each one waits a frame
  // interval on the clock (kv::SystemClock: a test clock makes it instant),
  // then its picture goes to the sink once the sink has finished the previous
  // one. Returns at once; the frames follow through the event loop.
  void Step(int frames);
  int PendingSteps() const { return steps_; }

  // Faults. Jitter: each frame comes up to max_ms late; the camera takes
  // its frames at its own pace all the same. Lost frames: every
  // n-th frame never arrives (0: none). Stop after: the source falls silent
  // after that many delivered frames while still running (0: never).
  void SetJitter(int max_ms) { jitter_ms_ = max_ms; }
  void SetLoseEvery(int n) { lose_every_ = n; }
  void SetStopAfter(int frames) { stop_after_ = frames; }

  // Camera frames produced since Run (the next frame's number).
  int64_t FrameCounter() const { return frame_counter_.load(); }

 private:
  void LiveLoop();
  // Produces frame n; false when a fault or the rate limit kept it back.
  bool Produce(int64_t n);
  void ContinueSteps();
  void Queue_Continue();
  int JitterMs();

  int sources_;
  int selected_ = 0;
  std::vector<int> format_of_source_;
  Mode mode_ = Mode::kLive;
  bool running_ = false;
  int run_source_ = 0;
  int run_format_ = -1;
  VideoFormat run_fmt_;

  std::atomic<int> jitter_ms_{0};
  std::atomic<int> lose_every_{0};
  std::atomic<int> stop_after_{0};
  std::atomic<int64_t> frame_counter_{0};
  std::atomic<int> produced_ok_{0};
  std::mt19937 random_{20200818};

  // Stepped mode.
  int steps_ = 0;
  int stepped_late_ = 0;  // ms the last frame came after its time
  bool waiting_for_sink_ = false;
  bool continue_queued_ = false;
  uint64_t generation_ = 0;

  // Live mode.
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_thread_ = false;
  std::unique_ptr<QObject> context_;
};

}  // namespace kv
