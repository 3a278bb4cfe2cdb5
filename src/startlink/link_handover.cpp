/*
 * Holds what the link's thread has for the UI thread until Take swaps it all out. It keeps a queue
 * of Link_Event (opened, text, ended), counts of connections the UI thread is never told of, and
 * tallies of the keywords, rings and lines dropped for lack of room. bytes_ estimates what the
 * waiting events cost and keeps them near kMaxWaitingBytes. Reads of the same told connection that
 * follow each other with no other event between them merge into one received text. An Ended event
 * is queued even without room.
 */
#include "startlink/link_handover.h"

#include <algorithm>
#include <cerrno>

namespace kv {
namespace {

// What an event costs besides its text: the event, its strings' heads.
constexpr qsizetype kEventCost = qsizetype(sizeof(Link_Event)) + 64;

// How a connection the UI thread never heard of ended, as the log says it.
QString Closed_Detail(Link_Event::End end, const QString& replaced_by) {
  switch (end) {
    case Link_Event::Replaced:
      return QStringLiteral(" closed: replaced by a new connection from ") + replaced_by;
    case Link_Event::Stopped:
      return QStringLiteral(" closed: nothing more could be read");
    case Link_Event::Closed:
    case Link_Event::Failed:
      break;
  }
  return QStringLiteral(" closed by the start PC");
}

}  // namespace

// True only when no event, count, drop tally, error or shortage is waiting.
bool Link_Handover::Nothing_Waits() const {
  return events_.empty() && counts_.empty() && dropped_.Total() == 0 && error_ == 0 &&
         short_of_room_ == 0;
}

// Only the variable part is counted here; kEventCost is added for each event separately.
qsizetype Link_Handover::Cost(const Received_Text& text) {
  return text.line.size() + qsizetype(text.keywords.size() * sizeof(Found_Keyword));
}

void Link_Handover::Push(Link_Event event) {
  bytes_ += kEventCost + Cost(event.text);
  events_.push_back(std::move(event));
}

bool Link_Handover::Open(uint64_t id, const QHostAddress& peer, const QString& peer_text) {
  // With no room the opening is not queued and false is returned.
  if (bytes_ + kEventCost > kMaxWaitingBytes) return false;
  Link_Event event;
  event.kind = Link_Event::Opened;
  event.connection = id;
  event.peer = peer;
  event.peer_text = peer_text;
  Push(std::move(event));
  return true;
}

void Link_Handover::Read(uint64_t id, bool told, const QString& peer_text, Keyword_Scan& scan,
                         QByteArrayView bytes, uint32_t tick) {
  Link_Event* last = events_.empty() ? nullptr : &events_.back();
  // A fresh text is started when the connection was not told, when nothing is queued, or when the
  // last event is not this connection's text. An untold connection's fresh text ends up only in
  // the drop tallies.
  if (!told || !last || last->kind != Link_Event::Text || last->connection != id) {
    Received_Text text;
    scan.Scan(bytes, tick, text);
    return Add_Text(id, told, peer_text, std::move(text));
  }
  // Read since the UI thread last took: the same received text.
  const qsizetype before = Cost(last->text);
  // The number of keywords before this read lets Keep_To_Room trim only the keywords this read
  // added.
  const size_t keywords = last->text.keywords.size();
  scan.Scan(bytes, tick, last->text);
  // bytes_ grows by the cost change of the merged text, not by the whole text.
  bytes_ += Cost(last->text) - before;
  Keep_To_Room(last->text, keywords, peer_text);
}

void Link_Handover::Add_Text(uint64_t id, bool told, const QString& peer_text, Received_Text text) {
  // A text that is empty (white space or "%" only) adds no event.
  if (text.Empty()) return;
  if (!told || bytes_ + kEventCost > kMaxWaitingBytes) return Drop(text, peer_text);
  Link_Event event;
  event.kind = Link_Event::Text;
  event.connection = id;
  event.text = std::move(text);
  Push(std::move(event));
  Keep_To_Room(events_.back().text, 0, peer_text);
}

void Link_Handover::Keep_To_Room(Received_Text& text, size_t first, const QString& peer_text) {
  if (bytes_ <= kMaxWaitingBytes || text.keywords.size() <= first) return;
  Received_Text lost;
  // Keywords are trimmed from the newest end until the estimate fits or only the ones before
  // `first` remain; the line itself is kept. The trimmed keywords are counted as dropped. The
  // text's pinged and last_command stay set, so later repeats are still skipped.
  while (bytes_ > kMaxWaitingBytes && text.keywords.size() > first) {
    lost.keywords.push_back(text.keywords.back());
    text.keywords.pop_back();
    bytes_ -= qsizetype(sizeof(Found_Keyword));
  }
  Drop(lost, peer_text);
}

void Link_Handover::Drop(const Received_Text& text, const QString& peer_text) {
  // Each keyword adds to the tally of its kind, and a text adds at most one ring and one line.
  // Only the peer of the latest drop is kept.
  for (const Found_Keyword& k : text.keywords) {
    switch (k.keyword) {
      case Start_Pc_Keyword::Start:
        ++dropped_.starts;
        break;
      case Start_Pc_Keyword::Abort:
        ++dropped_.aborts;
        break;
      case Start_Pc_Keyword::Ping:
        ++dropped_.pings;
        break;
    }
  }
  if (text.rings) ++dropped_.rings;
  if (!text.line.isEmpty()) ++dropped_.lines;
  dropped_peer_ = peer_text;
}

void Link_Handover::End(uint64_t id, bool told, const QString& peer_text, Link_Event::End end,
                        int error, uint32_t tick, const QString& replaced_by) {
  // A failed read the UI thread would tell of is told, unless the peer
  // reset the connection: that is its way of closing.
  const bool quiet = end != Link_Event::Failed || error == ECONNRESET || error == EPIPE;
  const bool only_opened = !events_.empty() && events_.back().kind == Link_Event::Opened &&
                           events_.back().connection == id;
  // An untold connection, or a told one that ends quietly right after its Opened event, becomes
  // counts instead of events. For the told one, its queued Opened event and its cost are taken
  // back. Example: a peer that connects and closes without sending leaves only an opened count and
  // a closed count.
  if (!told || (quiet && only_opened)) {
    if (told) {
      bytes_ -= kEventCost;
      events_.pop_back();
    }
    Count(Connection_Event::Opened, peer_text, {}, tick);
    Count(Connection_Event::Closed, peer_text, Closed_Detail(end, replaced_by), tick);
    return;
  }
  // Told always, room or not: the UI thread serves it until it hears.
  Link_Event event;
  // Pushed without a room check, so bytes_ may go past kMaxWaitingBytes here.
  event.kind = Link_Event::Ended;
  event.connection = id;
  event.peer_text = peer_text;
  event.end = end;
  event.error = error;
  event.replaced_by = replaced_by;
  Push(std::move(event));
}

void Link_Handover::Count(Connection_Event event, const QString& peer, const QString& detail,
                          uint32_t tick) {
  // An entry matches on event and name, and also on detail unless any_detail is set.
  auto counted = [&](const QString& name, bool any_detail) {
    const auto same = std::find_if(counts_.begin(), counts_.end(), [&](const Link_Count& c) {
      return c.event == event && c.peer == name && (any_detail || c.detail == detail);
    });
    if (same == counts_.end()) return false;
    ++same->count;
    return true;
  };
  if (counted(peer, false)) return;
  // Held up long enough for this many, the UI thread gets the rest together.
  if (counts_.size() >= size_t(3 * kMaxRefusedPeers)) {
    const QString others = QLatin1String(kOtherPeers);
    if (!counted(others, true)) counts_.push_back({event, others, detail, tick, 1});
    return;
  }
  counts_.push_back({event, peer, detail, tick, 1});
}

void Link_Handover::Forget_Connections() {
  // Frees the queue's memory and resets the estimate; the counts and drop tallies stay.
  events_.clear();
  events_.shrink_to_fit();
  bytes_ = 0;
}

Link_Taken Link_Handover::Take() {
  Link_Taken out;
  // Swapping leaves the queues empty; the tallies are copied and then zeroed, while dropped_peer_
  // is copied and left as it is.
  out.events.swap(events_);
  out.counts.swap(counts_);
  out.dropped = dropped_;
  out.dropped_peer = dropped_peer_;
  out.error = error_;
  out.short_of_room = short_of_room_;
  dropped_ = {};
  error_ = short_of_room_ = 0;
  bytes_ = 0;
  return out;
}

}  // namespace kv
