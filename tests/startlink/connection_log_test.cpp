// The event log's lines for the start PC link's connections: a few, whatever
// the number of connections refused, opened or closed, and every one
// counted in them.
#include "startlink/connection_log.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTime>

#include "platform/clock.h"

namespace {

constexpr char kWhy[] = " refused: not an allowed start PC";
constexpr auto kRefused = kv::Connection_Event::Refused;

// The time of day the log would show for a tick (ms since midnight).
QString Time_Of(uint32_t tick) {
  return QTime::fromMSecsSinceStartOfDay(static_cast<int>(tick % 86400000u))
      .toString(QStringLiteral("HH:mm:ss"));
}

TEST(ConnectionLog, ARefusedPeerGetsOneLineAWhileWithTheCountSince) {
  kv::Connection_Log log;
  const QString peer = QStringLiteral("10.0.0.9");
  uint32_t tick = 3600000;  // 01:00:00
  EXPECT_EQ(log.Counted(kRefused, peer, kWhy, tick, Time_Of(tick)),
            "TCP connection from 10.0.0.9 refused: not an allowed start PC");
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(log.Counted(kRefused, peer, kWhy, tick += 1000, Time_Of(tick)), "");
  EXPECT_EQ(log.Counted(kRefused, QStringLiteral("10.0.0.8"), kWhy, tick, Time_Of(tick)),
            "TCP connection from 10.0.0.8 refused: not an allowed start PC")
      << "each peer its own line";
  EXPECT_TRUE(log.Counting());
  EXPECT_TRUE(log.Due(3600000 + kv::kTcpRefusalLogMs - 1, {}).isEmpty());
  // The while is over: a refusal then is logged with the count since.
  tick = 3600000 + kv::kTcpRefusalLogMs;
  EXPECT_EQ(
      log.Counted(kRefused, peer, kWhy, tick, Time_Of(tick)),
      "TCP connection from 10.0.0.9 refused: not an allowed start PC (5 more since 01:00:00)");
  EXPECT_FALSE(log.Counting());
  // Without one, the count is logged when the while is over.
  EXPECT_EQ(log.Counted(kRefused, peer, kWhy, tick + 10, {}), "");
  tick += kv::kTcpRefusalLogMs;
  EXPECT_EQ(log.Due(tick, Time_Of(tick)),
            QStringList{"TCP connections from 10.0.0.9 refused: 1 more since 01:01:00"});
  // A peer quiet for a while is forgotten: its next refusal is a first one.
  tick += kv::kTcpRefusalLogMs;
  EXPECT_TRUE(log.Due(tick, Time_Of(tick)).isEmpty());
  EXPECT_EQ(log.Counted(kRefused, peer, kWhy, tick, Time_Of(tick)),
            "TCP connection from 10.0.0.9 refused: not an allowed start PC");
}

// The report timer may fire a little early: the count is then due when the
// while is over, not a whole while later.
TEST(ConnectionLog, TheNextCountIsDueWhenItsWhileIsOver) {
  kv::Connection_Log log;
  const QString first = QStringLiteral("10.0.0.9"), second = QStringLiteral("10.0.0.8");
  EXPECT_FALSE(log.Counted(kRefused, first, kWhy, 1000, {}).isEmpty());
  EXPECT_FALSE(log.Next_Due_Ms(1000)) << "nothing counted";
  EXPECT_TRUE(log.Counted(kRefused, first, kWhy, 2000, {}).isEmpty());
  EXPECT_FALSE(log.Counted(kRefused, second, kWhy, 30000, {}).isEmpty());
  EXPECT_TRUE(log.Counted(kRefused, second, kWhy, 31000, {}).isEmpty());
  EXPECT_EQ(log.Next_Due_Ms(2000), kv::kTcpRefusalLogMs - 1000);
  const uint32_t early = 1000 + kv::kTcpRefusalLogMs - 3000;
  EXPECT_TRUE(log.Due(early, {}).isEmpty());
  EXPECT_EQ(log.Next_Due_Ms(early), 3000);
  EXPECT_EQ(log.Due(early + 3000, {}).size(), 1);
  EXPECT_EQ(log.Next_Due_Ms(early + 3000), 29000) << "the second peer's while";
  EXPECT_EQ(log.Next_Due_Ms(early + 40000), 0) << "overdue";
}

// 10,000 refusals, with the report timer's calls every while: a few lines,
// and each refusal is in them (as a line of its own or in a count).
TEST(ConnectionLog, TenThousandRefusalsAddAFewLines) {
  struct Case {
    const char* name;
    int peers;     // refused in turn
    int every_ms;  // between refusals
    qsizetype most_lines;
  } cases[] = {
      {"one peer, a refusal each ms", 1, 1, 2},
      {"one peer for 10 minutes", 1, 60, 12},
      {"10,000 peers", 10000, 1, kv::kMaxRefusedPeers + 2},
  };
  static const QRegularExpression more(QStringLiteral("(\\d+) more since"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::Connection_Log log;
    QStringList lines;
    uint32_t tick = 1000, report = tick + kv::kTcpRefusalLogMs;
    for (int i = 0; i < 10000; ++i, tick += static_cast<uint32_t>(c.every_ms)) {
      if (kv::TickDiff(tick, report) >= 0) {
        lines += log.Due(tick, QStringLiteral("T"));
        report = tick + kv::kTcpRefusalLogMs;
      }
      const QString peer =
          QStringLiteral("10.1.%1.%2").arg(i % c.peers / 256).arg(i % c.peers % 256);
      const QString line = log.Counted(kRefused, peer, kWhy, tick, QStringLiteral("T"));
      if (!line.isEmpty()) lines << line;
    }
    lines += log.Due(tick + kv::kTcpRefusalLogMs, QStringLiteral("T"));
    EXPECT_FALSE(log.Counting());
    EXPECT_LE(lines.size(), c.most_lines) << lines.join(u'\n').toStdString();
    int counted = 0;
    for (const QString& line : lines) {
      const auto match = more.match(line);
      counted += match.hasMatch() ? match.captured(1).toInt() : 0;
      if (line.startsWith(QStringLiteral("TCP connection from"))) ++counted;
    }
    EXPECT_EQ(counted, 10000);
  }
}

}  // namespace

// A peer that keeps connecting and going (a crowd, a start PC that connects
// for each message): one line for each kind, then one a while with the
// count since, for connections from elsewhere too; refusals of the same peer
// are counted apart.
TEST(ConnectionLog, OpenedAndClosedConnectionsAreCountedByKind) {
  kv::Connection_Log log;
  const QString peer = QStringLiteral("10.0.0.9");
  using E = kv::Connection_Event;
  uint32_t tick = 3600000;  // 01:00:00
  EXPECT_EQ(log.Counted(E::Opened, peer, {}, tick, Time_Of(tick)), "TCP connection from 10.0.0.9");
  EXPECT_EQ(log.Counted(E::Closed, peer, " closed by the start PC", tick, Time_Of(tick)),
            "TCP connection from 10.0.0.9 closed by the start PC");
  EXPECT_EQ(log.Counted(kRefused, peer, kWhy, tick, Time_Of(tick)),
            "TCP connection from 10.0.0.9 refused: not an allowed start PC");
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(log.Counted(E::Opened, peer, {}, tick += 10, {}), "");
    EXPECT_EQ(log.Counted(E::Closed, peer, " closed: replaced by a new connection from 10.0.0.8",
                          tick, {}),
              "");
  }
  // Counted together on the link's thread: one call, many connections.
  EXPECT_EQ(log.Counted(E::Opened, peer, {}, tick, {}, 50), "");
  tick = 3600000 + kv::kTcpRefusalLogMs;
  EXPECT_EQ(log.Due(tick, Time_Of(tick)),
            (QStringList{"TCP connections from 10.0.0.9: 150 more since 01:00:00",
                         "TCP connections from 10.0.0.9 closed: 100 more since 01:00:00"}));
  // Three at once in the next while: the first logged, two counted.
  tick += kv::kTcpRefusalLogMs;
  EXPECT_EQ(log.Counted(E::Opened, peer, {}, tick, Time_Of(tick), 3),
            "TCP connection from 10.0.0.9");
  EXPECT_EQ(log.Next_Due_Ms(tick), kv::kTcpRefusalLogMs);
}
