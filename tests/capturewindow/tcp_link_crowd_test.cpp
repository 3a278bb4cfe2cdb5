// Crowds on the start PC link, with the UI thread held or free: many
// connections, or many bytes, ahead of a start. The start keeps its own
// arrival and is answered once the UI thread is free; the link keeps one
// thread and what the program holds meanwhile stays bounded. The UI thread
// takes a few milliseconds for each change of the link, as the capture
// window's does.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "capturewindow/tcp_link.h"
#include "core/event_log.h"
#include "core/text_codec.h"
#include "fake_station.h"
#include "platform/clock.h"
#include "support/fakes.h"
#include "support/start_pc_client.h"
#include "support/temp_data_folder.h"
#include "tcp_link_fixture.h"

namespace {

using kvtest::Raw_Start_Pc;

// The process's resident memory now, in KiB.
long Rss_Kib() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return 0;
}

// Raises the soft limit of open descriptors towards `wanted` as far as the
// hard limit allows; how many the process may hold then.
rlim_t Allow_Descriptors(rlim_t wanted) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < wanted) {
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  return limit.rlim_cur;
}

class TcpLinkCrowd : public kvtest::Tcp_Link_Fixture {
 protected:
  void SetUp() override {
    Tcp_Link_Fixture::SetUp();
    // What the capture window does at each change of the link (its status,
    // its logs) takes the UI thread a while.
    QObject::connect(&link, &kv::Tcp_Link::State_Changed,
                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(3)); });
    link.Set_Read_Ticks([this](uint32_t waited_ms, qsizetype bytes) {
      const uint32_t tick = kv::Link_Program_Tick(waited_ms, bytes);
      read_bytes += bytes;
      ++reads;
      return tick;
    });
  }
  // The link's thread counts into the members below, which go before the
  // link: it ends here.
  void TearDown() override { link.Stop_Winsock_listen(); }

  std::atomic<qsizetype> read_bytes = 0;
  std::atomic<int> reads = 0;
};

// Each case: what comes first, then a start, then a CR LF 300 ms behind it
// (or a close 150 ms behind it), sent by a start PC of its own thread while
// the UI thread is held from before the crowd until after what follows the
// start, or free throughout. The start is read while it is alone, before
// what follows it could merge with it, however late a loaded computer lets
// the link's thread run; it counts from its own read, and is answered once
// the UI thread is free.
TEST_F(TcpLinkCrowd, AStartKeepsItsArrivalWhateverCrowdComesFirst) {
  enum class Then { Cr_Lf, Close };
  struct Case {
    const char* name;
    bool held;
    int idle;        // connections opened first, that send nothing
    int pings;       // connections opened one after another, a ping each
    qsizetype junk;  // bytes ahead of the start on its connection
    bool on_served;  // the start on the connection served, else on a new one
    Then then;
  } cases[] = {
      {"20 connections waiting, the UI thread held", true, 20, 0, 0, false, Then::Cr_Lf},
      {"200 connections waiting, the UI thread held", true, 200, 0, 0, false, Then::Cr_Lf},
      {"2,000 connections at once, the UI thread free", false, 2000, 0, 0, false, Then::Cr_Lf},
      {"a start PC connecting for each message, the UI thread held", true, 0, 20, 0, false,
       Then::Close},
      {"5 MB ahead of a start on a new connection, the UI thread held", true, 0, 0, 5 << 20, false,
       Then::Cr_Lf},
      {"50 MB ahead of a start on the connection served, the UI thread held", true, 0, 0,
       qsizetype(50) << 20, true, Then::Cr_Lf},
  };
  // The crowd's own ends of its connections.
  const int most_idle = int(Allow_Descriptors(2000 + 256)) - 256;
  ASSERT_TRUE(link.Set_Activated(true));
  const quint16 port = link.Listening_Port();
  const auto tick = [] { return kv::SystemClock().TickMs(); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Next_Case();
    const long rss_before = Rss_Kib();
    std::atomic<long> rss_most = rss_before;
    std::unique_ptr<Raw_Start_Pc> pc;
    if (c.on_served) {
      pc = std::make_unique<Raw_Start_Pc>(port);
      ASSERT_TRUE(kvtest::WaitUntil([&] { return link.Connected(); }));
    }
    std::vector<std::unique_ptr<Raw_Start_Pc>> crowd;
    std::atomic<uint32_t> before = 0, read_by = 0;
    std::atomic<bool> read_alone = false, threads_one = false, done = false;
    // The start PC and the crowd, on a thread of their own: from here on the
    // UI thread is held, or free.
    std::thread start_pc([&] {
      const auto pass = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
      for (int i = 0; i < std::min(c.idle, most_idle); ++i)
        crowd.push_back(std::make_unique<Raw_Start_Pc>(port));
      for (int i = 0; i < c.pings; ++i) {
        crowd.push_back(std::make_unique<Raw_Start_Pc>(port));
        const int seen = reads;
        crowd.back()->Send("Kavelund Ping%");
        EXPECT_TRUE(kvtest::WaitWithoutEvents([&] { return reads > seen; })) << "ping " << i;
        pass(20);
      }
      if (!pc) pc = std::make_unique<Raw_Start_Pc>(port);
      const qsizetype start_read = read_bytes + c.junk + 15;
      // The junk and the start, written as the link reads them.
      std::atomic<bool> written = false;
      std::thread writer([&] {
        const QByteArray chunk(1 << 20, 'x');
        bool ok = true;
        for (qsizetype sent = 0; ok && sent < c.junk; sent += chunk.size())
          ok = pc->Send(chunk.first(std::min(chunk.size(), c.junk - sent)));
        before = tick();
        written = ok && pc->Send("Kavelund Start%");
      });
      // However late a loaded computer lets the link's thread run, and its
      // reading of the junk.
      read_alone = kvtest::WaitWithoutEvents(
          [&] {
            rss_most = std::max(rss_most.load(), Rss_Kib());
            return read_bytes >= start_read;
          },
          2000 + int(c.junk >> 20) * 100);
      read_by = tick();
      if (!read_alone) shutdown(pc->Socket(), SHUT_RDWR);  // lets the writer go
      writer.join();
      EXPECT_TRUE(written);
      // What follows the start.
      pass(std::max(0, (c.then == Then::Cr_Lf ? 300 : 150) - kv::TickDiff(tick(), before)));
      if (c.then == Then::Cr_Lf)
        pc->Send("\r\n");
      else
        pc->Close();
      threads_one = kvtest::Link_Threads() == 1;
      pass(100);
      done = true;
    });
    if (c.held)
      kvtest::WaitWithoutEvents([&] { return done.load(); }, 60000);
    else
      kvtest::WaitUntil([&] { return done.load(); }, 60000);
    start_pc.join();
    EXPECT_TRUE(read_alone) << "the start was not read as it came";
    EXPECT_TRUE(threads_one) << "no thread for a connection";
    // The UI thread free: the start is decided on, from its own arrival.
    ASSERT_TRUE(kvtest::WaitUntil([&] { return !station.stamps.empty(); }));
    EXPECT_EQ(station.calls, QStringList{"start 0 remote"});
    EXPECT_GE(kv::TickDiff(station.stamps[0], before), 0) << "not before it was sent";
    EXPECT_LE(kv::TickDiff(station.stamps[0], read_by), 0) << "from its own arrival";
    if (c.then == Then::Cr_Lf)
      EXPECT_TRUE(kvtest::WaitUntil([&] {
        return pc->Received().contains(" Heat /12 /Started!%");
      })) << "answered";
    EXPECT_LE(rss_most - rss_before, 32 * 1024) << "KiB held meanwhile";
    for (const auto& peer : crowd) EXPECT_TRUE(peer->Closed_By_Station());
    pc.reset();
    ASSERT_TRUE(kvtest::WaitUntil([&] { return !link.Connected(); }));
  }
  // Connections from one peer within a minute: a line of each kind.
  const QString log = Event_Log();
  EXPECT_EQ(log.count(" TCP connection from 127.0.0.1\r\n"), 1) << log.toStdString();
  EXPECT_EQ(log.count(" TCP connection from 127.0.0.1 closed"), 1) << log.toStdString();
}

}  // namespace
