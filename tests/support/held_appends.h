#pragma once
// A disk whose appends (the logs' writes) wait while it is held, as on a
// frozen file system, at the latest until `seconds` have passed, so a test
// that finds the program waiting for it fails rather than hangs. Positioned
// writes and syncs go through. Installs itself while it lives.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/disk.h"

namespace kvtest {

class Held_Appends : public kv::Disk {
 public:
  explicit Held_Appends(int seconds) {
    kv::SetDisk(this);
    watchdog_ = std::thread([this, seconds] {
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return ending_; });
      held_ = false;
      changed_.notify_all();
    });
  }
  // What was handed to the writers is written before the disk goes.
  ~Held_Appends() override {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
      held_ = false;
    }
    changed_.notify_all();
    watchdog_.join();
    kv::SetDisk(nullptr);
  }
  Held_Appends(const Held_Appends&) = delete;
  Held_Appends& operator=(const Held_Appends&) = delete;

  ssize_t Pwrite(int fd, const void* data, size_t size, int64_t offset) override {
    return ::pwrite(fd, data, size, static_cast<off_t>(offset));
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    {
      std::unique_lock lock(mutex_);
      ++waiting_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return !held_; });
      --waiting_;
    }
    return ::write(fd, data, size);
  }

  // Still held: nobody waited for it until the watchdog let it go.
  bool Held() const {
    std::lock_guard lock(mutex_);
    return held_;
  }
  void Let_Go() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }
  // Until an append waits on the disk (false: none came while it was held).
  bool Wait_For_A_Writer() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_ > 0 || !held_; });
    return waiting_ > 0;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = true;
  bool ending_ = false;
  int waiting_ = 0;
  std::thread watchdog_;
};

}  // namespace kvtest
