#include "core/event_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/atomic_file.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/text_codec.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "core/vb.h"
#include "platform/clock.h"
#include "platform/disk.h"

namespace Module_eventlog {
namespace {

// Lines the log could not take yet, oldest first.
struct Held {
  std::vector<QByteArray> lines;
  int64_t dropped = 0;  // past kMaxHeldLines
  bool reported = false;
};
Held g_held;

QByteArray Dated(const QString& text) {
  return kv::ToCp1252(Non_dependant::General_Date_Text(kv::SystemClock().Now()) + text) + "\r\n";
}

void Hold(const QByteArray& line) {
  if (g_held.lines.size() < static_cast<size_t>(kMaxHeldLines))
    g_held.lines.push_back(line);
  else
    ++g_held.dropped;
}

// Appends one line whole or not at all: a part the disk took before it
// failed is cut off again, unless another writer appended meanwhile.
// Returns 0 or the errno of the failure.
int Append_Line(int fd, const QByteArray& line) {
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
        Module_dependant::Trace_Text(QStringLiteral("*Log_Event: part of a line left"));
      return err;
    }
    done += n;
  }
  return 0;
}

// Writes the held lines, the count of lines lost, then the new line.
// Returns 0, or the errno of the failure with everything unwritten held.
int Write_Lines(const QString& path, const QByteArray& line) {
  const QByteArray name = QFile::encodeName(path);
  // A missing log is not created in a folder that is read-only for everyone.
  const bool may_create = kv::ReadOnlyFolderOf(path).isEmpty();
  int fd;
  do {
    fd = ::open(name.constData(), O_WRONLY | O_APPEND | (may_create ? O_CREAT : 0) | O_CLOEXEC,
                0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int err = errno;
    Hold(line);
    return err;
  }
  int err = 0;
  size_t written = 0;
  while (written < g_held.lines.size() && (err = Append_Line(fd, g_held.lines[written])) == 0)
    ++written;
  g_held.lines.erase(g_held.lines.begin(), g_held.lines.begin() + static_cast<ptrdiff_t>(written));
  if (err == 0 && g_held.dropped > 0) {
    err = Append_Line(fd, Dated(QStringLiteral(" %1 event-log lines were lost while the log "
                                               "could not be written")
                                    .arg(g_held.dropped)));
    if (err == 0) g_held.dropped = 0;
  }
  if (err == 0) err = Append_Line(fd, line);
  if (err != 0) Hold(line);
  ::close(fd);
  return err;
}

}  // namespace

void Log_Event(const QString& text) {
  if (g_Program.AppData_Folder.isEmpty()) return;  // no data folder: nowhere to log
  const QString path =
      QDir(g_Program.AppData_Folder).filePath(QString::fromLatin1(kv::kEventLogName));
  const int err = Write_Lines(path, Dated(text));
  if (err == 0) {
    g_held.reported = false;
    return;
  }
  if (g_held.reported) return;
  // Set first: the report below logs its own line, which only joins the held.
  g_held.reported = true;
  const QString what =
      QStringLiteral("Log error %1 (%2)").arg(path, QString::fromLocal8Bit(std::strerror(err)));
  Module_dependant::Trace_Text(QStringLiteral("*Log_Event: ") + what);
  if (!g_Program.Compiled) return;
  QDX_error_form::QDX_Error_Handler(
      what, static_cast<int16_t>(vb::File_Error_Number(err)), 0,
      kv::OfModule(QStringLiteral("Log_Event"), QStringLiteral("Module_eventlog")),
      QStringLiteral("Event-log lines are kept in memory (up to %1) and written when the log can "
                     "be written again")
          .arg(kMaxHeldLines));
}

}  // namespace Module_eventlog
