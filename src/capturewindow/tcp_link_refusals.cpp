/*
 * Keeps, for each refused peer, the tick and time of day of its last logged line and the refusals
 * counted since. Refused either returns a line or only counts; Due logs the counts whose while is
 * over; Next_Due_Ms tells a timer when that comes. Once kMaxRefusedPeers peers are held and none
 * can be forgotten, new peers share the kOtherPeers entry.
 */
#include "capturewindow/tcp_link_refusals.h"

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

}  // namespace

bool Refusal_Log::Over(const Peer& peer, uint32_t tick) {
  // A peer's while is over once kTcpRefusalLogMs has passed since its last line.
  return TickDiff(tick, peer.logged) >= kTcpRefusalLogMs;
}

QString Refusal_Log::Refused(const QString& peer, const QString& why, uint32_t tick,
                             const QString& time) {
  QString key = peer;
  // A new peer with the map full first drops peers that are quiet and past their while; only if
  // none can go is it counted under the shared key. The line still names the real peer.
  if (!peers_.contains(peer) && peers_.size() >= static_cast<size_t>(kMaxRefusedPeers)) {
    std::erase_if(peers_,
                  [&](const auto& p) { return p.second.count == 0 && Over(p.second, tick); });
    if (peers_.size() >= static_cast<size_t>(kMaxRefusedPeers)) key = Others();
  }
  QString line = QStringLiteral("TCP connection from ") + peer + QStringLiteral(" refused: ") + why;
  const auto [it, fresh] = peers_.try_emplace(key);
  if (fresh) {
    if (key == Others()) line += QStringLiteral(" (more addresses are counted together)");
    it->second = {tick, time, 0};
    return line;
  }
  Peer& p = it->second;
  if (!Over(p, tick)) {
    ++p.count;
    return {};
  }
  // Example: logged at tick 0, refused three more times before 60000, then again at 61000: the
  // line ends " (3 more since <time of the first line>)", and the count starts again.
  if (p.count > 0) line += QStringLiteral(" (") + Count_Text(p.count, p.since) + u')';
  p = {tick, time, 0};
  return line;
}

QStringList Refusal_Log::Due(uint32_t tick, const QString& time) {
  QStringList lines;
  for (auto it = peers_.begin(); it != peers_.end();) {
    Peer& p = it->second;
    if (!Over(p, tick)) {
      ++it;
    } else if (p.count == 0) {
      it = peers_.erase(it);
    } else {
      lines << QStringLiteral("TCP connections from ") + it->first + QStringLiteral(" refused: ") +
                   Count_Text(p.count, p.since);
      p = {tick, time, 0};
      ++it;
    }
  }
  return lines;
}

bool Refusal_Log::Counting() const {
  for (const auto& [peer, p] : peers_)
    if (p.count > 0) return true;
  return false;
}

std::optional<int> Refusal_Log::Next_Due_Ms(uint32_t tick) const {
  std::optional<int> next;
  for (const auto& [peer, p] : peers_) {
    if (p.count == 0) continue;
    // Clamped at 0, so an overdue count reads as due now; logged at 10000 and asked at 50000 gives
    // 20000.
    const int due = std::max(0, kTcpRefusalLogMs - TickDiff(tick, p.logged));
    if (!next || due < *next) next = due;
  }
  return next;
}

}  // namespace kv
