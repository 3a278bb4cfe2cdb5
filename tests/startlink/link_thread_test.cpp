// The start PC link's thread: it takes and reads every connection as it
// comes, whoever takes what it found and however late, and hands over only
// what the UI thread decides on.
#include "startlink/link_thread.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "support/capture_fakes.h"
#include "support/fakes.h"
#include "support/start_pc_client.h"

namespace {

using kv::Link_Event;
using kvtest::Raw_Start_Pc;
using kvtest::WaitWithoutEvents;

// The keywords of the texts among `events` as "Start@10 Ping@40".
QString Keywords(const std::vector<Link_Event>& events, uint64_t connection = 0) {
  QStringList out;
  for (const Link_Event& e : events) {
    if (e.kind != Link_Event::Text || (connection && e.connection != connection)) continue;
    for (const auto& found : e.text.keywords) {
      const char* name = found.keyword == kv::Start_Pc_Keyword::Start   ? "Start"
                         : found.keyword == kv::Start_Pc_Keyword::Abort ? "Abort"
                                                                        : "Ping";
      out << QStringLiteral("%1@%2").arg(QLatin1String(name)).arg(found.tick);
    }
  }
  return out.join(u' ');
}

// What the link handed over, taken as the UI thread takes it.
struct Taker {
  explicit Taker(kv::Link_Thread& link) : link(link) {}
  void Take() {
    kv::Link_Taken taken = link.Take();
    for (auto& e : taken.events) events.push_back(std::move(e));
    counts.insert(counts.end(), taken.counts.begin(), taken.counts.end());
    dropped.starts += taken.dropped.starts;
    dropped.aborts += taken.dropped.aborts;
    dropped.pings += taken.dropped.pings;
    dropped.rings += taken.dropped.rings;
    dropped.lines += taken.dropped.lines;
    if (taken.short_of_room) ++shortages;
  }
  // Takes until `done` holds for what was taken.
  bool Until(const std::function<bool()>& done, int timeout_ms = 5000) {
    return WaitWithoutEvents(
        [&] {
          Take();
          return done();
        },
        timeout_ms);
  }
  int Count_Of(kv::Connection_Event event) const {
    int n = 0;
    for (const auto& c : counts)
      if (c.event == event) n += c.count;
    return n;
  }
  const Link_Event* Last(Link_Event::Kind kind) const {
    for (auto e = events.rbegin(); e != events.rend(); ++e)
      if (e->kind == kind) return &*e;
    return nullptr;
  }
  kv::Link_Thread& link;
  std::vector<Link_Event> events;
  std::vector<kv::Link_Count> counts;
  kv::Link_Dropped dropped;
  int shortages = 0;
};

// Ends the link's thread as it goes, before what a test's hook uses.
struct Link_Closer {
  ~Link_Closer() { link.Close(); }
  kv::Link_Thread& link;
};

class LinkThreadTest : public ::testing::Test {
 protected:
  quint16 Listen() {
    EXPECT_EQ(link.Listen(0), QString());
    return link.Port();
  }
  std::atomic<int> ready = 0;
  // Its thread ends before what it calls goes.
  kv::Link_Thread link{[this] { ++ready; }};
  Taker taker{link};
};

// Each read is scanned as it comes, while nobody takes: its keywords keep
// the read's tick, what comes later has a later one, and the UI thread is
// woken once for all that waits. The end is told after what came before it.
TEST_F(LinkThreadTest, EachReadIsScannedAsItComesWithItsTickAndTheEndIsTold) {
  std::atomic<uint32_t> now = 10;
  std::atomic<int> reads = 0;
  link.Set_Ticks([&](uint32_t, qsizetype) {
    ++reads;
    return now.load();
  });
  Link_Closer closer{link};
  Raw_Start_Pc pc(Listen());
  ASSERT_TRUE(pc.Send("Kavelund Start%"));
  ASSERT_TRUE(WaitWithoutEvents([&] { return reads == 1; }));
  now = 40;
  ASSERT_TRUE(pc.Send("\r\nKavelund Ping%"));
  ASSERT_TRUE(WaitWithoutEvents([&] { return reads == 2; }));
  EXPECT_EQ(ready, 1) << "woken once, while nothing is taken";
  pc.Close();
  ASSERT_TRUE(taker.Until([&] { return taker.Last(Link_Event::Ended); }));
  ASSERT_EQ(taker.events.size(), 3u);
  EXPECT_EQ(taker.events[0].kind, Link_Event::Opened);
  EXPECT_EQ(taker.events[0].peer_text, "127.0.0.1");
  EXPECT_EQ(taker.events[1].text.line, "Kavelund Start\r\nKavelund Ping");
  EXPECT_EQ(Keywords(taker.events), "Start@10 Ping@40");
  EXPECT_EQ(taker.events[2].end, Link_Event::Closed);
  EXPECT_EQ(taker.events[2].error, 0);
  EXPECT_EQ(kvtest::Link_Threads(), 1) << "no thread of its own for a connection";
}

// The link's thread is held in a read (a loaded computer) while a start PC
// connects and sends a start, and the connection it replaces sends more.
// Once let go, it reads the new connection as it takes it, before anything
// else: held again at its next read, whichever that is, while a CR LF comes
// behind the start, the start still counts from its own arrival.
TEST_F(LinkThreadTest, TheFirstReadOfAConnectionIsMadeAsItIsTaken) {
  std::mutex mutex;
  std::condition_variable changed;
  bool hold_next = false, let_go = false;
  int holds = 0;
  link.Set_Ticks([&](uint32_t waited_ms, qsizetype bytes) {
    const uint32_t tick = kv::Link_Program_Tick(waited_ms, bytes);
    std::unique_lock lock(mutex);
    if (hold_next) {
      hold_next = false;
      ++holds;
      changed.notify_all();
      changed.wait(lock, [&] { return let_go; });
      let_go = false;
    }
    return tick;
  });
  auto held = [&](int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return holds == count; });
  };
  auto go_on = [&](bool hold_again) {
    std::lock_guard lock(mutex);
    hold_next = hold_again;
    let_go = true;
    changed.notify_all();
  };
  // Whatever way the test ends, the link's thread is let go and ends first.
  struct Let_Go {
    ~Let_Go() {
      go_on(false);
      link.Close();
    }
    std::function<void(bool)> go_on;
    kv::Link_Thread& link;
  } let_go_at_end{go_on, link};
  const quint16 port = Listen();
  Raw_Start_Pc served(port);
  ASSERT_TRUE(taker.Until([&] { return !taker.events.empty(); }));
  {
    std::lock_guard lock(mutex);
    hold_next = true;
  }
  ASSERT_TRUE(served.Send("a"));
  ASSERT_TRUE(held(1));
  kv::Clock& clock = kv::SystemClock();
  Raw_Start_Pc pc(port);
  const uint32_t before = clock.TickMs();
  ASSERT_TRUE(pc.Send("Kavelund Start%"));
  ASSERT_TRUE(served.Send("b"));
  go_on(true);
  const bool held_again = held(2);
  const uint32_t read_by = clock.TickMs();
  clock.SleepMs(2);
  ASSERT_TRUE(pc.Send("\r\n"));
  clock.SleepMs(20);
  go_on(false);
  ASSERT_TRUE(held_again);
  ASSERT_TRUE(taker.Until([&] { return !Keywords(taker.events).isEmpty(); }));
  const Link_Event* text = taker.Last(Link_Event::Text);
  ASSERT_EQ(text->text.keywords.size(), 1u);
  const uint32_t tick = text->text.keywords[0].tick;
  EXPECT_GE(kv::TickDiff(tick, before), 0) << "not before it was sent";
  EXPECT_LE(kv::TickDiff(tick, read_by), 0) << "from its own arrival, not the CR LF's";
}

// A clock whose ticks keep the link's thread waiting: what it does at a
// tick comes late.
class Slow_Link_Clock : public kvtest::FakeClock {
 public:
  uint32_t TickMs() override {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    if (std::strcmp(name, kv::Link_Thread::kThreadName) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return FakeClock::TickMs();
  }
};

// A peer the allowed list does not name is closed at once, unread, and
// counted before it can see its close: whoever watches the peer finds the
// refusal waiting, however slow the counting.
TEST(LinkThread, AStrangerIsCountedBeforeItsCloseIsSeen) {
  Slow_Link_Clock clock;
  kv::Link_Thread link({});
  link.Set_Allowed({QHostAddress(QStringLiteral("10.1.2.3"))}, false);
  ASSERT_EQ(link.Listen(0), QString());
  for (int i = 0; i < 3; ++i) {
    Raw_Start_Pc stranger(link.Port());
    ASSERT_TRUE(stranger.Send("Kavelund Start%"));
    ASSERT_TRUE(WaitWithoutEvents([&] { return stranger.Closed_By_Station(); }));
    const kv::Link_Taken taken = link.Take();
    EXPECT_TRUE(taken.events.empty());
    ASSERT_EQ(taken.counts.size(), 1u);
    EXPECT_EQ(taken.counts[0].event, kv::Connection_Event::Refused);
    EXPECT_EQ(taken.counts[0].peer, "127.0.0.1");
    EXPECT_EQ(taken.counts[0].detail, " refused: not an allowed start PC");
    EXPECT_EQ(taken.counts[0].count, 1);
  }
  link.Close();  // before the clock goes
}

// A crowd of idle connections while nobody takes (the UI thread held): the
// link takes every one at once, on its own thread, and hands over only the
// newest and a count of the rest; a start on it counts from its arrival.
TEST_F(LinkThreadTest, ACrowdCostsNoThreadAndOnlyACount) {
  std::atomic<int> reads = 0;
  link.Set_Ticks([&](uint32_t waited_ms, qsizetype bytes) {
    ++reads;
    return kv::Link_Program_Tick(waited_ms, bytes);
  });
  Link_Closer closer{link};
  const quint16 port = Listen();
  constexpr int kCrowd = 500;
  std::vector<std::unique_ptr<Raw_Start_Pc>> crowd;
  for (int i = 0; i < kCrowd; ++i) {
    crowd.push_back(std::make_unique<Raw_Start_Pc>(port));
    ASSERT_TRUE(crowd.back()->Connected());
  }
  Raw_Start_Pc pc(port);
  const uint32_t before = kv::SystemClock().TickMs();
  ASSERT_TRUE(pc.Send("Kavelund Start%"));
  ASSERT_TRUE(WaitWithoutEvents([&] { return reads == 1; }));
  const uint32_t read_by = kv::SystemClock().TickMs();
  EXPECT_EQ(kvtest::Link_Threads(), 1);
  for (const auto& c : crowd)
    EXPECT_TRUE(WaitWithoutEvents([&] { return c->Closed_By_Station(); }));
  taker.Take();
  ASSERT_EQ(taker.events.size(), 2u) << "the start PC's connection and its text";
  EXPECT_EQ(taker.events[0].kind, Link_Event::Opened);
  const uint32_t tick = taker.events[1].text.keywords.at(0).tick;
  EXPECT_GE(kv::TickDiff(tick, before), 0);
  EXPECT_LE(kv::TickDiff(tick, read_by), 0);
  EXPECT_EQ(taker.Count_Of(kv::Connection_Event::Opened), kCrowd);
  EXPECT_EQ(taker.Count_Of(kv::Connection_Event::Closed), kCrowd);
  for (const auto& c : taker.counts)
    if (c.event == kv::Connection_Event::Closed)
      EXPECT_EQ(c.detail, " closed: replaced by a new connection from 127.0.0.1");
}

// Floods while nobody takes: every byte is read (the writer gets through),
// the start in them is found, and what waits for the UI thread stays within
// its bound; keywords past it are counted, not kept.
TEST_F(LinkThreadTest, AFloodNeverStopsAReadAndWhatWaitsStaysBounded) {
  const QByteArray pair = "Kavelund Start%Kavelund Abort%";
  struct Case {
    const char* name;
    QByteArray chunk;  // written over and over
    qsizetype bytes;
    QByteArray then;  // written after it
    int keywords;     // in all
  } cases[] = {
      {"50 MB of junk, then a start", QByteArray(1 << 20, 'x'), qsizetype(50) << 20,
       "Kavelund Start%", 1},
      {"starts and aborts, 9 MB",
       pair.repeated((1 << 20) / pair.size()),
       ((1 << 20) / pair.size()) * pair.size() * 9,
       {},
       int((1 << 20) / pair.size()) * 2 * 9},
  };
  std::atomic<qsizetype> read = 0;
  link.Set_Ticks([&](uint32_t waited_ms, qsizetype bytes) {
    read += bytes;
    return kv::Link_Program_Tick(waited_ms, bytes);
  });
  Link_Closer closer{link};
  const quint16 port = Listen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    taker.events.clear();
    taker.dropped = {};
    read = 0;
    Raw_Start_Pc pc(port);
    std::atomic<bool> written = false;
    std::thread writer([&] {
      bool ok = true;
      for (qsizetype sent = 0; ok && sent < c.bytes; sent += c.chunk.size()) ok = pc.Send(c.chunk);
      written = ok && pc.Send(c.then);
    });
    qsizetype most = 0;
    const bool through = WaitWithoutEvents(
        [&] {
          most = std::max(most, link.Waiting_Bytes());
          return written && read == c.bytes + c.then.size();
        },
        30000);
    if (!through) shutdown(pc.Socket(), SHUT_RDWR);  // lets the writer go
    writer.join();
    ASSERT_TRUE(through) << "the link stopped reading";
    EXPECT_LE(most, kv::Link_Handover::kMaxWaitingBytes + kv::Link_Thread::kReadSize);
    ASSERT_TRUE(taker.Until([&] {
      int found = 0;
      for (const auto& e : taker.events) found += int(e.text.keywords.size());
      return found + taker.dropped.starts + taker.dropped.aborts == c.keywords;
    }));
    EXPECT_EQ(link.Waiting_Bytes(), 0);
  }
  EXPECT_GT(taker.dropped.Total(), 0) << "the keyword flood was past the bound";
}

// The soft limit of open descriptors, lowered while it lives.
struct Descriptor_Limit {
  explicit Descriptor_Limit(rlim_t most) {
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit lowered = saved;
    lowered.rlim_cur = most;
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~Descriptor_Limit() { setrlimit(RLIMIT_NOFILE, &saved); }
  rlimit saved{};
};

// The process has no descriptor left for a new connection: the link says so
// once, reads the start PC it serves meanwhile, and takes the connections
// that waited once there is room.
TEST_F(LinkThreadTest, NothingStopsReadingShortOfTheDescriptorLimitWhichIsSaidOnce) {
  const quint16 port = Listen();
  Raw_Start_Pc served(port);
  ASSERT_TRUE(taker.Until([&] { return !taker.events.empty(); }));
  // Their sockets made now: at the limit, none could be.
  int waiting[3];
  for (int& fd : waiting) fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  {
    // The lowest free descriptor: none from it on may be opened.
    const int free_fd = dup(0);
    close(free_fd);
    Descriptor_Limit limit(static_cast<rlim_t>(free_fd));
    for (const int fd : waiting)
      EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(served.Send("Kavelund Start%"));
    EXPECT_TRUE(
        taker.Until([&] { return taker.shortages > 0 && !Keywords(taker.events).isEmpty(); }));
    // It tries again and again meanwhile.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(5 * kv::Link_Thread::kShortOfRoomPauseMs));
    taker.Take();
  }
  EXPECT_EQ(taker.shortages, 1);
  // Each taken, told of or only counted as a newer one replaced it.
  const auto opened = [&] {
    int told = 0;
    for (const Link_Event& e : taker.events) told += e.kind == Link_Event::Opened;
    return told + taker.Count_Of(kv::Connection_Event::Opened);
  };
  ASSERT_TRUE(taker.Until([&] { return opened() == 1 + int(std::size(waiting)); }));
  EXPECT_EQ(taker.Last(Link_Event::Ended)->end, Link_Event::Replaced);
  EXPECT_EQ(taker.events.back().kind, Link_Event::Opened) << "the newest is served";
  for (const int fd : waiting) close(fd);
}

// What is sent goes to the connection served, the rest as the start PC
// reads it; to a connection replaced, nothing.
TEST_F(LinkThreadTest, WhatIsSentGoesToTheServedConnectionAsItTakesIt) {
  const quint16 port = Listen();
  Raw_Start_Pc first(port);
  ASSERT_TRUE(taker.Until([&] { return taker.Last(Link_Event::Opened); }));
  const uint64_t first_id = taker.Last(Link_Event::Opened)->connection;
  link.Send(first_id, "15:38:49 Ping ACK%");
  EXPECT_TRUE(WaitWithoutEvents([&] { return first.Received() == "15:38:49 Ping ACK%"; }));

  Raw_Start_Pc second(port);
  ASSERT_TRUE(taker.Until([&] { return taker.Last(Link_Event::Opened)->connection != first_id; }));
  const uint64_t second_id = taker.Last(Link_Event::Opened)->connection;
  EXPECT_TRUE(WaitWithoutEvents([&] { return first.Closed_By_Station(); }));
  link.Send(first_id, "lost%");
  // More than the socket takes at once.
  const QByteArray big = QByteArray(8 << 20, 'z') + '%';
  link.Send(second_id, big);
  EXPECT_TRUE(WaitWithoutEvents([&] { return second.Received().size() >= big.size(); }, 20000));
  EXPECT_EQ(second.Received(), big);
}

}  // namespace
