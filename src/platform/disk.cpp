/*
 * Routes file writes through a replaceable Disk: SystemDisk returns the installed disk or the real
 * system calls, and SetDisk(nullptr) runs the registered writer waits before it returns.
 */
#include "platform/disk.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <utility>

namespace kv {
namespace {

class RealDisk final : public Disk {
 public:
  ssize_t Pwrite(int fd, const void* data, size_t size, int64_t offset) override {
    return ::pwrite(fd, data, size, static_cast<off_t>(offset));
  }
  ssize_t Write(int fd, const void* data, size_t size) override { return ::write(fd, data, size); }
};

std::atomic<Disk*> g_disk{nullptr};
std::mutex g_writers_mutex;
std::function<void()> g_writers_wait[2];

}  // namespace

int64_t Disk::Free_Bytes(const std::string& path) {
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return -1;
  // Blocks free to unprivileged users times the fragment size: 1000 blocks of 4096 bytes give
  // 4,096,000.
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

int Disk::Sync(int fd) {
  return ::fdatasync(fd);
}

Disk& SystemDisk() {
  static RealDisk real;
  Disk* installed = g_disk.load();
  return installed ? *installed : real;
}

void SetDisk(Disk* disk) {
  g_disk = disk;
  if (disk) return;
  for (const std::function<void()>& slot : g_writers_wait) {
    std::function<void()> wait;
    {
      std::lock_guard lock(g_writers_mutex);
      // The wait is copied and then called outside the lock, so a writer can register or clear its
      // wait meanwhile.
      wait = slot;
    }
    if (wait) wait();
  }
}

void SetDiskWritersWait(std::function<void()> wait, Disk_Writer writer) {
  std::lock_guard lock(g_writers_mutex);
  g_writers_wait[static_cast<int>(writer)] = std::move(wait);
}

}  // namespace kv
