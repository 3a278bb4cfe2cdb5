#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kv {
namespace {

QString SystemError(int err) {
  return QString::fromLocal8Bit(std::strerror(err));
}

// The file a save replaces: the link stays a link and its target changes.
QString FinalPath(const QString& path) {
  QString p = path;
  for (int hops = 0; hops < 40 && QFileInfo(p).isSymLink(); ++hops)
    p = QFileInfo(p).symLinkTarget();
  return p;
}

bool WriteAll(int fd, const QByteArray& data) {
  const char* at = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    left -= n;
  }
  return true;
}

// The file a save writes beside its target is named after it: ".tmp" and
// seven letters or digits, always seven, so that a name that fits once fits
// every time.
const QString kTempMark = QStringLiteral(".tmp");
constexpr int kTempTail = 7;  // a 32-bit number in base 36
const QString kBackupSuffix = QStringLiteral(".bak");

QByteArray TempName(const QByteArray& target) {
  return target + kTempMark.toLatin1() +
         QByteArray::number(QRandomGenerator::global()->generate(), 36)
             .rightJustified(kTempTail, '0');
}

// Seconds after which an empty file of ours beside the target belongs to no
// save running now: a save writes its file at once.
constexpr int kStaleTempSeconds = 60;

// A save that was killed between making its file beside the target and
// writing it left that file empty; the next save of the target removes it.
void RemoveStaleTemps(const QString& final_path) {
  const QFileInfo target(final_path);
  const QString prefix = target.fileName() + kTempMark;
  const QDateTime old = QDateTime::currentDateTime().addSecs(-kStaleTempSeconds);
  const QDir folder = target.absoluteDir();
  for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
    const QString name = f.fileName();
    if (!name.startsWith(prefix) || f.isSymLink() || f.size() != 0 || f.lastModified() > old)
      continue;
    const QString tail = name.mid(prefix.size());
    const bool ours = !tail.isEmpty() && tail.size() <= kTempTail &&
                      std::all_of(tail.begin(), tail.end(), [](QChar c) {
                        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
                      });
    if (ours) QFile::remove(f.filePath());
  }
}

// Creates a new file beside target, readable by its owner only until the
// old file's mode is copied onto it; a new file gets the usual mode.
int CreateBeside(const QByteArray& target, bool replacing, QByteArray* temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = TempName(target);
    const int fd =
        ::open(temp->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void SyncFolder(const QString& file) {
  const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Root passes every access check, so the mode bits are read as well.
bool GrantsNoWrite(mode_t mode) {
  return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

bool AtomicWriteKeepingBackup(const QString& path, const QByteArray& data, QString* error) {
  // Told before a backup is made that could not be followed by the save.
  if (const QString read_only = ReadOnlyFolderOf(FinalPath(path)); !read_only.isEmpty()) {
    if (error) *error = QStringLiteral("%1 could not be written: %2").arg(path, read_only);
    return false;
  }
  if (QFileInfo::exists(path)) {
    QFile old(path);
    if (!old.open(QIODevice::ReadOnly)) {
      if (error)
        *error =
            QStringLiteral("%1 could not be read for its backup: %2").arg(path, old.errorString());
      return false;
    }
    QString why;
    if (!AtomicWriteFile(path + kBackupSuffix, old.readAll(), &why)) {
      if (error)
        *error = QStringLiteral("The backup of %1 could not be written: %2").arg(path, why);
      return false;
    }
  }
  QString why;
  if (AtomicWriteFile(path, data, &why)) return true;
  if (error) *error = QStringLiteral("%1 could not be written: %2").arg(path, why);
  return false;
}

qsizetype LongestSaveNameBytes(const QString& name, bool keeping_backup) {
  const QString longest =
      name + (keeping_backup ? kBackupSuffix : QString()) + kTempMark + QString(kTempTail, u'0');
  return QFile::encodeName(longest).size();
}

bool IsReadOnlyFile(const QString& path) {
  const QByteArray name = QFile::encodeName(FinalPath(path));
  struct stat st = {};
  if (::stat(name.constData(), &st) != 0) return false;
  return GrantsNoWrite(st.st_mode) || ::access(name.constData(), W_OK) != 0;
}

QString ReadOnlyFolderOf(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!IsReadOnlyFile(folder)) return {};
  return QStringLiteral("the folder %1 is read-only").arg(folder);
}

bool AtomicWriteFile(const QString& path, const QByteArray& data, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const QString final_path = FinalPath(path);
  const QByteArray target = QFile::encodeName(final_path);
  struct stat old = {};
  const bool replacing = ::stat(target.constData(), &old) == 0;
  if (replacing) {
    if (!S_ISREG(old.st_mode)) return fail(QStringLiteral("not a regular file"));
    if (GrantsNoWrite(old.st_mode)) return fail(QStringLiteral("the file is read-only"));
    if (::access(target.constData(), W_OK) != 0) return fail(SystemError(errno));
  } else if (errno != ENOENT) {
    return fail(SystemError(errno));
  }
  // A folder that grants write permission to nobody is read-only for root
  // too, as such a file is: nothing is saved into it.
  if (const QString read_only = ReadOnlyFolderOf(final_path); !read_only.isEmpty())
    return fail(read_only);

  RemoveStaleTemps(final_path);
  QByteArray temp;
  const int fd = CreateBeside(target, replacing, &temp);
  if (fd < 0) return fail(SystemError(errno));
  int err = 0;
  if (!WriteAll(fd, data)) err = errno ? errno : EIO;
  if (!err && replacing) {
    // Owner first: a change of owner may clear set-id bits that the mode restores.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
      (void)::fchown(fd, old.st_uid, old.st_gid);  // allowed for root only; best effort
    if (::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(temp.constData(), target.constData()) != 0) err = errno;
  if (err) {
    ::unlink(temp.constData());
    return fail(SystemError(err));
  }
  SyncFolder(final_path);
  return true;
}

FileUpdateLock::FileUpdateLock(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  for (;;) {
    fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0 && errno == ENOENT) {
      // Nothing is created in a folder that is read-only for everyone, not
      // even the file to lock.
      if (const QString read_only = ReadOnlyFolderOf(FinalPath(path)); !read_only.isEmpty()) {
        error_ = read_only;
        return;
      }
      fd_ = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    }
    if (fd_ < 0) break;
    int r;
    do r = ::flock(fd_, LOCK_EX);
    while (r != 0 && errno == EINTR);
    if (r != 0) break;
    // An atomic save may have replaced the file while this one waited; the
    // lock then guards the old copy and is taken again on the new one.
    struct stat held = {}, now = {};
    if (::fstat(fd_, &held) == 0 && ::stat(name.constData(), &now) == 0 &&
        held.st_dev == now.st_dev && held.st_ino == now.st_ino)
      return;
    ::close(fd_);
  }
  error_ = SystemError(errno);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

FileUpdateLock::~FileUpdateLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace kv
