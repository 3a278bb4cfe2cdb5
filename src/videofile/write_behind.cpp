/*
 * Queues writes, cuts, syncs, closes and callbacks for open files and does them on one background
 * thread, so callers return without waiting for the disk. Push stamps each job with a rising
 * sequence number and adds to the byte and per-file counts. Run takes jobs one at a time through
 * Next_Job, does them with the mutex released, then takes those counts back and wakes waiters.
 * Jobs marked ahead may pass other files' jobs but never an earlier job of their own file.
 * Read_Through and Length_Through lay jobs not yet done over what the disk holds, and a failure
 * marks the file and the handles it affects so their later jobs are skipped.
 */
#include "videofile/write_behind.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/disk.h"

namespace kv {
namespace {

// Keys a file by device and inode, so separately opened handles on one file share queued state; a
// failed fstat yields a default-constructed pair.
std::pair<dev_t, ino_t> Identity(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

// Buffers kept for the next records, so recording allocates nothing per frame.
constexpr size_t kSpare_Buffers = 16;

}  // namespace

// Constructed on first use; C++ guarantees the static is initialized once even when threads race
// here.
Write_Behind& Write_Behind::Instance() {
  static Write_Behind writer;
  return writer;
}

Write_Behind::Write_Behind() {
  // The disk outlives the writer, which may still write while the process ends.
  SystemDisk();
  // A disk taken away (a test's) is called no more once what is queued is done.
  SetDiskWritersWait([this] { Wait_All(); });
}

// The wait hook is removed before stopping. Run returns only once the deque is empty, so jobs
// already queued still run before the join.
Write_Behind::~Write_Behind() {
  SetDiskWritersWait({});
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// opened_after_ is the last sequence number handed out when the handle is adopted; Fail uses it to
// find handles opened while a failed write was still queued. open_ keeps weak references, dropped
// on close.
std::shared_ptr<Queued_File> Write_Behind::Adopt(
    int fd, const QString& path, std::function<void(const Write_Failure&)> on_failure) {
  auto file = std::make_shared<Queued_File>();
  file->fd_ = fd;
  file->id_ = Identity(fd);
  file->path_ = path;
  file->on_failure_ = std::move(on_failure);
  std::lock_guard lock(mutex_);
  file->opened_after_ = last_seq_;
  open_.emplace(file->id_, file);
  return file;
}

// Only a hint: another thread may queue bytes between this check and a Write.
bool Write_Behind::Has_Room(int64_t size) const {
  std::lock_guard lock(mutex_);
  return queued_bytes_ + size <= kMost_Queued;
}

// Under Queue_Bound::Applies a write that would pass kMost_Queued is refused and nothing is
// queued: with 90 bytes queued, a 20-byte write and a limit of 100 returns false. An Exempt write
// is never refused and goes ahead. The bytes are copied, into a recycled buffer where one is
// spare, so the caller may reuse data on return.
bool Write_Behind::Write(const std::shared_ptr<Queued_File>& file, int64_t offset, const void* data,
                         int64_t size, Queue_Bound bound) {
  if (size <= 0) return true;
  Job job;
  job.kind = Job::Kind::Write;
  job.file = file;
  job.offset = offset;
  job.ahead = bound == Queue_Bound::Exempt;
  {
    std::lock_guard lock(mutex_);
    if (bound == Queue_Bound::Applies && queued_bytes_ + size > kMost_Queued) return false;
    if (!spare_.empty()) {
      job.bytes = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  job.bytes.resize(static_cast<size_t>(size));
  if (size > 0) std::memcpy(job.bytes.data(), data, static_cast<size_t>(size));
  Push(std::move(job));
  return true;
}

void Write_Behind::Truncate(const std::shared_ptr<Queued_File>& file, int64_t length) {
  Job job;
  job.kind = Job::Kind::Truncate;
  job.file = file;
  job.offset = length;
  Push(std::move(job));
}

void Write_Behind::Sync(const std::shared_ptr<Queued_File>& file) {
  Job job;
  job.kind = Job::Kind::Sync;
  job.file = file;
  Push(std::move(job));
}

void Write_Behind::Close(const std::shared_ptr<Queued_File>& file) {
  Job job;
  job.kind = Job::Kind::Close;
  job.file = file;
  Push(std::move(job));
}

void Write_Behind::Then(std::function<void()> done) {
  Job job;
  job.then = std::move(done);
  Push(std::move(job));
}

void Write_Behind::When_Done(const std::shared_ptr<Queued_File>& file,
                             std::function<void(std::optional<Write_Failure>)> done) {
  Job job;
  job.kind = Job::Kind::Report;
  job.file = file;
  job.told = std::move(done);
  Push(std::move(job));
}

void Write_Behind::When_Written(int fd, std::function<void()> done) {
  Job job;
  job.id = Identity(fd);
  job.then = std::move(done);
  Push(std::move(job));
}

// The worker thread is started lazily by the first push, under the lock, so only one is ever
// created.
void Write_Behind::Push(Job job) {
  if (job.file) job.id = job.file->id_;
  // What carries no pictures goes ahead of other files' records: a file's
  // cuts, syncs, closes and reports, and a callback that waits for one file
  // only. A write goes ahead where its bound says so (a header).
  switch (job.kind) {
    case Job::Kind::Write:
      break;
    case Job::Kind::Truncate:
    case Job::Kind::Sync:
    case Job::Kind::Close:
    case Job::Kind::Report:
      job.ahead = true;
      break;
    case Job::Kind::Then:
      job.ahead = job.id.has_value();
      break;
  }
  {
    std::lock_guard lock(mutex_);
    job.seq = ++last_seq_;
    queued_bytes_ += static_cast<int64_t>(job.bytes.size());
    if (job.file) {
      ++job.file->pending_;
      if (Changes_Content(job)) ++pending_writes_[job.file->id_];
    }
    if (job.ahead) ++ahead_queued_;
    jobs_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  work_.notify_one();
}

// Waking on stop_ with jobs left keeps working, so stopping drains the queue first. running_
// points at the local job so Pending_For still sees it while the lock is released.
void Write_Behind::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty()) return;
    const auto next = Next_Job();
    Job job = std::move(*next);
    jobs_.erase(next);
    if (job.ahead) --ahead_queued_;
    running_ = &job;
    lock.unlock();
    Do(job);
    // A job's callbacks are let go of here, not under the lock.
    job.then = nullptr;
    job.told = nullptr;
    lock.lock();
    running_ = nullptr;
    queued_bytes_ -= static_cast<int64_t>(job.bytes.size());
    if (job.file) {
      --job.file->pending_;
      if (Changes_Content(job)) {
        auto it = pending_writes_.find(job.file->id_);
        if (it != pending_writes_.end() && --it->second <= 0) pending_writes_.erase(it);
      }
      if (job.kind == Job::Kind::Close) {
        const auto [from, to] = open_.equal_range(job.file->id_);
        for (auto it = from; it != to;) {
          const std::shared_ptr<Queued_File> open = it->second.lock();
          it = !open || open == job.file ? open_.erase(it) : std::next(it);
        }
      }
    }
    // Up to kSpare_Buffers emptied buffers are kept for reuse by Write.
    if (job.bytes.capacity() > 0 && spare_.size() < kSpare_Buffers)
      spare_.push_back(std::move(job.bytes));
    done_.notify_all();
  }
}

// With queue [A write, B write, A sync], A's sync stands behind A's write and is skipped, so the
// front is returned; with [A write, B sync] the sync for B is returned first. Jobs without a file
// id never go ahead and hold back no file.
std::deque<Write_Behind::Job>::iterator Write_Behind::Next_Job() {
  if (ahead_queued_ == 0) return jobs_.begin();
  // The files whose jobs stand before: a file's jobs keep their order.
  std::vector<File_Id> before;
  for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
    if (!it->id) continue;
    const bool behind_own = std::find(before.begin(), before.end(), *it->id) != before.end();
    if (behind_own) continue;
    if (it->ahead) return it;
    before.push_back(*it->id);
  }
  return jobs_.begin();
}

// The failure is copied under the lock and the callback is called outside it; the failure is not
// cleared here, only by Take_Failure.
void Write_Behind::Report(Job& job) {
  std::optional<Write_Failure> failure;
  {
    std::lock_guard lock(mutex_);
    if (job.file->failed_.load()) {
      failure = job.file->failure_;
      failure->file = job.file;
    }
  }
  job.told(failure);
}

void Write_Behind::Do(Job& job) {
  switch (job.kind) {
    case Job::Kind::Report:
      Report(job);
      return;
    case Job::Kind::Then:
      if (job.then) job.then();
      return;
    case Job::Kind::Close: {
      Queued_File& f = *job.file;
      // The descriptor is marked closed whatever close returns, so a close is never tried twice.
      if (f.fd_ >= 0 && ::close(f.fd_) != 0 && errno != EINTR) Fail(job.file, job, errno, "close");
      f.fd_ = -1;
      return;
    }
    case Job::Kind::Write:
    case Job::Kind::Truncate:
    case Job::Kind::Sync:
      break;
  }
  Queued_File& f = *job.file;
  // Nothing more reaches a file that failed until its failure is taken.
  if (f.fd_ < 0 || f.failed_.load()) return;
  Disk& disk = SystemDisk();
  switch (job.kind) {
    case Job::Kind::Write: {
      const uint8_t* p = job.bytes.data();
      int64_t offset = job.offset;
      int64_t left = static_cast<int64_t>(job.bytes.size());
      while (left > 0) {
        const ssize_t n = disk.Pwrite(f.fd_, p, static_cast<size_t>(left), offset);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes no bytes is reported as ENOSPC.
        if (n <= 0) {
          const int error = n < 0 ? errno : ENOSPC;
          // A record the disk took in part is cut off again; bytes written
          // over what the file held (a header) stay as they are.
          struct stat st {};
          // For a job at offset 100 of 50 bytes and a file now 120 bytes long, the file is cut
          // back to 100; at 200 bytes it is left alone.
          if (::fstat(f.fd_, &st) == 0 && st.st_size > job.offset &&
              st.st_size < job.offset + static_cast<int64_t>(job.bytes.size()))
            (void)::ftruncate(f.fd_, static_cast<off_t>(job.offset));
          Fail(job.file, job, error, "write");
          return;
        }
        p += n;
        offset += n;
        left -= n;
      }
      return;
    }
    case Job::Kind::Truncate: {
      int rc;
      do {
        rc = ::ftruncate(f.fd_, static_cast<off_t>(job.offset));
      } while (rc != 0 && errno == EINTR);
      if (rc != 0) Fail(job.file, job, errno, "cut");
      return;
    }
    case Job::Kind::Sync:
      // EINVAL from the sync is ignored rather than failing the file.
      if (disk.Sync(f.fd_) != 0 && errno != EINVAL) Fail(job.file, job, errno, "sync");
      return;
    default:
      return;
  }
}

// Only the first failure of a file counts. Callbacks are gathered under the lock and called after
// it is released, so they may call back into the writer.
void Write_Behind::Fail(const std::shared_ptr<Queued_File>& file, const Job& failed, int error,
                        const char* operation) {
  std::vector<std::pair<std::function<void(const Write_Failure&)>, Write_Failure>> told;
  {
    std::lock_guard lock(mutex_);
    if (file->failed_.load()) return;
    auto fail = [&](const std::shared_ptr<Queued_File>& f) {
      f->failure_ = {error, f->path_, QString::fromLatin1(operation), {}, failed.seq};
      f->failed_ = true;
      Write_Failure failure = f->failure_;
      // Who is told holds the file until the failure is taken.
      failure.file = f;
      if (f->on_failure_) told.emplace_back(f->on_failure_, std::move(failure));
    };
    fail(file);
    // What another handle queued behind this one for the same file was
    // placed after what has now failed: it would leave a hole.
    for (const Job& job : jobs_)
      if (job.file && job.file != file && job.file->id_ == file->id_ && !job.file->failed_.load() &&
          Changes_Content(job))
        fail(job.file);
    // So is all that a handle opened while the failed write was queued
    // will write: it took that write's bytes for the file's.
    if (Changes_Content(failed)) {
      const auto [from, to] = open_.equal_range(file->id_);
      for (auto it = from; it != to; ++it) {
        const std::shared_ptr<Queued_File> open = it->second.lock();
        if (open && open != file && !open->failed_.load() && open->opened_after_ >= failed.seq)
          fail(open);
      }
    }
  }
  for (auto& [tell, failure] : told) tell(failure);
}

// Must be called with mutex_ held. The running job comes first, then the deque in queue order;
// with from equal to to, only offsets, ends and cuts are gathered, no bytes.
std::vector<Write_Behind::Pending> Write_Behind::Pending_For(std::pair<dev_t, ino_t> id,
                                                             int64_t from, int64_t to) const {
  std::vector<Pending> pending;
  if (pending_writes_.find(id) == pending_writes_.end()) return pending;
  auto take = [&](const Job& job) {
    // A failed file's jobs are skipped, never done.
    if (!job.file || job.file->id_ != id || !Changes_Content(job) || job.file->failed_.load())
      return;
    Pending p;
    p.offset = job.offset;
    if (job.kind == Job::Kind::Truncate) {
      p.cut = true;
    } else {
      p.end = job.offset + static_cast<int64_t>(job.bytes.size());
      const int64_t a = std::max(from, p.offset), b = std::min(to, p.end);
      if (a < b)
        p.bytes.assign(job.bytes.begin() + (a - p.offset), job.bytes.begin() + (b - p.offset));
    }
    pending.push_back(std::move(p));
  };
  if (running_) take(*running_);
  for (const Job& job : jobs_) take(job);
  return pending;
}

// Returns how many of the requested bytes lie within the file's length once pending jobs are
// applied, or -1 if pread fails. With 100 bytes on disk, a read at 80 of 40 bytes and a pending
// write covering 110 to 130: pread gets 20, the rest is zeroed, bytes 110 to 120 are laid over,
// length becomes 130, and 40 is returned.
int64_t Write_Behind::Read_Through(int fd, int64_t offset, void* data, int64_t size) const {
  if (size <= 0) return 0;
  const auto id = Identity(fd);
  std::vector<Pending> pending;
  {
    std::lock_guard lock(mutex_);
    pending = Pending_For(id, offset, offset + size);
  }
  // What the disk holds now, then what is still to be done to it, in
  // order: a job done meanwhile is on the disk and done again here alike.
  auto* p = static_cast<uint8_t*>(data);
  int64_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, p + got, static_cast<size_t>(size - got), offset + got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += n;
  }
  std::memset(p + got, 0, static_cast<size_t>(size - got));
  struct stat st {};
  int64_t length = ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : offset + got;
  for (const Pending& job : pending) {
    if (job.cut) {
      length = job.offset;
      // A cut file grows again with zero bytes.
      if (job.offset < offset + size) {
        const int64_t a = std::max(job.offset, offset);
        std::memset(p + (a - offset), 0, static_cast<size_t>(offset + size - a));
      }
      continue;
    }
    length = std::max(length, job.end);
    if (!job.bytes.empty())
      std::memcpy(p + (std::max(job.offset, offset) - offset), job.bytes.data(), job.bytes.size());
  }
  return std::clamp<int64_t>(length - offset, 0, size);
}

// Disk length with pending cuts and write ends applied in order; no bytes are gathered.
int64_t Write_Behind::Length_Through(int fd) const {
  const auto id = Identity(fd);
  std::vector<Pending> pending;
  {
    std::lock_guard lock(mutex_);
    pending = Pending_For(id, 0, 0);
  }
  struct stat st {};
  int64_t length = ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  for (const Pending& job : pending) length = job.cut ? job.offset : std::max(length, job.end);
  return length;
}

// pending_ counts this handle's queued and running jobs, so this returns once all of them have
// finished.
void Write_Behind::Wait(const Queued_File& file) {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return file.pending_ == 0; });
}

// The early return skips the fstat when nothing is queued. The wait covers content-changing jobs
// from every handle on the same file.
void Write_Behind::Wait_For_Writes_To(int fd) {
  {
    std::lock_guard lock(mutex_);
    if (pending_writes_.empty()) return;
  }
  const auto id = Identity(fd);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return pending_writes_.find(id) == pending_writes_.end(); });
}

void Write_Behind::Wait_All() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return jobs_.empty() && !running_; });
}

// Waiting first lets every job queued before the call run or be skipped; clearing the failure lets
// later jobs for this handle run again.
std::optional<Write_Failure> Write_Behind::Take_Failure(Queued_File& file) {
  Wait(file);
  std::lock_guard lock(mutex_);
  if (!file.failed_.load()) return std::nullopt;
  file.failed_ = false;
  Write_Failure failure = file.failure_;
  file.failure_ = {};
  return failure;
}

int64_t Write_Behind::Queued_Bytes() const {
  std::lock_guard lock(mutex_);
  return queued_bytes_;
}

}  // namespace kv
