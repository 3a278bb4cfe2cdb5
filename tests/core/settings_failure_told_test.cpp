// A settings file that cannot be written (a full disk, a read-only file):
// the critical message comes once for a cause, the failures after it go to
// the event log, and a cause that comes back after a good write is told
// again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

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

// A folder that grants write permission to nobody is read-only for root
// too: the save is refused before anything is made there, the file to lock
// and the event log included, and told as a missing file's.
TEST_F(SettingsFailureTold, ASaveIntoAReadOnlyFolderCreatesNothing) {
  const QString folder = data.File(QStringLiteral("locked"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);
  const QString saved_folder = g_Program.AppData_Folder;
  g_Program.AppData_Folder = folder;  // the event log's folder too
  const QString ini = folder + QStringLiteral("/Kavelund_HDMI.ini");
  EXPECT_EQ(Write(QStringLiteral("a"), ini), 0);
  EXPECT_EQ(Write(QStringLiteral("b"), ini), 0);  // logged, not told
  Non_dependant::Delete_Ini_Key(QStringLiteral("settings"), QStringLiteral("a"), ini);
  data.Wait_Logs();  // the log tried its folder while it was read-only
  g_Program.AppData_Folder = saved_folder;
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0755), 0);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Writing to INI file failed! Path = %1\r\n Error = 3 "
                                           "the folder %2 is read-only")
                                .arg(ini, folder));
  // The line the log held meanwhile comes with the next one.
  Module_eventlog::Log_Event(QStringLiteral(" next"));
  EXPECT_TRUE(Log().contains(QStringLiteral("[settings] b not written"))) << Log().toStdString();
}

// A value kept for later goes with the next write of the file that
// succeeds, whatever key that write is for; a later value of the key takes
// its place, and a deletion of the key drops it.
TEST_F(SettingsFailureTold, AKeptValueIsWrittenWithTheNextWriteThatSucceeds) {
  using Non_dependant::Ini_Unwritten;
  const auto write = [](const char* key, const char* value, Ini_Unwritten unwritten) {
    return Write_Ini_String(QStringLiteral("active_heats"), QString::fromLatin1(key),
                            QString::fromLatin1(value), g_Program.Ini_File_Path,
                            Ini_Failure_Told::Always, unwritten);
  };
  const auto stored = [](const char* key) {
    return Non_dependant::Read_Ini_String(QStringLiteral("active_heats"), QString::fromLatin1(key),
                                          g_Program.Ini_File_Path, QStringLiteral("N/A"));
  };
  ASSERT_EQ(Write(QStringLiteral("first")), 1);
  Read_Only(true);
  EXPECT_EQ(write("Heat0", "a started", Ini_Unwritten::Written_Later), 0);
  EXPECT_EQ(write("Heat1", "b started", Ini_Unwritten::Written_Later), 0);
  EXPECT_EQ(write("Heat1", "b finished", Ini_Unwritten::Dropped), 0);  // in its place
  EXPECT_EQ(write("Heat2", "c started", Ini_Unwritten::Written_Later), 0);
  EXPECT_EQ(write("Other", "dropped", Ini_Unwritten::Dropped), 0);
  Non_dependant::Delete_Ini_Key(QStringLiteral("active_heats"), QStringLiteral("heat2"),
                                g_Program.Ini_File_Path);
  Read_Only(false);
  // Not in the file yet; memory keeps it, and reads give it.
  EXPECT_FALSE(data.Read(QString::fromLatin1(kv::kIniFileName)).contains("Heat0"));
  EXPECT_EQ(stored("Heat0"), "a started");
  EXPECT_EQ(stored("Other"), "N/A");
  EXPECT_EQ(Write(QStringLiteral("second")), 1);
  EXPECT_EQ(stored("Heat0"), "a started");
  EXPECT_EQ(stored("Heat1"), "b finished");
  EXPECT_EQ(stored("Heat2"), "N/A");
  EXPECT_EQ(stored("Other"), "N/A");
  EXPECT_TRUE(Log().contains(QStringLiteral(
      "Written to INI file after an earlier failure, [active_heats] Heat0 = a started")))
      << Log().toStdString();

  // Written once: a value written since is not put back by a later write.
  EXPECT_EQ(write("Heat0", "a finished", Ini_Unwritten::Written_Later), 1);
  EXPECT_EQ(Write(QStringLiteral("third")), 1);
  EXPECT_EQ(stored("Heat0"), "a finished");
}

}  // namespace
