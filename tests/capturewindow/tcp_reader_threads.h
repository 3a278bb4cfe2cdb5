#pragma once
// The start PC link's reader threads alive in this program, found by name.
#include <QDir>
#include <QFile>

#include "capturewindow/tcp_link_reader.h"
#include "support/capture_fakes.h"

namespace kvtest {

inline int Reader_Threads() {
  int count = 0;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
    if (comm.open(QIODevice::ReadOnly) &&
        comm.readAll().trimmed() == kv::Tcp_Link_Reader::kThreadName)
      ++count;
  }
  return count;
}

// A joined thread leaves the thread list a moment after.
inline bool Reader_Threads_Become(int count) {
  return WaitWithoutEvents([count] { return Reader_Threads() == count; });
}

}  // namespace kvtest
