#pragma once
// Writes the caller does not wait for. A heat being recorded hands its
// records, its header rewrites, the data syncs and its close to one writer
// thread, which does them in the order given: a header never reaches the
// disk before the records it counts, and the UI thread never waits on the
// disk while frames arrive. A reader, or a writer that writes at once,
// waits for the writes still queued for a file it opens, so it never sees
// the file behind what was handed over. A file opened again with its writes
// queued (the next segment of a heat, a header change) joins the queue
// instead: what it reads is the file as the queue will leave it.
//
// A failed write is cut back to what the file held before it (a record is
// whole or not there), and nothing more is written to that file until the
// failure is taken: the records on disk stay whole and in order. Another
// handle of the file that queued writes behind it, or that was opened while
// it was queued (and so placed its writes after it), fails with it, so
// nothing is written after a hole.
//
// Records wait their turn in the order given, within the bound; a header
// change is never refused for the room records take, and it, the syncs, the
// closes and the reports of a file go before other files' records (never
// before their own file's earlier jobs): a start written into one heat does
// not wait behind the pictures another heat still has queued.
#include <sys/types.h>

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace kv {

class Queued_File;

// The first failure of a queued file.
struct Write_Failure {
  int error = 0;  // errno
  QString path;
  QString operation;  // "write", "cut", "sync" or "close"
  std::shared_ptr<Queued_File> file;
  // The job that failed: the handles that failed with it share it.
  uint64_t cause = 0;
};

// A file whose writes are queued: shared by its opener and the writer.
class Queued_File {
 public:
  const QString& Path() const { return path_; }
  // A write failed and the failure was not taken yet.
  bool Failed() const { return failed_.load(); }

 private:
  friend class Write_Behind;
  int fd_ = -1;
  std::pair<dev_t, ino_t> id_{};
  QString path_;
  std::function<void(const Write_Failure&)> on_failure_;
  int pending_ = 0;  // jobs queued and not yet done
  // The last job queued when it was opened: its length and reads took
  // every write queued up to there as done.
  uint64_t opened_after_ = 0;
  std::atomic<bool> failed_{false};
  Write_Failure failure_;
};

// Whether a write counts against the bound of what the queue holds.
enum class Queue_Bound : uint8_t {
  Applies,  // a record: refused when the queue is full
  Exempt,   // a header: a few bytes every reader goes by, never refused
};

class Write_Behind {
 public:
  // What the queue holds at most: some tens of seconds of records. A disk
  // that falls further behind is told so (Has_Room) rather than taking all
  // the memory.
  static constexpr int64_t kMost_Queued = int64_t(256) << 20;

  // The process's writer; its thread starts with the first job.
  static Write_Behind& Instance();
  ~Write_Behind();
  Write_Behind(const Write_Behind&) = delete;
  Write_Behind& operator=(const Write_Behind&) = delete;

  // The open file `fd` is handed over: the writer closes it (Close). A
  // failure is given to `on_failure` on the writer's thread.
  std::shared_ptr<Queued_File> Adopt(int fd, const QString& path,
                                     std::function<void(const Write_Failure&)> on_failure);
  bool Has_Room(int64_t size) const;
  // Copies the bytes; false (nothing queued) when there is no room. No
  // bytes: nothing to do, and the file's length stays.
  bool Write(const std::shared_ptr<Queued_File>& file, int64_t offset, const void* data,
             int64_t size, Queue_Bound bound = Queue_Bound::Applies);
  void Truncate(const std::shared_ptr<Queued_File>& file, int64_t length);
  void Sync(const std::shared_ptr<Queued_File>& file);
  void Close(const std::shared_ptr<Queued_File>& file);
  // Runs `done` on the writer's thread once all that is queued now is done.
  void Then(std::function<void()> done);
  // Runs `done` on the writer's thread once all that is queued now for the
  // file (under any handle) is done, with the failure `file` holds then
  // (none: all it queued is on the disk).
  void When_Done(const std::shared_ptr<Queued_File>& file,
                 std::function<void(std::optional<Write_Failure>)> done);
  // The same for the file open as `fd`, whoever queued its writes.
  void When_Written(int fd, std::function<void()> done);

  // Until all that is queued for the file now is done.
  void Wait(const Queued_File& file);
  // Until no write or cut is queued for the file open as `fd`, under
  // whatever name or handle it was queued.
  void Wait_For_Writes_To(int fd);
  // Reads the file open as `fd` as the writes and cuts queued for it (under
  // any handle) will leave it, without waiting for them: the bytes read,
  // fewer at its end.
  int64_t Read_Through(int fd, int64_t offset, void* data, int64_t size) const;
  // The length the file open as `fd` will have once what is queued is done.
  int64_t Length_Through(int fd) const;
  void Wait_All();
  // The file's failure, once, when all that was queued before is done;
  // what is queued afterwards is written again.
  std::optional<Write_Failure> Take_Failure(Queued_File& file);
  int64_t Queued_Bytes() const;

 private:
  Write_Behind();
  using File_Id = std::pair<dev_t, ino_t>;
  struct Job {
    enum class Kind : uint8_t {
      Write,
      Truncate,
      Sync,
      Close,
      Report,  // tells `told` what became of the file's jobs before it
      Then,    // runs `then`
    } kind = Kind::Then;
    std::shared_ptr<Queued_File> file;
    // The file the job belongs to; a Then without one waits for all.
    std::optional<File_Id> id;
    // May go before other files' records (Push sets it from the kind).
    bool ahead = false;
    uint64_t seq = 0;
    int64_t offset = 0;
    std::vector<uint8_t> bytes;
    std::function<void()> then;
    std::function<void(std::optional<Write_Failure>)> told;
  };
  void Push(Job job);
  void Run();
  // The next job to do: the first, unless a job that may go ahead stands
  // behind other files' jobs only.
  std::deque<Job>::iterator Next_Job();
  void Do(Job& job);
  void Report(Job& job);
  void Fail(const std::shared_ptr<Queued_File>& file, const Job& job, int error,
            const char* operation);
  // A write or cut still to be done on the file `id`, the part of it that
  // falls in [from, to) copied.
  struct Pending {
    bool cut = false;
    int64_t offset = 0;  // of the write, or the length cut to
    int64_t end = 0;     // of the write
    std::vector<uint8_t> bytes;
  };
  std::vector<Pending> Pending_For(std::pair<dev_t, ino_t> id, int64_t from, int64_t to) const;
  static bool Changes_Content(const Job& job) {
    return job.kind == Job::Kind::Write || job.kind == Job::Kind::Truncate;
  }

  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<Job> jobs_;
  const Job* running_ = nullptr;  // the job the writer is doing
  bool stop_ = false;
  int64_t queued_bytes_ = 0;
  uint64_t last_seq_ = 0;
  int ahead_queued_ = 0;
  // The handles open on each file, for the failures they depend on.
  std::multimap<File_Id, std::weak_ptr<Queued_File>> open_;
  std::map<std::pair<dev_t, ino_t>, int> pending_writes_;
  std::vector<std::vector<uint8_t>> spare_;
  std::thread thread_;
};

}  // namespace kv
