// One program per data folder and per login: a second program finds the
// lock held, is told which program holds it, and ends before it reads or
// writes anything of the first; once the first has gone the next may run.
#include "replay/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "support/replay_fixture.h"

using namespace kvtest;

namespace {

class OneProgram : public ReplayWindow {
 protected:
  // A lock held as another running program holds it: its own open file
  // (or folder), locked, with the record it wrote.
  struct Other_Holder {
    explicit Other_Holder(const QString& path, const QByteArray& record = {}) {
      fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
      EXPECT_GE(fd, 0) << path.toStdString();
      EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
      if (!record.isEmpty()) {
        EXPECT_EQ(::ftruncate(fd, 0), 0);
        EXPECT_EQ(::pwrite(fd, record.constData(), size_t(record.size()), 0), record.size());
      }
    }
    ~Other_Holder() { ::close(fd); }
    int fd = -1;
  };
  static QByteArray Record(qint64 pid) {
    return "pid " + QByteArray::number(pid) + "\nuser anna\nhost " +
           QSysInfo::machineHostName().toUtf8() + "\nsince 2026-12-16 13:31:41\n";
  }
  static QString Data_Folder() { return QFileInfo(Replay_Instance::Lock_Path()).absolutePath(); }
  static QString Told(const QString& rest) {
    return QStringLiteral("An instance of this program already running...\r\n") + rest;
  }
};

TEST_F(OneProgram, TheProgramHoldingALockIsNamedAndNothingOfItsIsTouched) {
  const QString me = QString::number(QCoreApplication::applicationPid());
  const QString uses = QStringLiteral("It uses the data folder ") + Data_Folder() + ": ";
  const QString anna =
      QStringLiteral("process %1 of user anna on %2, running since 2026-12-16 13:31:41.")
          .arg(me, QSysInfo::machineHostName());
  const QString unknown = QStringLiteral("another program, which could not be told.");
  const struct {
    const char* what;
    QString path;
    QByteArray record;
    QString told;
  } cases[] = {
      {"the data folder's lock file", Replay_Instance::Lock_Path(),
       Record(QCoreApplication::applicationPid()), uses + anna},
      // A program that could neither make nor write the lock file.
      {"the data folder itself", Data_Folder(), {}, uses + unknown},
      // A program that took the lock over from one that ended, and could
      // not write its own record over that one's.
      {"a record of a program that has ended", Replay_Instance::Lock_Path(), Record(99999999),
       uses + unknown},
      {"the login's lock file", Replay_Instance::Login_Lock_Path(),
       Record(QCoreApplication::applicationPid()),
       QStringLiteral("It runs for this login: ") + anna},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(Replay_Instance::Lock_Path());
    {
      Other_Holder other(c.path, c.record);
      dialogs.messages.clear();
      EXPECT_FALSE(Replay_Instance::Claim_Or_Refuse());
      EXPECT_EQ(dialogs.Last(), Told(c.told));
      EXPECT_EQ(Replay_Instance::Refusal(), c.told);
      EXPECT_FALSE(QFile::exists(g_Program.Ini_File_Path));
    }
    // Once the other program has gone, this one may run.
    dialogs.messages.clear();
    EXPECT_TRUE(Replay_Instance::Claim_Or_Refuse());
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
    EXPECT_TRUE(Replay_Instance::Refusal().isEmpty());
    Replay_Instance::Release();
  }

  // The window's own load makes the same check first and ends the program.
  Other_Holder other(Replay_Instance::Lock_Path(), Record(QCoreApplication::applicationPid()));
  dialogs.messages.clear();
  Window().Form_Load();
  EXPECT_EQ(dialogs.Last(), Told(uses + anna));
  EXPECT_EQ(ended, std::vector<int>{0});
  EXPECT_FALSE(Window().Loaded());
  EXPECT_FALSE(QFile::exists(g_Program.Ini_File_Path));
}

// Run by the next test as a second program: exits 3 when it is refused and
// told the first program's process and the lock it holds.
TEST_F(OneProgram, DISABLED_SecondProgram) {
  const bool refused = !Replay_Instance::Claim_Or_Refuse();
  const QString told = dialogs.Last();
  const bool named = told.contains(qEnvironmentVariable("KV_TEST_TOLD")) &&
                     told.contains(QStringLiteral("process ") +
                                   qEnvironmentVariable("KV_TEST_FIRST_PID") + QStringLiteral(" "));
  std::fprintf(stderr, "told: %s\n", qPrintable(told));
  std::exit(refused && named ? 3 : 4);
}

// A second program on the same data folder under another login (another
// runtime folder), or on the same login: refused, told the first
// program's process, and the first runs on.
TEST_F(OneProgram, ASecondProgramIsRefusedAndToldWhichProgramRuns) {
  Frm_kanot_2& w = Shown_Window();
  QTemporaryDir other_runtime, other_data;
  // The second program ends by exit, which leaves its temporary folders:
  // they go with this one.
  QTemporaryDir child_temp;
  const struct {
    const char* what;
    bool same_data, same_login;
    QString told;
  } cases[] = {
      {"another login, the same data folder", true, false, "It uses the data folder "},
      {"the same login and data folder", true, true, "It uses the data folder "},
      {"the same login, another data folder", false, true, "It runs for this login: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KV_TEST_TOLD", c.told);
    env.insert("KV_TEST_FIRST_PID", QString::number(QCoreApplication::applicationPid()));
    env.insert("KV_TEST_SHARED_DATA_HOME",
               c.same_data ? qEnvironmentVariable("XDG_DATA_HOME") : other_data.path());
    if (!c.same_login) env.insert("XDG_RUNTIME_DIR", other_runtime.path());
    env.insert("TMPDIR", child_temp.path());
    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_filter=OneProgram.DISABLED_SecondProgram", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 3) << second.readAll().toStdString();
  }
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.Loaded());
}

}  // namespace
