/*
 * Decodes JPEG frame records ahead of the reader on a worker thread started by the first non-empty
 * Want, into a fixed array of slots that each hold a picture. Every field shared by the reader and
 * the worker is guarded by mutex_, and changed_ is notified whenever a slot's state changes or the
 * wish list is replaced. A slot goes from kFree to kWork to kReady or kFailed. Take or a later
 * reuse returns it to kFree. Decodes themselves run with the lock released, and a slot marked
 * kWork is touched only by the thread decoding it. Use must come before Want, since Want does
 * nothing while no file is open.
 */
#include "videofile/decode_ahead.h"

#include <sched.h>

#include <algorithm>
#include <cstring>

#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "videofile/qd3_format.h"

namespace qd3 = kv::qd3;

namespace kvvf {

// Two codecs, so the worker and the reader never decode with the same one at once.
Decode_Ahead::Decode_Ahead(bool thread)
    : thread_wanted_(thread),
      worker_codec_(std::make_unique<mIntelJPEGLibrary>()),
      here_codec_(std::make_unique<mIntelJPEGLibrary>()) {}

// Clearing the wishes and setting quit_ make Run leave its loop after at most the decode it is in;
// join then waits for that decode to end.
Decode_Ahead::~Decode_Ahead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    wanted_.clear();
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// Counts the CPUs this process may run on (its affinity mask), not those installed.
bool Decode_Ahead::Second_Core() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
}

int32_t Decode_Ahead::Taken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return taken_;
}

Decode_Ahead::Counts Decode_Ahead::Tally() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tally_;
}

// Needs changed_ to be notified whenever a slot leaves kWork, which Run_Job and Decode_Into_Spare
// do.
void Decode_Ahead::Wait_Idle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] {
    return std::none_of(slots_.begin(), slots_.end(),
                        [](const Slot& s) { return s.state == State::kWork; });
  });
}

// Replacing each slot with Slot{} destroys its picture, so the next Make_Slots creates pictures of
// the new size.
bool Decode_Ahead::Resize(std::unique_lock<std::mutex>& lock, int32_t width, int32_t height) {
  if (width == width_ && height == height_) return true;
  // Pixels the reader keeps stay where they are.
  if (std::any_of(slots_.begin(), slots_.end(), [this](const Slot& s) { return Is_Kept(s); }))
    return false;
  Wait_Idle(lock);
  for (Slot& s : slots_) s = Slot{};
  width_ = width;
  height_ = height;
  return true;
}

void Decode_Ahead::Use(const Heat& heat) {
  std::unique_lock<std::mutex> lock(mutex_);
  // An identical heat whose file did not open is tried again, because the open state then differs
  // from what the path asks for.
  if (heat == heat_ && file_.Is_Open() == !heat.path.isEmpty()) return;
  // Nothing more is started for the old heat; what runs is let finish.
  wanted_.clear();
  Wait_Idle(lock);
  // Slots are freed but keep their pictures, which Resize drops only if the size changes.
  for (Slot& s : slots_) {
    s.state = State::kFree;
    s.frame = 0;
  }
  heat_ = heat;
  try {
    file_.Close();
    if (!heat.path.isEmpty()) file_.Open(heat.path, kv::BinaryFile::Mode::kOpenReadOnly);
  } catch (...) {
    // After a failed open the heat is empty and the file closed, so Want and Find_Job do nothing
    // until the next Use.
    heat_ = Heat{};
  }
  // The result is ignored: while the reader keeps pixels, the old size stays, and
  // Decode_Into_Spare tries the resize again.
  Resize(lock, heat_.width, heat_.height);
}

bool Decode_Ahead::Is_Kept(const Slot& slot) const {
  const uint8_t* bits = slot.picture ? slot.picture->DIBSectionBitsPtr() : nullptr;
  return bits && (bits == kept_[0] || bits == kept_[1]);
}

bool Decode_Ahead::Is_Wanted(int32_t frame) const {
  return std::find(wanted_.begin(), wanted_.end(), frame) != wanted_.end();
}

void Decode_Ahead::Make_Slots(int count) {
  // Rows of 3 bytes per pixel are padded to 4 bytes. At 720×576 that is 2160×576 = 1,244,160
  // bytes, so 96 MB allows 80 and the count stands. Pictures too large for even 3 still get 3.
  const int64_t bytes = int64_t((width_ * 3 + 3) & ~3) * height_;
  if (bytes > 0) count = std::min<int64_t>(count, std::max<int64_t>(3, kSlotBytes / bytes));
  // Creates missing pictures in slot order until `count` slots have one; the first failed Create
  // stops it.
  for (Slot& s : slots_) {
    if (count <= 0) return;
    if (!s.picture && width_ > 0 && height_ > 0) {
      auto picture = std::make_unique<cDIBSection>();
      if (!picture->Create(width_, height_)) return;
      s.picture = std::move(picture);
    }
    if (s.picture) --count;
  }
}

// Idle slots are preferred; after them, finished or failed decodes of frames no longer wanted. A
// kWork slot is never given out.
Decode_Ahead::Slot* Decode_Ahead::Free_Slot() {
  for (Slot& s : slots_)
    if (s.picture && s.state == State::kFree && !Is_Kept(s)) return &s;
  for (Slot& s : slots_)
    if (s.picture && (s.state == State::kReady || s.state == State::kFailed) &&
        !Is_Wanted(s.frame) && !Is_Kept(s))
      return &s;
  return nullptr;
}

void Decode_Ahead::Got(int32_t frame) {
  // Removes every occurrence of the frame.
  wanted_.erase(std::remove(wanted_.begin(), wanted_.end(), frame), wanted_.end());
}

void Decode_Ahead::Decoding_Here(int32_t frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  Got(frame);
}

void Decode_Ahead::Keep(const std::array<const uint8_t*, 2>& bits) {
  std::lock_guard<std::mutex> lock(mutex_);
  kept_ = bits;
}

void Decode_Ahead::Want(const std::vector<int32_t>& frames) {
  if (!thread_wanted_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (quit_ || !file_.Is_Open()) return;
    wanted_.clear();
    // Order is kept, duplicates and frames outside 1..frames are dropped. There are slots for the
    // wishes plus three, at most kSlots.
    for (int32_t f : frames)
      if (f >= 1 && f <= heat_.frames && !Is_Wanted(f)) wanted_.push_back(f);
    Make_Slots(std::min<int>(kSlots, int(wanted_.size()) + 3));
    // The thread is started once, on the first non-empty wish.
    if (!thread_.joinable() && !wanted_.empty()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

Decode_Ahead::Slot* Decode_Ahead::Find_Job(int32_t& frame) {
  if (quit_ || !file_.Is_Open()) return nullptr;
  // Takes the first wanted frame that no slot holds in a non-free state. If Free_Slot has nothing
  // for it, no later frame is tried.
  for (int32_t f : wanted_) {
    const bool held = std::any_of(slots_.begin(), slots_.end(), [&](const Slot& s) {
      return s.frame == f && s.state != State::kFree;
    });
    if (held) continue;
    frame = f;
    return Free_Slot();
  }
  return nullptr;
}

Decode_Ahead::Slot* Decode_Ahead::Next_Job(int32_t& frame) {
  Slot* s = Find_Job(frame);
  if (s) {
    s->state = State::kWork;
    s->frame = frame;
  }
  return s;
}

void Decode_Ahead::Settle() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] {
    int32_t frame = 0;
    // Without a thread, this only waits for slots in kWork, such as one in Decode_Into_Spare.
    return (!thread_.joinable() || !Find_Job(frame)) &&
           std::none_of(slots_.begin(), slots_.end(),
                        [](const Slot& s) { return s.state == State::kWork; });
  });
}

bool Decode_Ahead::Decode(Slot& slot, int32_t frame, mIntelJPEGLibrary& codec,
                          std::vector<uint8_t>& record) {
  // Only what the reader itself would find in the record: a record that
  // reads short or looks damaged is left to the reader, which tells.
  try {
    const int32_t size = heat_.record_size;
    if (size <= qd3::kRecordOverhead) return false;
    record.resize(size_t(size));
    // Records have a fixed size, so frame 3 starts at first_record + 2 × record_size.
    const int64_t at = heat_.first_record + int64_t(frame - 1) * size;
    if (file_.Read_At(at, record.data(), size) != size) return false;
    const uint8_t* p = record.data();
    if (!qd3::IsMark(p, "RGBS") || qd3::GetI16(p + 42) != 1) return false;
    const int32_t room = qd3::GetI32(p + 44);
    const int32_t jpeg = qd3::GetI32(p + 30);
    // The JPEG length must lie within `room`, and `room` must lie within the record past its
    // overhead.
    if (room <= 0 || room > size - qd3::kRecordOverhead || jpeg <= 0 || jpeg > room) return false;
    // The bytes are kept so that Take can compare them with the reader's JPEG.
    slot.jpeg.assign(p + qd3::kAreaOffset, p + qd3::kAreaOffset + jpeg);
    slot.jpeg_size = jpeg;
    cDIBSection& pic = *slot.picture;
    return codec.Decode_Quietly(slot.jpeg.data(), jpeg, pic.DIBSectionBitsPtr(), pic.Width(),
                                pic.Height(), pic.BytesPerScanLine(), true);
  } catch (...) {
    return false;
  }
}

void Decode_Ahead::Run_Job(std::unique_lock<std::mutex>& lock, Slot& slot, int32_t frame,
                           bool here) {
  using Clock = std::chrono::steady_clock;
  slot.started = Clock::now();
  // Unlocked while decoding; the slot is in kWork, so neither Free_Slot nor Take touches it
  // meanwhile.
  lock.unlock();
  const bool ok = here ? Decode(slot, frame, *here_codec_, here_record_)
                       : Decode(slot, frame, *worker_codec_, worker_record_);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - slot.started).count();
  lock.lock();
  double& average = here ? here_ms_ : thread_ms_;
  // The first sample is taken as is, then each new one weighs 0.2: averages 10 ms and a 20 ms
  // decode give 12 ms.
  average = average == 0 ? ms : 0.8 * average + 0.2 * ms;
  ++(here ? tally_.helped : tally_.by_thread);
  slot.state = ok ? State::kReady : State::kFailed;
  changed_.notify_all();
}

void Decode_Ahead::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    int32_t frame = 0;
    if (Slot* slot = Next_Job(frame))
      Run_Job(lock, *slot, frame, false);
    else
      changed_.wait(lock);
  }
}

bool Decode_Ahead::Take(int32_t frame, const uint8_t* jpeg, int32_t size, cDIBSection& picture) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Searched again on every pass, since slots may change while the lock was released.
    auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) {
      return s.frame == frame && s.state != State::kFree;
    });
    // No slot holding the frame means nothing was decoded ahead; the caller decodes it.
    if (frame <= 0 || it == slots_.end()) return false;
    Slot& s = *it;
    if (s.state == State::kWork) {
      // Rather than idle, decode the next wanted frame here meanwhile.
      int32_t other = 0;
      if (Slot* help = Next_Job(other)) {
        Run_Job(lock, *help, other, true);
        continue;
      }
      // A thread slower than this one (a busy core) is not waited for.
      using Clock = std::chrono::steady_clock;
      const double elapsed =
          std::chrono::duration<double, std::milli>(Clock::now() - s.started).count();
      // The worker's remaining time is estimated from its average. With thread_ms_ 30, 5 ms
      // elapsed and here_ms_ 12, 25 > 12 and it gives up.
      const double remaining = std::max(0.0, thread_ms_ - elapsed);
      if (here_ms_ > 0 && remaining > here_ms_) {
        ++tally_.gave_up;
        return false;
      }
      const auto t0 = Clock::now();
      const auto limit =
          t0 + std::chrono::duration<double, std::milli>(remaining + here_ms_ / 2 + 1);
      bool done = true;
      if (here_ms_ > 0)
        done = changed_.wait_until(lock, limit, [&] { return s.state != State::kWork; });
      else
        changed_.wait(lock);
      tally_.waited_ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      if (!done) {
        ++tally_.gave_up;
        return false;
      }
      continue;
    }
    // A ready slot whose JPEG differs from the caller's bytes, and any failed slot, is freed
    // without a swap and gives false.
    const bool same = s.state == State::kReady && s.jpeg_size == size && jpeg &&
                      std::memcmp(s.jpeg.data(), jpeg, size_t(size)) == 0;
    const bool swapped = same && picture.Swap_Pixels(*s.picture);
    // After a swap the slot's picture holds the reader's old pixels, to be decoded over later.
    s.state = State::kFree;
    s.frame = 0;
    if (swapped) {
      ++taken_;
      Got(frame);
    }
    return swapped;
  }
}

bool Decode_Ahead::Decode_Into_Spare(int32_t frame, const uint8_t* jpeg, int32_t size,
                                     cDIBSection& picture) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (quit_ || picture.Width() <= 0 || picture.Height() <= 0) return false;
  if (!Resize(lock, picture.Width(), picture.Height())) return false;
  Slot* s = Free_Slot();
  if (!s) {
    // With no spare, asks for one picture more than the slots now have, still bounded by kSlots
    // and kSlotBytes.
    Make_Slots(1 + int(std::count_if(slots_.begin(), slots_.end(),
                                     [](const Slot& slot) { return slot.picture != nullptr; })));
    s = Free_Slot();
  }
  if (!s) return false;
  // Marked with its frame while it is decoded, so the thread passes over it.
  s->state = State::kWork;
  s->frame = frame;
  s->started = std::chrono::steady_clock::now();
  lock.unlock();
  cDIBSection& pic = *s->picture;
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  const bool ok = here_codec_->Decode_Quietly(jpeg, size, pic.DIBSectionBitsPtr(), pic.Width(),
                                              pic.Height(), pic.BytesPerScanLine(), true);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  lock.lock();
  // Only the reader's average changes; the tally does not count these decodes.
  here_ms_ = here_ms_ == 0 ? ms : 0.8 * here_ms_ + 0.2 * ms;
  // A failed decode went into the slot's picture, so `picture` stays unchanged.
  const bool swapped = ok && picture.Swap_Pixels(pic);
  s->state = State::kFree;
  s->frame = 0;
  if (swapped) Got(frame);
  changed_.notify_all();
  return swapped;
}

}  // namespace kvvf
