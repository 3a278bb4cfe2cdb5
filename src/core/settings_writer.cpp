#include "core/settings_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "core/atomic_file.h"
#include "core/event_log.h"
#include "core/ini_text.h"
#include "core/per_process.h"
#include "core/ui_reports.h"
#include "platform/dialog_provider.h"

namespace kv {
namespace {

using Non_dependant::Ini_Failure_Told;
using Non_dependant::Ini_Unwritten;

// The error numbers a failed write reports, as the system's own API numbers
// them.
const QString kPathNotFound = QStringLiteral("3");
const QString kAccessDenied = QStringLiteral("5");
const QString kBadArguments = QStringLiteral("87");

bool Arguments_Ok(const Settings_Writer::Change& c) {
  return !c.path.isEmpty() && !c.section.trimmed().isEmpty() && !c.key.trimmed().isEmpty();
}

// A file changed this recently is read again whatever its stamps say.
constexpr int64_t kRecent_Ns = int64_t(2) * 1000000000;

// What tells a file read before from the one there now.
struct File_Id {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtime_ns = 0, ctime_ns = 0;
  bool operator==(const File_Id&) const = default;
};

File_Id Identify(const QString& path) {
  File_Id id;
  struct stat st = {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.ctime_ns = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return id;
}

// A value that could not be written and goes with the next save of its file
// that succeeds.
struct Unwritten {
  QString section, key, value;
  bool Same_Key(const QString& s, const QString& k) const {
    return ini::Same_Name(section.trimmed(), s.trimmed()) &&
           ini::Same_Name(key.trimmed(), k.trimmed());
  }
};

}  // namespace

struct Settings_Writer::State {
  struct Queued {
    uint64_t ticket = 0;
    Change change;
  };
  struct Known_File {
    ini::Ini_Text text;
    File_Id id;
  };

  std::mutex mutex;
  std::condition_variable work, done;
  // Handed over and not yet done, oldest first; the writer takes them from
  // the front when its save is done, so reads see them until then.
  std::deque<Queued> queue;
  uint64_t last_ticket = 0;
  uint64_t done_ticket = 0;
  bool thread_started = false;
  // Whether the changes a caller waits for were written.
  std::map<uint64_t, bool> outcomes;
  QHash<QString, Known_File> files;
  // Values kept after a failed save, by path, oldest first.
  QHash<QString, QList<Unwritten>> unwritten;
  // Said on the UI thread, in order.
  Ui_Reports reports;
  // The causes of failed saves told since the last save of their file that
  // succeeded: path, then the error text. UI thread only.
  QSet<QString> told;

  void Run();
  struct Saved {
    bool ok = false;
    QString error;
    QList<Unwritten> late;  // kept values that went with it
  };
  Saved Save(const QString& path, const std::vector<Queued>& batch);
  void Tell(const QString& path, const std::vector<Queued>& batch, const Saved& saved);
};

namespace {

using The_States = Per_Process<Settings_Writer::State>;

}  // namespace

Settings_Writer& Settings_Writer::Instance() {
  static Settings_Writer* writer = [] {
    The_States::Renew_In_Fork_Child();
    // What was handed over is on the disk before the process ends.
    std::atexit([] {
      Settings_Writer::State* s = The_States::Made();
      if (!s) return;
      std::unique_lock wait(s->mutex);
      if (s->thread_started) s->done.wait(wait, [&] { return s->queue.empty(); });
    });
    return new Settings_Writer;
  }();
  return *writer;
}

Settings_Writer::State& Settings_Writer::S() const {
  return The_States::Get();
}

uint64_t Settings_Writer::Hand_Over(Change change, bool waited) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  const uint64_t ticket = ++s.last_ticket;
  if (waited) s.outcomes.emplace(ticket, false);
  s.queue.push_back({ticket, std::move(change)});
  if (!s.thread_started) {
    s.thread_started = true;
    std::thread([&s] { s.Run(); }).detach();
  }
  s.work.notify_one();
  return ticket;
}

std::optional<QString> Settings_Writer::Value(const QString& path, const QString& section,
                                              const QString& key) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  for (auto it = s.queue.rbegin(); it != s.queue.rend(); ++it) {
    const Change& c = it->change;
    if (c.path != path || !ini::Same_Name(c.section.trimmed(), section.trimmed()) ||
        !ini::Same_Name(c.key.trimmed(), key.trimmed()))
      continue;
    if (c.erase) return std::nullopt;
    return ini::Stored_Value(c.value);
  }
  if (auto kept = s.unwritten.constFind(path); kept != s.unwritten.cend()) {
    for (auto it = kept->crbegin(); it != kept->crend(); ++it)
      if (it->Same_Key(section, key)) return ini::Stored_Value(it->value);
  }
  // The file is read again only when it is not the one read before. A file
  // changed within the last seconds may have changed again within its time
  // stamp's granularity, so its stamp does not tell.
  const File_Id now = Identify(path);
  State::Known_File& known = s.files[path];
  timespec wall = {};
  clock_gettime(CLOCK_REALTIME, &wall);
  const int64_t wall_ns = int64_t(wall.tv_sec) * 1000000000 + wall.tv_nsec;
  const bool recent = wall_ns - std::max(now.mtime_ns, now.ctime_ns) < kRecent_Ns;
  if (!(known.id == now) || !now.exists || recent) {
    known.text = now.exists ? ini::Read_File(path) : ini::Ini_Text();
    known.id = now;
  }
  return ini::Value_Of(known.text, section, key);
}

bool Settings_Writer::Wait(uint64_t ticket) {
  State& s = S();
  bool written = false;
  {
    std::unique_lock lock(s.mutex);
    s.done.wait(lock, [&] { return s.done_ticket >= ticket; });
    written = s.outcomes[ticket];
    s.outcomes.erase(ticket);
  }
  Run_Reports();
  return written;
}

void Settings_Writer::Wait_All() {
  State& s = S();
  {
    std::unique_lock lock(s.mutex);
    s.done.wait(lock, [&] { return s.queue.empty(); });
  }
  Run_Reports();
}

bool Settings_Writer::Idle() const {
  State& s = S();
  {
    std::lock_guard lock(s.mutex);
    if (!s.queue.empty()) return false;
  }
  return s.reports.Empty();
}

void Settings_Writer::Run_Reports() {
  S().reports.Run();
}

void Settings_Writer::State::Run() {
  std::unique_lock lock(mutex);
  for (;;) {
    work.wait(lock, [&] { return !queue.empty(); });
    // The changes at the front for one file go in one save.
    const QString path = queue.front().change.path;
    std::vector<Queued> batch;
    for (const Queued& q : queue) {
      // A change that names no file or no key is refused on its own.
      if (q.change.path != path || (!batch.empty() && !Arguments_Ok(q.change))) break;
      batch.push_back(q);
      if (!Arguments_Ok(q.change)) break;
    }
    lock.unlock();
    const Saved saved = Save(path, batch);
    lock.lock();
    // The value kept for later is in place before the changes leave the
    // queue, so no read finds the key without either.
    QList<Unwritten>& kept = unwritten[path];
    if (saved.ok) {
      kept.removeIf([&](const Unwritten& u) {
        return std::any_of(saved.late.begin(), saved.late.end(), [&](const Unwritten& w) {
          return w.Same_Key(u.section, u.key) && w.value == u.value;
        });
      });
    } else {
      for (const Queued& q : batch) {
        const Change& c = q.change;
        const bool was_kept = std::any_of(kept.begin(), kept.end(), [&](const Unwritten& u) {
          return u.Same_Key(c.section, c.key);
        });
        kept.removeIf([&](const Unwritten& u) { return u.Same_Key(c.section, c.key); });
        // A later value of a key kept for later takes its place, whoever
        // writes it; an erased key takes its kept value with it.
        if (!c.erase && Arguments_Ok(c) &&
            (c.unwritten == Ini_Unwritten::Written_Later || was_kept))
          kept.append({c.section, c.key, c.value});
      }
    }
    if (kept.isEmpty()) unwritten.remove(path);
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(batch.size()));
    done_ticket = batch.back().ticket;
    for (const Queued& q : batch)
      if (auto it = outcomes.find(q.ticket); it != outcomes.end()) it->second = saved.ok;
    reports.Post([this, path, batch = std::move(batch), saved] { Tell(path, batch, saved); });
    done.notify_all();
  }
}

Settings_Writer::State::Saved Settings_Writer::State::Save(const QString& path,
                                                           const std::vector<Queued>& batch) {
  Saved saved;
  if (!std::all_of(batch.begin(), batch.end(),
                   [](const Queued& q) { return Arguments_Ok(q.change); })) {
    saved.error = kBadArguments + u' ';
    return saved;
  }
  QList<Unwritten> late;
  {
    std::lock_guard lock(mutex);
    late = unwritten.value(path);
  }
  const bool only_erase =
      std::all_of(batch.begin(), batch.end(), [](const Queued& q) { return q.change.erase; });
  // Nothing to erase from a missing file, and the lock would create it.
  if (only_erase && !QFile::exists(path)) {
    saved.ok = true;
    return saved;
  }
  // Held across the read and the save, so a save from another program in
  // between is not lost.
  const FileUpdateLock lock(path);
  bool readable = true;
  ini::Ini_Text text;
  if (lock.Held()) text = ini::Read_File(path, &readable);
  // What could not be written before goes first; the changes then win.
  for (const Unwritten& u : late) ini::Set_Value(text, u.section, u.key, u.value);
  bool changed = !late.isEmpty();
  for (const Queued& q : batch) {
    const Change& c = q.change;
    if (c.erase)
      changed = ini::Remove_Key(text, c.section, c.key) || changed;
    else
      ini::Set_Value(text, c.section, c.key, c.value), changed = true;
  }
  QString why;
  if (!lock.Held())
    why = lock.Error();
  else if (!readable)
    why = QStringLiteral("the file cannot be read");
  else if (!changed)
    saved.ok = true;
  else
    saved.ok = ini::Save_File(path, text, &why);
  if (saved.ok) {
    saved.late = late;
  } else {
    saved.error = (QFile(path).exists() ? kAccessDenied : kPathNotFound) + u' ' + why;
  }
  return saved;
}

void Settings_Writer::State::Tell(const QString& path, const std::vector<Queued>& batch,
                                  const Saved& saved) {
  if (saved.ok) {
    const QString prefix = path + u'\n';
    told.removeIf([&](const QString& cause) { return cause.startsWith(prefix); });
    for (const Unwritten& u : saved.late) {
      // A kept value that a change of the save replaced is not the one written.
      const bool replaced = std::any_of(batch.begin(), batch.end(), [&](const Queued& q) {
        return u.Same_Key(q.change.section, q.change.key);
      });
      if (!replaced)
        Module_eventlog::Log_Event(
            QStringLiteral(" Written to INI file after an earlier failure, [") + u.section +
            QStringLiteral("] ") + u.key + QStringLiteral(" = ") + u.value +
            QStringLiteral(". Path = ") + path);
    }
  } else {
    for (const Queued& q : batch) {
      const Change& c = q.change;
      // An erased key is not missed.
      if (c.erase) continue;
      const QString cause = path + u'\n' + saved.error;
      // What must not be missed is told every time, and notes no cause.
      const bool first = c.told == Ini_Failure_Told::Once && !told.contains(cause);
      if (first) told.insert(cause);
      if (c.told == Ini_Failure_Told::Always || first) {
        MsgBox(QStringLiteral("Writing to INI file failed! Path = ") + path +
                   QStringLiteral("\r\n Error = ") + saved.error,
               vbCritical, QStringLiteral(" QDX Error"));
      } else {
        Module_eventlog::Log_Event(QStringLiteral(" Writing to INI file failed again, [") +
                                   c.section + QStringLiteral("] ") + c.key +
                                   QStringLiteral(" not written. Path = ") + path +
                                   QStringLiteral(", Error = ") + saved.error);
      }
    }
  }
  for (const Queued& q : batch)
    if (q.change.done) q.change.done(saved.ok);
}

}  // namespace kv
