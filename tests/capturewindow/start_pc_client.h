#pragma once
// A start PC on the loopback: connects to the capture station's link, writes
// raw text and collects what the station sends back.
#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>

#include "support/capture_fakes.h"

namespace kvtest {

class Start_Pc {
 public:
  Start_Pc() {
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
  }
  // from: the loopback address to connect from (127.0.0.2 is another PC).
  bool Connect(quint16 port, const QHostAddress& from = {}) {
    if (!from.isNull()) socket.bind(from);
    socket.connectToHost(QHostAddress::LocalHost, port);
    WaitUntil([&] {
      return socket.state() == QAbstractSocket::ConnectedState ||
             socket.state() == QAbstractSocket::UnconnectedState;
    });
    return socket.state() == QAbstractSocket::ConnectedState;
  }
  void Send(const QByteArray& bytes) {
    socket.write(bytes);
    socket.flush();
  }
  // Waits for `count` messages ("%"-terminated) and returns all received.
  QByteArray Replies(int count, int timeout_ms = 3000) {
    WaitUntil([&] { return received.count('%') >= count; }, timeout_ms);
    return received;
  }
  // The next complete message (with its "%"), or empty after the wait.
  QByteArray Ask(const QByteArray& text) {
    received.clear();
    Send(text);
    WaitUntil([this] { return received.endsWith('%'); });
    QCoreApplication::processEvents();  // a second, unwanted message would be here now
    return received;
  }
  bool Dropped(int timeout_ms = 3000) {
    return WaitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; },
                     timeout_ms);
  }
  QTcpSocket socket;
  QByteArray received;
};

}  // namespace kvtest
