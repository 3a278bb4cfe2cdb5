#include "platform/trace_sink.h"

#include <unistd.h>

#include <QLocalSocket>
#include <QtEndian>

namespace kv {
namespace {
TraceSink* g_sink = nullptr;
// A viewer this far behind is not waited for.
constexpr qint64 kMaxBacklog = 1 << 20;
}  // namespace

QString DefaultTraceSocketName() {
  return QStringLiteral("kavelund-trace-%1").arg(getuid());
}

LocalSocketTraceSink::LocalSocketTraceSink(QString name) : name_(std::move(name)) {}
LocalSocketTraceSink::~LocalSocketTraceSink() = default;

bool LocalSocketTraceSink::FindViewer() {
  if (!socket_) socket_ = std::make_unique<QLocalSocket>();
  socket_->abort();
  socket_->connectToServer(name_, QIODevice::WriteOnly);
  // A local connect either succeeds at once or fails at once; the short wait
  // only covers a busy listener.
  if (socket_->state() == QLocalSocket::ConnectingState) socket_->waitForConnected(100);
  return socket_->state() == QLocalSocket::ConnectedState;
}

void LocalSocketTraceSink::Send(const QByteArray& line) {
  if (!socket_ || socket_->state() != QLocalSocket::ConnectedState) return;
  if (socket_->bytesToWrite() > kMaxBacklog) return;
  char len[4];
  qToLittleEndian<quint32>(static_cast<quint32>(line.size()), len);
  socket_->write(len, 4);
  socket_->write(line);
  socket_->flush();  // non-blocking: writes what the socket takes now
}

TraceSink& Tracer() {
  static LocalSocketTraceSink real;
  return g_sink ? *g_sink : real;
}

void SetTracer(TraceSink* sink) {
  g_sink = sink;
}

}  // namespace kv
