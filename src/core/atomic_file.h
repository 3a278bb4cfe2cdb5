#pragma once
// Whole-file saves: the new content is written beside the file, synced, and
// renamed over it, so a crash leaves either the old or the new file. An
// empty file of that kind left by a save killed before it wrote goes at the
// next save of the same file, once it is a minute old. The new
// file keeps the old one's mode (and its owner where the process may set it).
// A file that grants write permission to nobody is read-only for every user,
// root included, and is never replaced; a folder that grants write
// permission to nobody is read-only the same way, and no file is saved into
// it.
#include <QByteArray>
#include <QString>

namespace kv {

// False on failure, with the reason in *error when given; the old file is then
// unchanged. A link is followed: its target gets the new content.
bool AtomicWriteFile(const QString& path, const QByteArray& data, QString* error = nullptr);

// AtomicWriteFile after the file's present content was saved, the same way,
// as "<path>.bak": a save that turns out wrong can be taken back by hand.
// Nothing is written when the backup cannot be made. The error names the file.
bool AtomicWriteKeepingBackup(const QString& path, const QByteArray& data,
                              QString* error = nullptr);

// The longest file name, in bytes as the file system takes them, among the
// files a save of the file named `name` writes: the file beside it that
// becomes the new content, and with keeping_backup also the backup's. A
// name the program makes must leave room for these.
qsizetype LongestSaveNameBytes(const QString& name, bool keeping_backup);

// True when the file exists and may not be written: no write permission for
// anyone (read-only for root too, as above) or none for this process.
bool IsReadOnlyFile(const QString& path);
// Why no file may be saved into, or moved in or out of, the folder holding
// `path`: the folder is read-only as IsReadOnlyFile tells it. Empty when it
// may.
QString ReadOnlyFolderOf(const QString& path);

// An exclusive advisory lock for one read-modify-write of the file at path,
// held until destroyed. It follows the file across atomic saves, so writers
// that each take it (in any process) never lose one another's changes. A
// missing file is created empty to have something to lock, unless its folder
// is read-only as ReadOnlyFolderOf tells it: then nothing is created and the
// lock is not held.
class FileUpdateLock {
 public:
  explicit FileUpdateLock(const QString& path);
  ~FileUpdateLock();
  FileUpdateLock(const FileUpdateLock&) = delete;
  FileUpdateLock& operator=(const FileUpdateLock&) = delete;

  bool Held() const { return fd_ >= 0; }
  // Why the lock could not be taken.
  QString Error() const { return error_; }

 private:
  int fd_ = -1;
  QString error_;
};

}  // namespace kv
