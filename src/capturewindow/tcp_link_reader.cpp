#include "capturewindow/tcp_link_reader.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/clock.h"

namespace kv {
namespace {

// Reads of Read_Now at most: a peer that keeps writing cannot hold it.
constexpr int kMaxReadsNow = 16;
// What a read waiting to be taken costs besides its bytes, counted against
// kMaxUntaken so a trickle of tiny reads is held to it too.
constexpr qsizetype kReadCost = 64;
// A receive stamp further back than this is not believed: the computer's
// date was set while the bytes waited.
constexpr int64_t kMaxWaitedNs = int64_t(60) * 1000 * 1000 * 1000;

// How long the newest bytes of a read waited in the kernel, by the receive
// stamp in `msg`'s control data; 0 without one.
uint32_t Stamp_Waited_Ms(msghdr& msg) {
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
    timespec stamp{};
    std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Tcp_Link_Reader::Waited_Ms(stamp, now);
  }
  return 0;
}

}  // namespace

uint32_t Tcp_Link_Reader::Waited_Ms(const timespec& stamp, const timespec& now) {
  const int64_t waited =
      (int64_t(now.tv_sec) - stamp.tv_sec) * 1000000000 + (int64_t(now.tv_nsec) - stamp.tv_nsec);
  if (waited <= 0 || waited > kMaxWaitedNs) return 0;
  // Rounded down: the tick counted back never falls before the arrival.
  return uint32_t(waited / 1000000);
}

bool Tcp_Link_Reader::Ask_Receive_Stamps(int fd) {
  const int on = 1;
  return setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0;
}

uint32_t Tcp_Link_Reader::Program_Tick(uint32_t waited_ms) {
  const uint32_t now = SystemClock().TickMs();
  return SystemClockIsReal() ? now - waited_ms : now;
}

Tcp_Link_Reader::Tcp_Link_Reader(int fd, Ticks ticks, std::function<void()> ready)
    : fd_(fd),
      ticks_(std::move(ticks)),
      ready_(std::move(ready)),
      buffer_(static_cast<size_t>(kReadSize)) {
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // The kernel stamps each segment as it arrives; a read tells the newest.
  // An accepted socket has asked since its listener did; asked again here
  // for a socket that came otherwise.
  Ask_Receive_Stamps(fd_);
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (...) {
    if (wake_fd_ >= 0) close(wake_fd_);
    throw;
  }
}

Tcp_Link_Reader::~Tcp_Link_Reader() {
  Stop();
  if (wake_fd_ >= 0) close(wake_fd_);
}

void Tcp_Link_Reader::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  taken_.notify_all();
  if (wake_fd_ >= 0) {
    const uint64_t one = 1;
    (void)!write(wake_fd_, &one, sizeof one);
  }
  if (thread_.joinable()) thread_.join();
}

void Tcp_Link_Reader::Run() {
  pthread_setname_np(pthread_self(), kThreadName);
  running_ = true;
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  const nfds_t count = wake_fd_ >= 0 ? 2 : 1;
  for (;;) {
    {
      // A UI thread far behind is let catch up first.
      std::unique_lock lock(mutex_);
      taken_.wait(lock, [this] { return stopping_ || untaken_ < kMaxUntaken; });
      if (stopping_ || ended_) return;
    }
    if (poll(fds, count, wake_fd_ >= 0 ? -1 : 50) < 0) {
      if (errno == EINTR) continue;
      // Nothing would be read any more: the connection ends here.
      End(errno, true);
      return;
    }
    if (count == 2 && fds[1].revents != 0) return;
    if (fds[0].revents == 0) continue;
    std::lock_guard read_lock(read_mutex_);
    if (!Read_Once()) return;
  }
}

bool Tcp_Link_Reader::Read_Once() {
  ssize_t n;
  iovec bytes{buffer_.data(), buffer_.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec)) * 2];
  msghdr msg{};
  do {
    msg = msghdr{};
    msg.msg_iov = &bytes;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    n = recvmsg(fd_, &msg, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  // Taken at once: the moment of everything this read holds, or of its
  // newest bytes' arrival where the kernel kept them waiting.
  const uint32_t tick = n > 0 ? ticks_(Stamp_Waited_Ms(msg)) : 0;
  const int error = n < 0 ? errno : 0;
  if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) return true;
  if (n <= 0) {
    End(error, false);
    return false;
  }
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    first = reads_.empty();
    untaken_ += n + kReadCost;
    reads_.push_back({QByteArray(buffer_.data(), n), tick});
  }
  if (first && ready_) ready_();
  return true;
}

void Tcp_Link_Reader::End(int error, bool wait_failed) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    first = reads_.empty();
    ended_ = true;
    error_ = error;
    wait_failed_ = wait_failed;
  }
  if (first && ready_) ready_();
}

bool Tcp_Link_Reader::Room() {
  std::lock_guard lock(mutex_);
  return !ended_ && untaken_ < kMaxUntaken;
}

void Tcp_Link_Reader::Read_Now(bool bounded) {
  std::lock_guard read_lock(read_mutex_);
  for (int i = 0; i < kMaxReadsNow; ++i) {
    const qsizetype before = [&] {
      std::lock_guard lock(mutex_);
      return ended_ || (bounded && untaken_ >= kMaxUntaken) ? qsizetype(-1) : untaken_;
    }();
    if (before < 0 || !Read_Once()) return;
    std::lock_guard lock(mutex_);
    if (untaken_ == before) return;  // nothing more has arrived
  }
}

Tcp_Link_Reader::Taken Tcp_Link_Reader::Take() {
  Taken out;
  {
    std::lock_guard lock(mutex_);
    out.reads.swap(reads_);
    untaken_ = 0;
    out.ended = ended_;
    out.error = error_;
    out.wait_failed = wait_failed_;
  }
  taken_.notify_all();
  return out;
}

}  // namespace kv
