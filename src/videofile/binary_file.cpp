#include "videofile/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstring>

#include "core/vb.h"
#include "platform/disk.h"

namespace kv {

void Raise_File_Error(int err, const QString& path) {
  const int number = vb::File_Error_Number(err);
  const QString cause = QString::fromLocal8Bit(std::strerror(err));
  // The catch-all number names no cause: the operating system's own words come first
  // ("File name too long"), not after a path that may fill the message.
  if (number == vb::kDeviceIO)
    vb::Raise(number,
              cause + QStringLiteral(" (") + vb::Describe(number) + QStringLiteral("): ") + path);
  vb::Raise(number, vb::Describe(number) + QStringLiteral(": ") + path + QStringLiteral(" (") +
                        cause + u')');
}

namespace {

// As open(2), again where a signal broke it off, and without O_NOATIME
// where the file is another user's.
int Open_Fd(const QString& path, int flags) {
  const QByteArray name = path.toLocal8Bit();
  int fd;
  do {
    fd = ::open(name.constData(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == EPERM && (flags & O_NOATIME)) return Open_Fd(path, flags & ~O_NOATIME);
  return fd;
}

}  // namespace

BinaryFile::~BinaryFile() {
  if (m_Queued)
    Write_Behind::Instance().Close(m_Queued);
  else if (m_Fd >= 0)
    ::close(m_Fd);
}

void BinaryFile::Queue_Writes(bool on, std::function<void(const Write_Failure&)> on_failure) {
  m_Queue_Wanted = on;
  m_On_Failure = on ? std::move(on_failure) : nullptr;
}

bool BinaryFile::Has_Room(int64_t size) const {
  return !m_Queued || Write_Behind::Instance().Has_Room(size);
}

std::optional<Write_Failure> BinaryFile::Take_Write_Failure() {
  if (!m_Queued) return std::nullopt;
  std::optional<Write_Failure> failure = Write_Behind::Instance().Take_Failure(*m_Queued);
  if (failure) m_Queued_Length = Write_Behind::Instance().Length_Through(m_Fd);
  return failure;
}

void BinaryFile::Open(const QString& path, Mode mode) {
  Close();
  int flags = O_RDWR | O_CLOEXEC;
  if (mode == Mode::kCreateNew) flags |= O_CREAT | O_EXCL;
  if (mode == Mode::kOpenReadOnly) flags = O_RDONLY | O_CLOEXEC;
  // A file whose writes are queued is read on the caller's thread: a read
  // that had to note its access time would wait for a disk that takes no
  // writes (frozen, stalled).
  if (m_Queue_Wanted && mode != Mode::kOpenReadOnly) flags |= O_NOATIME;
  // Created exclusively first, so the object knows whether the file is its own.
  int fd = Open_Fd(path, mode == Mode::kOpenOrCreate ? flags | O_CREAT | O_EXCL : flags);
  bool created = fd >= 0 && (mode == Mode::kCreateNew || mode == Mode::kOpenOrCreate);
  if (fd < 0 && errno == EEXIST && mode == Mode::kOpenOrCreate) {
    fd = Open_Fd(path, flags);
    created = false;
  }
  if (fd < 0) Raise_File_Error(errno, path);
  m_Fd = fd;
  m_Read_Only = mode == Mode::kOpenReadOnly;
  if (m_Queue_Wanted && !m_Read_Only) {
    // Its writes join those queued for the file under earlier handles, and
    // it reads the file as they will leave it: nothing waits on the disk.
    m_Queued = Write_Behind::Instance().Adopt(fd, path, m_On_Failure);
    m_Queued_Length = Write_Behind::Instance().Length_Through(fd);
  } else {
    // What an earlier handle queued for this file is on disk before it is
    // read or written here.
    Write_Behind::Instance().Wait_For_Writes_To(fd);
  }
  m_Created = created;
  m_Pos = 0;
  m_Path = path;
}

void BinaryFile::Close() {
  if (m_Fd < 0) return;
  const int fd = m_Fd;
  m_Fd = -1;
  m_Pos = 0;
  if (m_Queued) {
    // The writer closes it after the rest; what fails there is told to
    // whoever queued the writes.
    Write_Behind::Instance().Close(m_Queued);
    m_Queued.reset();
    return;
  }
  if (::close(fd) != 0 && errno != EINTR) Raise_File_Error(errno, m_Path);
}

BinaryFile::Place BinaryFile::Where() const {
  if (m_Fd < 0) return Place::At_Path;
  struct stat open {};
  if (::fstat(m_Fd, &open) != 0) return Place::At_Path;
  if (open.st_nlink == 0) return Place::Unlinked;
  struct stat named {};
  if (::stat(m_Path.toLocal8Bit().constData(), &named) != 0)
    return errno == ENOENT || errno == ENOTDIR ? Place::Elsewhere : Place::At_Path;
  return named.st_dev == open.st_dev && named.st_ino == open.st_ino ? Place::At_Path
                                                                    : Place::Elsewhere;
}

int64_t BinaryFile::Length() const {
  if (m_Fd < 0) vb::Raise(vb::kBadFileName, vb::Describe(vb::kBadFileName));
  if (m_Queued) return m_Queued_Length;
  struct stat st {};
  if (::fstat(m_Fd, &st) != 0) Raise_File_Error(errno, m_Path);
  return static_cast<int64_t>(st.st_size);
}

void BinaryFile::Write(const void* data, int64_t size) {
  Write_At(m_Pos, data, size);
  m_Pos += size;
}

void BinaryFile::Write_At(int64_t offset, const void* data, int64_t size, Queue_Bound bound) {
  if (m_Fd < 0) vb::Raise(vb::kBadFileName, vb::Describe(vb::kBadFileName));
  if (m_Read_Only) vb::Raise(vb::kFileAccess, QStringLiteral("File is Read Only! ") + m_Path);
  // No bytes leave the file as it is, wherever they were placed.
  if (size <= 0) return;
  if (m_Queued) {
    if (!Write_Behind::Instance().Write(m_Queued, offset, data, size, bound))
      vb::Raise(57, QStringLiteral("The disk does not keep up: %1 MB wait to be written to %2")
                        .arg(Write_Behind::Instance().Queued_Bytes() >> 20)
                        .arg(m_Path));
    m_Queued_Length = std::max(m_Queued_Length, offset + size);
    return;
  }
  const auto* p = static_cast<const uint8_t*>(data);
  Disk& disk = SystemDisk();
  while (size > 0) {
    const ssize_t n = disk.Pwrite(m_Fd, p, static_cast<size_t>(size), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      Raise_File_Error(errno, m_Path);
    }
    if (n == 0) Raise_File_Error(ENOSPC, m_Path);
    p += n;
    offset += n;
    size -= n;
  }
}

void BinaryFile::Truncate(int64_t length) {
  if (m_Fd < 0) vb::Raise(vb::kBadFileName, vb::Describe(vb::kBadFileName));
  if (m_Queued) {
    Write_Behind::Instance().Truncate(m_Queued, length);
    m_Queued_Length = length;
    return;
  }
  int rc;
  do {
    rc = ::ftruncate(m_Fd, static_cast<off_t>(length));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) Raise_File_Error(errno, m_Path);
}

int64_t BinaryFile::Read_At(int64_t offset, void* data, int64_t size) const {
  if (m_Fd < 0) vb::Raise(vb::kBadFileName, vb::Describe(vb::kBadFileName));
  if (m_Queued) {
    const int64_t got = Write_Behind::Instance().Read_Through(m_Fd, offset, data, size);
    if (got < 0) Raise_File_Error(errno, m_Path);
    return got;
  }
  auto* p = static_cast<uint8_t*>(data);
  int64_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(m_Fd, p + done, static_cast<size_t>(size - done), offset + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Raise_File_Error(errno, m_Path);
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

void BinaryFile::Sync() {
  if (m_Fd < 0) return;
  if (m_Queued) {
    Write_Behind::Instance().Sync(m_Queued);
    return;
  }
  if (SystemDisk().Sync(m_Fd) != 0 && errno != EINVAL) Raise_File_Error(errno, m_Path);
}

int64_t BinaryFile::Length_When_Written(const QString& path) {
  const int fd = Open_Fd(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Raise_File_Error(errno, path);
  const int64_t length = Write_Behind::Instance().Length_Through(fd);
  ::close(fd);
  return length;
}

void BinaryFile::When_Written(const QString& path, std::function<void()> done) {
  const int fd = Open_Fd(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Raise_File_Error(errno, path);
  Write_Behind::Instance().When_Written(fd, std::move(done));
  ::close(fd);
}

void BinaryFile::When_Written(std::function<void(std::optional<Write_Failure>)> done) {
  if (!done) return;
  if (m_Queued)
    Write_Behind::Instance().When_Done(m_Queued, std::move(done));
  else
    done(std::nullopt);
}

namespace {
std::bitset<512> g_Numbers_In_Use;
}

int16_t Free_File_Number() {
  for (int16_t n = 1; n < 512; ++n) {
    if (!g_Numbers_In_Use.test(static_cast<size_t>(n))) {
      g_Numbers_In_Use.set(static_cast<size_t>(n));
      return n;
    }
  }
  vb::Raise(67, QStringLiteral("Too many files"));
}

void Release_File_Number(int16_t number) {
  if (number > 0 && number < 512) g_Numbers_In_Use.reset(static_cast<size_t>(number));
}

}  // namespace kv
