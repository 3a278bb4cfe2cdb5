#pragma once
// A disk that fills up: new bytes reach the real file until `room` of them
// have been written, the write that crosses it puts down what still fits,
// and every later write fails with ENOSPC until the test makes room again.
// Writing over bytes a file already has takes no room, as on a real disk.
// Installs itself on construction and restores the real disk on destruction.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/disk.h"

namespace kvtest {

class FillingDisk : public kv::Disk {
 public:
  explicit FillingDisk(int64_t room_bytes) : room(room_bytes) { kv::SetDisk(this); }
  ~FillingDisk() override { kv::SetDisk(nullptr); }
  FillingDisk(const FillingDisk&) = delete;
  FillingDisk& operator=(const FillingDisk&) = delete;

  ssize_t Pwrite(int fd, const void* data, size_t size, int64_t offset) override {
    struct stat st {};
    const int64_t inside =
        ::fstat(fd, &st) == 0 ? std::clamp<int64_t>(st.st_size - offset, 0, size) : 0;
    const int64_t n = inside + Allowed(size - inside);
    if (n == 0 && size > 0) return Full();
    const ssize_t done = ::pwrite(fd, data, static_cast<size_t>(n), static_cast<off_t>(offset));
    if (done > inside) room -= done - inside;
    return done;
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    const int64_t n = Allowed(size);
    if (n == 0 && size > 0) return Full();
    const ssize_t done = ::write(fd, data, static_cast<size_t>(n));
    if (done > 0) room -= done;
    return done;
  }

  int64_t Free_Bytes(const std::string&) override { return std::max<int64_t>(room, 0); }

  int64_t room;         // new bytes the disk still takes
  int64_t refused = 0;  // write calls refused for want of room

 private:
  int64_t Allowed(int64_t size) const { return std::clamp<int64_t>(room, 0, size); }
  ssize_t Full() {
    ++refused;
    errno = ENOSPC;
    return -1;
  }
};

}  // namespace kvtest
