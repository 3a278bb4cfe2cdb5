// The build date every report, export and printed page names: the date of
// the commit the program was built from, not a date written into the code.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include "core/globals.h"

TEST(BuildDate, IsTheDateOfTheCommitBuilt) {
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))
                  .match(kCompileDate)
                  .hasMatch())
      << kCompileDate.toStdString();
  if (qEnvironmentVariableIsSet("SOURCE_DATE_EPOCH")) GTEST_SKIP() << "the date is given";
  // A build from an unpacked archive has no commit to compare with; a checkout
  // always has one, and git must read it.
  if (!QFileInfo::exists(QStringLiteral(KV_TEST_SOURCE_DIR "/../.git")))
    GTEST_SKIP() << "not built from a git checkout";
  QProcess git;
  git.start(QStringLiteral("git"),
            {QStringLiteral("-C"), QStringLiteral(KV_TEST_SOURCE_DIR), QStringLiteral("log"),
             QStringLiteral("-1"), QStringLiteral("--format=%cd"),
             QStringLiteral("--date=format:%Y-%m-%d %H:%M")});
  ASSERT_TRUE(git.waitForFinished(10000) && git.exitCode() == 0)
      << "git cannot read the checkout: " << git.errorString().toStdString() << "\n"
      << git.readAllStandardError().toStdString();
  EXPECT_EQ(kCompileDate, QString::fromUtf8(git.readAllStandardOutput()).trimmed());
}
