// A second program started on the data folder of a running one, under
// another login or the same one: it ends at its start, told which program
// runs, and touches neither the heat left started in the settings nor
// anything else of the data folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

#include "capturewindow/active_heats_value.h"
#include "program_fixture.h"
#include "support/file_bytes.h"

namespace kvtest {
namespace {

// Every file of the folders, with its bytes.
std::map<QString, QByteArray> Files_Of(const QStringList& folders) {
  std::map<QString, QByteArray> files;
  for (const QString& folder : folders)
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();) {
      const QString path = it.next();
      files[path] = File_Bytes(path);
    }
  return files;
}

// Run by the next test as the second program: exits 3 when its start is
// refused with the first program's process named.
TEST_F(ProgramRun, DISABLED_SecondProgram) {
  const bool started = root->Start({"kavelund"});
  const bool named = dialogs.Last().contains(
      QStringLiteral("process %1 ").arg(qEnvironmentVariable("KV_TEST_FIRST_PID")));
  std::fprintf(stderr, "told: %s\n", qPrintable(dialogs.Last()));
  std::exit(!started && named ? 3 : 4);
}

TEST_F(ProgramRun, ASecondProgramOnTheDataFolderTouchesNothingOfTheFirst) {
  // Heat T1 recording, as the first program has it.
  const QString heat = dir.path() + QStringLiteral("/RegattaHeatT1 2026_12_16 13_31_41.qd3");
  ASSERT_TRUE(Write_Heat(heat, Heat_Plan{}));
  Preset("active_heats", "Heat0", kv::Format_Active_Heat({heat, 48701000, "T1", 200000}));
  ASSERT_NE(Start({"kavelund"}), nullptr);
  const std::map<QString, QByteArray> before = Files_Of({data.Folder(), dir.path()});

  QTemporaryDir other_runtime;
  // The second program ends by exit, which leaves its temporary folders:
  // they go with this one.
  QTemporaryDir child_temp;
  for (const bool other_login : {true, false}) {
    SCOPED_TRACE(other_login ? "another login" : "the same login");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KV_TEST_FIRST_PID", QString::number(QCoreApplication::applicationPid()));
    env.insert("KV_TEST_SHARED_DATA_HOME", qEnvironmentVariable("XDG_DATA_HOME"));
    if (other_login) env.insert("XDG_RUNTIME_DIR", other_runtime.path());
    env.insert("TMPDIR", child_temp.path());
    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_filter=ProgramRun.DISABLED_SecondProgram", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 3) << second.readAll().toStdString();
    EXPECT_TRUE(Files_Of({data.Folder(), dir.path()}) == before);
  }
}

}  // namespace
}  // namespace kvtest
