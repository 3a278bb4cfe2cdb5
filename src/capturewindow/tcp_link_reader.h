#pragma once
// The start PC's connection read on a thread of its own that does nothing
// else: data is read as it arrives, however busy the UI thread is, and each
// read keeps the tick taken at it. Segments that wait together in the
// kernel's receive queue are merged and keep the newest one's receive time,
// so only a prompt read gives a keyword its own moment.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "capturewindow/tcp_link_keywords.h"

namespace kv {

class Tcp_Link_Reader {
 public:
  // The tick of a read, on the program's clock; called on the reader thread
  // (and by Read_Now on the caller's) right after the read. `waited_ms` is how
  // long the read's newest bytes had waited in the kernel by its receive
  // stamp (0 where it gave none): a reader woken late may count back by it,
  // never forward.
  using Ticks = std::function<uint32_t(uint32_t waited_ms)>;
  // The program clock's tick, counted back by `waited_ms` while the clock is
  // the computer's own (a test clock's ticks never meet the kernel's).
  static uint32_t Program_Tick(uint32_t waited_ms);
  // How long bytes stamped `stamp` on arrival had waited by `now` (both the
  // system's real time), in whole milliseconds rounded down; 0 for a stamp
  // not before `now` or more than a minute back (the date was set while they
  // waited), so a stamp can count a read back, never forward.
  static uint32_t Waited_Ms(const timespec& stamp, const timespec& now);
  // Asks the system to stamp each segment `fd` receives with its arrival;
  // false where it refused. Asked of the listening socket, it holds for the
  // connections it accepts from the start: the system stamps arriving data
  // only while some socket asks, and begins a moment after the first one
  // does.
  static bool Ask_Receive_Stamps(int fd);
  // The reader thread's name, as the system's thread lists show it.
  static constexpr char kThreadName[] = "kv-start-pc";
  // A read takes what the socket holds up to this; a start in a flood is
  // still read within a few reads of its arrival.
  static constexpr qsizetype kReadSize = 64 << 10;
  // Most bytes read and not yet taken (and a little for each read); the
  // reader waits for the UI thread beyond this, so a flood cannot fill the
  // memory.
  static constexpr qsizetype kMaxUntaken = 4 << 20;

  // Reads the connected socket `fd` from now on; the caller keeps it open
  // until the reader has stopped. `ready` is called on the thread that read
  // (its own, or Read_Now's caller) each time reads wait to be taken where
  // none waited before. Throws
  // std::system_error, holding nothing of its own, where its thread cannot
  // start.
  Tcp_Link_Reader(int fd, Ticks ticks, std::function<void()> ready);
  ~Tcp_Link_Reader();  // stops it
  Tcp_Link_Reader(const Tcp_Link_Reader&) = delete;
  Tcp_Link_Reader& operator=(const Tcp_Link_Reader&) = delete;

  struct Taken {
    std::vector<Link_Read> reads;  // oldest first
    bool ended = false;            // the peer closed, or the connection failed
    int error = 0;                 // errno of a connection that failed
    bool wait_failed = false;      // the failure was the wait for data, not a read
  };
  // What was read since the last call; `ended` once all is taken.
  Taken Take();
  // Reads what has arrived by now on the calling thread, as the reader
  // would a moment later; also where the reader has stopped or its thread
  // has not run yet. `bounded`: only up to kMaxUntaken, as its thread does.
  void Read_Now(bool bounded = false);
  // Its thread has begun to read: nobody else need read for it.
  bool Running() const { return running_; }
  // Not ended, and below kMaxUntaken: it may read more.
  bool Room();
  // Ends the thread and returns once it has ended. Reads not taken stay.
  void Stop();

 private:
  void Run();
  // One read without waiting; false once the connection has ended. The
  // caller holds read_mutex_.
  bool Read_Once();
  // Ends the connection as a failed read would: no more is read.
  void End(int error, bool wait_failed);

  const int fd_;
  const Ticks ticks_;
  const std::function<void()> ready_;
  int wake_fd_ = -1;          // an eventfd that ends the wait for data
  std::mutex read_mutex_;     // one read at a time, its tick and its place in order
  std::vector<char> buffer_;  // of the read under read_mutex_
  std::mutex mutex_;          // what follows
  std::condition_variable taken_;
  std::vector<Link_Read> reads_;
  qsizetype untaken_ = 0;
  bool ended_ = false;
  int error_ = 0;
  bool wait_failed_ = false;
  bool stopping_ = false;
  std::atomic<bool> running_ = false;
  std::thread thread_;
};

}  // namespace kv
