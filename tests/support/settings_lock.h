#pragma once
// The settings file's update lock held by someone else, as another program
// writing the file holds it (or a disk that stalls the save): every save
// waits until it is let go, at the latest after `seconds`, so a test that
// finds the program waiting for it fails rather than hangs.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kvtest {

class Settings_Lock {
 public:
  Settings_Lock(const QString& path, int seconds)
      : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0) held_ = true;
    watchdog_ = std::thread([this, seconds] {
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return let_go_; });
      Release();
    });
  }
  ~Settings_Lock() {
    Let_Go();
    watchdog_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  Settings_Lock(const Settings_Lock&) = delete;
  Settings_Lock& operator=(const Settings_Lock&) = delete;

  // Still held: nobody waited for it until the watchdog let it go.
  bool Held() const { return held_.load(); }
  void Let_Go() {
    {
      std::lock_guard lock(mutex_);
      let_go_ = true;
    }
    changed_.notify_all();
  }

 private:
  void Release() {
    if (held_.exchange(false)) ::flock(fd_, LOCK_UN);
  }
  int fd_;
  std::atomic<bool> held_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool let_go_ = false;
  std::thread watchdog_;
};

}  // namespace kvtest
