/*
 * Draws fixed regatta-finish pictures and hands them to the capture component's frame delivery,
 * either from a live thread paced by steady_clock or in stepped mode, where Step calls are worked
 * off through the Qt event loop. Run opens the delivery for the chosen format and resets the
 * counters. Stop joins the live thread, closes the delivery and bumps generation_ so that queued
 * continuations do nothing. Produce is the single way into the delivery: it applies the lose and
 * stop-after faults, takes a slot, renders into it and publishes it. In stepped mode the
 * delivery's idle callback queues the next continuation, so frames reach the sink one at a time.
 * ReadFrameNumber reverses the block code that Render draws.
 */
#include "platform/synthetic_camera.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/clock.h"

namespace kv {

namespace SyntheticScene {

// For width 1920 the goal column is 960 + 120 = 1080.
int GoalColumn(int width) {
  return width / 2 + width / 16;
}
int LaneHeight(int height) {
  // The top eighth of the picture stays above the lanes. For height 1080 each lane is (1080 - 135)
  // / 6 = 157 rows, and LaneTop(6) = 1077 is the bottom line.
  return (height - height / 8) / kLanes;
}
int LaneTop(int lane, int height) {
  return height / 8 + lane * LaneHeight(height);
}
int CrossingFrame(int boat) {
  // Boat 0 crosses at frame 50 and each lower lane ten frames later, so boat 5 crosses at 100.
  return 50 + 10 * boat;
}
int BowX(int boat, int64_t frame, int width) {
  // The product is formed in 64 bits before the division, so the bow moves width/240 columns a
  // frame. At width 1920, boat 0 in frame 40 is at 1080 - 80 = 1000.
  return GoalColumn(width) + static_cast<int>((frame - CrossingFrame(boat)) * width / 240);
}
int BoatLength(int width) {
  return width / 8;
}
int HullHeight(int height) {
  return LaneHeight(height) / 4;
}
int HullTop(int boat, int height) {
  // Centres the hull in its lane. At height 1080 the hull is 39 rows high, and boat 0's hull
  // starts at 135 + 59 = 194.
  return LaneTop(boat, height) + (LaneHeight(height) - HullHeight(height)) / 2;
}
// Aligned to 16 pixels so the cells fall on whole JPEG blocks.
int CodeLeft(int width) {
  // At width 1920 the code starts at 960 - 48 = 912, already a multiple of 16. Unlike CodeTop this
  // is not clamped, so ReadFrameNumber checks it for a negative value.
  return (width / 2 - kCodeColumns * kCodeCell / 2) / 16 * 16;
}
int CodeTop(int height) {
  // At height 1080, 540 - 64 = 476 rounds down to 464.
  return std::max(0, (height / 2 - kCodeRows * kCodeCell / 2) / 16 * 16);
}

namespace {

// Fills top-down rows [y0, y1) and columns [x0, x1) of a bottom-up picture.
void FillRect(uint8_t* pixels, int width, int height, int stride, int x0, int y0, int x1, int y1,
              const uint8_t bgr[3]) {
  // Clipping lets callers pass boats and lines that lie partly or wholly outside the picture. An
  // empty rectangle paints nothing.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width);
  y1 = std::min(y1, height);
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) {
    // Top-down row y is stored at row height - 1 - y.
    uint8_t* p = pixels + static_cast<size_t>(height - 1 - y) * stride + x0 * 3;
    for (int x = x0; x < x1; ++x, p += 3) {
      p[0] = bgr[0];
      p[1] = bgr[1];
      p[2] = bgr[2];
    }
  }
}

bool CodeBit(int64_t frame, int row, int column) {
  // Rows 0 to 3 carry bits 0 to 23, six per row, and rows 4 to 7 repeat them inverted. Frame 5
  // lights columns 0 and 2 of row 0 and darkens them in row 4. Higher bits are not drawn, so the
  // code repeats every 2^24 frames.
  const int bit = (row % 4) * kCodeColumns + column;
  const bool one = (frame >> bit) & 1;
  return row < 4 ? one : !one;
}

}  // namespace

void Render(uint8_t* pixels, int width, int height, int stride, int64_t frame) {
  // Water everywhere, built row by row from one prepared row.
  const size_t row_bytes = static_cast<size_t>(width) * 3;
  // Only the first stored row is filled pixel by pixel. The rest are copied from it, which works
  // because every row is plain water before anything else is drawn.
  for (int x = 0; x < width; ++x) std::memcpy(pixels + x * 3, kWater, 3);
  for (int y = 1; y < height; ++y)
    std::memcpy(pixels + static_cast<size_t>(y) * stride, pixels, row_bytes);

  // Lines are at least 2 rows thick: 4 at height 1080 and 2 at height 720. kLanes + 1 lines bound
  // the lanes, each centred on a lane top.
  const int line = std::max(2, height / 270);
  for (int lane = 0; lane <= kLanes; ++lane) {
    const int y = LaneTop(lane, height);
    FillRect(pixels, width, height, stride, 0, y - line / 2, width, y - line / 2 + line, kLaneLine);
  }
  const int length = BoatLength(width);
  for (int boat = 0; boat < kLanes; ++boat) {
    const int bow = BowX(boat, frame, width);
    const int top = HullTop(boat, height);
    // The hull spans bow - length + 1 to bow inclusive, so the bow column is the rightmost painted
    // column.
    FillRect(pixels, width, height, stride, bow - length + 1, top, bow + 1,
             top + HullHeight(height), kHull);
  }
  static constexpr uint8_t kWhite[3] = {255, 255, 255};
  static constexpr uint8_t kBlack[3] = {0, 0, 0};
  const int left = CodeLeft(width);
  const int top = CodeTop(height);
  for (int row = 0; row < kCodeRows; ++row) {
    for (int column = 0; column < kCodeColumns; ++column) {
      const int x = left + column * kCodeCell;
      const int y = top + row * kCodeCell;
      FillRect(pixels, width, height, stride, x, y, x + kCodeCell, y + kCodeCell,
               CodeBit(frame, row, column) ? kWhite : kBlack);
    }
  }
}

int64_t ReadFrameNumber(const uint8_t* pixels, int width, int height, int stride, bool bottom_up) {
  const int left = CodeLeft(width);
  const int top = CodeTop(height);
  // Returns -1 when the code block would not lie wholly inside the picture, for example after too
  // tight a crop.
  if (!pixels || left < 0 || left + kCodeColumns * kCodeCell > width ||
      top + kCodeRows * kCodeCell > height)
    return -1;
  bool bits[kCodeRows][kCodeColumns];
  for (int row = 0; row < kCodeRows; ++row) {
    for (int column = 0; column < kCodeColumns; ++column) {
      // Mean brightness of the middle of the cell, away from JPEG edge ringing.
      int sum = 0;
      int count = 0;
      const int cx = left + column * kCodeCell + kCodeCell / 2;
      const int cy = top + row * kCodeCell + kCodeCell / 2;
      // Samples a 6 by 6 block around the cell centre. A mean above 127 over its 108 channel
      // values counts as white.
      for (int y = cy - 3; y < cy + 3; ++y) {
        const int r = bottom_up ? height - 1 - y : y;
        const uint8_t* p = pixels + static_cast<size_t>(r) * stride;
        for (int x = cx - 3; x < cx + 3; ++x) {
          sum += p[x * 3] + p[x * 3 + 1] + p[x * 3 + 2];
          count += 3;
        }
      }
      bits[row][column] = sum / count > 127;
    }
  }
  int64_t frame = 0;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < kCodeColumns; ++column) {
      // A bit is accepted only when its cell and the inverted copy four rows below disagree. Any
      // agreement rejects the whole number.
      if (bits[row][column] == bits[row + 4][column]) return -1;  // check half disagrees
      if (bits[row][column]) frame |= int64_t{1} << (row * kCodeColumns + column);
    }
  }
  return frame;
}

}  // namespace SyntheticScene

namespace {

const std::vector<VideoFormat>& SyntheticFormats() {
  // Intervals are in 100 ns units: 400000 is 40 ms (25 frames a second) and 200000 is 20 ms.
  static const std::vector<VideoFormat> formats = {
      {1920, 1080, 400000, QStringLiteral("BGR")},
      {1920, 1080, 200000, QStringLiteral("BGR")},
      {1280, 720, 200000, QStringLiteral("BGR")},
  };
  return formats;
}

}  // namespace

// format_of_source_ is indexed by the 1-based source number, so it has sources_ + 1 entries with
// entry 0 unused. Each starts at format 0.
SyntheticCamera::SyntheticCamera(int sources)
    : sources_(std::max(sources, 1)),
      format_of_source_(static_cast<size_t>(sources_) + 1, 0),
      context_(std::make_unique<QObject>()) {
  // The context object lives on the application's thread, so the continuations queued on it run in
  // that thread's event loop.
  if (auto* app = QCoreApplication::instance(); app && QThread::currentThread() != app->thread())
    context_->moveToThread(app->thread());
  // When the sink has finished a stepped frame, the next pending step is queued unless one is
  // already queued.
  Delivery().SetIdleCallback([this] {
    if (!running_ || mode_ != Mode::kStepped) return;
    waiting_for_sink_ = false;
    if (steps_ > 0 && !continue_queued_) {
      Queue_Continue();
    }
  });
}

SyntheticCamera::~SyntheticCamera() {
  // Stop joins the live thread and voids queued continuations before the context they run on is
  // destroyed.
  Stop();
  context_.reset();
}

bool SyntheticCamera::SelectSource(int number) {
  if (number < 1 || number > sources_) {
    SetLastError(QStringLiteral("There is no video source %1").arg(number));
    return false;
  }
  selected_ = number;
  return true;
}

QString SyntheticCamera::SourceFriendlyName() const {
  if (selected_ == 0) return QString();
  return selected_ == 1 ? QStringLiteral("Kavelund synthetic camera")
                        : QStringLiteral("Kavelund synthetic camera %1").arg(selected_);
}

QString SyntheticCamera::SourceDescription() const {
  return selected_ == 0 ? QString() : QStringLiteral("Synthetic regatta finish pictures");
}

std::vector<VideoFormat> SyntheticCamera::Formats() const {
  return selected_ == 0 ? std::vector<VideoFormat>() : SyntheticFormats();
}

bool SyntheticCamera::SetFormat(int index) {
  if (selected_ == 0) {
    SetLastError(QStringLiteral("No video source selected"));
    return false;
  }
  if (index < 0 || index >= static_cast<int>(SyntheticFormats().size())) {
    SetLastError(QStringLiteral("Video source %1 has no format %2").arg(selected_).arg(index));
    return false;
  }
  // The format is remembered per source. Changing the format of the running source restarts it
  // through Run with the new size.
  format_of_source_[selected_] = index;
  if (running_ && run_source_ == selected_ && run_format_ != index) return Run();
  return true;
}

std::optional<VideoFormat> SyntheticCamera::CurrentFormat() const {
  if (selected_ == 0) return std::nullopt;
  return SyntheticFormats()[format_of_source_[selected_]];
}

QString SyntheticCamera::BuildText() const {
  return QStringLiteral("Kavelund synthetic camera 1.0");
}

void SyntheticCamera::SetMode(Mode mode) {
  if (mode == mode_) return;
  const bool was_running = running_;
  // Stopping and running again starts or ends the live thread to match the new mode.
  if (was_running) Stop();
  mode_ = mode;
  if (was_running) Run();
}

bool SyntheticCamera::Run() {
  if (selected_ == 0) {
    SetLastError(QStringLiteral("No video source selected"));
    return false;
  }
  const int format = format_of_source_[selected_];
  // Calling Run again with the same source and format leaves a running camera untouched.
  if (running_ && run_source_ == selected_ && run_format_ == format) return true;
  if (running_) Stop();
  run_source_ = selected_;
  run_format_ = format;
  run_fmt_ = SyntheticFormats()[format];
  Delivery().Open(run_fmt_.width, run_fmt_.height);
  frame_counter_ = 0;
  produced_ok_ = 0;
  steps_ = 0;
  stepped_late_ = 0;
  waiting_for_sink_ = false;
  continue_queued_ = false;
  // Bumping the generation voids every continuation queued before this run.
  ++generation_;
  running_ = true;
  SetLastError(QString());
  if (mode_ == Mode::kLive) {
    stop_thread_ = false;
    thread_ = std::thread([this] { LiveLoop(); });
  }
  return true;
}

void SyntheticCamera::Stop() {
  if (thread_.joinable()) {
    {
      // Setting the flag under the mutex means the live thread's predicate wait cannot miss it.
      std::lock_guard lock(mutex_);
      stop_thread_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  Delivery().Close();
  running_ = false;
  steps_ = 0;
  waiting_for_sink_ = false;
  ++generation_;
}

int SyntheticCamera::JitterMs() {
  const int max_ms = jitter_ms_.load();
  if (max_ms <= 0) return 0;
  // max_ms itself is included. random_ has a fixed seed, so each new camera draws the same
  // sequence of delays.
  return std::uniform_int_distribution<int>(0, max_ms)(random_);
}

bool SyntheticCamera::Produce(int64_t n) {
  const int lose = lose_every_.load();
  // With lose_every 3, frames 2, 5, 8 and so on are dropped, leaving gaps in the numbering.
  if (lose > 0 && (n + 1) % lose == 0) return false;
  const int stop_after = stop_after_.load();
  // Like a camera losing its signal: it stays running and says nothing.
  if (stop_after > 0 && produced_ok_.load() >= stop_after) return false;
  // Frame n is stamped n intervals after the start; at 25 frames a second, frame 3 gets 1200000
  // (120 ms). A null slot keeps the frame back.
  FrameDelivery::Slot* slot = Delivery().Begin(n * run_fmt_.frame_interval);
  if (!slot) return false;
  SyntheticScene::Render(slot->pixels, slot->width, slot->height, slot->stride, n);
  ++produced_ok_;
  Delivery().Publish(slot);
  return true;
}

void SyntheticCamera::Step(int frames) {
  if (!running_ || mode_ != Mode::kStepped || frames <= 0) return;
  // Steps accumulate. A continuation is queued only when none is queued and the sink is not busy,
  // because the idle callback queues one when the sink finishes.
  steps_ += frames;
  if (waiting_for_sink_ || continue_queued_) return;
  Queue_Continue();
}

void SyntheticCamera::Queue_Continue() {
  // Runs later on the UI thread; a Stop or Run in between makes it void.
  continue_queued_ = true;
  const uint64_t generation = generation_;
  QMetaObject::invokeMethod(
      context_.get(),
      [this, generation] {
        if (generation == generation_) ContinueSteps();
      },
      Qt::QueuedConnection);
}

void SyntheticCamera::ContinueSteps() {
  continue_queued_ = false;
  // 400000 units gives 40 ms.
  const int interval_ms = static_cast<int>(run_fmt_.frame_interval / 10000);
  while (steps_ > 0 && running_) {
    --steps_;
    // The camera keeps its pace: a frame's jitter delays that frame, not
    // the ones after it, and none comes before the one before.
    const int late = JitterMs();
    // stepped_late_ keeps the pace. With 40 ms frames, a 15 ms jitter waits 55 ms and leaves
    // stepped_late_ at 15; a following 0 ms jitter waits 25 ms and brings it back to 0. The max
    // with 0 keeps a frame from coming before the previous one.
    const int wait = std::max(0, interval_ms + late - stepped_late_);
    stepped_late_ += wait - interval_ms;
    SystemClock().SleepMs(wait);
    const int64_t n = frame_counter_++;
    // A frame kept back by a fault does not wait for the sink, so the loop goes on to the next
    // step. A delivered frame ends the loop until the idle callback.
    if (Produce(n)) {
      waiting_for_sink_ = true;
      return;
    }
  }
}

void SyntheticCamera::LiveLoop() {
  using namespace std::chrono;
  const auto interval = nanoseconds(run_fmt_.frame_interval * 100);
  const auto start = steady_clock::now();
  int64_t n = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    // Due times are counted from the start, so a jitter delays one frame without shifting the ones
    // after it.
    const auto due = start + interval * n + milliseconds(JitterMs());
    // The predicate makes the wait return true only when Stop has set the flag. A timeout with the
    // flag clear goes on to produce a frame.
    if (wake_.wait_until(lock, due, [this] { return stop_thread_; })) return;
    // The mutex is released while producing, so Stop can set the flag without waiting for a
    // render.
    lock.unlock();
    // A camera that was held up does not catch up: the frames it missed are lost.
    const int64_t now_frame = (steady_clock::now() - start) / interval;
    // With 40 ms frames, frame 5 is due at 200 ms. Waking at 300 ms gives now_frame 7, so frames 5
    // and 6 are never produced.
    if (now_frame > n + 1) n = now_frame;
    frame_counter_ = n + 1;
    Produce(n);
    ++n;
    lock.lock();
  }
}

}  // namespace kv
