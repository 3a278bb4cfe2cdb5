// Tcp_Link: which start PC is served, and how its connection comes and goes.
#include <QMetaObject>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "capturewindow/tcp_link.h"
#include "core/time_utils.h"
#include "platform/clock.h"

namespace kv {

QHostAddress Tcp_Link::Peer_Address() const {
  return client_ ? client_address_ : QHostAddress();
}

void Tcp_Link::Take_What_Came() {
  Link_Taken taken = link_.Take();
  Log_Counts(taken.counts);
  if (taken.dropped.Total() > 0) Report_Link_Dropped(taken.dropped, taken.dropped_peer);
  if (taken.short_of_room != 0)
    Log_Link(QStringLiteral("TCP listener error: ") +
             QString::fromLocal8Bit(strerror(taken.short_of_room)) +
             QStringLiteral("; new connections wait until they can be taken"));
  for (Link_Event& event : taken.events) events_.push_back(std::move(event));
  if (taken.error != 0) {
    Log_Link(QStringLiteral("TCP listener error: ") +
             QString::fromLocal8Bit(strerror(taken.error)));
    link_.Close();
    if (listen_wanted_) relisten_.start();
    emit State_Changed();
  }
  // A start can let events run (its own waits), and this come again: the
  // outer call decides on what the inner one took, in order.
  if (taking_) return;
  taking_ = true;
  while (!events_.empty()) {
    const Link_Event event = std::move(events_.front());
    events_.pop_front();
    Take_Event(event);
  }
  taking_ = false;
}

void Tcp_Link::Take_Event(const Link_Event& event) {
  switch (event.kind) {
    case Link_Event::Opened:
      Take_Opened(event);
      break;
    case Link_Event::Text:
      if (client_ != event.connection) break;
      Take_Text(event.text);
      Report_Dropped(false);
      Run_Queue();
      emit State_Changed();
      break;
    case Link_Event::Ended:
      if (client_ == event.connection) Take_Ended(event);
      break;
  }
}

void Tcp_Link::Take_Opened(const Link_Event& event) {
  if (!listen_wanted_) return;  // switched off meanwhile: it went with the link
  // The newest connection is the start PC's: one that reconnects always gets
  // in, and a peer holding a connection open keeps nobody out. The link has
  // told of the one it replaced already.
  if (client_) Drop_Client(QStringLiteral("replaced by a new connection from ") + event.peer_text);
  client_ = event.connection;
  client_address_ = event.peer;
  client_peer_ = event.peer_text;
  Log_Counted(Connection_Event::Opened, client_peer_, {}, SystemClock().TickMs());
  emit State_Changed();
  Run_Queue();  // what the replaced client left unfinished
}

void Tcp_Link::Take_Ended(const Link_Event& event) {
  if (event.end == Link_Event::Replaced)
    return Release_Client(QStringLiteral(" closed: replaced by a new connection from ") +
                          event.replaced_by);
  const bool stopped = event.end == Link_Event::Stopped;
  if (event.error != 0 && event.error != ECONNRESET && event.error != EPIPE) {
    const QString text = QStringLiteral("WinSock error ") +
                         QString::fromLocal8Bit(strerror(event.error)) +
                         (stopped ? QStringLiteral(" waiting for data") : QString()) +
                         QStringLiteral(" (") + client_peer_ + u')';
    Log_Link(text);
    emit Notice(text);
  }
  Client_Closed(stopped ? QStringLiteral(" closed: nothing more could be read")
                        : QStringLiteral(" closed by the start PC"));
}

void Tcp_Link::Log_Counted(Connection_Event event, const QString& peer, const QString& detail,
                           uint32_t tick, int count) {
  const QString line =
      connection_log_.Counted(event, peer, detail, tick, Non_dependant::Time_Text(), count);
  if (!line.isEmpty()) Log_Link(line);
  if (!connection_report_.isActive()) Report_Counts_Later();
}

void Tcp_Link::Log_Counts(const std::vector<Link_Count>& counts) {
  for (const Link_Count& c : counts) Log_Counted(c.event, c.peer, c.detail, c.tick, c.count);
}

void Tcp_Link::Report_Counts() {
  for (const QString& line :
       connection_log_.Due(SystemClock().TickMs(), Non_dependant::Time_Text()))
    Log_Link(line);
  Report_Counts_Later();
}

void Tcp_Link::Report_Counts_Later() {
  // Called early, the timer waits for the rest of the while, not a new one.
  if (const std::optional<int> due = connection_log_.Next_Due_Ms(SystemClock().TickMs()))
    connection_report_.start(std::max(*due, 1));
}

void Tcp_Link::Report_Link_Dropped(const Link_Dropped& dropped, const QString& peer) {
  QStringList kinds;
  auto kind = [&kinds](int count, const QString& name) {
    if (count > 0) kinds << QString::number(count) + u' ' + name;
  };
  kind(dropped.starts, QStringLiteral("Kavelund Start"));
  kind(dropped.aborts, QStringLiteral("Kavelund Abort"));
  kind(dropped.pings, QStringLiteral("Kavelund Ping"));
  kind(dropped.rings, QStringLiteral("ring"));
  kind(dropped.lines, QStringLiteral("From Start lines"));
  const QString text = QStringLiteral("Start PC ") + peer + QStringLiteral(": ") +
                       QString::number(dropped.Total()) +
                       QStringLiteral(" dropped, too much was waiting to be handled (") +
                       kinds.join(QStringLiteral(", ")) + u')';
  Log_Link(text);
  emit Notice(text);
}

void Tcp_Link::Drop_Client(const QString& why) {
  Release_Client(QStringLiteral(" closed: ") + why);
}

void Tcp_Link::Client_Closed(const QString& how) {
  Release_Client(how);
  Run_Queue();
  if (listen_wanted_ && !link_.Listening()) relisten_.start();
}

void Tcp_Link::Release_Client(const QString& how) {
  if (!client_) return;
  client_.reset();
  // Told within the second, not at each connection's end: a start PC that
  // reconnects for each text gives no line each.
  Report_Dropped(false);
  Report_Overflow();
  Log_Counted(Connection_Event::Closed, client_peer_, how, SystemClock().TickMs());
  emit State_Changed();
}

}  // namespace kv
