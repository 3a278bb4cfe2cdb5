#pragma once
// A start PC on the loopback: connects to the capture station's link, writes
// raw text and collects what the station sends back; and the link's threads
// alive in this program.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <cerrno>

#include "startlink/link_thread.h"
#include "support/capture_fakes.h"

namespace kvtest {

class Start_Pc {
 public:
  Start_Pc() {
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
  }
  // from: the loopback address to connect from (127.0.0.2 is another PC).
  bool Connect(quint16 port, const QHostAddress& from = {}) {
    if (!from.isNull()) socket.bind(from);
    socket.connectToHost(QHostAddress::LocalHost, port);
    WaitUntil([&] {
      return socket.state() == QAbstractSocket::ConnectedState ||
             socket.state() == QAbstractSocket::UnconnectedState;
    });
    return socket.state() == QAbstractSocket::ConnectedState;
  }
  void Send(const QByteArray& bytes) {
    socket.write(bytes);
    socket.flush();
  }
  // Waits for `count` messages ("%"-terminated) and returns all received.
  QByteArray Replies(int count, int timeout_ms = 3000) {
    WaitUntil([&] { return received.count('%') >= count; }, timeout_ms);
    return received;
  }
  // The next complete message (with its "%"), or empty after the wait.
  QByteArray Ask(const QByteArray& text) {
    received.clear();
    Send(text);
    WaitUntil([this] { return received.endsWith('%'); });
    QCoreApplication::processEvents();  // a second, unwanted message would be here now
    return received;
  }
  bool Dropped(int timeout_ms = 3000) {
    return WaitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; },
                     timeout_ms);
  }
  QTcpSocket socket;
  QByteArray received;
};

// A start PC on the loopback made with the system's own calls, so it needs
// no event to run: the system completes its connection whether or not the
// station has taken it, and the UI thread can be held meanwhile.
class Raw_Start_Pc {
 public:
  explicit Raw_Start_Pc(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) Close();
  }
  ~Raw_Start_Pc() { Close(); }
  Raw_Start_Pc(const Raw_Start_Pc&) = delete;
  Raw_Start_Pc& operator=(const Raw_Start_Pc&) = delete;

  bool Connected() const { return fd_ >= 0; }
  int Socket() const { return fd_; }
  bool Send(const QByteArray& bytes) {
    return fd_ >= 0 && send(fd_, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) ==
                           ssize_t(bytes.size());
  }
  // A plain close (FIN).
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  // An abortive close (SO_LINGER 0), as a Windows start PC closes with
  // unread data: the station gets a reset.
  void Reset() {
    const linger now{1, 0};
    if (fd_ >= 0) setsockopt(fd_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    Close();
  }
  // What the station has sent so far, taken without waiting.
  QByteArray Received() {
    char bytes[4096];
    ssize_t n;
    while (fd_ >= 0 && (n = recv(fd_, bytes, sizeof bytes, MSG_DONTWAIT)) > 0)
      received_.append(bytes, n);
    return received_;
  }
  // The station has closed the connection (or reset it).
  bool Closed_By_Station() const {
    char byte = 0;
    const ssize_t n = recv(fd_, &byte, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

 private:
  int fd_ = -1;
  QByteArray received_;
};

// The start PC link's threads alive in this program, found by name.
inline int Link_Threads() {
  int count = 0;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == kv::Link_Thread::kThreadName)
      ++count;
  }
  return count;
}

// A joined thread leaves the thread list a moment after.
inline bool Link_Threads_Become(int count) {
  return WaitWithoutEvents([count] { return Link_Threads() == count; });
}

}  // namespace kvtest
