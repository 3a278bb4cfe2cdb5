#pragma once
// File writes as the disk takes them. The real disk hands every call to the
// system; a test installs one that fills up after a number of bytes, or one
// that stalls, so the paths of a full or slow disk are reached without one.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kv {

class Disk {
 public:
  virtual ~Disk() = default;
  // As pwrite(2) and write(2): the bytes written, or -1 with errno set.
  virtual ssize_t Pwrite(int fd, const void* data, size_t size, int64_t offset) = 0;
  virtual ssize_t Write(int fd, const void* data, size_t size) = 0;
  // As fdatasync(2): 0, or -1 with errno set.
  virtual int Sync(int fd);
  // Bytes still free for the file system that holds `path`; -1 when it
  // cannot be told.
  virtual int64_t Free_Bytes(const std::string& path);
};

// Safe from any thread; a disk installed while files are written from
// another thread takes their next call.
Disk& SystemDisk();
// nullptr restores the real disk, and returns only once what was handed to
// a writer thread before is done: the disk it replaces is called no more
// and may go.
void SetDisk(Disk* disk);
// What SetDisk(nullptr) waits for: each writer thread's queue, the records'
// and the logs'. Empty: nothing.
enum class Disk_Writer { Records, Logs };
void SetDiskWritersWait(std::function<void()> wait, Disk_Writer writer = Disk_Writer::Records);

}  // namespace kv
