#include "core/event_log.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/atomic_file.h"
#include "core/error_handler.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/per_process.h"
#include "core/text_codec.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "core/ui_reports.h"
#include "core/vb.h"
#include "platform/clock.h"
#include "platform/disk.h"

namespace Module_eventlog {
namespace {

// An event-log line or an error-log block on its way to the disk.
struct Entry {
  QString path;
  QByteArray stamp;  // the moment it was logged (event-log lines)
  QByteArray text;   // after the stamp, with its CR LF
  bool event = true;
  // Came past kMaxHeldLines: where the log cannot take it, it is counted,
  // not held.
  bool past_bound = false;
  int64_t lost_before = 0;  // lines past the bound whose place it took
  uint64_t ticket = 0;      // its place in the order the lines were logged
  std::function<void(int err, const QString& why)> done;  // error-log blocks
};

// The logs' own thread and what waits for it. One per process; a child
// made by fork makes its own.
struct Writer {
  std::mutex mutex;
  std::condition_variable work, idle;
  std::deque<Entry> queue;  // handed over, not tried yet
  size_t lines = 0;         // event-log lines in memory: queued, in hand, held
  uint64_t last_ticket = 0;
  bool busy = false;  // a pass is writing (on the thread, or on a caller where it cannot start)
  bool thread_started = false;
  kv::Ui_Reports reports;

  // The writer thread's own.
  std::deque<Entry> held;  // the log could not take them, oldest first
  int64_t lost = 0;        // lines past the bound dropped here, not yet logged,
  uint64_t lost_last = 0;  // the last of them: the count goes before the next
  bool reported = false;   // this spell's failure was told

  uint64_t Hand_Over(Entry entry);
  void Run();
  void Pass(std::unique_lock<std::mutex>& lock);
  void Drain();
  void Write_Lines(std::deque<Entry>& run);
  void Write_Block(const Entry& block);
  void Wait_Drained();
};

using The_Writers = kv::Per_Process<Writer>;

void Wait_Drained_If_Made() {
  if (Writer* w = The_Writers::Made()) w->Wait_Drained();
}

Writer& The_Writer() {
  static const bool once = [] {
    // The real disk is made first, so it outlives the wait at the end below.
    kv::SystemDisk();
    The_Writers::Renew_In_Fork_Child();
    // What was logged is on the disk before the process ends.
    std::atexit(&Wait_Drained_If_Made);
    // A test's disk goes only once the lines it was given are done.
    kv::SetDiskWritersWait(&Wait_Drained_If_Made, kv::Disk_Writer::Logs);
    return true;
  }();
  (void)once;
  return The_Writers::Get();
}

uint64_t Writer::Hand_Over(Entry entry) {
  bool write_here = false;
  uint64_t ticket = 0;
  {
    std::lock_guard lock(mutex);
    if (entry.event) ticket = entry.ticket = ++last_ticket;
    if (!entry.event) {
      queue.push_back(std::move(entry));
    } else if (lines < static_cast<size_t>(kMaxHeldLines)) {
      queue.push_back(std::move(entry));
      ++lines;
    } else if (!queue.empty() && queue.back().past_bound) {
      // Only the newest line past the bound waits; the one it replaces is lost.
      entry.past_bound = true;
      entry.lost_before = queue.back().lost_before + 1;
      queue.back() = std::move(entry);
    } else {
      entry.past_bound = true;
      queue.push_back(std::move(entry));
      ++lines;
    }
    if (!thread_started) {
      try {
        std::thread([this] {
          pthread_setname_np(pthread_self(), "kv-logs");
          Run();
        }).detach();
        thread_started = true;
      } catch (const std::system_error&) {
        // No thread can start now: the caller writes, as it did before the
        // logs had a thread, and the next line tries again.
        write_here = true;
      }
    }
    work.notify_one();
  }
  if (write_here) Drain();
  return ticket;
}

void Writer::Run() {
  std::unique_lock lock(mutex);
  for (;;) {
    work.wait(lock, [&] { return !queue.empty() && !busy; });
    Pass(lock);
  }
}

void Writer::Drain() {
  std::unique_lock lock(mutex);
  while (!queue.empty() && !busy) Pass(lock);
}

// Writes what was handed over, in order. Called with the lock held, the
// queue not empty and no other pass running.
void Writer::Pass(std::unique_lock<std::mutex>& lock) {
  std::deque<Entry> batch;
  batch.swap(queue);
  busy = true;
  lock.unlock();
  std::deque<Entry> run;
  for (Entry& e : batch) {
    if (e.event) {
      run.push_back(std::move(e));
      continue;
    }
    if (!run.empty()) Write_Lines(run);
    Write_Block(e);
  }
  if (!run.empty()) Write_Lines(run);
  lock.lock();
  busy = false;
  idle.notify_all();
  work.notify_one();
}

void Writer::Wait_Drained() {
  std::unique_lock lock(mutex);
  idle.wait(lock, [&] { return queue.empty() && !busy; });
}

// Appends one line whole or not at all: a part the disk took before it
// failed is cut off again, unless another writer appended meanwhile.
// Returns 0 or the errno of the failure; `part_left` where the cut failed.
int Append_Line(int fd, const QByteArray& line, bool* part_left) {
  struct stat before {};
  const bool sized = ::fstat(fd, &before) == 0;
  qsizetype done = 0;
  while (done < line.size()) {
    const ssize_t n = kv::SystemDisk().Write(fd, line.constData() + done,
                                             static_cast<size_t>(line.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      struct stat now {};
      if (done > 0 && sized && ::fstat(fd, &now) == 0 && now.st_size == before.st_size + done &&
          ::ftruncate(fd, before.st_size) != 0)
        *part_left = true;
      return err;
    }
    done += n;
  }
  return 0;
}

// The log file opened for appending, or -1 with errno set. A missing file is
// not created in a folder that is read-only for everyone: `read_only` then
// says so.
int Open_Log(const QString& path, QString* read_only) {
  const QByteArray name = QFile::encodeName(path);
  const QString refused = kv::ReadOnlyFolderOf(path);
  int fd;
  do {
    fd = ::open(name.constData(),
                O_WRONLY | O_APPEND | (refused.isEmpty() ? O_CREAT : 0) | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == ENOENT) *read_only = refused;
  return fd;
}

void Writer::Write_Lines(std::deque<Entry>& run) {
  // Held lines go first, into the file the newest line names.
  const QString path = run.back().path;
  std::deque<Entry> all = std::move(held);
  held.clear();
  for (Entry& e : run) all.push_back(std::move(e));
  run.clear();
  bool part_left = false;
  QString read_only;  // the errno tells it here
  const int fd = Open_Log(path, &read_only);
  int err = fd < 0 ? errno : 0;
  size_t written = 0;
  if (fd >= 0) {
    for (; written < all.size(); ++written) {
      Entry& e = all[written];
      const bool after_lost = e.ticket > lost_last;
      if (const int64_t count = e.lost_before + (after_lost ? lost : 0); count > 0) {
        err = Append_Line(fd,
                          e.stamp + " " + QByteArray::number(count) +
                              " event-log lines were lost while the log could not be written\r\n",
                          &part_left);
        if (err != 0) break;
        if (after_lost) lost = 0;
        e.lost_before = 0;
      }
      if ((err = Append_Line(fd, e.stamp + e.text, &part_left)) != 0) break;
    }
    ::close(fd);
  }
  const uint64_t first_unwritten = written < all.size() ? all[written].ticket : 0;
  size_t gone = written;
  for (size_t i = written; i < all.size(); ++i) {
    if (all[i].past_bound) {
      lost += 1 + all[i].lost_before;
      lost_last = std::max(lost_last, all[i].ticket);
      ++gone;
    } else {
      held.push_back(std::move(all[i]));
    }
  }
  {
    std::lock_guard lock(mutex);
    lines -= gone;
  }
  if (part_left)
    reports.Post(
        [] { Module_dependant::Trace_Text(QStringLiteral("*Log_Event: part of a line left")); });
  if (err == 0) {
    reported = false;
    return;
  }
  if (reported) return;
  reported = true;
  const QString why = QString::fromLocal8Bit(std::strerror(err));
  reports.Post([path, err, why, first_unwritten] {
    const QString what = QStringLiteral("Log error %1 (%2)").arg(path, why);
    Module_dependant::Trace_Text(QStringLiteral("*Log_Event: ") + what);
    if (!g_Program.Compiled) return;
    QDX_error_form::Report_Behind(
        first_unwritten, what, static_cast<int16_t>(vb::File_Error_Number(err)), 0,
        kv::OfModule(QStringLiteral("Log_Event"), QStringLiteral("Module_eventlog")),
        QStringLiteral("Event-log lines are kept in memory (up to %1) and written when the log "
                       "can be written again")
            .arg(kMaxHeldLines));
  });
}

void Writer::Write_Block(const Entry& block) {
  bool part_left = false;
  QString read_only;
  const int fd = Open_Log(block.path, &read_only);
  int err = fd < 0 ? errno : 0;
  if (fd >= 0) {
    err = Append_Line(fd, block.text, &part_left);
    ::close(fd);
  }
  QString why;
  if (!read_only.isEmpty())
    err = EACCES, why = read_only;
  else if (err != 0)
    why = QString::fromLocal8Bit(std::strerror(err));
  if (block.done) reports.Post([done = block.done, err, why] { done(err, why); });
}

}  // namespace

void Log_Event(const QString& text) {
  Log_Line(text);
}

uint64_t Log_Line(const QString& text) {
  if (g_Program.AppData_Folder.isEmpty()) return 0;  // no data folder: nowhere to log
  Entry e;
  e.path = QDir(g_Program.AppData_Folder).filePath(QString::fromLatin1(kv::kEventLogName));
  e.stamp = kv::ToCp1252(Non_dependant::General_Date_Text(kv::SystemClock().Now()));
  e.text = kv::ToCp1252(text) + "\r\n";
  return The_Writer().Hand_Over(std::move(e));
}

void Wait_Logs_Written() {
  Writer& w = The_Writer();
  for (;;) {
    w.Wait_Drained();
    // A report may log a line of its own (the error handler does).
    w.reports.Run();
    std::lock_guard lock(w.mutex);
    if (w.queue.empty() && !w.busy) return;
  }
}

}  // namespace Module_eventlog

namespace kv {

void Append_To_Log(const QString& path, const QByteArray& bytes,
                   std::function<void(int err, const QString& why)> done) {
  Module_eventlog::Entry e;
  e.path = path;
  e.text = bytes;
  e.event = false;
  e.done = std::move(done);
  Module_eventlog::The_Writer().Hand_Over(std::move(e));
}

}  // namespace kv
