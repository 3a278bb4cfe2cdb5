#pragma once
// Trace lines to an external viewer. The viewer listens on a per-user local
// socket; each line is sent as a 32-bit little-endian byte count followed by the
// line's bytes. Sending never blocks: with no viewer, or a viewer that does not
// keep up, the line is dropped.
#include <QByteArray>
#include <QString>
#include <memory>

class QLocalSocket;

namespace kv {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // Looks for a listening viewer; true when one was found.
  virtual bool FindViewer() = 0;
  virtual void Send(const QByteArray& line) = 0;
};

// The socket name the viewer listens on ("kavelund-trace-<uid>").
QString DefaultTraceSocketName();

class LocalSocketTraceSink final : public TraceSink {
 public:
  explicit LocalSocketTraceSink(QString name = DefaultTraceSocketName());
  ~LocalSocketTraceSink() override;
  bool FindViewer() override;
  void Send(const QByteArray& line) override;

 private:
  QString name_;
  std::unique_ptr<QLocalSocket> socket_;
};

TraceSink& Tracer();
void SetTracer(TraceSink* sink);  // nullptr restores the socket sink

}  // namespace kv
