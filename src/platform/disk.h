#pragma once
// File writes as the disk takes them. The real disk hands every call to the
// system; a test installs one that fills up after a number of bytes, so the
// paths of a full disk are reached without a full file system.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

class Disk {
 public:
  virtual ~Disk() = default;
  // As pwrite(2) and write(2): the bytes written, or -1 with errno set.
  virtual ssize_t Pwrite(int fd, const void* data, size_t size, int64_t offset) = 0;
  virtual ssize_t Write(int fd, const void* data, size_t size) = 0;
  // Bytes still free for the file system that holds `path`; -1 when it
  // cannot be told.
  virtual int64_t Free_Bytes(const std::string& path);
};

Disk& SystemDisk();
void SetDisk(Disk* disk);  // nullptr restores the real disk

}  // namespace kv
