#pragma once
// A disk that can be held: while held, every positioned write and sync
// waits until it is let go (a disk busy flushing, a stalled USB stick) or
// let through one call at a time; appends such as the event log's go
// through. It keeps the order of what reached it, can stall for ever in the
// middle of one record (the program is then killed there), fail one write,
// or die as a killed program does: what reaches it afterwards is dropped.
// Installs itself while it lives.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/disk.h"

namespace kvtest {

class SlowDisk : public kv::Disk {
 public:
  struct Call {
    bool sync = false;
    int64_t offset = 0;
    size_t size = 0;
  };

  SlowDisk() { kv::SetDisk(this); }
  // The writer finishes what it holds on this disk before it goes.
  ~SlowDisk() override {
    Let_Go();
    kv::SetDisk(nullptr);
  }
  SlowDisk(const SlowDisk&) = delete;
  SlowDisk& operator=(const SlowDisk&) = delete;

  void Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void Let_Go() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }
  // While held, the next `calls` writes and syncs go through, in order.
  void Let_Through(int calls) {
    {
      std::lock_guard lock(mutex_);
      through_ += calls;
    }
    changed_.notify_all();
  }
  // The program is killed here: nothing that reaches the disk from now on,
  // or waits on it, is written; the calls return as if it had been.
  void Die() {
    {
      std::lock_guard lock(mutex_);
      dead_ = true;
    }
    changed_.notify_all();
  }
  // Syncs alone wait while held; writes go through.
  void Hold_Syncs_Only(bool only) {
    std::lock_guard lock(mutex_);
    syncs_only_ = only;
  }
  // The write that starts at `offset` puts down half its bytes, then never
  // returns.
  void Stall_For_Ever_At(int64_t offset) {
    std::lock_guard lock(mutex_);
    stall_at_ = offset;
  }
  // The write that starts at `offset` fails as a disk that cannot take it
  // (`error`: EIO, ENOSPC for a full one).
  void Fail_At(int64_t offset, int error = EIO) {
    std::lock_guard lock(mutex_);
    fail_at_ = offset;
    fail_error_ = error;
  }
  // Calls that have come in (some may still wait) and that have returned.
  int Entered() const {
    std::lock_guard lock(mutex_);
    return entered_;
  }
  int Finished() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(calls_.size());
  }
  std::vector<Call> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  ssize_t Pwrite(int fd, const void* data, size_t size, int64_t offset) override {
    if (Stalls(offset)) {
      (void)::pwrite(fd, data, size / 2, static_cast<off_t>(offset));
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    if (!Wait(false)) return static_cast<ssize_t>(size);
    if (Fails(offset)) {
      std::lock_guard lock(mutex_);
      errno = fail_error_;
      return -1;
    }
    const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    Done({false, offset, size});
    return n;
  }
  ssize_t Write(int fd, const void* data, size_t size) override { return ::write(fd, data, size); }
  int Sync(int fd) override {
    if (!Wait(true)) return 0;
    const int rc = ::fdatasync(fd);
    Done({true, 0, 0});
    return rc;
  }

 private:
  bool Stalls(int64_t offset) {
    std::lock_guard lock(mutex_);
    return stall_at_ >= 0 && offset == stall_at_;
  }
  bool Fails(int64_t offset) {
    std::lock_guard lock(mutex_);
    return fail_at_ >= 0 && offset == fail_at_;
  }
  // False when the disk died: the call is dropped.
  bool Wait(bool sync) {
    std::unique_lock lock(mutex_);
    ++entered_;
    changed_.wait(lock, [&] { return dead_ || !held_ || through_ > 0 || (syncs_only_ && !sync); });
    if (dead_) return false;
    if (held_ && !(syncs_only_ && !sync)) --through_;
    return true;
  }
  void Done(const Call& call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool syncs_only_ = false;
  bool dead_ = false;
  int through_ = 0;
  int64_t stall_at_ = -1;
  int64_t fail_at_ = -1;
  int fail_error_ = EIO;
  int entered_ = 0;
  std::vector<Call> calls_;
};

// Lets the disk go after `seconds` unless it goes first: a test that finds
// its caller waiting on a held disk fails rather than hangs. Declare it after
// the disk.
class Let_Go_Later {
 public:
  Let_Go_Later(SlowDisk& disk, int seconds)
      : thread_([this, &disk, seconds] {
          std::unique_lock lock(mutex_);
          if (!gone_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; }))
            disk.Let_Go();
        }) {}
  ~Let_Go_Later() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    gone_.notify_all();
    thread_.join();
  }
  Let_Go_Later(const Let_Go_Later&) = delete;
  Let_Go_Later& operator=(const Let_Go_Later&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable gone_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace kvtest
