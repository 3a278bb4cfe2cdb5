#pragma once
// The event log's lines for the start PC link's connections: refused,
// opened and closed. A peer that keeps connecting (a host refused over and
// over, a start PC or a crowd that reconnects again and again) gets one line
// of each kind, then at most one a while with the count since, so churn
// gives lines a minute, never lines a connection, and cannot fill the disk.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace kv {

// The while in which a peer gets one line of each kind.
inline constexpr int kTcpRefusalLogMs = 60000;
// Peers counted one by one (for each kind); more are counted together, as these.
inline constexpr int kMaxRefusedPeers = 64;
inline constexpr char kOtherPeers[] = "other addresses";

enum class Connection_Event { Refused, Opened, Closed };

class Connection_Log {
 public:
  // `count` connections from `peer` had `event` from `tick` on (time: the
  // time of day as the log shows it); `detail` ends the line ("" for an
  // opened one, " refused: not an allowed start PC", " closed by the start
  // PC" ...). The line to log, or empty where they are only counted.
  QString Counted(Connection_Event event, const QString& peer, const QString& detail, uint32_t tick,
                  const QString& time, int count = 1);
  // The counts not yet logged of peers whose while is over, one line each;
  // peers gone quiet are forgotten.
  QStringList Due(uint32_t tick, const QString& time);
  // Every count not yet logged, one line each, its while over or not, for a
  // link that stops: what it counted is in the log before the program ends.
  // Nothing is counted after it.
  QStringList Rest();
  // Connections counted and not yet logged.
  bool Counting() const;
  // Milliseconds from `tick` until the next count is due (0: due now);
  // nothing while none is counted. A report timer that fired early waits
  // only for the rest.
  std::optional<int> Next_Due_Ms(uint32_t tick) const;

 private:
  struct Peer {
    uint32_t logged = 0;  // tick of its last line
    QString since;        // time of day of its last line
    int count = 0;        // since, not logged
  };
  using Key = std::pair<Connection_Event, QString>;
  static bool Over(const Peer& peer, uint32_t tick);
  static QString Count_Line(const Key& key, const Peer& peer);
  std::map<Key, Peer> peers_;
};

}  // namespace kv
