#include "core/event_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QtEndian>
#include <cstdlib>
#include <optional>
#include <thread>

#include "core/error_handler.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "core/text_codec.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "platform/trace_sink.h"
#include "support/fakes.h"
#include "support/file_bytes.h"
#include "support/filling_disk.h"
#include "support/held_appends.h"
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

// A full disk: what the log cannot take is held and written in order once
// there is room, and the failure is told once a spell, after the lines
// logged before the writer found it.
TEST(EventLog, LinesTheDiskCannotTakeAreWrittenInOrderOnceThereIsRoom) {
  kvtest::TempDataFolder data;
  kvtest::FakeClock clock;
  const QString stamp = Non_dependant::General_Date_Text(clock.now);
  auto reports = [&] { return LogLines(data).filter(" Error 61 Log error").size(); };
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
    const QStringList lines = LogLines(data);
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], stamp + "A");
    EXPECT_EQ(lines[1], stamp + "B");
    EXPECT_EQ(lines[2], stamp + "C");
    // The one report of the failure, logged by the error handler meanwhile.
    EXPECT_TRUE(lines[3].contains(" Error 61 Log error")) << lines[3].toStdString();
    EXPECT_EQ(lines[4], stamp + "D");

    // A second spell is told again, once.
    QDX_error_form::Clear_Text_Array();
    disk.room = 0;
    for (const char* text : {"E", "F"}) Module_eventlog::Log_Event(QString::fromLatin1(text));
    data.Wait_Logs();
    EXPECT_TRUE(QDX_error_form::Report_Lines().join('\n').contains("Log error"));
    disk.room = 1 << 20;
    Module_eventlog::Log_Event(QStringLiteral("G"));
  }
  const QStringList lines = LogLines(data);
  ASSERT_EQ(lines.size(), 9) << lines.join('\n').toStdString();
  EXPECT_EQ(lines.mid(5, 2), (QStringList{stamp + "E", stamp + "F"}));
  EXPECT_TRUE(lines[7].contains(" Error 61 Log error")) << lines[7].toStdString();
  EXPECT_EQ(lines[8], stamp + "G");
  EXPECT_EQ(reports(), 2);
}

// A full disk holds kMaxHeldLines; the lines past them are counted, the
// error handler's own line too, and the count is logged ahead of the line
// that finds room again.
TEST(EventLog, HoldsABoundedNumberOfLinesAndLogsHowManyWereLost) {
  kvtest::TempDataFolder data;
  kvtest::FakeClock clock;
  const QString stamp = Non_dependant::General_Date_Text(clock.now);
  {
    kvtest::FillingDisk disk(0);
    for (int i = 0; i < Module_eventlog::kMaxHeldLines + 5; ++i)
      Module_eventlog::Log_Event(QStringLiteral(" line %1").arg(i));
    data.Wait_Logs();
    disk.room = int64_t{1} << 30;
    Module_eventlog::Log_Event(QStringLiteral(" last"));
  }
  const QStringList lines = LogLines(data);
  ASSERT_EQ(lines.size(), Module_eventlog::kMaxHeldLines + 2);
  EXPECT_EQ(lines[0], stamp + " line 0");
  EXPECT_EQ(lines[Module_eventlog::kMaxHeldLines - 1],
            stamp + QStringLiteral(" line %1").arg(Module_eventlog::kMaxHeldLines - 1));
  EXPECT_EQ(lines[Module_eventlog::kMaxHeldLines],
            stamp + " 6 event-log lines were lost while the log could not be written");
  EXPECT_EQ(lines.back(), stamp + " last");
}

// The data folder frozen: no caller waits for it, whichever thread logs; the
// lines reach the log once it thaws, in the order they were logged, each
// with the moment it was logged; an error-log block is told written only
// once it is.
TEST(EventLog, AFrozenLogHoldsUpNoCallerAndItsLinesComeInOrderWithTheirMoments) {
  kvtest::TempDataFolder data;
  kvtest::FakeClock clock;
  const QString log_path = data.File(QString::fromLatin1(kv::kEventLogName));
  QStringList expected;
  std::optional<QString> told;
  {
    kvtest::Held_Appends disk(20);
    auto log = [&](const QString& text) {
      Module_eventlog::Log_Event(text);
      expected << Non_dependant::General_Date_Text(clock.now) + text;
    };
    log(QStringLiteral(" first"));
    ASSERT_TRUE(disk.Wait_For_A_Writer());
    clock.Advance(1500);
    log(QStringLiteral(" second"));
    std::thread([&] { Module_eventlog::Log_Event(QStringLiteral(" from another thread")); }).join();
    expected << Non_dependant::General_Date_Text(clock.now) + " from another thread";
    QDX_error_form::Append_Error_Log({QStringLiteral("error description: 5, x")}, {},
                                     [&](const std::optional<vb::Error>& failure) {
                                       told = failure ? failure->description : QString();
                                     });
    clock.Advance(61000);
    log(QStringLiteral(" third"));

    EXPECT_TRUE(disk.Held()) << "a caller waited for the disk";
    EXPECT_TRUE(kvtest::File_Bytes(log_path).isEmpty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(told.has_value()) << "told before it was written";
  }
  EXPECT_EQ(LogLines(data), expected);
  EXPECT_EQ(told, QString());
  EXPECT_EQ(data.Read(QStringLiteral("Kavelund_errlog.txt")),
            "error description: 5, x\r\n\r\n" + QByteArray(44, '*') + "\r\n");
}

// Frozen for longer than kMaxHeldLines lines take: what waits stays bounded,
// the newest line waits too, and the count of the others is logged before it.
TEST(EventLog, AFrozenLogKeepsABoundedNumberOfLinesAndTheNewest) {
  kvtest::TempDataFolder data;
  kvtest::FakeClock clock;
  const QString stamp = Non_dependant::General_Date_Text(clock.now);
  constexpr int kLines = Module_eventlog::kMaxHeldLines + 50;
  {
    kvtest::Held_Appends disk(20);
    for (int i = 0; i < kLines; ++i) Module_eventlog::Log_Event(QStringLiteral(" line %1").arg(i));
    EXPECT_TRUE(disk.Held());
  }
  const QStringList lines = LogLines(data);
  ASSERT_EQ(lines.size(), Module_eventlog::kMaxHeldLines + 2);
  EXPECT_EQ(lines[Module_eventlog::kMaxHeldLines - 1],
            stamp + QStringLiteral(" line %1").arg(Module_eventlog::kMaxHeldLines - 1));
  EXPECT_EQ(lines[Module_eventlog::kMaxHeldLines],
            stamp + " 49 event-log lines were lost while the log could not be written");
  EXPECT_EQ(lines.back(), stamp + QStringLiteral(" line %1").arg(kLines - 1));
}

// The program ends (exit) while its lines wait for a frozen disk: the end
// waits until they are written.
TEST(EventLog, TheProgramsEndWaitsForEveryLine) {
  kvtest::TempDataFolder data;
  Module_eventlog::Log_Event(QStringLiteral(" before"));
  data.Wait_Logs();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* disk = new kvtest::Held_Appends(1);  // thaws after a second
    for (int i = 0; i < 20; ++i) Module_eventlog::Log_Event(QStringLiteral(" line %1").arg(i));
    if (!disk->Wait_For_A_Writer()) _exit(2);
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const QStringList lines = LogLines(data);
  ASSERT_EQ(lines.size(), 21) << lines.join('\n').toStdString();
  for (int i = 0; i < 20; ++i)
    EXPECT_TRUE(lines[i + 1].endsWith(QStringLiteral(" line %1").arg(i))) << i;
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
