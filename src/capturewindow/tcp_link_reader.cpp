#include "capturewindow/tcp_link_reader.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace kv {
namespace {

// Reads of Read_Now at most: a peer that keeps writing cannot hold it.
constexpr int kMaxReadsNow = 16;
// What a read waiting to be taken costs besides its bytes, counted against
// kMaxUntaken so a trickle of tiny reads is held to it too.
constexpr qsizetype kReadCost = 64;

}  // namespace

Tcp_Link_Reader::Tcp_Link_Reader(int fd, Ticks ticks, std::function<void()> ready)
    : fd_(fd),
      ticks_(std::move(ticks)),
      ready_(std::move(ready)),
      buffer_(static_cast<size_t>(kReadSize)) {
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  thread_ = std::thread([this] { Run(); });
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
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  const nfds_t count = wake_fd_ >= 0 ? 2 : 1;
  for (;;) {
    {
      // A UI thread far behind is let catch up first.
      std::unique_lock lock(mutex_);
      taken_.wait(lock, [this] { return stopping_ || untaken_ < kMaxUntaken; });
      if (stopping_ || ended_) return;
    }
    if (poll(fds, count, wake_fd_ >= 0 ? -1 : 50) < 0 && errno != EINTR) return;
    if (count == 2 && fds[1].revents != 0) return;
    if (fds[0].revents == 0) continue;
    std::lock_guard read_lock(read_mutex_);
    if (!Read_Once()) return;
  }
}

bool Tcp_Link_Reader::Read_Once() {
  ssize_t n;
  do {
    n = recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  // Taken at once: the moment of everything this read holds.
  const uint32_t tick = n > 0 ? ticks_() : 0;
  const int error = n < 0 ? errno : 0;
  if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) return true;
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    first = reads_.empty();
    if (n > 0) {
      untaken_ += n + kReadCost;
      reads_.push_back({QByteArray(buffer_.data(), n), tick});
    } else {
      ended_ = true;
      error_ = error;
    }
  }
  if (first && ready_) ready_();
  return n > 0;
}

void Tcp_Link_Reader::Read_Now() {
  std::lock_guard read_lock(read_mutex_);
  for (int i = 0; i < kMaxReadsNow; ++i) {
    const qsizetype before = [this] {
      std::lock_guard lock(mutex_);
      return ended_ ? qsizetype(-1) : untaken_;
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
  }
  taken_.notify_all();
  return out;
}

}  // namespace kv
