#pragma once
// The start PC link's threads alive in this program, found by name: the
// listener's, and a reader's for each connection.
#include <QDir>
#include <QFile>

#include "capturewindow/tcp_link_listener.h"
#include "capturewindow/tcp_link_reader.h"
#include "support/capture_fakes.h"

namespace kvtest {

inline int Threads_Named(const char* name) {
  int count = 0;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) ++count;
  }
  return count;
}

inline int Reader_Threads() {
  return Threads_Named(kv::Tcp_Link_Reader::kThreadName);
}

// A joined thread leaves the thread list a moment after.
inline bool Reader_Threads_Become(int count) {
  return WaitWithoutEvents([count] { return Reader_Threads() == count; });
}
inline bool Listener_Threads_Become(int count) {
  return WaitWithoutEvents(
      [count] { return Threads_Named(kv::Tcp_Link_Listener::kThreadName) == count; });
}

}  // namespace kvtest
