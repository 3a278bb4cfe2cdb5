#pragma once
// A start PC's connection: its connected socket, the thread that reads it,
// and what waits to be sent to it.
#include <QByteArray>
#include <QHostAddress>
#include <QSocketNotifier>
#include <memory>

#include "capturewindow/tcp_link_reader.h"

namespace kv {

class Tcp_Link_Client {
 public:
  // Takes the socket `fd` over and starts reading it (see Tcp_Link_Reader);
  // made on any thread, used and ended on the UI thread. Throws
  // std::system_error where the reader's thread cannot start; the socket
  // then stays the caller's.
  Tcp_Link_Client(int fd, const QHostAddress& peer, Tcp_Link_Reader::Ticks ticks,
                  std::function<void()> ready);
  // Stops the reader and closes the socket; what was not sent yet is dropped.
  ~Tcp_Link_Client();
  Tcp_Link_Client(const Tcp_Link_Client&) = delete;
  Tcp_Link_Client& operator=(const Tcp_Link_Client&) = delete;

  const QHostAddress& Peer() const { return peer_; }
  int Socket() const { return fd_; }
  Tcp_Link_Reader& Reader() { return reader_; }
  // Sends what the socket takes at once, the rest as it can, in order. A
  // connection that failed takes nothing more; its reader tells the end.
  void Write(const QByteArray& bytes);

 private:
  void Send_Unsent();

  const int fd_;
  const QHostAddress peer_;
  Tcp_Link_Reader reader_;
  QByteArray unsent_;
  bool failed_ = false;
  std::unique_ptr<QSocketNotifier> writable_;  // from the first write
};

}  // namespace kv
