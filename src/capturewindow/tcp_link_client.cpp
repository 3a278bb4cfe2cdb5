/*
 * Sends to a start PC's socket without blocking: Write appends to unsent_ and sends what the
 * socket takes now, and a write notifier, enabled only while bytes remain, resumes sending once
 * the socket has room. Any send error but EINTR or EAGAIN marks the connection failed and drops
 * what was left.
 */
#include "capturewindow/tcp_link_client.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace kv {

Tcp_Link_Client::Tcp_Link_Client(int fd, const QHostAddress& peer, Tcp_Link_Reader::Ticks ticks,
                                 std::function<void()> ready)
    : fd_(fd), peer_(peer), reader_(fd, std::move(ticks), std::move(ready)) {}

Tcp_Link_Client::~Tcp_Link_Client() {
  writable_.reset();
  reader_.Stop();
  close(fd_);
}

void Tcp_Link_Client::Write(const QByteArray& bytes) {
  if (failed_) return;
  if (!writable_) {
    // Made here, on the UI thread that writes: the client may have been made
    // on the listener's.
    writable_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
    writable_->setEnabled(false);
    QObject::connect(writable_.get(), &QSocketNotifier::activated, [this] { Send_Unsent(); });
  }
  unsent_ += bytes;
  Send_Unsent();
}

void Tcp_Link_Client::Send_Unsent() {
  while (!unsent_.isEmpty()) {
    // MSG_NOSIGNAL makes a closed peer an EPIPE error here, not a process signal, so it fails like
    // any other error.
    const ssize_t n = send(fd_, unsent_.constData(), static_cast<size_t>(unsent_.size()),
                           MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      unsent_.remove(0, n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      failed_ = true;
      unsent_.clear();
    }
  }
  writable_->setEnabled(!unsent_.isEmpty());
}

}  // namespace kv
