// The start PC connection's reader: reads on its own thread as data arrives,
// each read with its tick, whoever takes them and however late.
#include "capturewindow/tcp_link_reader.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "capturewindow/tcp_link_keywords.h"
#include "platform/clock.h"
#include "support/capture_fakes.h"
#include "tcp_reader_threads.h"

namespace {

using kvtest::WaitWithoutEvents;

// A connected pair of sockets: the station's end, read by the reader, and
// the start PC's end, written by the test.
struct Socket_Pair {
  Socket_Pair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
  ~Socket_Pair() {
    close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
  }
  int Station() const { return fds[0]; }
  // Writes all of it, waiting while the reader lags; false when the socket failed.
  bool Write(const QByteArray& bytes) const {
    for (qsizetype at = 0; at < bytes.size();) {
      const ssize_t n =
          send(fds[1], bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += n;
    }
    return true;
  }
  void Close_Peer() {
    close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

// What the reader read so far, taken as the UI thread takes it.
struct Taker {
  explicit Taker(kv::Tcp_Link_Reader& reader) : reader(reader) {}
  // Takes until `bytes` are in, or the end.
  bool Take_Until(qsizetype bytes) {
    return WaitWithoutEvents([&] {
      Take();
      return size >= bytes || ended;
    });
  }
  void Take() {
    kv::Tcp_Link_Reader::Taken taken = reader.Take();
    for (auto& read : taken.reads) {
      size += read.data.size();
      reads.push_back(std::move(read));
    }
    ended = taken.ended;
    error = taken.error;
  }
  kv::Tcp_Link_Reader& reader;
  std::vector<kv::Link_Read> reads;
  qsizetype size = 0;
  bool ended = false;
  int error = 0;
};

TEST(TcpLinkReader, EachReadKeepsItsTickAndTheEndIsTold) {
  Socket_Pair pair;
  std::atomic<uint32_t> now = 10;
  std::atomic<int> ready = 0;
  kv::Tcp_Link_Reader reader(
      pair.Station(), [&](uint32_t) { return now.load(); }, [&] { ++ready; });
  Taker taker(reader);
  ASSERT_TRUE(pair.Write("Kavelund Start%"));
  ASSERT_TRUE(WaitWithoutEvents([&] { return ready == 1; })) << "ready once reads wait";
  // Read at once, though nobody takes it yet: what comes later has a
  // later tick.
  now = 40;
  ASSERT_TRUE(pair.Write("\r\n"));
  ASSERT_TRUE(taker.Take_Until(17));
  ASSERT_EQ(taker.reads.size(), 2u);
  EXPECT_EQ(taker.reads[0].data, "Kavelund Start%");
  EXPECT_EQ(taker.reads[0].tick, 10u);
  EXPECT_EQ(taker.reads[1].data, "\r\n");
  EXPECT_EQ(taker.reads[1].tick, 40u);
  EXPECT_FALSE(taker.ended);

  pair.Close_Peer();
  ASSERT_TRUE(WaitWithoutEvents([&] {
    taker.Take();
    return taker.ended;
  }));
  EXPECT_EQ(taker.error, 0);
  EXPECT_TRUE(kvtest::Reader_Threads_Become(0)) << "the thread ends with the connection";
}

// 1 MB with a start in its middle, written while nobody takes (the UI thread
// held), then a CR LF: the start has the tick of the read that holds it.
TEST(TcpLinkReader, AStartInTheMiddleOfAMegabyteHasTheTickOfItsRead) {
  Socket_Pair pair;
  std::atomic<uint32_t> reads_done = 0;
  kv::Tcp_Link_Reader reader(pair.Station(), [&](uint32_t) { return 1000 + reads_done++; }, {});
  const QByteArray half(512 << 10, 'x');
  const QByteArray megabyte = half + "Kavelund Start%" + half;
  std::atomic<bool> written = false;
  std::thread writer([&] { written = pair.Write(megabyte); });
  // The socket holds far less than 1 MB: the writer gets through only as
  // the reader reads.
  const bool through = WaitWithoutEvents([&] { return written.load(); });
  writer.join();
  ASSERT_TRUE(through);
  Taker taker(reader);
  ASSERT_TRUE(taker.Take_Until(megabyte.size()));
  ASSERT_TRUE(pair.Write("\r\n"));
  ASSERT_TRUE(taker.Take_Until(megabyte.size() + 2));

  // The read that holds the start's last byte, found by its bytes.
  const qsizetype last = half.size() + qsizetype(sizeof "Kavelund Start") - 2;
  qsizetype end = 0;
  uint32_t expected = 0;
  for (const kv::Link_Read& read : taker.reads) {
    end += read.data.size();
    if (end > last) {
      expected = read.tick;
      break;
    }
  }
  kv::Keyword_Scan scan;
  const auto text = scan.Scan(taker.reads);
  ASSERT_EQ(text.keywords.size(), 1u);
  EXPECT_EQ(text.keywords[0].tick, expected);
  EXPECT_LT(expected, taker.reads.back().tick) << "the CR LF came in a read of its own";
}

TEST(TcpLinkReader, ReadNowTakesWhatHasArrivedAndStopEndsTheThreadWhateverItWaitsFor) {
  {
    SCOPED_TRACE("waiting for data");
    Socket_Pair pair;
    kv::Tcp_Link_Reader reader(pair.Station(), [](uint32_t) { return 7u; }, {});
    ASSERT_TRUE(kvtest::Reader_Threads_Become(1));
    reader.Stop();
    EXPECT_TRUE(kvtest::Reader_Threads_Become(0));
    // Stopped, the reader reads what has arrived when asked.
    ASSERT_TRUE(pair.Write("Kavelund Start%"));
    reader.Read_Now();
    const auto taken = reader.Take();
    ASSERT_EQ(taken.reads.size(), 1u);
    EXPECT_EQ(taken.reads[0].data, "Kavelund Start%");
    EXPECT_EQ(taken.reads[0].tick, 7u);
    reader.Read_Now();
    EXPECT_TRUE(reader.Take().reads.empty()) << "nothing more has come";
  }
  {
    SCOPED_TRACE("waiting for the UI thread, a flood unread");
    Socket_Pair pair;
    std::atomic<bool> ready = false;
    kv::Tcp_Link_Reader reader(
        pair.Station(), [](uint32_t) { return 7u; }, [&] { ready = true; });
    std::atomic<bool> written = false;
    std::thread writer(
        [&] { written = pair.Write(QByteArray(4 * kv::Tcp_Link_Reader::kMaxUntaken, 'x')); });
    ASSERT_TRUE(WaitWithoutEvents([&] { return ready.load(); }));
    // Nobody takes: the reader stops reading where the bound is, so the
    // writer never gets through.
    EXPECT_FALSE(WaitWithoutEvents([&] { return written.load(); }, 300));
    reader.Stop();
    EXPECT_TRUE(kvtest::Reader_Threads_Become(0));
    shutdown(pair.Station(), SHUT_RDWR);  // lets the writer go
    writer.join();
    qsizetype held = 0;
    for (const auto& read : reader.Take().reads) held += read.data.size();
    EXPECT_GT(held, 0);
    EXPECT_LE(held, kv::Tcp_Link_Reader::kMaxUntaken + kv::Tcp_Link_Reader::kReadSize)
        << "what waits for the UI thread is bounded";
  }
}

// A receive stamp counts a read back to its bytes' arrival, never forward: a
// stamp not before the read (the date set back while they waited) or further
// back than a minute (set forward) counts for nothing.
TEST(TcpLinkReader, AReceiveStampCountsBackNeverForward) {
  const timespec now{1000, 500000000};
  struct Case {
    const char* name;
    timespec stamp;
    uint32_t waited_ms;
  } cases[] = {
      {"arrived 250 ms before", {1000, 250000000}, 250},
      {"arrived 5.9 ms before: rounded down", {1000, 494100000}, 5},
      {"arrived 2.5 s before, across a second", {998, 0}, 2500},
      {"arrived a minute before", {940, 500000000}, 60000},
      {"arrived at the read", {1000, 500000000}, 0},
      {"stamped 1 ms after the read", {1000, 501000000}, 0},
      {"stamped an hour after the read", {4600, 0}, 0},
      {"stamped over a minute before", {940, 499999999}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kv::Tcp_Link_Reader::Waited_Ms(c.stamp, now), c.waited_ms) << c.name;
}

// Whether the kernel stamps what `station` receives now: a byte from `pc`,
// read with its control data.
bool Stamped(int pc, int station) {
  if (send(pc, "x", 1, MSG_NOSIGNAL) != 1) return false;
  char byte = 0;
  iovec data{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec)) * 2];
  msghdr msg{};
  msg.msg_iov = &data;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  if (recvmsg(station, &msg, 0) != 1) return false;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c))
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) return true;
  return false;
}

// A start that waited in the kernel before the reader got to it (the reader
// thread woken late on a busy computer) counts from its own arrival, by the
// kernel's receive stamp; what arrives later with it may only make it later.
TEST(TcpLinkReader, AReadWokenLateCountsBackToItsBytesArrival) {
  ASSERT_TRUE(kv::SystemClockIsReal());
  // A real TCP connection over loopback, accepted from a listener that asks
  // for receive stamps as the link's does.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_TRUE(kv::Tcp_Link_Reader::Ask_Receive_Stamps(listener));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  const int pc = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(pc, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const int station = accept(listener, nullptr, nullptr);
  ASSERT_GE(station, 0);
  // The kernel begins to stamp a moment after it is first asked.
  EXPECT_TRUE(WaitWithoutEvents([&] { return Stamped(pc, station); }));

  struct Case {
    const char* name;
    bool later_bytes;
  } cases[] = {{"the start alone", false}, {"a CR LF 100 ms behind it", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reader made at the connection, its thread not getting to the
    // socket: it reads only when told to, 300 ms after the start came.
    kv::Tcp_Link_Reader reader(station, &kv::Tcp_Link_Reader::Program_Tick, {});
    reader.Stop();
    kv::Clock& clock = kv::SystemClock();
    const uint32_t before = clock.TickMs();
    ASSERT_EQ(send(pc, "Kavelund Start%", 15, MSG_NOSIGNAL), 15);
    const uint32_t sent = clock.TickMs();
    uint32_t later_sent = sent;
    if (c.later_bytes) {
      clock.SleepMs(100);
      ASSERT_EQ(send(pc, "\r\n", 2, MSG_NOSIGNAL), 2);
      later_sent = clock.TickMs();
    }
    clock.SleepMs(300);
    const uint32_t woken = clock.TickMs();
    reader.Read_Now();
    const auto taken = reader.Take();
    ASSERT_EQ(taken.reads.size(), 1u) << "it all waited together";
    EXPECT_EQ(taken.reads[0].data.size(), c.later_bytes ? 17 : 15);
    const uint32_t tick = taken.reads[0].tick;
    // Never before the bytes' arrival (rounded to the millisecond)...
    EXPECT_GE(kv::TickDiff(tick, before), 0);
    // ...and no later than the newest bytes that came with them, not the
    // moment the reader got to them.
    EXPECT_LE(kv::TickDiff(tick, later_sent), 1);
    EXPECT_LT(kv::TickDiff(tick, woken), 0);
  }
  close(pc);
  close(station);
  close(listener);
}

}  // namespace
