#include "core/event_log.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QtEndian>

#include "core/globals.h"
#include "core/text_codec.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "platform/trace_sink.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"

namespace {

TEST(EventLog, AppendsOneDatedLinePerEvent) {
  kvtest::TempDataFolder data;
  kvtest::FakeClock clock;
  Module_eventlog::Log_Event(QStringLiteral("X"));
  Module_eventlog::Log_Event(QStringLiteral("Y G\u00f6teborg"));
  const QByteArray log = data.Read(QString::fromLatin1(kv::kEventLogName));
  const QByteArray stamp = kv::ToCp1252(Non_dependant::General_Date_Text(clock.now));
  EXPECT_EQ(log, stamp + "X\r\n" + stamp + "Y G\xf6teborg\r\n");
}

// A stand-in viewer on its own socket name.
class TestViewer {
 public:
  TestViewer() {
    name_ = QStringLiteral("kavelund-trace-test-%1").arg(QCoreApplication::applicationPid());
    QLocalServer::removeServer(name_);
    EXPECT_TRUE(server_.listen(name_));
  }
  QString Name() const { return name_; }
  // Frames received within the wait.
  QList<QByteArray> Receive(int expected) {
    QList<QByteArray> lines;
    for (int i = 0; i < 200 && lines.size() < expected; ++i) {
      QCoreApplication::processEvents();
      if (!conn_ && server_.waitForNewConnection(10)) conn_ = server_.nextPendingConnection();
      if (!conn_) continue;
      conn_->waitForReadyRead(10);
      buffer_ += conn_->readAll();
      while (buffer_.size() >= 4) {
        const auto len = qFromLittleEndian<quint32>(buffer_.constData());
        if (buffer_.size() < 4 + static_cast<qsizetype>(len)) break;
        lines << buffer_.mid(4, len);
        buffer_.remove(0, 4 + len);
      }
    }
    return lines;
  }

 private:
  QString name_;
  QLocalServer server_;
  QLocalSocket* conn_ = nullptr;
  QByteArray buffer_;
};

TEST(Trace, ViewerReceivesPrefixedTabSeparatedLines) {
  TestViewer viewer;
  kv::LocalSocketTraceSink sink(viewer.Name());
  kv::SetTracer(&sink);
  mTrace::Reset_For_Tests();
  g_Program.Compiled = true;
  mTrace::Trace_Items({QStringLiteral("a"), 5, true});
  mTrace::Trace_Items({QStringLiteral("x"), QVariantList{1, 2, QStringLiteral("y")}});
  Module_dependant::Trace_Text(QStringLiteral("*step"));
  const auto lines = viewer.Receive(3);
  ASSERT_EQ(lines.size(), 3);
  const QRegularExpression prefix(QStringLiteral("^\\S+ C: \\d+: \\d+: \\d{8} \\d{6}: "));
  EXPECT_TRUE(prefix.match(QString::fromLatin1(lines[0])).hasMatch()) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(": a\t5\tTrue\t")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith(": x\t1\t2\ty\t")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].endsWith(": *step\t"));
  kv::SetTracer(nullptr);
  mTrace::Reset_For_Tests();
}

TEST(Trace, WithoutViewerNothingIsSentAndTheSearchIsNotRepeated) {
  struct CountingSink : kv::TraceSink {
    bool FindViewer() override {
      ++searches;
      return false;
    }
    void Send(const QByteArray&) override { ++sent; }
    int searches = 0, sent = 0;
  } sink;
  kv::SetTracer(&sink);
  mTrace::Reset_For_Tests();
  for (int i = 0; i < 100; ++i) Module_dependant::Trace_Text(QStringLiteral("*frame"));
  EXPECT_EQ(sink.searches, 1);
  EXPECT_EQ(sink.sent, 0);
  EXPECT_FALSE(mTrace::Trace_Window_Present());
  mTrace::Trace_Activate();  // searches again
  EXPECT_EQ(sink.searches, 2);
  kv::SetTracer(nullptr);
  mTrace::Reset_For_Tests();
}

TEST(Trace, RealSinkWithNoListenerDropsLines) {
  kv::LocalSocketTraceSink sink(QStringLiteral("kavelund-trace-nobody-listens"));
  EXPECT_FALSE(sink.FindViewer());
  sink.Send("line");  // dropped, no wait
}

}  // namespace
