#include "startlink/link_thread.h"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include "platform/clock.h"

namespace kv {
namespace {

// What each descriptor the link waits on stands for in its epoll events.
constexpr uint64_t kWakeKey = 0;
constexpr uint64_t kListenKey = 1;
constexpr uint64_t kFirstConnection = 2;
constexpr int kEventsPerWait = 64;
constexpr uint32_t kReadEvents = EPOLLIN | EPOLLRDHUP;

QString Errno_Text(int error) {
  return QString::fromLocal8Bit(strerror(error));
}

}  // namespace

Link_Thread::Link_Thread(std::function<void()> ready)
    : ready_(std::move(ready)),
      buffer_(size_t(kReadSize)),
      next_id_(kFirstConnection),
      ticks_(&Link_Program_Tick) {}

Link_Thread::~Link_Thread() {
  Close();
}

template <typename Change>
void Link_Thread::Hand_Over(Change&& change) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    const bool nothing = handover_.Nothing_Waits();
    change();
    wake = nothing && !handover_.Nothing_Waits();
  }
  if (wake && ready_) ready_();
}

QString Link_Thread::Listen(quint16 port) {
  if (Listening()) return {};
  const int fd = Listen_On(port, stamps_error_);
  if (fd < 0) return Errno_Text(errno);
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event listen_event{EPOLLIN, {.u64 = kListenKey}};
  epoll_event wake_event{EPOLLIN, {.u64 = kWakeKey}};
  QString why;
  if (epoll_fd_ < 0 || wake_fd_ < 0 ||
      epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &listen_event) != 0 ||
      epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &wake_event) != 0)
    why = Errno_Text(errno);
  if (why.isEmpty()) {
    listen_fd_ = fd;
    {
      std::lock_guard lock(mutex_);
      stopping_ = false;
    }
    try {
      thread_ = std::thread([this] { Run(); });
      return {};
    } catch (const std::exception& e) {
      why = QStringLiteral("no thread could take its connections (") +
            QString::fromLocal8Bit(e.what()) + u')';
    }
  }
  close(fd);
  if (epoll_fd_ >= 0) close(epoll_fd_);
  if (wake_fd_ >= 0) close(wake_fd_);
  listen_fd_ = epoll_fd_ = wake_fd_ = -1;
  return why;
}

void Link_Thread::Close() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  Wake();
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard lock(mutex_);
    if (served_) close(served_->fd);
    served_.reset();
    handover_.Forget_Connections();
  }
  for (int* fd : {&listen_fd_, &epoll_fd_, &wake_fd_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  accept_paused_ = short_told_ = false;
}

void Link_Thread::Set_Allowed(const QList<QHostAddress>& peers, bool any_peer) {
  std::lock_guard lock(mutex_);
  allowed_ = peers;
  any_peer_ = any_peer;
}

void Link_Thread::Set_Ticks(Read_Ticks ticks) {
  std::lock_guard lock(mutex_);
  ticks_ = std::move(ticks);
}

Link_Taken Link_Thread::Take() {
  std::lock_guard lock(mutex_);
  return handover_.Take();
}

qsizetype Link_Thread::Waiting_Bytes() const {
  std::lock_guard lock(mutex_);
  return handover_.Waiting_Bytes();
}

void Link_Thread::Send(uint64_t connection, const QByteArray& bytes) {
  {
    // Only queued here: the UI thread never holds the lock over a system
    // call, so the link's thread never waits long for it.
    std::lock_guard lock(mutex_);
    if (!served_ || served_->id != connection || served_->send_failed) return;
    served_->unsent += bytes;
  }
  Wake();
}

void Link_Thread::Send_Unsent(Connection& c) {
  while (!c.unsent.isEmpty()) {
    const ssize_t n =
        send(c.fd, c.unsent.constData(), size_t(c.unsent.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      c.unsent.remove(0, n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      // The connection failed: its read tells the end.
      c.send_failed = true;
      c.unsent.clear();
    }
  }
  const bool want = !c.unsent.isEmpty();
  if (want == c.want_write) return;
  epoll_event event{kReadEvents | (want ? uint32_t(EPOLLOUT) : 0u), {.u64 = c.id}};
  epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, c.fd, &event);
  c.want_write = want;
}

void Link_Thread::Wake() {
  if (wake_fd_ < 0) return;
  const uint64_t one = 1;
  (void)!write(wake_fd_, &one, sizeof one);
}

bool Link_Thread::Stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

int Link_Thread::Wait_Ms() const {
  if (!accept_paused_) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      resume_at_ - std::chrono::steady_clock::now());
  return std::max<int>(0, int(left.count()) + 1);
}

void Link_Thread::Run() {
  pthread_setname_np(pthread_self(), kThreadName);
  epoll_event ready[kEventsPerWait];
  for (;;) {
    const int n = epoll_wait(epoll_fd_, ready, kEventsPerWait, Wait_Ms());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno, true);
    }
    bool accept = false;
    for (int i = 0; i < n; ++i) {
      if (ready[i].data.u64 == kWakeKey) {
        uint64_t count = 0;
        (void)!read(wake_fd_, &count, sizeof count);
        if (Stopping()) return;
        std::lock_guard lock(mutex_);
        if (served_) Send_Unsent(*served_);
      } else if (ready[i].data.u64 == kListenKey) {
        accept = true;
      }
    }
    if (accept_paused_ && std::chrono::steady_clock::now() >= resume_at_) {
      epoll_event event{EPOLLIN, {.u64 = kListenKey}};
      epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, listen_fd_, &event);
      accept_paused_ = false;
      accept = true;
    }
    // New connections first: each is read as it is taken, and the one it
    // replaces is read out then.
    if (accept && !Accept_Some()) return;
    for (int i = 0; i < n; ++i) {
      // One that a newer connection replaced meanwhile was read out then.
      if (!served_ || ready[i].data.u64 != served_->id) continue;
      if ((ready[i].events & EPOLLOUT) != 0) {
        std::lock_guard lock(mutex_);
        Send_Unsent(*served_);
      }
      if ((ready[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) Read_Served();
    }
  }
}

bool Link_Thread::Accept_Some() {
  for (int k = 0; k < kAcceptsPerRound; ++k) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    const int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&address), &size,
                           SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      Take_In(fd, QHostAddress(reinterpret_cast<const sockaddr*>(&address)));
      continue;
    }
    const int error = errno;
    if (error == EINTR || Accept_Lost_The_Connection(error)) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      short_told_ = false;  // none waits: the next shortage is told again
      return true;
    }
    if (Accept_Short_Of_Room(error)) {
      Pause_Accepting(error);
      return true;
    }
    Fail(error, false);
    return false;
  }
  return true;
}

void Link_Thread::Pause_Accepting(int error) {
  // The listening socket stays ready while connections wait: not waited on
  // until the pause is over, or the thread would spin.
  epoll_event event{0, {.u64 = kListenKey}};
  epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, listen_fd_, &event);
  accept_paused_ = true;
  resume_at_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShortOfRoomPauseMs);
  if (short_told_) return;
  short_told_ = true;
  Hand_Over([&] { handover_.Short_Of_Room(error); });
}

void Link_Thread::Take_In(int fd, const QHostAddress& peer) {
  const QString peer_text = Peer_Text(peer);
  bool allowed = false;
  Read_Ticks ticks;
  {
    std::lock_guard lock(mutex_);
    allowed = any_peer_ || std::any_of(allowed_.begin(), allowed_.end(), [&](const auto& a) {
                return a.isEqual(peer, QHostAddress::TolerantConversion);
              });
    if (allowed) ticks = ticks_;
  }
  if (!allowed) return Refuse(fd, peer_text, QLatin1String(kNotAllowed));
  Set_Connection_Options(fd);
  auto c = std::make_unique<Connection>();
  c->id = next_id_++;
  c->fd = fd;
  c->peer = peer;
  c->peer_text = peer_text;
  c->ticks = std::move(ticks);
  epoll_event event{kReadEvents, {.u64 = c->id}};
  if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) != 0)
    return Refuse(fd, peer_text,
                  QStringLiteral("the link cannot wait for its data (") + Errno_Text(errno) + u')');
  // What came with it is read now, before the rest of this round (the
  // connection it replaces read out, more connections taken) gives later
  // bytes time to arrive and merge with it.
  Received_Text first;
  const Read_Outcome outcome = Read(*c, &first);
  // Whatever the connection it replaces sent before it goes first.
  if (served_) Read_Out();
  if (served_) End_Served(Link_Event::Replaced, 0, peer_text);
  Hand_Over([&] {
    c->told = handover_.Open(c->id, peer, peer_text);
    handover_.Add_Text(c->id, c->told, peer_text, std::move(first));
    served_ = std::move(c);
  });
  // One that has ended already still comes in for what it sent.
  if (outcome.result == Read_Outcome::Ended)
    End_Served(outcome.error ? Link_Event::Failed : Link_Event::Closed, outcome.error);
}

void Link_Thread::Refuse(int fd, const QString& peer, const QString& why) {
  // Counted before the peer can see its close, so whoever watches the peer
  // finds the refusal already on its way to the UI thread.
  const uint32_t tick = SystemClock().TickMs();
  Hand_Over([&] {
    handover_.Count(Connection_Event::Refused, peer, QStringLiteral(" refused: ") + why, tick);
  });
  close(fd);
}

Link_Thread::Read_Outcome Link_Thread::Read(Connection& c, Received_Text* first) {
  const Stamped_Read read = Read_Stamped(c.fd, buffer_.data(), buffer_.size());
  if (read.bytes > 0) {
    // Taken at once: the moment of everything this read holds, or of its
    // newest bytes' arrival where the system kept them waiting.
    const uint32_t tick = c.ticks(read.waited_ms, read.bytes);
    const QByteArrayView bytes(buffer_.data(), read.bytes);
    if (first)
      c.scan.Scan(bytes, tick, *first);
    else
      Hand_Over([&] { handover_.Read(c.id, c.told, c.peer_text, c.scan, bytes, tick); });
    return {Read_Outcome::Data};
  }
  if (read.bytes < 0 && (read.error == EAGAIN || read.error == EWOULDBLOCK))
    return {Read_Outcome::Nothing};
  return {Read_Outcome::Ended, read.bytes < 0 ? read.error : 0};
}

void Link_Thread::Read_Served() {
  const Read_Outcome outcome = Read(*served_, nullptr);
  if (outcome.result == Read_Outcome::Ended)
    End_Served(outcome.error ? Link_Event::Failed : Link_Event::Closed, outcome.error);
}

void Link_Thread::Read_Out() {
  for (int i = 0; i < kReadsOfReplaced; ++i) {
    const Read_Outcome outcome = Read(*served_, nullptr);
    if (outcome.result == Read_Outcome::Nothing) return;
    if (outcome.result == Read_Outcome::Ended)
      return End_Served(outcome.error ? Link_Event::Failed : Link_Event::Closed, outcome.error);
  }
}

void Link_Thread::End_Served(Link_Event::End end, int error, const QString& replaced_by) {
  const uint32_t tick = SystemClock().TickMs();
  Hand_Over([&] {
    epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, served_->fd, nullptr);
    close(served_->fd);
    handover_.End(served_->id, served_->told, served_->peer_text, end, error, tick, replaced_by);
    served_.reset();
  });
}

void Link_Thread::Fail(int error, bool waiting) {
  if (served_) End_Served(Link_Event::Stopped, waiting ? error : 0);
  Hand_Over([&] { handover_.Fail(error); });
}

}  // namespace kv
