#pragma once
// A file opened for binary reading and writing, with 64-bit positions. All
// writes are positioned (pwrite, through the disk seam), so a write is one
// system call and the header rewrite never disturbs the append position.
// A failed call throws an error carrying the program's file error number
// for the errno it met: 53 file not found, 61 disk full, 75 no access.
//
// A file opened with its writes queued hands them, its syncs and its close
// to the writer thread (Write_Behind) and goes on at once; its length and
// what it reads are then what the queued writes make them (also those an
// earlier handle queued for the same file), and a failure waits in the file
// until it is taken. Any other open first waits for writes still queued for
// the file.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "videofile/write_behind.h"

namespace kv {

class BinaryFile {
 public:
  enum class Mode {
    kOpenExisting,  // the file must exist
    kOpenOrCreate,  // created empty when missing, content kept otherwise
    kCreateNew,     // refused (58) when a file of that name exists
    kOpenReadOnly,  // the file must exist; every write is refused (75)
  };

  BinaryFile() = default;
  ~BinaryFile();
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  void Open(const QString& path, Mode mode);
  void Close();
  bool Is_Open() const { return m_Fd >= 0; }

  // Whether the files opened from now on (not read-only) queue their writes;
  // a failure is also given to `on_failure` on the writer's thread.
  void Queue_Writes(bool on, std::function<void(const Write_Failure&)> on_failure = {});
  bool Queued() const { return m_Queued != nullptr; }
  // The writer takes `size` more bytes now (always true when not queued).
  bool Has_Room(int64_t size) const;
  bool Write_Failed() const { return m_Queued && m_Queued->Failed(); }
  // A queued write's failure, once all that was queued before it is done;
  // the length is then what the disk holds.
  std::optional<Write_Failure> Take_Write_Failure();
  bool Read_Only() const { return m_Read_Only; }
  // The length of the file at `path` once the writes queued for it are
  // done, without waiting for them; raises as Open does.
  static int64_t Length_When_Written(const QString& path);
  // Runs `done` once all that was queued for the file at `path` (under any
  // handle) is on the disk: on the writer's thread, or at once when nothing
  // is queued. Raises as Open does.
  static void When_Written(const QString& path, std::function<void()> done);
  // Runs `done` once what this file queued so far is done, with the failure
  // that holds the file then (none: it is on the disk); on the writer's
  // thread, or at once for a file whose writes are not queued.
  void When_Written(std::function<void(std::optional<Write_Failure>)> done);
  // True when the last Open made the file (it did not exist before).
  bool Created() const { return m_Created; }

  // Where the open file stands against the path it was opened by: still the
  // file the path names; away from it, with a name elsewhere (the path names
  // another file or none: its folder renamed, its disk unmounted); or with no
  // name left (deleted). A path that cannot be looked at for another reason
  // counts as the file's own.
  enum class Place { At_Path, Elsewhere, Unlinked };
  Place Where() const;

  // Current position, 0-based.
  int64_t Pos() const { return m_Pos; }
  void Seek(int64_t pos) { m_Pos = pos; }
  int64_t Length() const;

  // Writes at the current position and moves past what was written.
  void Write(const void* data, int64_t size);
  // Writes at the offset; the current position does not move. A queued
  // write the bound applies to is refused (57) while the queue is full.
  void Write_At(int64_t offset, const void* data, int64_t size,
                Queue_Bound bound = Queue_Bound::Applies);
  // Cuts the file to length bytes (or extends it with zero bytes).
  void Truncate(int64_t length);
  // Reads up to size bytes at the offset; returns the count read.
  int64_t Read_At(int64_t offset, void* data, int64_t size) const;
  // Data reaches the disk (file data, not necessarily the metadata).
  void Sync();

 private:
  int m_Fd = -1;
  bool m_Queue_Wanted = false;
  std::function<void(const Write_Failure&)> m_On_Failure;
  std::shared_ptr<Queued_File> m_Queued;
  int64_t m_Queued_Length = 0;
  bool m_Read_Only = false;
  bool m_Created = false;
  int64_t m_Pos = 0;
  QString m_Path;
};

// Raises the vb::Error that matches a C errno for an operation on a path.
[[noreturn]] void Raise_File_Error(int err, const QString& path);

// Small file numbers naming open files, 1..511, as callers know them.
int16_t Free_File_Number();
void Release_File_Number(int16_t number);

}  // namespace kv
