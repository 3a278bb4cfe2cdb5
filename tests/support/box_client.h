#pragma once
// A client of the simulated control box's local socket, as an operator's
// script would be: one command line sent, its answer line read back while
// the program's event loop runs.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QLocalSocket>
#include <memory>

#include "capture_fakes.h"
#include "capturewindow/control_box_remote.h"

namespace kvtest {

class Box_Client {
 public:
  QByteArray Send(const QByteArray& line) {
    Write(line);
    // The box's remote answers from this thread's event loop.
    EXPECT_TRUE(WaitUntil([this] { return socket_->canReadLine(); }));
    return socket_->readLine();
  }
  // The line sent, its answer not waited for.
  void Write(const QByteArray& line) {
    if (!socket_) {
      socket_ = std::make_unique<QLocalSocket>();
      socket_->connectToServer(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + u'/' +
                               QLatin1String(kv::kControlBoxSocketName));
      EXPECT_TRUE(socket_->waitForConnected(2000));
    }
    socket_->write(line);
    socket_->flush();
  }
  void Close() { socket_.reset(); }

 private:
  std::unique_ptr<QLocalSocket> socket_;
};

}  // namespace kvtest
