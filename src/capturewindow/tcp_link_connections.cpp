// Tcp_Link: which start PC is served, and how its connection comes and goes.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QTcpSocket>

#include "capturewindow/tcp_link.h"

namespace kv {
namespace {

// A dead start PC (cable pulled, power lost) is noticed within about 25 s.
void Set_Keepalive(QTcpSocket* socket) {
  socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  const int fd = static_cast<int>(socket->socketDescriptor());
  if (fd < 0) return;
  const int idle = 10, interval = 5, count = 3;
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

QString Peer_Text(const QHostAddress& address) {
  if (address.isNull()) return QStringLiteral("an unknown address");
  bool v4 = false;
  const quint32 ip4 = address.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip4).toString() : address.toString();
}

// Reads of a client's unread data before it is replaced; a peer that keeps
// writing cannot hold the new connection up for longer.
constexpr int kMaxReadsBeforeReplacing = 16;

}  // namespace

QHostAddress Tcp_Link::Peer_Address() const {
  return client_ ? client_->peerAddress() : QHostAddress();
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
  while (QTcpSocket* socket = server_.nextPendingConnection()) Take_Connection(socket);
  taking_connections_ = false;
}

void Tcp_Link::Take_Connection(QTcpSocket* socket) {
  const QHostAddress address = socket->peerAddress();
  const QString peer = Peer_Text(address);
  QString refusal;
  if (address.isNull() || socket->state() != QAbstractSocket::ConnectedState) {
    refusal = QStringLiteral("closed before it could be taken");
  } else if (!Peer_Allowed(address)) {
    refusal = QStringLiteral("not an allowed start PC");
  } else if (client_) {
    // Whatever the current client sent before it went is handled first,
    // its close included: a start written just before a reconnect counts.
    Read_What_Is_Left();
    if (!listen_wanted_) {
      refusal = QStringLiteral("the link was switched off");  // while a start ran
    } else if (client_) {
      // The newest connection is the start PC's: one that reconnects always
      // gets in, and a peer holding a connection open keeps nobody out.
      Drop_Client(QStringLiteral("replaced by a new connection from ") + peer);
    }
  }
  if (!refusal.isEmpty()) {
    Log_Link(QStringLiteral("TCP connection from ") + peer + QStringLiteral(" refused: ") +
             refusal);
    socket->abort();
    socket->deleteLater();
    return;
  }
  Adopt(socket);
  Run_Queue();  // what the replaced client left unfinished
}

void Tcp_Link::Read_What_Is_Left() {
  for (int i = 0; i < kMaxReadsBeforeReplacing && client_; ++i) {
    if (client_->state() != QAbstractSocket::ConnectedState) {
      Client_Closed();
      return;
    }
    // Reads (readyRead) or notices the close (disconnected) without waiting.
    if (!client_ || !client_->waitForReadyRead(0)) return;
  }
}

void Tcp_Link::Adopt(QTcpSocket* socket) {
  client_ = socket;
  client_peer_ = Peer_Text(socket->peerAddress());
  socket->setParent(this);
  Set_Keepalive(socket);
  connect(socket, &QTcpSocket::readyRead, this, &Tcp_Link::On_Ready_Read);
  connect(socket, &QTcpSocket::disconnected, this, &Tcp_Link::On_Client_Gone);
  connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError e) {
    // A closing peer is logged as such; a timeout is only the look for
    // what a client left before it is replaced.
    if (socket != client_ || e == QAbstractSocket::RemoteHostClosedError ||
        e == QAbstractSocket::SocketTimeoutError)
      return;
    const QString text = QStringLiteral("WinSock error") + QString::number(int(e)) +
                         socket->errorString() + QStringLiteral(" (") + client_peer_ + u')';
    Log_Link(text);
    emit Notice(text);
  });
  Log_Link(QStringLiteral("TCP connection from ") + client_peer_);
  emit State_Changed();
}

void Tcp_Link::Drop_Client(const QString& why) {
  Release_Client(true, QStringLiteral(" closed: ") + why);
}

void Tcp_Link::On_Client_Gone() {
  if (client_ && sender() == client_) Client_Closed();
}

void Tcp_Link::Client_Closed() {
  Release_Client(false, QStringLiteral(" closed by the start PC"));
  Run_Queue();
  if (listen_wanted_ && !server_.isListening()) relisten_.start();
}

void Tcp_Link::Release_Client(bool abort, const QString& how) {
  QTcpSocket* socket = client_;
  if (!socket) return;
  client_ = nullptr;
  keyword_start_.clear();
  Report_Dropped(true);
  socket->disconnect(this);
  if (abort) socket->abort();
  socket->deleteLater();
  Log_Link(QStringLiteral("TCP connection from ") + client_peer_ + how);
  emit State_Changed();
}

}  // namespace kv
