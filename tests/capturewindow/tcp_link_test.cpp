// The start PC's link, driven by loopback clients on a free port.
#include "capturewindow/tcp_link.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "core/error_handler.h"
#include "core/event_log.h"
#include "core/settings_store.h"
#include "core/text_codec.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "fake_station.h"
#include "support/fakes.h"
#include "support/start_pc_client.h"
#include "support/temp_data_folder.h"
#include "tcp_link_fixture.h"

// Set, no thread can be started from this thread, as where the system can
// start no more threads.
thread_local bool t_no_threads = false;

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  if (t_no_threads) return EAGAIN;
  return real(thread, attr, start, arg);
}

// Set, the link's next wait for its sockets fails, as no wait of the system
// should.
std::atomic<bool> g_link_wait_fails = false;

extern "C" int epoll_wait(int epfd, epoll_event* events, int most, int timeout) {
  using Wait = int (*)(int, epoll_event*, int, int);
  static const auto real = reinterpret_cast<Wait>(dlsym(RTLD_NEXT, "epoll_wait"));
  if (g_link_wait_fails) {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    if (std::strcmp(name, kv::Link_Thread::kThreadName) == 0 && g_link_wait_fails.exchange(false)) {
      errno = EINVAL;
      return -1;
    }
  }
  return real(epfd, events, most, timeout);
}

namespace {

using kvtest::Raw_Start_Pc;
using kvtest::Start_Pc;
using kvtest::WaitUntil;

// Holds `flag` set while it lives, so a check that fails, whatever way it
// ends the test, never leaves it set for the tests after.
template <typename Flag>
class Set_While_Alive {
 public:
  explicit Set_While_Alive(Flag& flag) : flag_(flag) { flag_ = true; }
  ~Set_While_Alive() { flag_ = false; }
  Set_While_Alive(const Set_While_Alive&) = delete;
  Set_While_Alive& operator=(const Set_While_Alive&) = delete;

 private:
  Flag& flag_;
};

// Another PC on the loopback.
const QHostAddress kOtherPc(QStringLiteral("127.0.0.2"));

class TcpLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station.link = &link;
    station.panels[0] = {QStringLiteral("12"), true, false};
    link.Set_Port(0);
  }
  quint16 Activate() {
    EXPECT_TRUE(link.Set_Activated(true));
    return link.Listening_Port();
  }
  // A start PC already connected to the activated link.
  std::unique_ptr<Start_Pc> Connected() {
    auto pc = std::make_unique<Start_Pc>();
    const quint16 port = link.Activated() ? link.Listening_Port() : Activate();
    EXPECT_TRUE(pc->Connect(port));
    EXPECT_TRUE(WaitUntil([&] { return link.Connected(); }));
    return pc;
  }
  static QStringList Lines(const Class_rolling_text* ring) {
    QStringList out;
    for (int16_t k = 1; ring && k <= ring->Num_Used_Lines(); ++k) out << ring->Text_line(k);
    return out;
  }
  QStringList From_Start() const { return Lines(link.Lines_From_Start()); }
  QStringList To_Start() const { return Lines(link.Lines_To_Start()); }
  QString Event_Log() const { return kv::FromCp1252(data.Read(kv::kEventLogName)); }

  kvtest::TempDataFolder data;
  kvtest::FakeClock clock;  // 15:38:49
  kvtest::FakeDialogs dialogs;
  kvtest::FakeSounds sounds;
  kvtest::FakeStation station;
  kv::Tcp_Link link{station};
};

// The link on the computer's own clock, for the arrival tests.
using TcpLinkArrival = kvtest::Tcp_Link_Fixture;

TEST_F(TcpLinkTest, OneStartPcAtATimeTheNewestConnectionServed) {
  ASSERT_TRUE(link.Start_Winsock_Listen());
  const quint16 port = link.Listening_Port();
  link.Stop_Winsock_listen();
  Start_Pc early;
  EXPECT_FALSE(early.Connect(port)) << "nothing listens before activation";

  link.Set_Port(port);
  Activate();
  Start_Pc first;
  ASSERT_TRUE(first.Connect(port));
  ASSERT_TRUE(WaitUntil([&] { return link.Connected(); }));
  EXPECT_EQ(Non_dependant::Winsock_State_Text(link.State()), "Connected");
  EXPECT_EQ(first.Ask("Kavelund Ping%"), "15:38:49 Ping ACK%");

  // Another PC connects: it takes the place of the first.
  Start_Pc second;
  ASSERT_TRUE(second.Connect(port, kOtherPc));
  EXPECT_TRUE(first.Dropped());
  EXPECT_EQ(second.Ask("Kavelund Ping%"), "15:38:49 Ping ACK%");
  EXPECT_TRUE(Event_Log().contains(
      " TCP connection from 127.0.0.1 closed: replaced by a new connection from 127.0.0.2\r\n"));

  second.socket.disconnectFromHost();
  ASSERT_TRUE(WaitUntil([&] { return !link.Connected(); }, 2000));
  EXPECT_TRUE(Event_Log().contains(" TCP connection from 127.0.0.2 closed by the start PC\r\n"));
  Start_Pc third;
  EXPECT_TRUE(third.Connect(port));
  EXPECT_TRUE(WaitUntil([&] { return link.Connected(); }, 2000));
}

TEST_F(TcpLinkTest, AStartPcReconnectingAtOnceIsNeverRefused) {
  const quint16 port = Activate();
  // Connect, ping, close and again at once, from two PCs in turn: the close
  // of the last connection is often not handled yet when the next arrives.
  for (int i = 0; i < 30; ++i) {
    Start_Pc pc;
    ASSERT_TRUE(pc.Connect(port, i % 2 ? kOtherPc : QHostAddress()));
    clock.Advance(1000 / kv::kTcpMessagesPerSecond);  // within the rate limit
    pc.Send("Kavelund Ping%");
    ASSERT_TRUE(pc.Replies(1, 2000).endsWith(" Ping ACK%")) << "cycle " << i;
  }
  // A start written just before the close counts, whichever the station
  // notices first.
  {
    Start_Pc pc;
    ASSERT_TRUE(pc.Connect(port));
    pc.Send("Kavelund Start%");
  }
  Start_Pc next;
  ASSERT_TRUE(next.Connect(port, kOtherPc));
  next.Send("Kavelund Ping%");
  EXPECT_EQ(next.Replies(1), "15:38:52 Ping ACK%");
  EXPECT_TRUE(station.panels[0].started);
  EXPECT_EQ(station.calls, QStringList{"start 0 remote"});

  const QString log = Event_Log();
  EXPECT_FALSE(log.contains("refused")) << log.toStdString();
  // Every line of the link names its peer.
  static const QRegularExpression unnamed(
      QStringLiteral("TCP connection from (?!127\\.0\\.0\\.[12]\\b)"));
  EXPECT_FALSE(log.contains(unnamed)) << log.toStdString();
}

// A start PC sends a start and reconnects while the UI thread is held: the
// link's thread reads the start and closes the older connection as the newer
// comes, unserved; the start counts, and the newest is the one served.
TEST_F(TcpLinkTest, TheNewestConnectionIsServedAndWhatTheOlderSentCountsFirst) {
  std::atomic<int> reads = 0;
  link.Set_Read_Ticks([&](uint32_t, qsizetype) {
    ++reads;
    return kv::SystemClock().TickMs();
  });
  const quint16 port = Activate();
  Raw_Start_Pc older(port);
  ASSERT_TRUE(older.Send("Kavelund Start%"));
  ASSERT_TRUE(kvtest::WaitWithoutEvents([&] { return reads > 0; }));
  Raw_Start_Pc newer(port);
  EXPECT_TRUE(kvtest::WaitWithoutEvents([&] { return older.Closed_By_Station(); }))
      << "closed as the newer came, before the UI thread got to either";
  ASSERT_TRUE(newer.Send("Kavelund Ping%"));
  EXPECT_TRUE(WaitUntil([&] { return newer.Received().endsWith('%'); }));
  kvtest::Let_Events_Run(50);
  EXPECT_EQ(newer.Received(), "15:38:49 Ping ACK%");
  EXPECT_EQ(station.calls, QStringList{"start 0 remote"});
  EXPECT_TRUE(link.Peer_Address().isEqual(QHostAddress(QHostAddress::LocalHost),
                                          QHostAddress::TolerantConversion));
  EXPECT_TRUE(Event_Log().contains(
      " TCP connection from 127.0.0.1 closed: replaced by a new connection from 127.0.0.1\r\n"))
      << Event_Log().toStdString();
}

// Peers that hold a connection open without a start keep nobody out: the
// start PC connecting after them is served at once.
TEST_F(TcpLinkTest, ConnectionsHeldOpenNeverKeepTheStartPcOut) {
  link.Set_Allowed_Peers({QHostAddress(QHostAddress::LocalHost), kOtherPc});
  const quint16 port = Activate();
  struct Case {
    const char* name;
    int connections;
    std::function<void(Start_Pc&)> occupy;  // what each does before the start PC comes
  } cases[] = {
      {"a peer trickling a byte a second", 1,
       [&](Start_Pc& peer) {
         for (int s = 0; s < 3; ++s) {
           clock.Advance(1000);
           peer.Send("K");
           kvtest::Let_Events_Run(5);
         }
       }},
      {"a peer pinging every 4 s", 1,
       [&](Start_Pc& peer) {
         for (int s = 0; s < 3; ++s) {
           clock.Advance(4000);
           EXPECT_TRUE(peer.Ask("Kavelund Ping%").endsWith(" Ping ACK%"));
         }
       }},
      {"200 idle connections", 200, [](Start_Pc&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    station.panels[0].started = false;
    std::vector<std::unique_ptr<Start_Pc>> peers;
    for (int i = 0; i < c.connections; ++i) {
      peers.push_back(std::make_unique<Start_Pc>());
      ASSERT_TRUE(peers.back()->Connect(port, kOtherPc));
      c.occupy(*peers.back());
    }
    Start_Pc start_pc;
    ASSERT_TRUE(start_pc.Connect(port));
    EXPECT_TRUE(start_pc.Ask("Kavelund Start%").endsWith(" Heat /12 /Started!%"));
    EXPECT_TRUE(station.panels[0].started);
    for (auto& peer : peers) EXPECT_TRUE(peer->Dropped(100));
    start_pc.socket.disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return !link.Connected(); }));
  }
  EXPECT_FALSE(Event_Log().contains("refused")) << Event_Log().toStdString();
}

// 1 MB of random bytes with no "%" and no ring in it.
QByteArray Random_Text() {
  std::mt19937 random(7);
  QByteArray bytes(1 << 20, Qt::Uninitialized);
  for (char& c : bytes) {
    c = static_cast<char>(random() & 0xFF);
    if (c == '%' || c == '\xA4') c = 'x';
  }
  return bytes;
}

// What the start PC writes, each write an arrival of its own (read by the
// station before the next), and what the station does with it. Each case runs
// on a new connection with heat A (ID 12) initiated and not started.
TEST_F(TcpLinkTest, ReceivedTextsAreSearchedForEachKeyword) {
  const QByteArray started = "15:38:49 Heat /12 /Started!%";
  const QByteArray aborted = "15:38:49 Heat /12 /Aborted!%";
  const QByteArray ack = "15:38:49 Ping ACK%";
  const QString cut = QStringLiteral("...");  // ends a shortened log line
  struct Step {
    QByteArray send;
    QByteArray reply;         // what comes back for it; empty: nothing
    QStringList lines;        // what it adds to the From Start log
    bool many_reads = false;  // so long it comes in several reads (lines not checked)
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    QStringList calls;            // of the station
    const char* event = nullptr;  // a line of the event log
    bool rings = false;
  } cases[] = {
      {"start", {{"Kavelund Start%", started, {"Kavelund Start"}}}, {"start 0 remote"}},
      {"a start without %, then an abort without %",
       {{"Kavelund Start", started, {"Kavelund Start"}},
        {"Kavelund Abort", aborted, {"Kavelund Abort"}}},
       {"start 0 remote", "abort 0"}},
      {"a % inside the keyword",
       {{"Kav%elund Start%", started, {"Kavelund Start"}}},
       {"start 0 remote"}},
      {"a blank before the %",
       {{"Kavelund Start %", started, {"Kavelund Start"}}},
       {"start 0 remote"}},
      {"lower case",
       {{"kavelund start%", "", {"kavelund start"}}},
       {},
       " Start PC 127.0.0.1 sent a text without a keyword: kavelund start\r\n"},
      {"a keyword split over two arrivals",
       {{"Kavelund St", "", {"Kavelund St"}}, {"art", started, {"art"}}},
       {"start 0 remote"}},
      {"a keyword split at a %",
       {{"Kav%elund St%", "", {"Kavelund St"}}, {"%a%rt%", started, {"art"}}},
       {"start 0 remote"}},
      {"a keyword split over three arrivals",
       {{"Kavelund ", "", {"Kavelund"}}, {"St", "", {"St"}}, {"art%", started, {"art"}}},
       {"start 0 remote"}},
      {"a keyword whole in the arrival before acts once",
       {{"Kavelund Start", started, {"Kavelund Start"}},
        {"%Kavelund Abort%", aborted, {"Kavelund Abort"}},
        {"Kavelund Ping", ack, {"Kavelund Ping"}},
        {"g%", "", {"g"}}},
       {"start 0 remote", "abort 0"}},
      {"250 bytes, then a start in the next arrival",
       {{QByteArray(250, 'x'), "", {QString(250, u'x')}},
        {"Kavelund Start%", started, {"Kavelund Start"}},
        {"Kavelund Abort%", aborted, {"Kavelund Abort"}}},
       {"start 0 remote", "abort 0"}},
      {"300 bytes and a start in one arrival",
       {{QByteArray(300, 'A') + "Kavelund Start%", started, {QString(256, u'A') + cut}},
        {"Kavelund Abort%", aborted, {"Kavelund Abort"}}},
       {"start 0 remote", "abort 0"}},
      {"an over-long text, its end and a start in one arrival",
       {{QByteArray(300, 'x') + "%Kavelund Start%", started, {QString(256, u'x') + cut}}},
       {"start 0 remote"}},
      {"1 MB of random bytes, then a start",
       {{Random_Text() + "Kavelund Abort%", "15:38:49 Heat not started!#%", {}, true},
        {"Kavelund Start%", started, {}},
        {"Kavelund Abort%", aborted, {}}},
       {"abort 0", "start 0 remote", "abort 0"}},
      {"line ends after each message",
       {{"Kavelund Ping%\r\n", ack, {"Kavelund Ping"}},
        {"Kavelund Start%\r\n", started, {"Kavelund Start"}},
        {"Kavelund Start%\r\n", "15:38:49 Heat A already started! (m1)#%", {"Kavelund Start"}}},
       {"start 0 remote", "start 0 remote"}},
      {"two pings in one arrival",
       {{"Kavelund Ping%Kavelund Ping%", ack, {"Kavelund PingKavelund Ping"}}},
       {}},
      {"a ping with more words", {{"Kavelund Ping please%", ack, {"Kavelund Ping please"}}}, {}},
      {"a % inside the ping", {{"Kav%elund Ping%", ack, {"Kavelund Ping"}}}, {}},
      {"a text of 256 bytes",
       {{QByteArray(243, ' ') + "Kavelund Ping%", ack, {"Kavelund Ping"}}},
       {}},
      {"start and abort in one arrival",
       {{"Kavelund Start%Kavelund Abort%", started + aborted, {"Kavelund StartKavelund Abort"}}},
       {"start 0 remote", "abort 0"}},
      {"a start after the abort is kept",
       {{"Kavelund Start%Kavelund Abort%Kavelund Start%",
         started + aborted + started,
         {"Kavelund StartKavelund AbortKavelund Start"}}},
       {"start 0 remote", "abort 0", "start 0 remote"}},
      {"a start repeated at once counts once",
       {{"Kavelund Start%Kavelund Start%", started, {"Kavelund StartKavelund Start"}}},
       {"start 0 remote"}},
      {"the ring alone", {{"\xA4", "", {QString(QChar(0xA4))}}}, {}, nullptr, true},
      {"rings in one arrival ring once",
       {{"\xA4\xA4Kavelund \xA4Ping%\xA4", ack, {QString(QChar(0xA4)), "Kavelund Ping"}}},
       {},
       nullptr,
       true},
  };
  QStringList lines;
  QObject::connect(&link, &kv::Tcp_Link::From_Start_Changed, [&] {
    const Class_rolling_text* ring = link.Lines_From_Start();
    if (ring && ring->Num_Used_Lines() > 0) lines << ring->Text_line(ring->Num_Used_Lines());
  });
  Activate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    station.panels[0].started = false;
    station.calls.clear();
    lines.clear();
    sounds.played.clear();
    clock.tick += 10000;  // the rate limit full again; the time of day stays
    auto pc = Connected();
    QByteArray replies;
    QStringList expected_lines;
    bool check_lines = true;
    for (const Step& step : c.steps) {
      pc->Send(step.send);
      replies += step.reply;
      expected_lines += step.lines;
      if (step.many_reads) check_lines = false;
      // Read when its reply and its log lines are there.
      const qsizetype logged = lines.size() + step.lines.size();
      EXPECT_TRUE(WaitUntil([&] {
        return pc->received.size() >= replies.size() && (!check_lines || lines.size() >= logged);
      }));
    }
    // Keywords act in order: once a ping behind them is answered, all is done.
    clock.tick += 10000;
    pc->Send("Kavelund Ping%");
    replies += ack;
    expected_lines << QStringLiteral("Kavelund Ping");
    EXPECT_TRUE(WaitUntil([&] { return pc->received.size() >= replies.size(); }));
    EXPECT_EQ(pc->received, replies);
    EXPECT_EQ(station.calls, c.calls);
    if (check_lines) EXPECT_EQ(lines, expected_lines);
    if (c.event) EXPECT_TRUE(Event_Log().contains(c.event)) << Event_Log().toStdString();
    EXPECT_EQ(sounds.played.size(), c.rings ? 1u : 0u);
    pc->socket.disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return !link.Connected(); }));
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

// The start counts from the moment its last byte is read, not from the text
// that comes after it.
TEST_F(TcpLinkTest, AStartWithoutItsPercentIsStampedWhenItArrives) {
  auto pc = Connected();
  const uint32_t written = clock.tick;
  pc->Send("Kavelund Start");
  WaitUntil([&] { return !station.stamps.empty(); });
  clock.Advance(5000);  // the start PC stays quiet
  pc->Send("Kavelund Ping%");
  EXPECT_EQ(pc->Replies(2), "15:38:49 Heat /12 /Started!%15:38:54 Ping ACK%");
  EXPECT_EQ(station.stamps, std::vector<uint32_t>{written});
}

// A start in the middle of 1 MB that comes while the UI thread is held (no
// event runs) counts from the read that held it, not from when the UI thread
// got to it.
TEST_F(TcpLinkTest, AStartInTheMiddleOfAMegabyteCountsFromItsRead) {
  std::atomic<uint32_t> reads = 0;
  link.Set_Read_Ticks([&](uint32_t, qsizetype) { return 1000 + reads++; });
  auto pc = Connected();
  clock.tick = 50000;  // when the UI thread gets to it
  const QByteArray half(512 << 10, 'x');
  pc->Send(half + "Kavelund Start%" + half);
  while (pc->socket.bytesToWrite() > 0 && pc->socket.waitForBytesWritten(5000)) {
  }
  ASSERT_EQ(pc->socket.bytesToWrite(), 0);
  EXPECT_EQ(pc->Replies(1), "15:38:49 Heat /12 /Started!%");
  EXPECT_EQ(station.calls, QStringList{"start 0 remote"});
  ASSERT_EQ(station.stamps.size(), 1u);
  // Reads take 64 KB at most: the start's last byte is in the ninth or later.
  EXPECT_GE(station.stamps[0], 1000u + 8);
  EXPECT_LT(station.stamps[0], 1000u + reads);
}

// This thread is the UI thread, held (asleep, no event runs) while the start
// PC sends a start and, a while after it, more; the link's reader reads on.
// The start counts from its own read: after it was sent, and before what
// came behind it.
TEST_F(TcpLinkArrival, AStartCountsFromItsOwnArrivalWhateverComesBehindIt) {
  // The real clock's ticks, and the reads counted.
  std::atomic<int> reads = 0;
  link.Set_Read_Ticks([&](uint32_t, qsizetype) {
    ++reads;
    return kv::SystemClock().TickMs();
  });
  ASSERT_TRUE(link.Set_Activated(true));
  struct Case {
    QByteArray behind;
    int after_ms;
  } cases[] = {{{}, 0},       {"Kavelund Ping%", 30},  {"\r\n", 30},
               {"junk", 30},  {"Kavelund Ping%", 100}, {"\r\n", 100},
               {"junk", 100}, {"Kavelund Ping%", 300}, {"\r\n", 300},
               {"junk", 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE((c.behind.isEmpty()
                      ? QByteArray("nothing behind it")
                      : c.behind + " " + QByteArray::number(c.after_ms) + " ms later")
                     .toStdString());
    station.panels[0].started = false;
    station.stamps.clear();
    Start_Pc pc;
    ASSERT_TRUE(pc.Connect(link.Listening_Port()));
    ASSERT_TRUE(WaitUntil([&] { return link.Connected(); }));
    // Held from here to the end of the hold.
    const auto sent = std::chrono::steady_clock::now();
    const uint32_t before = kv::SystemClock().TickMs();
    const int seen = reads;
    pc.Send("Kavelund Start%");
    ASSERT_TRUE(kvtest::WaitWithoutEvents([&] { return reads > seen; }));
    const uint32_t read_by = kv::SystemClock().TickMs();
    if (!c.behind.isEmpty()) {
      std::this_thread::sleep_until(sent + std::chrono::milliseconds(c.after_ms));
      pc.Send(c.behind);
      ASSERT_TRUE(kvtest::WaitWithoutEvents([&] { return reads > seen + 1; }));
    }
    std::this_thread::sleep_until(sent + std::chrono::milliseconds(std::max(300, c.after_ms + 50)));
    EXPECT_TRUE(pc.Replies(1).contains(" Heat /12 /Started!%"));
    ASSERT_EQ(station.stamps.size(), 1u);
    EXPECT_GE(kv::TickDiff(station.stamps[0], before), 0) << "not before it was sent";
    EXPECT_GE(kv::TickDiff(read_by, station.stamps[0]), 0) << "never after its own read";
    pc.socket.disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return !link.Connected(); }));
  }
}

// One thread serves the link, whatever its connections: none of its own for
// a connection, however many come; it goes when the link is switched off.
TEST_F(TcpLinkTest, OneThreadServesTheLinkWhateverItsConnections) {
  ASSERT_TRUE(kvtest::Link_Threads_Become(0));
  auto pc = Connected();
  EXPECT_EQ(kvtest::Link_Threads(), 1);
  ASSERT_TRUE(link.Set_Activated(false));  // switched off
  EXPECT_TRUE(pc->Dropped());
  EXPECT_TRUE(kvtest::Link_Threads_Become(0));

  pc = Connected();
  std::vector<std::unique_ptr<Raw_Start_Pc>> crowd;
  for (int i = 0; i < 50; ++i)
    crowd.push_back(std::make_unique<Raw_Start_Pc>(link.Listening_Port()));
  Start_Pc next;  // a new connection replaces them all
  ASSERT_TRUE(next.Connect(link.Listening_Port(), kOtherPc));
  EXPECT_TRUE(pc->Dropped());
  EXPECT_EQ(next.Ask("Kavelund Ping%"), "15:38:49 Ping ACK%");
  EXPECT_EQ(kvtest::Link_Threads(), 1);
}

// The program ends with a start PC connected, and a connection read and not
// yet taken: the link goes, its thread with it, and both are closed.
TEST(TcpLinkEnd, TheProgramEndsWithAConnectionOpen) {
  kvtest::TempDataFolder data;
  kvtest::FakeStation station;
  auto link = std::make_unique<kv::Tcp_Link>(station);
  link->Set_Port(0);
  ASSERT_TRUE(link->Set_Activated(true));
  Start_Pc pc;
  ASSERT_TRUE(pc.Connect(link->Listening_Port()));
  ASSERT_TRUE(WaitUntil([&] { return link->Connected(); }));
  pc.Send("Kavelund Ping%");  // read and waiting for the UI thread
  Raw_Start_Pc waiting(link->Listening_Port());
  ASSERT_TRUE(waiting.Send("Kavelund Ping%"));
  link.reset();
  EXPECT_TRUE(kvtest::Link_Threads_Become(0));
  EXPECT_TRUE(waiting.Closed_By_Station());
  EXPECT_TRUE(pc.Dropped());
}

TEST_F(TcpLinkTest, ARefusedRemoteCommandIsAnsweredLoggedAndNeverModal) {
  station.start_heat = 1;  // no file on panel B
  int notices = 0;
  QObject::connect(&link, &kv::Tcp_Link::Notice, [&] { ++notices; });
  auto pc = Connected();
  pc->Send("Kavelund Start%Kavelund Abort%");
  EXPECT_EQ(pc->Replies(2), "15:38:49 File not initiated!#%15:38:49 Heat not started!#%");
  EXPECT_EQ(To_Start(),
            (QStringList{"15:38:49 File not initiated!", "15:38:49 Heat not started!"}));
  EXPECT_EQ(notices, 2);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TcpLinkTest, ARemoteAbortWaitsForTheOperatorsOwnAbortQuestion) {
  station.panels[0].started = true;
  station.question_open = true;
  auto pc = Connected();
  const uint32_t arrived = clock.tick;
  pc->Send("Kavelund Abort%Kavelund Start%");
  kvtest::Let_Events_Run(300);
  EXPECT_TRUE(station.calls.isEmpty());
  EXPECT_TRUE(pc->received.isEmpty()) << "messages keep their order behind the abort";
  clock.Advance(2000);  // the operator thinks it over
  station.question_open = false;
  EXPECT_EQ(pc->Replies(2), "15:38:51 Heat /12 /Aborted!%15:38:51 Heat /12 /Started!%");
  EXPECT_EQ(station.stamps, std::vector<uint32_t>{arrived}) << "the start counts from its arrival";
}

// A peer that connects over and over (a start PC that connects for each
// message, a crowd, a flaky cable), each connection with a ping and closed
// at once: the event log gets a line of each kind, and the counts of the
// minute come with the first line of the next, never a line a connection.
TEST_F(TcpLinkTest, ChurnFromAnAllowedPeerGivesLinesAMinuteNotAConnection) {
  const quint16 port = Activate();
  constexpr int kConnections = 200;
  for (int i = 0; i < kConnections; ++i) {
    Raw_Start_Pc pc(port);
    ASSERT_TRUE(pc.Send("Kavelund Ping%"));
    pc.Close();
    if (i % 10 == 0) kvtest::Let_Events_Run(2);  // the UI thread free now and then
  }
  ASSERT_TRUE(WaitUntil([&] { return !link.Connected() && From_Start().size() >= 10; }));
  kvtest::Let_Events_Run(2 * kv::kTcpDropReportMs);  // the drops of the last second told
  QString log = Event_Log();
  EXPECT_EQ(log.count(" TCP connection from 127.0.0.1\r\n"), 1) << log.toStdString();
  EXPECT_EQ(log.count(" TCP connection from 127.0.0.1 closed"), 1) << log.toStdString();
  // Pings past the rate limit: told once a second at most.
  EXPECT_GE(log.count(" dropped, sent too fast"), 1);
  EXPECT_LE(log.count('\n'), 8) << log.toStdString();

  clock.Advance(kv::kTcpRefusalLogMs);
  {
    Raw_Start_Pc pc(port);
    ASSERT_TRUE(pc.Send("Kavelund Ping%"));
  }
  EXPECT_TRUE(WaitUntil([&] {
    log = Event_Log();
    return log.contains(" TCP connection from 127.0.0.1 (199 more since 15:38:49)\r\n") &&
           log.contains(
               " TCP connection from 127.0.0.1 closed by the start PC (199 more since "
               "15:38:49)\r\n");
  })) << log.toStdString();
}

// Counts that wait for their minute are logged when the link is switched
// off, as it is at the program's end: the log keeps every connection.
TEST_F(TcpLinkTest, CountsWaitingForTheirMinuteAreLoggedWhenTheLinkStops) {
  const quint16 port = Activate();
  for (int i = 1; i <= 3; ++i) {
    Raw_Start_Pc pc(port);
    ASSERT_TRUE(pc.Send("Kavelund Ping%"));
    ASSERT_TRUE(WaitUntil([&] { return From_Start().size() == i; }));
    pc.Close();
    ASSERT_TRUE(WaitUntil([&] { return !link.Connected(); }));
  }
  ASSERT_TRUE(WaitUntil([&] { return Event_Log().contains(" closed by the start PC\r\n"); }));
  EXPECT_FALSE(Event_Log().contains("more since")) << "counted, not yet due";
  EXPECT_TRUE(link.Set_Activated(false));
  QString log;
  EXPECT_TRUE(WaitUntil([&] {
    log = Event_Log();
    return log.contains("15:38:49 TCP connections from 127.0.0.1: 2 more since 15:38:49\r\n") &&
           log.contains(
               "15:38:49 TCP connections from 127.0.0.1 closed: 2 more since 15:38:49\r\n");
  })) << log.toStdString();
  // Switched on again, nothing is logged twice.
  Activate();
  EXPECT_TRUE(link.Set_Activated(false));
  kvtest::Let_Events_Run(50);
  EXPECT_EQ(Event_Log().count("more since"), 2) << Event_Log().toStdString();
}

TEST_F(TcpLinkTest, StrangersAreShutOutAndAFloodNeverEndsTheLink) {
  Non_dependant::Write_Ini_String(kv::kStartPcSection, kv::kStartPcKey, "10.1.2.3, 10.1.2.4",
                                  g_Program.Ini_File_Path);
  const quint16 port = Activate();
  auto knock = [&] {
    Start_Pc stranger;
    stranger.Connect(port);
    EXPECT_TRUE(stranger.Dropped());
  };
  {
    // Shut out by the link's own thread while the UI thread is held (no
    // event runs): a stranger keeps nothing open meanwhile.
    Raw_Start_Pc stranger(port);
    EXPECT_TRUE(kvtest::WaitWithoutEvents([&] { return stranger.Closed_By_Station(); }));
  }
  for (int i = 0; i < 20; ++i) knock();
  EXPECT_FALSE(link.Connected());
  // One line for a stranger that keeps knocking, then one a while with the
  // count since.
  EXPECT_EQ(Event_Log().count(" refused"), 1) << Event_Log().toStdString();
  EXPECT_TRUE(Event_Log().contains(
      "15:38:49 TCP connection from 127.0.0.1 refused: not an allowed start PC\r\n"));
  clock.Advance(kv::kTcpRefusalLogMs);
  knock();
  EXPECT_TRUE(
      Event_Log().contains(" TCP connection from 127.0.0.1 refused: not an allowed start PC "
                           "(20 more since 15:38:49)\r\n"))
      << Event_Log().toStdString();

  // Text without an end is logged shortened; the start PC stays connected and
  // a start right after it counts.
  link.Set_Allowed_Peers({QHostAddress(QHostAddress::LocalHost)});
  auto flood = Connected();
  flood->Send(QByteArray(100000, 'x'));
  ASSERT_TRUE(WaitUntil([&] { return !From_Start().isEmpty(); }));
  EXPECT_EQ(From_Start().first(), QString(256, u'x') + QStringLiteral("..."));
  EXPECT_EQ(flood->Ask("yKavelund Start%"), "15:39:49 Heat /12 /Started!%");
  EXPECT_TRUE(link.Connected());
}

// Each text its own arrival: written, and read by the station before the next.
TEST_F(TcpLinkTest, PingsAreRateLimitedStartsAndAbortsNeverAndDropsAreLoggedByKind) {
  std::atomic<int> reads = 0;
  link.Set_Read_Ticks([&](uint32_t, qsizetype) {
    ++reads;
    return kv::SystemClock().TickMs();
  });
  auto pc = Connected();
  // Read before the next is written, however late a busy computer lets the
  // reader run, and handled.
  auto send_alone = [&](const QByteArray& text) {
    const int seen = reads;
    pc->Send(text);
    EXPECT_TRUE(WaitUntil([&] { return reads > seen; }));
    kvtest::Let_Events_Run(20);
  };
  for (int i = 0; i < kv::kTcpBurstMessages; ++i)
    ASSERT_EQ(pc->Ask("Kavelund Ping%"), "15:38:49 Ping ACK%") << i;
  send_alone("Kavelund Ping%");
  const QString stamp = Non_dependant::General_Date_Text(clock.now);
  EXPECT_TRUE(WaitUntil([&] {
    return Event_Log().contains(
        stamp + " Start PC 127.0.0.1: 1 text dropped, sent too fast (1 Kavelund Ping)\r\n");
  })) << Event_Log().toStdString();
  EXPECT_EQ(pc->Ask("Kavelund Start%"), "15:38:49 Heat /12 /Started!%");

  // Within the second: counted, and logged as counts once it is over.
  send_alone("Kavelund Ping%");
  send_alone("\xA4");
  send_alone("hello%");
  EXPECT_EQ(pc->Ask("Kavelund Abort%"), "15:38:49 Heat /12 /Aborted!%");
  EXPECT_FALSE(station.panels[0].started);
  EXPECT_EQ(Event_Log().count("sent too fast"), 1);

  // Ten more a second.
  clock.Advance(1000);
  for (int i = 0; i < kv::kTcpMessagesPerSecond; ++i)
    ASSERT_EQ(pc->Ask("Kavelund Ping%"), "15:38:50 Ping ACK%") << i;
  EXPECT_TRUE(Event_Log().contains(
      " Start PC 127.0.0.1: 3 texts dropped, sent too fast (1 Kavelund Ping, 1 ring, 1 other "
      "text)\r\n"))
      << Event_Log().toStdString();
  // The last drop is logged within the second, also when the start PC has
  // gone meanwhile.
  send_alone("Kavelund Ping%");
  pc->socket.disconnectFromHost();
  ASSERT_TRUE(WaitUntil([&] { return !link.Connected(); }));
  EXPECT_TRUE(WaitUntil([&] {
    return Event_Log().count(
               " Start PC 127.0.0.1: 1 text dropped, sent too fast (1 Kavelund Ping)\r\n") == 2;
  })) << Event_Log().toStdString();
  EXPECT_TRUE(sounds.played.empty());
  EXPECT_EQ(station.calls, (QStringList{"start 0 remote", "abort 0"}));
}

TEST_F(TcpLinkTest, ActiveHeatStatusAndOperatorText) {
  station.panels[0].id.clear();
  EXPECT_FALSE(link.Send_Typed_Text("not sent"));
  auto pc = Connected();
  link.Send_Active_Heat_Message();
  station.panels[0].started = true;
  station.panels[0].id = "7";
  link.Send_Active_Heat_Message();
  station.start_heat = 2;
  link.Send_Active_Heat_Message();
  EXPECT_TRUE(link.Send_Typed_Text("Hello start"));
  EXPECT_EQ(pc->Replies(5),
            "15:38:49Kavelund Active Heat/No ID/Initiated%"
            "15:38:49Kavelund Active Heat/7/Started!%"
            "15:38:49Kavelund Active Heat/No ID/Not Initiated%"
            "15:38:49 Hello start%%");
  EXPECT_EQ(To_Start(), (QStringList{"15:38:49Kavelund Active Heat/No ID/Initiated",
                                     "15:38:49Kavelund Active Heat/7/Started!",
                                     "15:38:49Kavelund Active Heat/No ID/Not Initiated",
                                     "15:38:49 Hello start"}));
  link.Send_Start_Refused("Heat C");
  station.panels[0].id.clear();
  link.Send_Heat_Started("");
  pc->received.clear();
  EXPECT_EQ(pc->Replies(2), "15:38:49 Heat C already started! (m1)#%15:38:49 Heat / /Started!%");
}

TEST_F(TcpLinkTest, DeactivationClosesTheLinkAndDropsTheFromStartLog) {
  auto pc = Connected();
  pc->Send("Kavelund Ping%");
  pc->Replies(1);
  link.Send_Active_Heat_Message();
  ASSERT_TRUE(link.Set_Activated(false));
  EXPECT_TRUE(pc->Dropped());
  EXPECT_EQ(link.State(), kv::kSockClosed);
  EXPECT_EQ(link.Lines_From_Start(), nullptr);
  ASSERT_NE(link.Lines_To_Start(), nullptr);
  EXPECT_EQ(link.Lines_To_Start()->Num_Used_Lines(), 1);
  kvtest::Let_Events_Run(kv::kTcpRelistenMs + 200);
  EXPECT_EQ(link.State(), kv::kSockClosed) << "no listening again after a deactivation";
}

int Open_Descriptors() {
  return int(QDir(QStringLiteral("/proc/self/fd"))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                 .size());
}

// Where the link's thread cannot start, nothing of what it was for stays
// open, the link stays off and says why; switched on again, it serves.
TEST_F(TcpLinkTest, ALinkWhoseThreadCannotStartStaysOffAndSaysSo) {
  const int open = Open_Descriptors();
  {
    Set_While_Alive no_threads(t_no_threads);  // this thread starts it
    EXPECT_FALSE(link.Set_Activated(true));
  }
  EXPECT_EQ(link.State(), kv::kSockClosed);
  EXPECT_TRUE(QDX_error_form::Report_Lines().join('\n').contains(
      "Cannot listen on TCP port 0: no thread could take its connections (Resource "
      "temporarily unavailable)"))
      << QDX_error_form::Report_Lines().join('\n').toStdString();
  QDX_error_form::Clear_Text_Array();
  EXPECT_EQ(Open_Descriptors(), open);
  EXPECT_EQ(Connected()->Ask("Kavelund Ping%"), "15:38:49 Ping ACK%");
}

// The link's wait for its sockets fails: the connection it served ends as a
// failed read ends it, the link says so and listens again, and the start
// PC's next connection is served.
TEST_F(TcpLinkTest, AFailedWaitForDataEndsTheConnection) {
  auto pc = Connected();
  ASSERT_EQ(pc->Ask("Kavelund Ping%"), "15:38:49 Ping ACK%");
  g_link_wait_fails = true;
  pc->Send("x");  // wakes the link, whose next wait fails
  EXPECT_TRUE(WaitUntil([&] { return !link.Connected(); }));
  EXPECT_TRUE(pc->Dropped());
  const QString log = Event_Log();
  EXPECT_TRUE(log.contains(" WinSock error Invalid argument waiting for data (127.0.0.1)\r\n"))
      << log.toStdString();
  EXPECT_TRUE(log.contains(" TCP connection from 127.0.0.1 closed: nothing more could be read\r\n"))
      << log.toStdString();
  EXPECT_TRUE(log.contains(" TCP listener error: Invalid argument\r\n")) << log.toStdString();
  ASSERT_TRUE(
      WaitUntil([&] { return link.State() == kv::kSockListening; }, kv::kTcpRelistenMs + 3000));
  EXPECT_EQ(Connected()->Ask("Kavelund Ping%"), "15:38:49 Ping ACK%");
}

// Alternating aborts and starts flood in while the operator's abort question
// is open: what waits behind it stays bounded; once it is answered what came
// first is handled in order, and the rest is logged once, counted by kind.
TEST_F(TcpLinkTest, AFloodBehindTheAbortQuestionIsBoundedAndItsDropsCounted) {
  station.panels[0].started = true;
  station.question_open = true;
  auto pc = Connected();
  constexpr int kPairs = 40000;  // 1.2 MB
  QByteArray flood;
  for (int i = 0; i < kPairs; ++i) flood += "Kavelund Abort%Kavelund Start%";
  pc->Send(flood);
  while (pc->socket.bytesToWrite() > 0 && pc->socket.waitForBytesWritten(5000)) {
  }
  ASSERT_EQ(pc->socket.bytesToWrite(), 0);
  // Full, but for the first text's From Start line, logged ahead of the abort.
  ASSERT_TRUE(WaitUntil([&] { return link.Waiting() >= kv::kTcpMaxWaiting - 1; }));
  kvtest::Let_Events_Run(300);  // more comes
  EXPECT_LE(link.Waiting(), kv::kTcpMaxWaiting);
  EXPECT_TRUE(station.calls.isEmpty());
  EXPECT_FALSE(Event_Log().contains(" dropped")) << "told once, when there is room again";

  station.question_open = false;
  clock.Advance(1000);
  pc->Send("Kavelund Ping%");
  ASSERT_TRUE(WaitUntil([&] { return pc->received.endsWith(" Ping ACK%"); }, 30000));
  const QString log = Event_Log();
  static const QRegularExpression dropped(QStringLiteral(
      " Start PC 127\\.0\\.0\\.1: (\\d+) dropped, 1000 were waiting to be handled \\((\\d+) "
      "Kavelund Start, (\\d+) Kavelund Abort(?:, (\\d+) From Start lines)?\\)\r\n"));
  ASSERT_EQ(log.count(dropped), 1) << log.toStdString();
  const QRegularExpressionMatch m = dropped.match(log);
  const int starts = m.captured(2).toInt(), aborts = m.captured(3).toInt();
  EXPECT_EQ(m.captured(1).toInt(), starts + aborts + m.captured(4).toInt());
  EXPECT_GT(starts + aborts, 0);
  // Every keyword either handled or counted.
  EXPECT_EQ(station.calls.count("start 0 remote") + starts, kPairs);
  EXPECT_EQ(station.calls.count("abort 0") + aborts, kPairs);
  // What waited is in order: a keyword each at least.
  ASSERT_GE(station.calls.size(), kv::kTcpMaxWaiting / 2);
  for (int i = 0; i < kv::kTcpMaxWaiting / 2 - 1; ++i)
    ASSERT_EQ(station.calls[i], i % 2 ? "start 0 remote" : "abort 0") << i;
}

// Whether this program's socket listening on `port` asks for receive
// stamps: 1 or 0, -1 where there is none.
int Listener_Stamps(quint16 port) {
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString& name : fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
    const int fd = name.toInt();
    int listening = 0, stamps = 0;
    socklen_t size = sizeof listening;
    sockaddr_storage address{};
    socklen_t address_size = sizeof address;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &address_size) != 0 ||
        QHostAddress(reinterpret_cast<const sockaddr*>(&address)).isNull() ||
        ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port) != port)
      continue;
    size = sizeof stamps;
    if (getsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &stamps, &size) != 0) return 0;
    return stamps ? 1 : 0;
  }
  return -1;
}

// This thread is the UI thread, held (asleep, no event runs) while a start
// PC opens a new connection and sends a start at once, and keeps the
// connection or closes it at once; no other connection is open and nothing
// here asks for receive stamps but the link. The start counts from its own
// arrival, not from when the UI thread took the connection.
TEST_F(TcpLinkArrival, AStartOnAConnectionNotYetTakenCountsFromItsArrival) {
  ASSERT_TRUE(link.Set_Activated(true));
  // Asked from the moment it listens, whatever else on the computer asks:
  // where the link's threads are woken late, what a connection receives is
  // counted back to its arrival.
  EXPECT_EQ(Listener_Stamps(link.Listening_Port()), 1);
  struct Case {
    int held_ms;
    bool close_at_once;
  } cases[] = {{300, false}, {300, true}, {600, false}, {600, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "held " << c.held_ms << " ms, connection "
                                    << (c.close_at_once ? "closed at once" : "kept"));
    station.panels[0].started = false;
    station.stamps.clear();
    Raw_Start_Pc pc(link.Listening_Port());
    ASSERT_TRUE(pc.Connected());
    const uint32_t before = kv::SystemClock().TickMs();
    ASSERT_TRUE(pc.Send("Kavelund Start%"));
    const uint32_t sent = kv::SystemClock().TickMs();
    if (c.close_at_once) pc.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(c.held_ms));
    ASSERT_TRUE(WaitUntil([&] { return !station.stamps.empty(); }));
    EXPECT_EQ(station.calls.count("start 0 remote"), 1);
    EXPECT_GE(kv::TickDiff(station.stamps[0], before), 0) << "not before it was sent";
    EXPECT_LE(kv::TickDiff(station.stamps[0], sent), 1) << "from its arrival";
    pc.Close();
    ASSERT_TRUE(WaitUntil([&] { return !link.Connected(); }));
    station.calls.clear();
  }
}

// This thread is the UI thread, held (no event runs) while a start PC opens
// a new connection, sends a start and then, at once or a while later, more
// text, a plain close or a reset (as a Windows start PC closes with unread
// data). The link's own thread takes the connection and reads the start as
// it arrives, before what follows it can merge with it in the system: the
// start counts from its own arrival, never from what followed it, and is
// never lost, however the connection ended before the UI thread took it. The
// log names the peer as accept gave it.
TEST_F(TcpLinkArrival, AStartOnANewConnectionKeepsItsArrivalWhateverFollowsIt) {
  std::atomic<int> reads = 0;  // counted once a read's tick is taken
  link.Set_Read_Ticks([&](uint32_t waited_ms, qsizetype bytes) {
    const uint32_t tick = kv::Link_Program_Tick(waited_ms, bytes);
    ++reads;
    return tick;
  });
  ASSERT_TRUE(link.Set_Activated(true));
  enum class Then { Text, Close, Reset };
  struct Case {
    const char* name;
    Then then;
    int after_ms;  // 0: at once, read or not
    QByteArray text = {};
  } cases[] = {
      {"CR LF 30 ms later", Then::Text, 30, "\r\n"},
      {"a ping 100 ms later", Then::Text, 100, "Kavelund Ping%"},
      {"junk 300 ms later", Then::Text, 300, "junk"},
      {"a close 100 ms later", Then::Close, 100},
      {"a reset at once", Then::Reset, 0},
      {"a reset 30 ms later", Then::Reset, 30},
      {"a reset 300 ms later", Then::Reset, 300},
  };
  const auto tick = [] { return kv::SystemClock().TickMs(); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Next_Case();
    const int seen = reads;
    // Held from here until the start is looked for.
    Raw_Start_Pc pc(link.Listening_Port());
    ASSERT_TRUE(pc.Connected());
    const uint32_t before = tick();
    ASSERT_TRUE(pc.Send("Kavelund Start%"));
    const auto then = [&] {
      switch (c.then) {
        case Then::Text:
          EXPECT_TRUE(pc.Send(c.text));
          break;
        case Then::Close:
          pc.Close();
          break;
        case Then::Reset:
          pc.Reset();
          break;
      }
    };
    // The start's tick lies before what follows it, or before the end at
    // once (to the millisecond the system's stamp rounds to: a read after
    // it counts back to the start's arrival).
    bool read_alone = true;
    uint32_t read_by = 0;
    int rounding = 0;
    if (c.after_ms > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.after_ms));
      // However late a loaded computer lets the link's thread run.
      read_alone = kvtest::WaitWithoutEvents([&] { return reads > seen; }, 1000);
      read_by = tick();
      // What follows arrives on a later millisecond.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      then();
    } else {
      then();
      read_by = tick();
      rounding = 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!WaitUntil([&] { return !station.stamps.empty(); }, 3000)) {
      ADD_FAILURE() << "the start is lost";
      continue;
    }
    EXPECT_TRUE(read_alone) << "not read before the UI thread took its connection";
    EXPECT_EQ(station.calls, QStringList{"start 0 remote"});
    EXPECT_GE(kv::TickDiff(station.stamps[0], before), 0) << "not before it was sent";
    EXPECT_LE(kv::TickDiff(station.stamps[0], read_by), rounding) << "from its own arrival";
    pc.Close();
    ASSERT_TRUE(WaitUntil([&] { return !link.Connected(); }));
  }
  const QString log = Event_Log();
  // One line, the rest counted within the minute.
  EXPECT_EQ(log.count(" TCP connection from 127.0.0.1\r\n"), 1) << log.toStdString();
  EXPECT_FALSE(log.contains("refused")) << log.toStdString();
}

TEST(CheckTcpActive, WindowHeightFollowsTheRemoteFrame) {
  struct Case {
    double outer, inner;
    bool remote;
    int32_t expected;
  } cases[] = {
      {11070, 10380, true, 759 + 14000},  // frame 690, margin 759
      {11070, 10380, false, 759 + 9000},
      {1000, 980.6, false, 21 + 9000},  // frame 19.4 -> 19, margin 20.9 -> 21
  };
  for (const Case& c : cases)
    EXPECT_EQ(kv::Check_TCP_Active_Height(c.outer, c.inner, c.remote, 14000, 9000), c.expected)
        << c.outer << " " << c.inner;
}

}  // namespace
