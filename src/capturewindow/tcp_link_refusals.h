#pragma once
// The event log's lines for refused connections. A peer refused over and
// over (a host that keeps reconnecting) gets one line, then at most one a
// while with the count refused since, so it cannot fill the disk.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>

namespace kv {

// The while in which a refused peer gets one line.
inline constexpr int kTcpRefusalLogMs = 60000;
// Peers counted one by one; refusals of more are counted together, as these.
inline constexpr int kMaxRefusedPeers = 64;
inline constexpr char kOtherPeers[] = "other addresses";

class Refusal_Log {
 public:
  // A connection from `peer` refused for `why` at `tick` (time: the time of
  // day as the log shows it): the line to log, or empty where it is only
  // counted.
  QString Refused(const QString& peer, const QString& why, uint32_t tick, const QString& time);
  // The counts not yet logged of peers whose while is over, one line each;
  // peers gone quiet are forgotten.
  QStringList Due(uint32_t tick, const QString& time);
  // Refusals counted and not yet logged.
  bool Counting() const;
  // Milliseconds from `tick` until the next count is due (0: due now);
  // nothing while none is counted. A report timer that fired early waits
  // only for the rest.
  std::optional<int> Next_Due_Ms(uint32_t tick) const;

 private:
  struct Peer {
    uint32_t logged = 0;  // tick of its last line
    QString since;        // time of day of its last line
    int count = 0;        // refused since, not logged
  };
  static bool Over(const Peer& peer, uint32_t tick);
  std::map<QString, Peer> peers_;
};

}  // namespace kv
