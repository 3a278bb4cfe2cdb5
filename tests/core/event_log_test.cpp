#include "core/event_log.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QtEndian>

#include "core/error_handler.h"
#include "core/globals.h"
#include "core/text_codec.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "platform/trace_sink.h"
#include "support/fakes.h"
#include "support/filling_disk.h"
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

QStringList LogLines(const kvtest::TempDataFolder& data) {
  QStringList lines =
      QString::fromLatin1(data.Read(QString::fromLatin1(kv::kEventLogName))).split("\r\n");
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
  return lines;
}

TEST(EventLog, LinesTheDiskCannotTakeAreWrittenInOrderOnceThereIsRoom) {
  kvtest::TempDataFolder data;
  kvtest::FakeClock clock;
  const QString stamp = Non_dependant::General_Date_Text(clock.now);
  {
    // Room for line A and five bytes of line B.
    kvtest::FillingDisk disk(stamp.size() + 3 + 5);
    Module_eventlog::Log_Event(QStringLiteral("A"));
    Module_eventlog::Log_Event(QStringLiteral("B"));
    Module_eventlog::Log_Event(QStringLiteral("C"));
    EXPECT_EQ(LogLines(data), QStringList{stamp + "A"});  // no piece of B
    EXPECT_TRUE(QDX_error_form::Report_Lines().join('\n').contains("Log error"));

    disk.room = 1 << 20;
    Module_eventlog::Log_Event(QStringLiteral("D"));
  }
  const QStringList lines = LogLines(data);
  ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[0], stamp + "A");
  EXPECT_EQ(lines[1], stamp + "B");
  // The one report of the failure, logged by the error handler meanwhile.
  EXPECT_TRUE(lines[2].contains(" Error 61 Log error")) << lines[2].toStdString();
  EXPECT_EQ(lines[3], stamp + "C");
  EXPECT_EQ(lines[4], stamp + "D");
}

TEST(EventLog, HoldsABoundedNumberOfLinesAndLogsHowManyWereLost) {
  kvtest::TempDataFolder data;
  kvtest::FakeClock clock;
  const QString stamp = Non_dependant::General_Date_Text(clock.now);
  {
    kvtest::FillingDisk disk(0);
    // One held place goes to the error handler's line of the report.
    for (int i = 0; i < Module_eventlog::kMaxHeldLines + 5; ++i)
      Module_eventlog::Log_Event(QStringLiteral(" line %1").arg(i));
    disk.room = int64_t{1} << 30;
    Module_eventlog::Log_Event(QStringLiteral(" last"));
  }
  const QStringList lines = LogLines(data);
  ASSERT_EQ(lines.size(), Module_eventlog::kMaxHeldLines + 2);
  EXPECT_EQ(lines[0], stamp + " line 0");
  EXPECT_EQ(lines[Module_eventlog::kMaxHeldLines - 1],
            stamp + QStringLiteral(" line %1").arg(Module_eventlog::kMaxHeldLines - 2));
  EXPECT_EQ(lines[Module_eventlog::kMaxHeldLines],
            stamp + " 6 event-log lines were lost while the log could not be written");
  EXPECT_EQ(lines.back(), stamp + " last");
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
