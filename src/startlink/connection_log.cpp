/*
 * Limits connection lines per key of event and peer. Counted returns a line at once for a peer's
 * first connection and then counts repeats within a window of kTcpRefusalLogMs. Due is called over
 * time and turns the counts of windows that are over into summary lines, and it forgets peers that
 * stayed quiet. Rest flushes every count when the link stops. Each event keeps at most
 * kMaxRefusedPeers peers; once that is full, further peers share the "other addresses" key.
 * Next_Due_Ms tells a timer how long to wait.
 */
#include "startlink/connection_log.h"

#include <algorithm>

#include "platform/clock.h"

namespace kv {
namespace {

const QString& Others() {
  static const QString others = QLatin1String(kOtherPeers);
  return others;
}

QString Count_Text(int count, const QString& since) {
  return QString::number(count) + QStringLiteral(" more since ") + since;
}

// What the count line says of its connections.
QString Counted_As(Connection_Event event) {
  switch (event) {
    case Connection_Event::Refused:
      return QStringLiteral(" refused");
    case Connection_Event::Opened:
      return {};
    case Connection_Event::Closed:
      return QStringLiteral(" closed");
  }
  return {};
}

}  // namespace

// A peer's window is over once 60000 ms of ticks have passed since its last line.
bool Connection_Log::Over(const Peer& peer, uint32_t tick) {
  return TickDiff(tick, peer.logged) >= kTcpRefusalLogMs;
}

QString Connection_Log::Counted(Connection_Event event, const QString& peer, const QString& detail,
                                uint32_t tick, const QString& time, int count) {
  if (count <= 0) return {};
  Key key{event, peer};
  const auto of_event = [&] {
    return std::count_if(peers_.begin(), peers_.end(),
                         [&](const auto& p) { return p.first.first == event; });
  };
  // The count of peers per event includes the shared "other addresses" key. When a new peer would
  // go past 64 for this event, quiet entries whose window is over are removed first. If 64 remain,
  // the peer is counted under the shared key.
  if (!peers_.contains(key) && of_event() >= kMaxRefusedPeers) {
    std::erase_if(peers_, [&](const auto& p) {
      return p.first.first == event && p.second.count == 0 && Over(p.second, tick);
    });
    if (of_event() >= kMaxRefusedPeers) key.second = Others();
  }
  QString line = QStringLiteral("TCP connection from ") + peer + detail;
  const auto [it, fresh] = peers_.try_emplace(key);
  Peer& p = it->second;
  // For a new entry the line goes out now and the rest are held. Example: count 3 logs one line
  // and keeps 2 to report later.
  if (fresh) {
    if (key.second == Others()) line += QStringLiteral(" (more addresses are counted together)");
    p = {tick, time, count - 1};
    return line;
  }
  // While the window lasts, connections are only counted and no line is returned.
  if (!Over(p, tick)) {
    p.count += count;
    return {};
  }
  // When the window is over, the new line also reports what was counted during the old window, and
  // a new window starts at this tick.
  if (p.count > 0) line += QStringLiteral(" (") + Count_Text(p.count, p.since) + u')';
  p = {tick, time, count - 1};
  return line;
}

QStringList Connection_Log::Due(uint32_t tick, const QString& time) {
  QStringList lines;
  for (auto it = peers_.begin(); it != peers_.end();) {
    Peer& p = it->second;
    if (!Over(p, tick)) {
      ++it;
    } else if (p.count == 0) {
      it = peers_.erase(it);
    } else {
      lines << Count_Line(it->first, p);
      // The window restarts with nothing counted, so the next Due after it erases the entry unless
      // more connections come.
      p = {tick, time, 0};
      ++it;
    }
  }
  return lines;
}

QStringList Connection_Log::Rest() {
  QStringList lines;
  for (const auto& [key, p] : peers_)
    if (p.count > 0) lines << Count_Line(key, p);
  peers_.clear();
  return lines;
}

QString Connection_Log::Count_Line(const Key& key, const Peer& peer) {
  return QStringLiteral("TCP connections from ") + key.second + Counted_As(key.first) +
         QStringLiteral(": ") + Count_Text(peer.count, peer.since);
}

bool Connection_Log::Counting() const {
  return std::any_of(peers_.begin(), peers_.end(),
                     [](const auto& p) { return p.second.count > 0; });
}

std::optional<int> Connection_Log::Next_Due_Ms(uint32_t tick) const {
  std::optional<int> next;
  for (const auto& [key, p] : peers_) {
    if (p.count == 0) continue;
    // Only entries with something counted matter. The wait is clamped at 0 for a window already
    // over, and the smallest wait wins.
    const int due = std::max(0, kTcpRefusalLogMs - TickDiff(tick, p.logged));
    if (!next || due < *next) next = due;
  }
  return next;
}

}  // namespace kv
