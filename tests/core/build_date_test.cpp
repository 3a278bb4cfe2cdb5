// The build date every report, export and printed page names: the date of
// the commit the program was built from, not a date written into the code.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "core/globals.h"

TEST(BuildDate, IsTheDateOfTheCommitBuilt) {
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))
                  .match(kCompileDate)
                  .hasMatch())
      << kCompileDate.toStdString();
  if (qEnvironmentVariableIsSet("SOURCE_DATE_EPOCH")) GTEST_SKIP() << "the date is given";
  QProcess git;
  git.start(QStringLiteral("git"),
            {QStringLiteral("-C"), QStringLiteral(KV_TEST_SOURCE_DIR), QStringLiteral("log"),
             QStringLiteral("-1"), QStringLiteral("--format=%cd"),
             QStringLiteral("--date=format:%Y-%m-%d %H:%M")});
  if (!git.waitForFinished(10000) || git.exitCode() != 0)
    GTEST_SKIP() << "no git checkout to compare with";
  EXPECT_EQ(kCompileDate, QString::fromUtf8(git.readAllStandardOutput()).trimmed());
}
