// Tcp_Link: which start PC is served, and how its connection comes and goes.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QMetaObject>
#include <algorithm>
#include <exception>
#include <optional>

#include "capturewindow/tcp_link.h"
#include "capturewindow/tcp_link_client.h"
#include "core/time_utils.h"
#include "platform/clock.h"

namespace kv {
namespace {

// A dead start PC (cable pulled, power lost) is noticed within about 25 s.
void Set_Keepalive(int fd) {
  const int on = 1, idle = 10, interval = 5, count = 3;
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

// The peer of a connected socket; null when it has gone already.
QHostAddress Peer_Of(int fd) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return {};
  return QHostAddress(reinterpret_cast<const sockaddr*>(&address));
}

QString Peer_Text(const QHostAddress& address) {
  if (address.isNull()) return QStringLiteral("an unknown address");
  bool v4 = false;
  const quint32 ip4 = address.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip4).toString() : address.toString();
}

}  // namespace

QHostAddress Tcp_Link::Peer_Address() const {
  return client_ ? client_->Peer() : QHostAddress();
}

bool Tcp_Link::Peer_Allowed(const QHostAddress& peer) const {
  if (any_peer_) return true;
  for (const QHostAddress& a : allowed_)
    if (a.isEqual(peer, QHostAddress::TolerantConversion)) return true;
  return false;
}

void Tcp_Link::On_New_Connection() {
  // Reading what the current client left can run a start, whose waits let
  // this signal come again: the outer loop takes those connections too.
  if (taking_connections_) return;
  taking_connections_ = true;
  while (!server_.pending.empty()) {
    const auto fd = static_cast<int>(server_.pending.front());
    server_.pending.pop_front();
    Take_Connection(fd);
  }
  taking_connections_ = false;
}

void Tcp_Link::Take_Connection(int fd) {
  const QHostAddress address = Peer_Of(fd);
  const QString peer = Peer_Text(address);
  if (address.isNull()) return Refuse(fd, peer, QStringLiteral("closed before it could be taken"));
  if (!Peer_Allowed(address)) return Refuse(fd, peer, QStringLiteral("not an allowed start PC"));
  if (client_) {
    // Whatever the current client sent before it went is handled first,
    // its close included: a start written just before a reconnect counts.
    Read_What_Is_Left();
    if (!listen_wanted_)  // switched off while a start ran
      return Refuse(fd, peer, QStringLiteral("the link was switched off"));
  }
  std::unique_ptr<Tcp_Link_Client> client = Make_Client(fd, address, peer);
  if (!client) return;
  // The newest connection is the start PC's: one that reconnects always
  // gets in, and a peer holding a connection open keeps nobody out.
  if (client_) Drop_Client(QStringLiteral("replaced by a new connection from ") + peer);
  Adopt(std::move(client), peer);
  Run_Queue();  // what the replaced client left unfinished
}

void Tcp_Link::Refuse(int fd, const QString& peer, const QString& why) {
  close(fd);
  const QString line =
      refusals_.Refused(peer, why, SystemClock().TickMs(), Non_dependant::Time_Text());
  if (!line.isEmpty()) Log_Link(line);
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

std::unique_ptr<Tcp_Link_Client> Tcp_Link::Make_Client(int fd, const QHostAddress& address,
                                                       const QString& peer) {
  Set_Keepalive(fd);
  try {
    // The reader's call, on its thread, to the UI thread; none comes after
    // the client has gone (its reader ends first).
    return std::make_unique<Tcp_Link_Client>(fd, address, read_ticks_, [this] {
      QMetaObject::invokeMethod(this, &Tcp_Link::Take_Reads, Qt::QueuedConnection);
    });
  } catch (const std::exception& e) {
    Refuse(fd, peer,
           QStringLiteral("no thread could read it (") + QString::fromLocal8Bit(e.what()) + u')');
    return nullptr;
  }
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
  if (listen_wanted_ && !server_.isListening()) relisten_.start();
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
