// Tcp_Link: which start PC is served, and how its connection comes and goes.
#include <QMetaObject>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "capturewindow/tcp_link.h"
#include "capturewindow/tcp_link_client.h"
#include "core/time_utils.h"
#include "platform/clock.h"

namespace kv {

QHostAddress Tcp_Link::Peer_Address() const {
  return client_ ? client_->Peer() : QHostAddress();
}

void Tcp_Link::Take_What_Came() {
  Take_Reads();
  Take_Connections();
}

void Tcp_Link::Take_Connections() {
  // Reading what the current client left can run a start, whose waits let
  // this come again: the outer loop takes those connections too.
  if (taking_connections_) return;
  taking_connections_ = true;
  for (;;) {
    Tcp_Link_Listener::Taken taken = listener_.Take();
    Log_Refusals(taken.refused);
    if (taken.error != 0) {
      Log_Link(QStringLiteral("TCP listener error: ") +
               QString::fromLocal8Bit(strerror(taken.error)));
      listener_.Close();
      if (listen_wanted_) relisten_.start();
      emit State_Changed();
    }
    if (taken.connections.empty()) break;
    for (auto& client : taken.connections) Take_Connection(std::move(client));
  }
  taking_connections_ = false;
}

void Tcp_Link::Take_Connection(std::unique_ptr<Tcp_Link_Client> client) {
  const QString peer = Tcp_Link_Listener::Peer_Text(client->Peer());
  // Whatever the current client sent before it went is handled first, its
  // close included: a start written just before a reconnect counts.
  if (client_) Read_What_Is_Left();
  if (!listen_wanted_) {  // switched off while a start ran
    client.reset();
    return Log_Refusals(
        {{peer, QStringLiteral("the link was switched off"), SystemClock().TickMs(), 1}});
  }
  // The newest connection is the start PC's: one that reconnects always
  // gets in, and a peer holding a connection open keeps nobody out. One that
  // has ended already still comes in for what it sent.
  if (client_) Drop_Client(QStringLiteral("replaced by a new connection from ") + peer);
  Adopt(std::move(client), peer);
  Take_Reads();  // what it read before it was taken, and its end
  Run_Queue();   // what the replaced client left unfinished
}

void Tcp_Link::Log_Refusals(const std::vector<Tcp_Link_Listener::Refused>& refused) {
  if (refused.empty()) return;
  const QString time = Non_dependant::Time_Text();
  for (const Tcp_Link_Listener::Refused& r : refused)
    for (int i = 0; i < r.count; ++i) {
      const QString line = refusals_.Refused(r.peer, r.why, r.tick, time);
      if (!line.isEmpty()) Log_Link(line);
    }
  if (!refusal_report_.isActive()) Report_Refusals_Later();
}

void Tcp_Link::Report_Refusals() {
  for (const QString& line : refusals_.Due(SystemClock().TickMs(), Non_dependant::Time_Text()))
    Log_Link(line);
  Report_Refusals_Later();
}

void Tcp_Link::Report_Refusals_Later() {
  // Called early, the timer waits for the rest of the while, not a new one.
  if (const std::optional<int> due = refusals_.Next_Due_Ms(SystemClock().TickMs()))
    refusal_report_.start(std::max(*due, 1));
}

void Tcp_Link::Read_What_Is_Left() {
  client_->Reader().Read_Now();
  Take_Reads();
}

void Tcp_Link::Adopt(std::unique_ptr<Tcp_Link_Client> client, const QString& peer) {
  client_peer_ = peer;
  scan_.Reset();
  client_ = std::move(client);
  Log_Link(QStringLiteral("TCP connection from ") + client_peer_);
  emit State_Changed();
}

void Tcp_Link::Drop_Client(const QString& why) {
  Release_Client(QStringLiteral(" closed: ") + why);
}

void Tcp_Link::Client_Closed(const QString& how) {
  Release_Client(how);
  Run_Queue();
  if (listen_wanted_ && !listener_.Listening()) relisten_.start();
}

void Tcp_Link::Release_Client(const QString& how) {
  if (!client_) return;
  client_.reset();
  scan_.Reset();
  Report_Dropped(true);
  Report_Overflow();
  Log_Link(QStringLiteral("TCP connection from ") + client_peer_ + how);
  emit State_Changed();
}

}  // namespace kv
