#pragma once
// Hands camera frames from the thread they arrive on to the UI thread.
//
// A frame is stamped with the millisecond tick and the local time at which
// the camera took it (its own time mapped onto the tick clock, SourceClock;
// the arrival where it has none), copied into one of a few pool buffers
// (nothing is allocated per frame once they are made) and passed on with a
// queued call, so the sink always runs on the UI thread, frames reach it in
// order and it is never entered a second time. A sink without work of its
// own takes one frame at a time: while it has not finished the previous
// frame, a new one is dropped and counted, so it never builds up a backlog of
// stale pictures. A sink that works on its frames (FrameSink::Works) does that
// work on the delivery's worker thread, one frame after the other, and the
// frame's buffer goes back to the camera as soon as the work is done: what the
// work made waits with the sink and the frame's stamps wait here, in order,
// however long the UI thread is busy. Such a frame is dropped only when every
// buffer is still waiting for the worker, or when the sink has no room left.
#include <QObject>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/source_clock.h"

namespace kv {

// How a frame's pixels lie in memory.
enum class PixelLayout : uint8_t {
  kBgr24,  // blue, green, red; bottom row first; rows padded to 4 bytes
  kI420,   // planar 4:2:0: Y, then U, then V (each (width+1)/2 x (height+1)/2); top row first
  kYuy2,   // packed 4:2:2: Y0 U Y1 V for each pair of pixels; top row first
};

// The layout's name as GStreamer and messages give it: "BGR", "I420", "YUY2".
const char* PixelLayoutName(PixelLayout layout);

// Row strides, plane offsets and total size of a frame in one of the layouts,
// as the pool buffers hold it (no padding beyond what the layout needs).
struct FramePlanes {
  int count = 1;
  int strides[3] = {};
  size_t offsets[3] = {};
  size_t size = 0;
};
FramePlanes PlanesOf(PixelLayout layout, int width, int height);

// One frame as the sink sees it. Valid only during the sink call. Sinks that
// did not ask for YUV (CaptureComponent::AcceptYuv) always get kBgr24. YUV
// always comes in the full 0..255 range of a JPEG's colour space: a camera
// that sends the video range has it stretched while its frame is copied.
struct CaptureFrame {
  const uint8_t* pixels = nullptr;  // start of the frame (plane 0)
  int width = 0;
  int height = 0;
  int stride = 0;           // bytes from one row to the next (plane 0)
  int length = 0;           // bytes of the whole frame, all planes
  uint32_t tick = 0;        // clock tick (ms) when the camera took the frame
  uint32_t arrival = 0;     // clock tick (ms) when it arrived here; tick where 0
  int32_t local_ms = -1;    // ms since local midnight when it was taken; -1: not stamped
  uint32_t sequence = 0;    // frames arrived since Run, counted from 1, dropped ones included
  int64_t source_time = 0;  // the source's own time stamp, 100 ns units since its start
  PixelLayout layout = PixelLayout::kBgr24;
  const uint8_t* planes[3] = {};  // kI420: Y, U, V; otherwise only plane 0
  int plane_strides[3] = {};
  // The pool buffer that holds the frame (0 .. FrameDelivery::kPoolSize - 1);
  // -1 for a frame that did not come through a delivery, or whose buffer went
  // back to the camera after its work (pixels then null).
  int buffer = -1;
  // The frame's number in its delivery, from 1, never given twice: a sink
  // that works finds what it made of the frame by it. 0 outside a delivery.
  uint64_t id = 0;
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // UI thread.
  virtual void OnFrame(const CaptureFrame& frame) = 0;
  // A sink that answers true has Work called for each frame on the
  // delivery's worker thread, one frame at a time in arrival order. The
  // frame's buffer goes back to the camera when Work returns: what Work keeps
  // of the frame is the sink's own, found again by the frame's id when
  // OnFrame gets the frame on the UI thread, in the same order, with its
  // stamps but without its pixels. Work answers false when it kept nothing
  // (no room left): the frame is dropped and counted, and OnFrame never gets
  // it. Asked once, when the sink is set.
  virtual bool Works() const { return false; }
  virtual bool Work(const CaptureFrame& /*frame*/) { return true; }
};

// Row length of a 24-bit picture padded to 4 bytes.
inline int Rgb24Stride(int width) {
  return (width * 3 + 3) & ~3;
}

// Copies height rows of row_bytes each, turning top-down into bottom-up (or
// back): source row 0 lands in the destination's last row.
void CopyRowsFlipped(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride,
                     int row_bytes, int height);

// What the bytes of a YUV row are, for stretching the video range (Y 16..235,
// colour 16..240, as raw camera formats mostly send) to the full range.
enum class YuvBytes : uint8_t {
  kLuma,    // Y plane
  kChroma,  // U or V plane
  kYuy2,    // packed Y U Y V
};
// Copies height rows of row_bytes each (top row first), stretching the video
// range to the full range when `video_range`, else copying them as they are.
void CopyYuvRows(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, int row_bytes,
                 int height, YuvBytes bytes, bool video_range);

class FrameDelivery {
 public:
  // Frames waiting for the worker at most: 160 ms at 50 frames a second.
  static constexpr int kPoolSize = 8;

  // Create on the UI thread: the hand-over runs on the thread this object was
  // made on.
  FrameDelivery();
  ~FrameDelivery();
  FrameDelivery(const FrameDelivery&) = delete;
  FrameDelivery& operator=(const FrameDelivery&) = delete;

  // UI thread. Returns once the worker has left the previous sink's Work.
  void SetSink(FrameSink* sink);
  FrameSink* Sink() const;
  // Called on the UI thread each time the sink has finished a frame.
  void SetIdleCallback(std::function<void()> callback) { idle_ = std::move(callback); }
  // UI thread: hands the sink every frame that waits for the UI thread now,
  // in order, as if it had been free all along (a frame still with the worker
  // follows as usual); with `before`, only those taken before that tick, and
  // the rest follow as usual. Does nothing inside the sink's own OnFrame.
  void DeliverWaiting(std::optional<uint32_t> before = std::nullopt);
  // At most fps frames per second reach the sink (0: all). Frames held back by
  // the limit are not counted as dropped. A source at a whole multiple of the
  // limit (50 frames a second to 25) gives every n-th frame, so the frames
  // that reach the sink lie whole periods of the limit apart, also where the
  // source lost frames on the way.
  void SetRateLimit(int fps);
  int RateLimit() const { return rate_limit_.load(); }
  // Starts a run of frames of this size and layout: counters to 0, buffers
  // (re)made when the size changed.
  void Open(int width, int height, PixelLayout layout = PixelLayout::kBgr24);
  // Ends the run: frames still waiting for the worker or the UI thread are
  // thrown away; returns once the worker has left the sink's Work. Call it
  // after the producer has stopped.
  void Close();

  // Producer side, from one thread at a time.
  struct Slot {
    uint8_t* pixels;
    int width;
    int height;
    int stride;
    PixelLayout layout;
    uint8_t* planes[3];
    int plane_strides[3];
  };
  // A frame arrives: the tick is taken here, and the moment the source took
  // it worked out from its own time (100 ns units; nullopt for a source
  // without one, whose frames are taken as they arrive). Returns the buffer
  // to fill, or nullptr when the frame is held back by the rate limit or
  // dropped because the sink is busy (or no run is open).
  Slot* Begin(std::optional<int64_t> source_time);
  // Hands the filled buffer on: to the worker for a sink that works, else to
  // the UI thread.
  void Publish(Slot* slot);
  // Gives a buffer back unfilled (the copy failed).
  void Abandon(Slot* slot);

  uint32_t Dropped() const { return dropped_.load(); }
  uint32_t Delivered() const { return delivered_.load(); }
  uint32_t Arrived() const { return arrived_.load(); }
  // A frame of this run is being filled, worked on, waiting or in the sink.
  bool SinkBusy() const;
  // Frames of this run that wait for the UI thread.
  int Waiting() const;

 private:
  struct Buffer {
    std::vector<uint8_t> data;
    Slot slot{};
    int index = 0;
    bool in_use = false;
    uint32_t tick = 0;
    uint32_t arrival = 0;
    int32_t local_ms = -1;
    uint32_t sequence = 0;
    int64_t source_time = 0;
    uint64_t id = 0;
    uint64_t run = 0;
  };
  // A frame on its way to the UI thread: in its buffer (a sink without work),
  // or only its stamps (its work done, the buffer given back).
  struct Handed {
    Buffer* buffer = nullptr;
    CaptureFrame stamps;
    uint64_t run = 0;
    FrameSink* worked_by = nullptr;  // the sink whose Work the frame went through
  };
  Buffer* BufferOf(Slot* slot);
  CaptureFrame FrameOf(const Buffer& b) const;
  // The buffer goes back to the pool; the caller holds mutex_.
  void Release(Buffer* b);
  // A frame of `run` has left the delivery; the caller holds mutex_.
  void Done(uint64_t run);
  // Queues the frame for the UI thread; the caller holds mutex_.
  void Hand_On(Handed handed);
  void HandOver();
  // The next frame waiting for the UI thread to the sink; false when none waits.
  bool Deliver_Next();
  bool Admit(int64_t source_time);
  // The source's own frame period (100 ns) as the shortest of its last steps:
  // a frame lost on the way makes a step longer, never shorter. 0 before two
  // frames. The caller holds mutex_.
  int64_t Source_Step(int64_t source_time);
  void Forget_Source_Steps();
  void WorkLoop();
  // Until the worker is not inside a Work call; the caller holds `lock`.
  void WaitForWorker(std::unique_lock<std::mutex>& lock);

  std::unique_ptr<QObject> context_;
  FrameSink* sink_ = nullptr;
  bool sink_works_ = false;
  std::function<void()> idle_;
  mutable std::mutex mutex_;
  Buffer buffers_[kPoolSize];
  int width_ = 0;
  int height_ = 0;
  PixelLayout layout_ = PixelLayout::kBgr24;
  bool open_ = false;
  int in_flight_ = 0;  // frames of this run being filled, worked on, waiting or in the sink
  uint64_t run_ = 0;
  uint64_t next_id_ = 0;
  SourceClock source_clock_;  // of this run
  // The worker, started for the first sink that works.
  std::thread worker_;
  std::condition_variable work_ready_;
  std::condition_variable work_done_;
  std::deque<Buffer*> work_;
  bool working_ = false;
  bool stop_worker_ = false;
  // Frames for the UI thread, in order; each has a queued call of its own.
  std::deque<Handed> ready_;
  // UI thread: calls that came while the sink was still in a frame (an event
  // loop inside the sink); their frames follow when it is done.
  bool delivering_ = false;
  int owed_ = 0;
  std::atomic<int> rate_limit_{0};
  bool limit_started_ = false;
  int64_t next_due_ = 0;
  // The source's last steps between frames, for its own frame period.
  std::array<int64_t, 8> source_steps_{};
  int next_step_ = 0;
  std::optional<int64_t> last_source_time_;
  std::atomic<uint32_t> dropped_{0};
  std::atomic<uint32_t> delivered_{0};
  std::atomic<uint32_t> arrived_{0};
};

}  // namespace kv
