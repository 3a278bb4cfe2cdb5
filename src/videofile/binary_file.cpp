#include "videofile/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bitset>
#include <cerrno>
#include <cstring>

#include "core/vb.h"

namespace kv {

void Raise_File_Error(int err, const QString& path) {
  int number = 57;  // device I/O error
  switch (err) {
    case ENOENT:
      number = vb::kFileNotFound;
      break;
    case ENOTDIR:
      number = vb::kPathNotFound;
      break;
    case EEXIST:
      number = 58;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      number = vb::kFileAccess;
      break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      number = 61;
      break;
    case EMFILE:
    case ENFILE:
      number = 67;
      break;
    case EBADF:
      number = vb::kBadFileName;
      break;
    default:
      break;
  }
  vb::Raise(number, vb::Describe(number) + QStringLiteral(": ") + path + QStringLiteral(" (") +
                        QString::fromLocal8Bit(std::strerror(err)) + u')');
}

BinaryFile::~BinaryFile() {
  if (m_Fd >= 0) ::close(m_Fd);
}

void BinaryFile::Open(const QString& path, Mode mode) {
  Close();
  int flags = O_RDWR | O_CLOEXEC;
  if (mode == Mode::kOpenOrCreate) flags |= O_CREAT;
  if (mode == Mode::kCreateNew) flags |= O_CREAT | O_EXCL;
  if (mode == Mode::kOpenReadOnly) flags = O_RDONLY | O_CLOEXEC;
  const QByteArray name = path.toLocal8Bit();
  int fd;
  do {
    fd = ::open(name.constData(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Raise_File_Error(errno, path);
  m_Fd = fd;
  m_Read_Only = mode == Mode::kOpenReadOnly;
  m_Pos = 0;
  m_Path = path;
}

void BinaryFile::Close() {
  if (m_Fd < 0) return;
  const int fd = m_Fd;
  m_Fd = -1;
  m_Pos = 0;
  if (::close(fd) != 0 && errno != EINTR) Raise_File_Error(errno, m_Path);
}

int64_t BinaryFile::Length() const {
  if (m_Fd < 0) vb::Raise(vb::kBadFileName, vb::Describe(vb::kBadFileName));
  struct stat st {};
  if (::fstat(m_Fd, &st) != 0) Raise_File_Error(errno, m_Path);
  return static_cast<int64_t>(st.st_size);
}

void BinaryFile::Write(const void* data, int64_t size) {
  Write_At(m_Pos, data, size);
  m_Pos += size;
}

void BinaryFile::Write_At(int64_t offset, const void* data, int64_t size) {
  if (m_Fd < 0) vb::Raise(vb::kBadFileName, vb::Describe(vb::kBadFileName));
  if (m_Read_Only) vb::Raise(vb::kFileAccess, QStringLiteral("File is Read Only! ") + m_Path);
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(m_Fd, p, static_cast<size_t>(size), offset);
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

int64_t BinaryFile::Read_At(int64_t offset, void* data, int64_t size) const {
  if (m_Fd < 0) vb::Raise(vb::kBadFileName, vb::Describe(vb::kBadFileName));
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
  if (::fdatasync(m_Fd) != 0 && errno != EINVAL) Raise_File_Error(errno, m_Path);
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
