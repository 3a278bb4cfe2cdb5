#include "platform/frame_delivery.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "support/capture_fakes.h"
#include "support/fakes.h"

namespace {

// Allocations of a frame's size that a thread makes while it counts them.
thread_local bool t_Counting = false;
thread_local int t_Frame_Allocations = 0;
constexpr size_t kFrameBytes = 100000;

}  // namespace

void* operator new(size_t size) {
  if (t_Counting && size >= kFrameBytes) ++t_Frame_Allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}

namespace {

// Feeds frames from the test itself (the UI thread) so every step is in order.
struct DeliveryFixture : ::testing::Test {
  // The clock and the sink outlive the delivery and its worker.
  kvtest::FakeClock clock;
  kvtest::RecordingSink sink;
  kv::FrameDelivery delivery;
  DeliveryFixture() {
    sink.read_numbers = false;
    sink.keep_pixels = true;
    delivery.SetSink(&sink);
    delivery.Open(5, 2);
  }
  // One frame whose every byte is `value`; false when it was not taken.
  bool Offer(int64_t source_time, uint8_t value) {
    kv::FrameDelivery::Slot* slot = delivery.Begin(source_time);
    if (!slot) return false;
    std::memset(slot->pixels, value, static_cast<size_t>(slot->stride) * slot->height);
    delivery.Publish(slot);
    return true;
  }
};

TEST(CopyRowsFlipped, FirstRowLandsLast) {
  const uint8_t src[3][4] = {{1, 1, 1, 9}, {2, 2, 2, 9}, {3, 3, 3, 9}};
  uint8_t dst[3][4] = {};
  kv::CopyRowsFlipped(&src[0][0], 4, &dst[0][0], 4, 3, 3);
  EXPECT_EQ(dst[0][0], 3);
  EXPECT_EQ(dst[2][0], 1);
  EXPECT_EQ(dst[1][3], 0);  // padding is not row data
}

// The frame reaches the sink on the UI thread, after the producer's call,
// stamped with the tick at which the camera took it: the run's first frame
// lays the camera's clock on the tick clock, so it was taken as it arrived.
TEST_F(DeliveryFixture, FrameArrivesOnUiThreadWithTickTheCameraTookIt) {
  clock.tick = 5000;
  ASSERT_TRUE(Offer(0, 7));
  clock.tick = 5100;                 // the hand-over is later; the stamp stays the camera's
  EXPECT_TRUE(sink.frames.empty());  // never inside the producer's call
  ASSERT_TRUE(kvtest::WaitUntil([&] { return sink.frames.size() == 1; }));
  const kvtest::SeenFrame& f = sink.frames[0];
  EXPECT_EQ(f.tick, 5000u);
  EXPECT_TRUE(f.on_ui_thread);
  EXPECT_EQ(f.stride, 16);  // 5 * 3 padded to 4
  EXPECT_EQ(f.length, 32);
  EXPECT_EQ(f.pixels[0], 7);
}

// A frame is stamped when the camera took it: its own time laid on the
// tick clock by the soonest arrival so far, the local time moved back with
// it; the arrival is kept beside. A source without times of its own has its
// frames taken as they arrive.
TEST_F(DeliveryFixture, FrameIsStampedWhenTheCameraTookIt) {
  struct Offered {
    uint32_t arrival;
    std::optional<int64_t> source;
    uint32_t taken;
  };
  const Offered offered[] = {
      {5000, 0, 5000}, {5090, 400000, 5040}, {5100, 800000, 5080}, {5150, std::nullopt, 5150}};
  const int32_t local = clock.now.time().msecsSinceStartOfDay();
  for (const Offered& o : offered) {
    clock.tick = o.arrival;
    kv::FrameDelivery::Slot* slot = delivery.Begin(o.source);
    ASSERT_NE(slot, nullptr);
    delivery.Publish(slot);
    ASSERT_TRUE(kvtest::WaitUntil([&] { return !delivery.SinkBusy(); }));
  }
  ASSERT_EQ(sink.frames.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sink.frames[i].tick, offered[i].taken);
    EXPECT_EQ(sink.frames[i].arrival, offered[i].arrival);
    EXPECT_EQ(sink.frames[i].local_ms, local - int32_t(offered[i].arrival - offered[i].taken));
  }
}

TEST_F(DeliveryFixture, FrameWhileSinkBusyIsDroppedAndCounted) {
  ASSERT_TRUE(Offer(0, 1));
  EXPECT_FALSE(Offer(1, 2));  // first one not yet handled
  EXPECT_FALSE(Offer(2, 3));
  EXPECT_EQ(delivery.Dropped(), 2u);
  ASSERT_TRUE(kvtest::WaitUntil([&] { return !delivery.SinkBusy(); }));
  ASSERT_TRUE(Offer(3, 4));
  ASSERT_TRUE(kvtest::WaitUntil([&] { return sink.frames.size() == 2; }));
  EXPECT_EQ(sink.frames[0].sequence, 1u);
  EXPECT_EQ(sink.frames[1].sequence, 4u);  // the gap shows the two dropped frames
  EXPECT_EQ(sink.frames[1].pixels[0], 4);
}

TEST_F(DeliveryFixture, CloseDiscardsFramesOnTheirWay) {
  ASSERT_TRUE(Offer(0, 1));
  delivery.Close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(sink.frames.empty());
  EXPECT_FALSE(Offer(1, 1));  // no run open
  delivery.Open(5, 2);
  ASSERT_TRUE(Offer(0, 2));  // the old frame's buffer does not block the new run
  ASSERT_TRUE(kvtest::WaitUntil([&] { return sink.frames.size() == 1; }));
  EXPECT_EQ(sink.frames[0].pixels[0], 2);
}

TEST_F(DeliveryFixture, RateLimitKeepsAtMostTheLimit) {
  struct Case {
    int64_t interval;  // source frame interval, 100 ns
    int frames;
    int max_kept;
  };
  // 50 fps: every second frame; 30 fps: no more than 25 in a second.
  for (const Case c : {Case{200000, 50, 25}, Case{333333, 30, 25}, Case{400000, 25, 25}}) {
    delivery.Open(5, 2);
    delivery.SetRateLimit(25);
    int kept = 0;
    int64_t first = -1;
    int64_t last = -1;
    for (int n = 0; n < c.frames; ++n) {
      if (!Offer(n * c.interval, 0)) continue;
      if (first < 0) first = n * c.interval;
      last = n * c.interval;
      ++kept;
      ASSERT_TRUE(kvtest::WaitUntil([&] { return !delivery.SinkBusy(); }));
    }
    EXPECT_LE(kept, c.max_kept) << c.interval;
    EXPECT_GE(kept, c.max_kept - 1) << c.interval;
    // However the source's frames fall, the kept ones never come faster on average.
    EXPECT_GE(last - first, (kept - 1) * int64_t{400000} - 400000 / 8) << c.interval;
    EXPECT_EQ(delivery.Dropped(), 0u);  // held back by the limit is not dropped
  }
}

// A 50 frame source that loses frames on the way (a busy PC), limited to 25:
// the frames kept lie whole periods of 40 ms apart, as the heat's time base
// places them, never 20 or 60 ms.
TEST_F(DeliveryFixture, RateLimitKeepsWholePeriodsWhereTheSourceLostFrames) {
  struct Case {
    const char* name;
    std::vector<int> lost;  // source frame numbers that never arrive
  };
  const Case cases[] = {
      {"one frame of a slot", {10}},
      {"one frame between slots", {11}},
      {"two in a row", {20, 21}},
      {"three in a row", {30, 31, 32}},
      {"several apart", {7, 14, 15, 28, 41, 42, 43, 44, 45}},
  };
  for (const Case& c : cases) {
    delivery.Open(5, 2);
    delivery.SetRateLimit(25);
    std::vector<int64_t> kept;
    for (int n = 0; n < 100; ++n) {
      if (std::find(c.lost.begin(), c.lost.end(), n) != c.lost.end()) continue;
      if (!Offer(n * int64_t{200000}, 0)) continue;
      kept.push_back(n * int64_t{200000});
      ASSERT_TRUE(kvtest::WaitUntil([&] { return !delivery.SinkBusy(); }));
    }
    ASSERT_GE(kept.size(), 40u) << c.name;
    for (size_t i = 1; i < kept.size(); ++i)
      EXPECT_EQ((kept[i] - kept[i - 1]) % 400000, 0)
          << c.name << ": kept " << kept[i - 1] << " then " << kept[i];
  }
}

TEST_F(DeliveryFixture, RateLimitFollowsASourceClockThatStartsAgain) {
  // A 50 frame source whose stamps go back to 0 after one second (a wrap or a
  // restarted stream): the second second keeps its 25 frames as the first did.
  delivery.SetRateLimit(25);
  int kept[2] = {0, 0};
  for (int second = 0; second < 2; ++second) {
    for (int n = 0; n < 50; ++n) {
      if (!Offer(n * int64_t{200000}, 0)) continue;
      ++kept[second];
      ASSERT_TRUE(kvtest::WaitUntil([&] { return !delivery.SinkBusy(); }));
    }
  }
  EXPECT_EQ(kept[0], 25);
  EXPECT_GE(kept[1], 24);
  EXPECT_LE(kept[1], 25);
}

// A sink that works on its frames: what Work kept of each frame (its first
// byte) is found again by the frame's id when OnFrame gets it. Work can be
// held (a slow encoder) and can keep nothing of chosen frames (no room).
class WorkingSink final : public kv::FrameSink {
 public:
  struct Seen {
    uint32_t sequence = 0;
    uint32_t tick = 0;
    int value = -1;       // what Work kept of this frame; -1: Work never saw it
    bool pixels = false;  // the frame still came with its pixels
    bool on_ui_thread = false;
  };
  bool Works() const override { return true; }
  bool Work(const kv::CaptureFrame& frame) override {
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++work_on_ui_;
    std::unique_lock lock(mutex_);
    ++entered_;
    opened_.wait(lock, [this] { return open_; });
    work_order_.push_back(frame.sequence);
    if (refuse && refuse(frame.sequence)) return false;
    kept_[frame.id] = frame.pixels[0];
    return true;
  }
  void OnFrame(const kv::CaptureFrame& frame) override {
    if (inside_) ++entered_twice_;
    inside_ = true;
    Seen s;
    s.sequence = frame.sequence;
    s.tick = frame.tick;
    s.pixels = frame.pixels != nullptr;
    s.on_ui_thread = QThread::currentThread() == QCoreApplication::instance()->thread();
    {
      std::lock_guard lock(mutex_);
      if (auto k = kept_.find(frame.id); k != kept_.end()) s.value = k->second;
    }
    seen.push_back(s);
    if (in_frame) in_frame(seen.size());
    inside_ = false;
  }
  std::vector<uint32_t> Work_Order() {
    std::lock_guard lock(mutex_);
    return work_order_;
  }
  int Entered() {
    std::lock_guard lock(mutex_);
    return entered_;
  }
  // Work waits at its start while held.
  void Hold(bool held) {
    {
      std::lock_guard lock(mutex_);
      open_ = !held;
    }
    opened_.notify_all();
  }

  std::function<bool(uint32_t sequence)> refuse;  // set before frames come
  std::function<void(size_t seen)> in_frame;      // runs inside OnFrame
  std::vector<Seen> seen;
  int entered_twice_ = 0;
  std::atomic<int> work_on_ui_{0};

 private:
  bool inside_ = false;
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = true;
  int entered_ = 0;
  std::map<uint64_t, int> kept_;
  std::vector<uint32_t> work_order_;
};

struct WorkingDeliveryFixture : DeliveryFixture {
  WorkingSink working;
  WorkingDeliveryFixture() {
    delivery.SetSink(&working);
    delivery.Open(5, 2);
  }
  // The delivery lives on in the base: its worker leaves this sink's Work
  // before the sink goes.
  ~WorkingDeliveryFixture() override {
    working.Hold(false);
    delivery.SetSink(&sink);
  }
  // Frame n (its bytes n + 1, taken at tick 1000 + 20 n) is offered and
  // worked on while the UI thread takes nothing.
  bool Offer_Worked(int n) {
    clock.tick = 1000 + 20 * n;
    if (!Offer(int64_t{200000} * n, static_cast<uint8_t>(n + 1))) return false;
    return kvtest::WaitWithoutEvents([&] { return working.Work_Order().size() > size_t(n); });
  }
};

// The UI thread busy for five pool's worth of frames (a box, a stalled disk):
// each frame's buffer goes back to the camera once it is worked on, so none
// is lost; they reach the sink afterwards in order, with their stamps and
// what the work kept of them, but not their pixels.
TEST_F(WorkingDeliveryFixture, AUiThreadHeldLongerThanThePoolLosesNoFrame) {
  constexpr int kFrames = 5 * kv::FrameDelivery::kPoolSize;
  for (int n = 0; n < kFrames; ++n) ASSERT_TRUE(Offer_Worked(n)) << "frame " << n;
  EXPECT_EQ(delivery.Dropped(), 0u);
  ASSERT_TRUE(kvtest::WaitWithoutEvents([&] { return delivery.Waiting() == kFrames; }));
  EXPECT_TRUE(working.seen.empty());
  // A sink that lets events run inside its first frame is not entered again.
  working.in_frame = [](size_t seen) {
    if (seen == 1)
      for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  };
  ASSERT_TRUE(kvtest::WaitUntil([&] { return working.seen.size() == size_t{kFrames}; }));
  for (int n = 0; n < kFrames; ++n) {
    SCOPED_TRACE(n);
    const WorkingSink::Seen& s = working.seen[static_cast<size_t>(n)];
    EXPECT_EQ(s.sequence, uint32_t(n + 1));
    EXPECT_EQ(s.tick, uint32_t(1000 + 20 * n));
    EXPECT_EQ(s.value, n + 1);
    EXPECT_FALSE(s.pixels);
    EXPECT_TRUE(s.on_ui_thread);
  }
  EXPECT_EQ(working.work_on_ui_.load(), 0);
  EXPECT_EQ(working.entered_twice_, 0);
  EXPECT_FALSE(delivery.SinkBusy());
}

// Only frames still waiting for the worker hold a buffer: a worker held up
// (a loaded machine) fills the pool, and the frame after is dropped.
TEST_F(WorkingDeliveryFixture, FramesWaitingForTheWorkerFillThePoolThenOneIsDropped) {
  working.Hold(true);
  for (int n = 0; n < kv::FrameDelivery::kPoolSize; ++n)
    ASSERT_TRUE(Offer(n, static_cast<uint8_t>(n + 1))) << n;
  ASSERT_TRUE(kvtest::WaitWithoutEvents([&] { return working.Entered() == 1; }));
  EXPECT_FALSE(Offer(99, 99));
  EXPECT_EQ(delivery.Dropped(), 1u);
  working.Hold(false);
  ASSERT_TRUE(kvtest::WaitUntil(
      [&] { return working.seen.size() == size_t{kv::FrameDelivery::kPoolSize}; }));
  ASSERT_TRUE(kvtest::WaitUntil([&] { return !delivery.SinkBusy(); }));
  ASSERT_TRUE(Offer(100, 7));  // the pool is free again
  ASSERT_TRUE(kvtest::WaitUntil([&] { return working.seen.size() == 9; }));
  EXPECT_EQ(working.seen.back().sequence, 10u);  // the gap shows the dropped frame
  EXPECT_EQ(working.seen.back().value, 7);
}

// Work that keeps nothing of a frame drops it, counted; the frames that wait
// are handed over at once when asked (before a switch acts), in order, and
// the calls queued for them deliver nothing twice. Inside a frame nothing is
// handed over.
TEST_F(WorkingDeliveryFixture, WaitingFramesAreHandedOverWhenAskedAndRefusedOnesAreDropped) {
  working.refuse = [](uint32_t sequence) { return sequence == 3; };
  for (int n = 0; n < 6; ++n) ASSERT_TRUE(Offer_Worked(n));
  EXPECT_EQ(delivery.Dropped(), 1u);
  ASSERT_TRUE(kvtest::WaitWithoutEvents([&] { return delivery.Waiting() == 5; }));
  size_t inside = 0;
  working.in_frame = [&](size_t seen) {
    if (seen != 1) return;
    delivery.DeliverWaiting();
    inside = working.seen.size();
  };
  delivery.DeliverWaiting();
  EXPECT_EQ(inside, 1u);
  std::vector<uint32_t> sequences;
  for (const WorkingSink::Seen& s : working.seen) sequences.push_back(s.sequence);
  EXPECT_EQ(sequences, (std::vector<uint32_t>{1, 2, 4, 5, 6}));
  EXPECT_FALSE(delivery.SinkBusy());
  ASSERT_TRUE(Offer_Worked(6));
  ASSERT_TRUE(kvtest::WaitUntil([&] { return working.seen.size() == 6; }));
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(working.seen.size(), 6u);
  EXPECT_EQ(working.seen.back().sequence, 7u);
}

TEST_F(WorkingDeliveryFixture, CloseAndAnotherSinkDiscardWorkedFramesOnTheirWay) {
  ASSERT_TRUE(Offer(0, 1));
  ASSERT_TRUE(Offer(1, 2));
  delivery.Close();  // returns with the worker out of Work
  const size_t worked = working.Work_Order().size();
  QCoreApplication::processEvents();
  EXPECT_TRUE(working.seen.empty());
  EXPECT_EQ(working.Work_Order().size(), worked);

  delivery.Open(5, 2);
  ASSERT_TRUE(Offer(0, 3));
  // Set before the UI thread takes the frame (no events run while waiting):
  // the frame worked for the first sink reaches no other.
  ASSERT_TRUE(kvtest::WaitWithoutEvents([&] { return working.Work_Order().size() == worked + 1; }));
  delivery.SetSink(&sink);
  QCoreApplication::processEvents();
  EXPECT_TRUE(working.seen.empty());
  EXPECT_TRUE(sink.frames.empty());
  ASSERT_TRUE(kvtest::WaitUntil([&] { return !delivery.SinkBusy(); }));
  ASSERT_TRUE(Offer(1, 4));  // the plain sink takes frames on the UI thread alone
  ASSERT_TRUE(kvtest::WaitUntil([&] { return sink.frames.size() == 1; }));
  EXPECT_EQ(sink.frames[0].pixels[0], 4);
  EXPECT_EQ(working.Work_Order().size(), worked + 1);
}

}  // namespace

namespace {

// The camera's thread takes buffers made when the run opened: a buffer made
// in Begin held the camera up mid-recording and its next frames were lost.
TEST_F(WorkingDeliveryFixture, ProducerTakesEveryPoolBufferWithoutMakingOne) {
  // A larger picture than the fixture's, before any frame: Open makes them.
  delivery.Open(640, 480);
  std::vector<kv::FrameDelivery::Slot*> taken;
  t_Counting = true;
  for (int n = 0; n < kv::FrameDelivery::kPoolSize; ++n) {
    kv::FrameDelivery::Slot* slot = delivery.Begin(n * 400000);
    if (!slot) break;
    std::memset(slot->pixels, n, static_cast<size_t>(slot->stride) * slot->height);
    taken.push_back(slot);
  }
  t_Counting = false;
  EXPECT_EQ(taken.size(), size_t{kv::FrameDelivery::kPoolSize});
  EXPECT_EQ(t_Frame_Allocations, 0);
  for (kv::FrameDelivery::Slot* slot : taken) delivery.Abandon(slot);
  // A buffer still held when the next run opens is made to size when it
  // comes back.
  kv::FrameDelivery::Slot* held = delivery.Begin(9 * 400000);
  ASSERT_NE(held, nullptr);
  delivery.Open(800, 600);
  delivery.Abandon(held);
  std::vector<kv::FrameDelivery::Slot*> again;
  for (int n = 0; n < kv::FrameDelivery::kPoolSize; ++n)
    if (kv::FrameDelivery::Slot* slot = delivery.Begin(n * 400000)) {
      ASSERT_EQ(slot->width, 800);
      std::memset(slot->pixels, n, static_cast<size_t>(slot->stride) * slot->height);
      again.push_back(slot);
    }
  EXPECT_EQ(again.size(), size_t{kv::FrameDelivery::kPoolSize});
  for (kv::FrameDelivery::Slot* slot : again) delivery.Abandon(slot);
}

}  // namespace
