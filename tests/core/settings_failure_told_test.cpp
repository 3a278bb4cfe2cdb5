// A settings file that cannot be written (a full disk, a read-only file):
// the critical message comes once for a cause, the failures after it go to
// the event log, and a cause that comes back after a good write is told
// again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/event_log.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"

namespace {

using Non_dependant::Ini_Failure_Told;
using Non_dependant::Write_Ini_String;

class SettingsFailureTold : public ::testing::Test {
 protected:
  void Read_Only(bool on) {
    ASSERT_EQ(chmod(g_Program.Ini_File_Path.toLocal8Bit().constData(), on ? 0444 : 0644), 0);
  }
  int16_t Write(const QString& key, const QString& path = g_Program.Ini_File_Path,
                Ini_Failure_Told told = Ini_Failure_Told::Once) {
    return Write_Ini_String(QStringLiteral("settings"), key, QStringLiteral("v"), path, told);
  }
  QString Log() const {
    return QString::fromLatin1(data.Read(QString::fromLatin1(kv::kEventLogName)));
  }

  kvtest::TempDataFolder data;
  kvtest::FakeDialogs dialogs;
};

TEST_F(SettingsFailureTold, EachCauseIsToldOnceAndTheRestLogged) {
  ASSERT_EQ(Write(QStringLiteral("first")), 1);
  Read_Only(true);
  for (const char* key : {"a", "b", "c"}) EXPECT_EQ(Write(QString::fromLatin1(key)), 0);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("Writing to INI file failed! Path = ") +
                                        g_Program.Ini_File_Path));
  EXPECT_EQ(dialogs.messages[0].style & 0x70, kv::vbCritical);
  const QString log = Log();
  EXPECT_EQ(log.count(QStringLiteral("Writing to INI file failed again")), 2) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("[settings] c not written"))) << log.toStdString();

  // Another cause has its own message.
  EXPECT_EQ(Write(QStringLiteral("k"), data.File(QStringLiteral("missing/x.ini"))), 0);
  EXPECT_EQ(dialogs.messages.size(), 2u);
  // What must not be missed is told each time.
  EXPECT_EQ(Write(QStringLiteral("d"), g_Program.Ini_File_Path, Ini_Failure_Told::Always), 0);
  EXPECT_EQ(dialogs.messages.size(), 3u);

  // The file writable again, then not: told again.
  Read_Only(false);
  EXPECT_EQ(Write(QStringLiteral("e")), 1);
  Read_Only(true);
  EXPECT_EQ(Write(QStringLiteral("f")), 0);
  EXPECT_EQ(Write(QStringLiteral("g")), 0);
  EXPECT_EQ(dialogs.messages.size(), 4u);
  Read_Only(false);
}

}  // namespace
