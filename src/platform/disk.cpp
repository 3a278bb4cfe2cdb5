#include "platform/disk.h"

#include <unistd.h>

namespace kv {
namespace {

class RealDisk final : public Disk {
 public:
  ssize_t Pwrite(int fd, const void* data, size_t size, int64_t offset) override {
    return ::pwrite(fd, data, size, static_cast<off_t>(offset));
  }
  ssize_t Write(int fd, const void* data, size_t size) override { return ::write(fd, data, size); }
};

Disk* g_disk = nullptr;

}  // namespace

Disk& SystemDisk() {
  static RealDisk real;
  return g_disk ? *g_disk : real;
}

void SetDisk(Disk* disk) {
  g_disk = disk;
}

}  // namespace kv
