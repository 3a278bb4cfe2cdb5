/*
 * Accepts start PC connections on a thread of its own and hands them to the UI thread under
 * mutex_. Run polls the listening socket, an eventfd that Wake and Close use to interrupt it, and
 * each connection still starting. Take_In refuses peers off the allowed list or starts a
 * Tcp_Link_Client, and Hand_Over_Running moves clients whose readers run into waiting_ in arrival
 * order. Take swaps out waiting_, refused_ and error_, and ready_ fires only for the first of
 * these after a Take.
 */
#include "capturewindow/tcp_link_listener.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>

#include "capturewindow/tcp_link_client.h"
#include "platform/clock.h"

namespace kv {
namespace {

// A dead start PC (cable pulled, power lost) is noticed within about 25 s.
void Set_Keepalive(int fd) {
  // With 10 s idle before the first probe and 3 unanswered probes 5 s apart, a silent peer is
  // dropped after 10 + 3 × 5 = 25 s.
  const int on = 1, idle = 10, interval = 5, count = 3;
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

// A listening socket for every address on `port`, both IPv6 and IPv4 where
// the system has IPv6; -1 with errno set where it cannot listen.
int Listen_On(quint16 port, int& stamps_error) {
  // With IPV6_V6ONLY off, one IPv6 socket also takes IPv4 peers as mapped addresses; only when no
  // IPv6 socket can be made does it fall back to IPv4 alone.
  int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_storage address{};
  socklen_t size = 0;
  if (fd >= 0) {
    const int off = 0;
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    auto& any6 = reinterpret_cast<sockaddr_in6&>(address);
    any6.sin6_family = AF_INET6;
    any6.sin6_addr = in6addr_any;
    any6.sin6_port = htons(port);
    size = sizeof any6;
  } else {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    auto& any4 = reinterpret_cast<sockaddr_in&>(address);
    any4.sin_family = AF_INET;
    any4.sin_addr.s_addr = htonl(INADDR_ANY);
    any4.sin_port = htons(port);
    size = sizeof any4;
  }
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Before listen: every connection inherits it from its first byte on.
  stamps_error = Tcp_Link_Reader::Ask_Receive_Stamps(fd) ? 0 : errno;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
      listen(fd, SOMAXCONN) != 0) {
    // close may overwrite errno, so the bind or listen error is put back for the caller to read.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// accept's errors that concern only the connection it was taking.
bool Connection_Error(int error) {
  switch (error) {
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
    case EPERM:
      return true;
    default:
      return false;
  }
}

QString Errno_Text(int error) {
  return QString::fromLocal8Bit(strerror(error));
}

}  // namespace

QString Tcp_Link_Listener::Peer_Text(const QHostAddress& address) {
  if (address.isNull()) return QStringLiteral("an unknown address");
  bool v4 = false;
  const quint32 ip4 = address.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip4).toString() : address.toString();
}

Tcp_Link_Listener::Tcp_Link_Listener(std::function<void()> ready)
    : ready_(std::move(ready)), ticks_(&Tcp_Link_Reader::Program_Tick) {}

Tcp_Link_Listener::~Tcp_Link_Listener() {
  Close();
}

QString Tcp_Link_Listener::Listen(quint16 port) {
  // An empty text means listening; a second call while listening changes nothing, not even the
  // port.
  if (Listening()) return {};
  const int fd = Listen_On(port, stamps_error_);
  if (fd < 0) return Errno_Text(errno);
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) {
    const int error = errno;
    close(fd);
    return Errno_Text(error);
  }
  fd_ = fd;
  {
    // Reset before the thread starts: a stopping_ left true by an earlier Close would end the new
    // thread at once, and an old error_ would be reported again.
    std::lock_guard lock(mutex_);
    stopping_ = false;
    error_ = 0;
  }
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::exception& e) {
    close(fd_);
    close(wake_fd_);
    fd_ = wake_fd_ = -1;
    return QStringLiteral("no thread could take its connections (") +
           QString::fromLocal8Bit(e.what()) + u')';
  }
  return {};
}

void Tcp_Link_Listener::Close() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  Wake();
  // The thread is joined before the sockets close, so its poll never sees a closed or reused
  // descriptor.
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) close(fd_);
  if (wake_fd_ >= 0) close(wake_fd_);
  fd_ = wake_fd_ = -1;
  // Clients not yet taken are swapped out under the lock and destroyed after it, so their readers
  // stop without the mutex held.
  std::vector<std::unique_ptr<Tcp_Link_Client>> waiting;
  {
    std::lock_guard lock(mutex_);
    waiting.swap(waiting_);
    error_ = 0;
  }
  // Each stops its reader and closes its socket here, on the caller's thread.
  waiting.clear();
  starting_.clear();
}

quint16 Tcp_Link_Listener::Port() const {
  // After listening on port 0, this gives the port the system chose; 0 when not listening.
  if (fd_ < 0) return 0;
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  // sin_port and sin6_port lie at the same place.
  return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

void Tcp_Link_Listener::Set_Allowed(const QList<QHostAddress>& peers, bool any_peer) {
  std::lock_guard lock(mutex_);
  allowed_ = peers;
  any_peer_ = any_peer;
}

void Tcp_Link_Listener::Set_Ticks(Tcp_Link_Reader::Ticks ticks) {
  std::lock_guard lock(mutex_);
  ticks_ = std::move(ticks);
}

Tcp_Link_Listener::Taken Tcp_Link_Listener::Take() {
  Taken out;
  bool was_full = false;
  {
    std::lock_guard lock(mutex_);
    // When full, Run polls the listening socket for no events and may wait with no timeout; the
    // wake makes it poll again now that waiting_ is empty.
    was_full = waiting_.size() >= static_cast<size_t>(kMaxWaiting);
    out.connections.swap(waiting_);
    out.refused.swap(refused_);
    out.error = error_;
  }
  if (was_full) Wake();  // room to accept again
  return out;
}

void Tcp_Link_Listener::Wake() {
  if (wake_fd_ < 0) return;
  // Each write adds one to the eventfd counter and Run's read clears it; a failed write is
  // ignored.
  const uint64_t one = 1;
  (void)!write(wake_fd_, &one, sizeof one);
}

bool Tcp_Link_Listener::Nothing_Waits() const {
  // Called with mutex_ held; true means nothing is pending for the UI thread, so the next item
  // calls ready_ and later ones before a Take do not.
  return waiting_.empty() && refused_.empty() && error_ == 0;
}

void Tcp_Link_Listener::Run() {
  pthread_setname_np(pthread_self(), kThreadName);
  std::vector<pollfd> fds;
  for (;;) {
    bool room = false;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // waiting_ and starting_ together are capped at kMaxWaiting; at the cap the listening socket
      // is polled for no events, so new connections stay in the kernel's backlog.
      room = waiting_.size() + starting_.size() < static_cast<size_t>(kMaxWaiting);
    }
    fds.assign({{fd_, short(room ? POLLIN : 0), 0}, {wake_fd_, POLLIN, 0}});
    for (const auto& c : starting_)
      fds.push_back({c->Socket(), short(c->Reader().Room() ? POLLIN : 0), 0});
    // fds holds the listening socket at 0, the eventfd at 1 and starting_[i] at 2 + i; while any
    // client starts, poll times out so readers that began running are seen.
    if (poll(fds.data(), fds.size(), starting_.empty() ? -1 : kStartingPollMs) < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      return;
    }
    if (fds[1].revents != 0) {
      uint64_t count = 0;
      (void)!read(wake_fd_, &count, sizeof count);
    }
    for (size_t i = 0; i < starting_.size(); ++i)
      if (fds[2 + i].revents != 0) starting_[i]->Reader().Read_Now(true);
    Hand_Over_Running();
    // A false from Accept_All means the listener failed and Fail recorded it, so the thread ends.
    if ((fds[0].revents & (POLLIN | POLLERR)) != 0 && !Accept_All()) return;
  }
}

void Tcp_Link_Listener::Hand_Over_Running() {
  // In the order they came, for the newest is the one served: one whose
  // reader runs waits for those before it.
  const auto running = std::find_if(starting_.begin(), starting_.end(),
                                    [](const auto& c) { return !c->Reader().Running(); });
  // With starting_ holding A running, B not yet and C running, only A moves; C waits behind B.
  if (running == starting_.begin()) return;
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    first = Nothing_Waits();
    for (auto it = starting_.begin(); it != running; ++it) waiting_.push_back(std::move(*it));
  }
  starting_.erase(starting_.begin(), running);
  if (first && ready_) ready_();
}

bool Tcp_Link_Listener::Accept_All() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      // At the cap it stops accepting and leaves the rest queued until Take makes room.
      if (stopping_ || waiting_.size() + starting_.size() >= static_cast<size_t>(kMaxWaiting))
        return true;
    }
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    const int fd =
        accept4(fd_, reinterpret_cast<sockaddr*>(&address), &size, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      Take_In(fd, QHostAddress(reinterpret_cast<const sockaddr*>(&address)));
      continue;
    }
    const int error = errno;
    if (error == EINTR || Connection_Error(error)) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) return true;
    Fail(error);
    return false;
  }
}

void Tcp_Link_Listener::Fail(int error) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    first = Nothing_Waits();
    error_ = error;
  }
  if (first && ready_) ready_();
}

void Tcp_Link_Listener::Take_In(int fd, const QHostAddress& peer) {
  bool allowed = false;
  Tcp_Link_Reader::Ticks ticks;
  {
    std::lock_guard lock(mutex_);
    // The allowed list and ticks are copied under the lock; the client is made outside it.
    allowed = any_peer_ || std::any_of(allowed_.begin(), allowed_.end(), [&](const auto& a) {
                return a.isEqual(peer, QHostAddress::TolerantConversion);
              });
    if (allowed) ticks = ticks_;
  }
  QString why;
  std::unique_ptr<Tcp_Link_Client> client;
  if (!allowed) {
    why = QLatin1String(kNotAllowed);
  } else {
    Set_Keepalive(fd);
    try {
      // When the reader's thread cannot start the constructor throws and leaves fd here, so both
      // refusal paths end at the close below.
      client = std::make_unique<Tcp_Link_Client>(fd, peer, std::move(ticks), ready_);
    } catch (const std::exception& e) {
      why = QStringLiteral("no thread could read it (") + QString::fromLocal8Bit(e.what()) + u')';
    }
  }
  if (client) {
    // What came with the connection is read now, not when its thread runs.
    client->Reader().Read_Now(true);
    starting_.push_back(std::move(client));
    return;
  }
  // Counted before the peer can see its close, so whoever watches the peer
  // finds the refusal already on its way to the UI thread.
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    first = Nothing_Waits();
    Count_Refusal(Peer_Text(peer), why);
  }
  if (first && ready_) ready_();
  close(fd);
}

void Tcp_Link_Listener::Count_Refusal(const QString& peer, const QString& why) {
  const uint32_t tick = SystemClock().TickMs();
  auto counted = [&](const QString& name) {
    const auto same = std::find_if(refused_.begin(), refused_.end(), [&](const Refused& r) {
      return r.peer == name && r.why == why;
    });
    if (same == refused_.end()) return false;
    ++same->count;
    return true;
  };
  if (counted(peer)) return;
  // Held up long enough for this many, the UI thread gets the rest together.
  if (refused_.size() >= static_cast<size_t>(kMaxRefusedPeers)) {
    // With the list full, each further reason gets one entry under kOtherPeers: three new peers
    // refused for the same reason add one entry with count 3.
    const QString others = QLatin1String(kOtherPeers);
    if (!counted(others)) refused_.push_back({others, why, tick, 1});
    return;
  }
  refused_.push_back({peer, why, tick, 1});
}

}  // namespace kv
