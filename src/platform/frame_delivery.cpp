#include "platform/frame_delivery.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/clock.h"

namespace kv {

void CopyRowsFlipped(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride,
                     int row_bytes, int height) {
  for (int y = 0; y < height; ++y) {
    std::memcpy(dst + static_cast<size_t>(height - 1 - y) * dst_stride,
                src + static_cast<size_t>(y) * src_stride, static_cast<size_t>(row_bytes));
  }
}

namespace {

// Video range to full range: x 149/128 for Y (255/219 within half a step),
// x 146/128 around 128 for colour (255/224). Camera frames pass through here
// whole at the frame rate, so 16 bytes at a time where the processor can.
inline uint8_t FullLuma(int y) {
  const int v = ((y > 16 ? y - 16 : 0) * 149 + 64) >> 7;
  return static_cast<uint8_t>(v > 255 ? 255 : v);
}
inline uint8_t FullChroma(int c) {
  const int v = (((c - 128) * 146 + 64) >> 7) + 128;
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

#ifdef __SSE2__
// The same on eight 16-bit lanes, each holding one byte's value d = v - base:
// d x 149 / 128 is d + d x 21 / 128 (and d x 146 / 128 is d + d x 18 / 128),
// which stays within 16 bits; a value below the range goes negative and the
// final pack makes it 0. Lanes of packed rows alternate Y and colour.
struct Stretch {
  __m128i base, factor, offset;
  explicit Stretch(YuvBytes bytes) {
    auto lanes = [bytes](int16_t luma, int16_t chroma) {
      switch (bytes) {
        case YuvBytes::kLuma:
          return _mm_set1_epi16(luma);
        case YuvBytes::kChroma:
          return _mm_set1_epi16(chroma);
        case YuvBytes::kYuy2:
          break;
      }
      return _mm_setr_epi16(luma, chroma, luma, chroma, luma, chroma, luma, chroma);
    };
    base = lanes(16, 128);
    factor = lanes(21, 18);
    offset = lanes(0, 128);
  }
  __m128i operator()(__m128i v) const {
    const __m128i d = _mm_sub_epi16(v, base);
    const __m128i part =
        _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(d, factor), _mm_set1_epi16(64)), 7);
    return _mm_add_epi16(_mm_add_epi16(d, part), offset);
  }
};
#endif

void StretchRow(const uint8_t* in, uint8_t* out, int n, YuvBytes bytes) {
  int i = 0;
#ifdef __SSE2__
  const Stretch stretch(bytes);
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i lo = stretch(_mm_unpacklo_epi8(v, zero));
    const __m128i hi = stretch(_mm_unpackhi_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    const bool luma = bytes == YuvBytes::kLuma || (bytes == YuvBytes::kYuy2 && i % 2 == 0);
    out[i] = luma ? FullLuma(in[i]) : FullChroma(in[i]);
  }
}

// The camera's thread and the worker go before the program's other threads
// and ordinary work of other programs, where the system lets them (root or a
// nice limit; else they stay as they are): on a busy machine they were held
// up past the camera's buffers and pictures were lost.
void Hurry_This_Thread() {
  thread_local bool hurried = false;
  if (hurried) return;
  hurried = true;
  // A camera stepped from the UI thread (tests) leaves that thread alone.
  if (auto* app = QCoreApplication::instance(); app && QThread::currentThread() == app->thread())
    return;
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -10);
}

}  // namespace

void CopyYuvRows(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, int row_bytes,
                 int height, YuvBytes bytes, bool video_range) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = src + static_cast<size_t>(y) * src_stride;
    uint8_t* out = dst + static_cast<size_t>(y) * dst_stride;
    if (video_range)
      StretchRow(in, out, row_bytes, bytes);
    else
      std::memcpy(out, in, static_cast<size_t>(row_bytes));
  }
}

const char* PixelLayoutName(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::kI420:
      return "I420";
    case PixelLayout::kYuy2:
      return "YUY2";
    case PixelLayout::kBgr24:
      break;
  }
  return "BGR";
}

FramePlanes PlanesOf(PixelLayout layout, int width, int height) {
  FramePlanes p;
  switch (layout) {
    case PixelLayout::kBgr24:
      p.strides[0] = Rgb24Stride(width);
      p.size = static_cast<size_t>(p.strides[0]) * height;
      break;
    case PixelLayout::kI420: {
      const size_t chroma_rows = static_cast<size_t>(height + 1) / 2;
      p.count = 3;
      p.strides[0] = width;
      p.strides[1] = p.strides[2] = (width + 1) / 2;
      p.offsets[1] = static_cast<size_t>(width) * height;
      p.offsets[2] = p.offsets[1] + static_cast<size_t>(p.strides[1]) * chroma_rows;
      p.size = p.offsets[2] + static_cast<size_t>(p.strides[2]) * chroma_rows;
      break;
    }
    case PixelLayout::kYuy2:
      p.strides[0] = (width + 1) / 2 * 4;
      p.size = static_cast<size_t>(p.strides[0]) * height;
      break;
  }
  return p;
}

FrameDelivery::FrameDelivery() : context_(std::make_unique<QObject>()) {
  for (int i = 0; i < kPoolSize; ++i) buffers_[i].index = i;
  if (auto* app = QCoreApplication::instance(); app && QThread::currentThread() != app->thread())
    context_->moveToThread(app->thread());
}

FrameDelivery::~FrameDelivery() {
  if (worker_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stop_worker_ = true;
    }
    work_ready_.notify_all();
    worker_.join();
  }
  // Deleting the context discards hand-overs still queued for it.
  context_.reset();
}

void FrameDelivery::WaitForWorker(std::unique_lock<std::mutex>& lock) {
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id())
    work_done_.wait(lock, [this] { return !working_; });
}

void FrameDelivery::SetSink(FrameSink* sink) {
  const bool works = sink && sink->Works();
  std::unique_lock lock(mutex_);
  sink_ = sink;
  sink_works_ = works;
  if (works && !worker_.joinable()) worker_ = std::thread([this] { WorkLoop(); });
  WaitForWorker(lock);
}

FrameSink* FrameDelivery::Sink() const {
  std::lock_guard lock(mutex_);
  return sink_;
}

void FrameDelivery::SetRateLimit(int fps) {
  rate_limit_.store(fps > 0 ? fps : 0);
  std::lock_guard lock(mutex_);
  limit_started_ = false;
  Forget_Source_Steps();
}

void FrameDelivery::Open(int width, int height, PixelLayout layout) {
  std::lock_guard lock(mutex_);
  ++run_;
  open_ = true;
  in_flight_ = 0;
  width_ = width;
  height_ = height;
  layout_ = layout;
  limit_started_ = false;
  Forget_Source_Steps();
  source_clock_.Restart();
  dropped_ = 0;
  delivered_ = 0;
  arrived_ = 0;
  const size_t size = PlanesOf(layout, width, height).size;
  // Every free buffer is made (and its pages touched) now, as the camera
  // starts: made when first needed, it held up the camera's thread in Begin
  // mid-recording, on a loaded machine for some hundred ms, and the frames
  // the camera took meanwhile were lost. A buffer still held by a frame of
  // the previous run is resized when it comes back (in Begin), never under
  // the sink's feet.
  for (Buffer& b : buffers_)
    if (!b.in_use) b.data.resize(size);
}

void FrameDelivery::Close() {
  std::unique_lock lock(mutex_);
  open_ = false;
  in_flight_ = 0;
  ++run_;
  for (Buffer* b : work_) Release(b);
  work_.clear();
  for (const Handed& h : ready_)
    if (h.buffer) Release(h.buffer);
  ready_.clear();
  WaitForWorker(lock);
}

bool FrameDelivery::SinkBusy() const {
  std::lock_guard lock(mutex_);
  return in_flight_ > 0;
}

int FrameDelivery::Waiting() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(ready_.size());
}

void FrameDelivery::Forget_Source_Steps() {
  source_steps_.fill(0);
  next_step_ = 0;
  last_source_time_.reset();
}

int64_t FrameDelivery::Source_Step(int64_t source_time) {
  if (last_source_time_ && source_time > *last_source_time_) {
    source_steps_[static_cast<size_t>(next_step_)] = source_time - *last_source_time_;
    next_step_ = (next_step_ + 1) % static_cast<int>(source_steps_.size());
  }
  last_source_time_ = source_time;
  int64_t shortest = 0;
  for (const int64_t step : source_steps_)
    if (step > 0 && (shortest == 0 || step < shortest)) shortest = step;
  return shortest;
}

bool FrameDelivery::Admit(int64_t source_time) {
  const int fps = rate_limit_.load();
  const int64_t step = Source_Step(source_time);
  if (fps <= 0) return true;
  const int64_t period = 10000000 / fps;
  // Source clocks jitter; a frame a little early for its slot still takes it.
  const int64_t slack = period / 8;
  // A source at a whole multiple of the limit keeps its every n-th frame.
  const int64_t n = step > 0 ? (period + step / 2) / step : 0;
  const bool every_nth = n >= 2 && std::llabs(n * step - period) <= slack;
  // A source clock that jumps (a gap, or stamps that start again from 0 or
  // wrap) starts the slots afresh; else a jump back would hold every frame
  // until the clock caught up again. Keeping every n-th frame, slots whose
  // frames were lost are passed over instead, up to a pause.
  const int64_t gap = every_nth ? 8 * period : period;
  if (!limit_started_ || source_time > next_due_ + gap || source_time < next_due_ - 2 * period) {
    limit_started_ = true;
    next_due_ = source_time + period;
    return true;
  }
  const int64_t late = source_time - next_due_;
  if (late < -slack) return false;
  if (every_nth) {
    // Only a frame whole periods after the last one kept: where the frame of
    // a slot was lost, one between two slots would put the frames kept half
    // a period out of step with the camera's.
    if ((late + slack) % period > 2 * slack) return false;
    next_due_ = source_time + period;
    return true;
  }
  // The slots advance by whole periods, so the average never exceeds the limit.
  next_due_ += period;
  return true;
}

FrameDelivery::Slot* FrameDelivery::Begin(std::optional<int64_t> source_time) {
  Hurry_This_Thread();
  Clock& clock = SystemClock();
  const uint32_t arrival = clock.TickMs();
  std::unique_lock lock(mutex_);
  if (!open_) return nullptr;
  // Every frame that arrives tells the mapping something, also one held
  // back or dropped below.
  const uint32_t tick = source_clock_.Taken(arrival, source_time);
  if (!Admit(source_time.value_or(static_cast<int64_t>(arrival) * SourceClock::kUnitsPerMs)))
    return nullptr;
  const uint32_t sequence = ++arrived_;
  Buffer* free = nullptr;
  // A frame whose work is done waits without its buffer: only frames still
  // to be worked on hold one.
  if (sink_works_ || in_flight_ < 1) {
    for (Buffer& b : buffers_) {
      if (!b.in_use) {
        free = &b;
        break;
      }
    }
  }
  if (!free) {  // the sink is behind, or every buffer still held by frames of an earlier run
    ++dropped_;
    return nullptr;
  }
  free->in_use = true;
  free->run = run_;
  free->id = ++next_id_;
  ++in_flight_;
  const int width = width_, height = height_;
  const PixelLayout layout = layout_;
  lock.unlock();
  // The buffer is the producer's until Publish: the local time and the
  // resizing of a buffer the previous run held are no reason to hold up the
  // UI thread.
  free->tick = tick;
  free->arrival = arrival;
  // The local time moves back with the tick: both tell when it was taken.
  constexpr int32_t kDayMs = 86400000;
  int32_t local = clock.Now().time().msecsSinceStartOfDay() - TickDiff(arrival, tick);
  if (local < 0) local += kDayMs;
  free->local_ms = local;
  free->sequence = sequence;
  free->source_time = source_time.value_or(0);
  const FramePlanes planes = PlanesOf(layout, width, height);
  if (free->data.size() != planes.size) free->data.resize(planes.size);
  uint8_t* base = free->data.data();
  free->slot = Slot{base, width, height, planes.strides[0], layout, {}, {}};
  for (int i = 0; i < planes.count; ++i) {
    free->slot.planes[i] = base + planes.offsets[i];
    free->slot.plane_strides[i] = planes.strides[i];
  }
  return &free->slot;
}

FrameDelivery::Buffer* FrameDelivery::BufferOf(Slot* slot) {
  for (Buffer& b : buffers_)
    if (&b.slot == slot) return &b;
  return nullptr;
}

void FrameDelivery::Release(Buffer* b) {
  b->in_use = false;
}

void FrameDelivery::Done(uint64_t run) {
  if (run == run_ && in_flight_ > 0) --in_flight_;
}

void FrameDelivery::Abandon(Slot* slot) {
  std::lock_guard lock(mutex_);
  if (Buffer* b = BufferOf(slot)) {
    Release(b);
    Done(b->run);
  }
}

void FrameDelivery::Publish(Slot* slot) {
  Buffer* b = BufferOf(slot);
  if (!b) return;
  std::lock_guard lock(mutex_);
  if (b->run != run_) {
    Release(b);
    return;
  }
  if (sink_works_) {
    work_.push_back(b);
    work_ready_.notify_one();
    return;
  }
  Hand_On({b, {}, b->run, nullptr});
}

void FrameDelivery::Hand_On(Handed handed) {
  ready_.push_back(std::move(handed));
  // One call per frame: other events of the UI thread come between them.
  QMetaObject::invokeMethod(
      context_.get(), [this] { HandOver(); }, Qt::QueuedConnection);
}

CaptureFrame FrameDelivery::FrameOf(const Buffer& b) const {
  CaptureFrame frame;
  frame.pixels = b.data.data();
  frame.width = b.slot.width;
  frame.height = b.slot.height;
  frame.stride = b.slot.stride;
  frame.length = static_cast<int>(PlanesOf(b.slot.layout, b.slot.width, b.slot.height).size);
  frame.layout = b.slot.layout;
  for (int i = 0; i < 3; ++i) {
    frame.planes[i] = b.slot.planes[i];
    frame.plane_strides[i] = b.slot.plane_strides[i];
  }
  frame.tick = b.tick;
  frame.arrival = b.arrival;
  frame.local_ms = b.local_ms;
  frame.sequence = b.sequence;
  frame.source_time = b.source_time;
  frame.buffer = b.index;
  frame.id = b.id;
  return frame;
}

void FrameDelivery::WorkLoop() {
  Hurry_This_Thread();
  std::unique_lock lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [this] { return stop_worker_ || !work_.empty(); });
    if (stop_worker_) return;
    Buffer* b = work_.front();
    work_.pop_front();
    FrameSink* sink = sink_works_ ? sink_ : nullptr;
    if (!sink || !open_ || b->run != run_) {
      Release(b);
      Done(b->run);
      continue;
    }
    working_ = true;
    const CaptureFrame frame = FrameOf(*b);
    lock.unlock();
    const bool kept = sink->Work(frame);
    lock.lock();
    working_ = false;
    work_done_.notify_all();
    // The camera has its buffer back; the frame goes on as its stamps.
    Release(b);
    if (!kept) {
      ++dropped_;
      Done(b->run);
      continue;
    }
    // A Close meanwhile: its run is over, and so is the frame.
    if (!open_ || b->run != run_) continue;
    Handed handed{nullptr, frame, b->run, sink};
    CaptureFrame& stamps = handed.stamps;
    stamps.pixels = nullptr;
    std::fill(std::begin(stamps.planes), std::end(stamps.planes), nullptr);
    stamps.buffer = -1;
    Hand_On(std::move(handed));
  }
}

void FrameDelivery::HandOver() {
  // A sink that runs an event loop inside a frame is not entered again:
  // the frames that come meanwhile follow, in order, when it is done.
  if (delivering_) {
    ++owed_;
    return;
  }
  delivering_ = true;
  for (int due = 1; due > 0; due += std::exchange(owed_, 0)) {
    --due;
    Deliver_Next();
  }
  delivering_ = false;
}

void FrameDelivery::DeliverWaiting(std::optional<uint32_t> before) {
  if (delivering_) return;
  delivering_ = true;
  const auto due = [&] {
    if (!before) return true;
    std::lock_guard lock(mutex_);
    if (ready_.empty()) return false;
    const Handed& h = ready_.front();
    return TickDiff(h.buffer ? h.buffer->tick : h.stamps.tick, *before) < 0;
  };
  // The calls queued for these frames find them gone, or deliver later
  // frames early: never out of order.
  while (due() && Deliver_Next()) {
  }
  owed_ = 0;
  delivering_ = false;
}

bool FrameDelivery::Deliver_Next() {
  Handed h;
  FrameSink* sink;
  bool current;
  {
    std::lock_guard lock(mutex_);
    if (ready_.empty()) return false;
    h = std::move(ready_.front());
    ready_.pop_front();
    current = open_ && h.run == run_;
    sink = sink_;
    // A worked frame goes only to the sink that worked on it.
    if (h.worked_by ? h.worked_by != sink : sink_works_) sink = nullptr;
  }
  // The frame leaves (its buffer back to the pool) however the sink leaves.
  struct Leaver {
    FrameDelivery* self;
    const Handed& h;
    ~Leaver() {
      std::lock_guard lock(self->mutex_);
      if (h.buffer) self->Release(h.buffer);
      self->Done(h.run);
    }
  };
  {
    Leaver leave{this, h};
    if (current && sink) {
      ++delivered_;
      sink->OnFrame(h.buffer ? FrameOf(*h.buffer) : h.stamps);
    }
  }
  if (current && idle_) idle_();
  return true;
}

}  // namespace kv
