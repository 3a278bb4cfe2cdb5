// Heats left started by an abnormal end, offered back at the next start.
#include "capturewindow/active_heat_recovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>

#include "core/event_log.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/text_codec.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"

namespace {

// Every case writes the record of one panel under the key "HeatN" in kActiveHeatsSection of the
// program's settings file.
class RecoveryTest : public ::testing::Test {
 protected:
  void Set(int panel, const QString& value) {
    Non_dependant::Write_Ini_String(kv::kActiveHeatsSection, QStringLiteral("Heat%1").arg(panel),
                                    value, g_Program.Ini_File_Path);
  }
  // Returns "N/A" when the key is absent, which lets the tests see that a record was deleted.
  QString Get(int panel) {
    QString path = g_Program.Ini_File_Path;
    return Non_dependant::Read_Ini_String(kv::kActiveHeatsSection,
                                          QStringLiteral("Heat%1").arg(panel), path, "N/A");
  }
  kvtest::TempDataFolder data;
  kvtest::FakeDialogs dialogs;
};

// A record is path,started,start_local,heat_id,jpeg_room, and the path itself may hold commas.
// "started" must match exactly, so "Started" and "restarted" are neither offered nor logged. A
// four-field record, a start of "noon" or an empty path is not offered but is logged under
// "Heat1".
TEST_F(RecoveryTest, OnlyRecordsOfStartedHeatsAreOffered) {
  struct Case {
    QString value;
    bool offered;
    bool logged;  // says "started" but cannot be read
  } cases[] = {
      {"/h/heat12.qd3,started,52200000,12,60000", true, false},
      {"/h/x,y/a.qd3,started,1000,K1%2C final,60000", true, false},
      {"/h/a.qd3 finished", false, false},
      {"/h/started/a.qd3 finished", false, false},
      {"/h/a.qd3,Started,1000,5,60000", false, false},
      {"/h/a.qd3,restarted,1000,5,60000", false, false},
      {"/h/a.qd3,started,1000,60000", false, true},
      {"/h/a.qd3,started,noon,5,60000", false, true},
      {",started,1000,5,60000", false, true},
  };
  for (const Case& c : cases) {
    // The event log is removed before each case so the "Heat1" check sees only that case's lines.
    QFile::remove(data.File(kv::kEventLogName));
    Set(1, c.value);
    const auto heats = kv::Started_Heats();
    EXPECT_EQ(heats.size(), c.offered ? 1u : 0u) << c.value.toStdString();
    EXPECT_EQ(kv::Check_for_Active_Heats(), c.offered);
    EXPECT_EQ(data.Read(kv::kEventLogName).contains("Heat1"), c.logged) << c.value.toStdString();
    // The panel is checked only when a heat was offered, since heats[0] does not exist otherwise.
    if (heats.empty()) continue;
    EXPECT_EQ(heats[0].panel, 1);
  }
  // A heat ID holding "," is read back whole.
  Set(1, "/h/x,y/a.qd3,started,1000,K1%2C final,60000");
  // "%2C" in the heat ID is read back as ",", so "K1%2C final" becomes "K1, final".
  const kv::Active_Heat_Value v = kv::Started_Heats().at(0).value;
  EXPECT_EQ(v.path, "/h/x,y/a.qd3");
  EXPECT_EQ(v.start_local, 1000);
  EXPECT_EQ(v.heat_id, "K1, final");
  EXPECT_EQ(v.jpeg_room, 60000);
}

TEST_F(RecoveryTest, NothingStartedFindsNothing) {
  EXPECT_FALSE(kv::Check_for_Active_Heats());
  Set(0, "/h/a.qd3 finished");
  Set(1, "/h/b.qd3,Started,1000,5,60000");
  EXPECT_FALSE(kv::Check_for_Active_Heats());
  EXPECT_TRUE(kv::Started_Heats().empty());
}

// Panel 1's unreadable start skips only that panel. Panels 0 and 2 come back in panel order, and
// the log quotes the raw record. Reading does not remove any record, so Check_for_Active_Heats
// stays true.
TEST_F(RecoveryTest, EveryReadableStartedHeatIsGivenBackAndTheRecordsStay) {
  Set(0, "/h/a.qd3,started,1000,A1,60000");
  Set(1, "/h/b.qd3,started,noon,B1,60000");
  Set(2, "/h/c.qd3,started,2000,C1,70000");
  const auto heats = kv::Started_Heats();
  ASSERT_EQ(heats.size(), 2u) << "a broken record skips that panel only";
  EXPECT_EQ(heats[0].panel, 0);
  EXPECT_EQ(heats[1].panel, 2);
  EXPECT_EQ(heats[1].value.jpeg_room, 70000);
  EXPECT_TRUE(
      kv::FromCp1252(data.Read(kv::kEventLogName)).contains("Heat1 = /h/b.qd3,started,noon"));
  EXPECT_TRUE(kv::Check_for_Active_Heats()) << "asked again next time unless finished";
}

// Delete_Heat_ini_entries removes finished and started records alike. Every panel then reads back
// as "N/A".
TEST_F(RecoveryTest, CancelForgetsAllThreeRecords) {
  Set(0, "/h/a.qd3 finished");
  Set(2, "/h/c.qd3,started,2000,C1,70000");
  kv::Delete_Heat_ini_entries();
  EXPECT_FALSE(kv::Check_for_Active_Heats());
  for (int panel = 0; panel < kv::kHeatPanels; ++panel) EXPECT_EQ(Get(panel), "N/A");
}

// A start the settings could not take (a full disk) is written with the next
// settings write that succeeds, so every heat left started is offered back.
TEST_F(RecoveryTest, AStartNotRecordedIsWrittenWithTheNextWriteThatSucceeds) {
  Set(2, "/h/c.qd3 finished");
  const QByteArray ini = QFile::encodeName(g_Program.Ini_File_Path);
  // Making the settings file read-only makes the write fail. Wait_Settings_Written waits for that
  // write, whose failure shows the "Writing to INI file failed!" box.
  ASSERT_EQ(chmod(ini.constData(), 0444), 0);
  kv::Write_Active_Heat(0, "/h/a.qd3,started,1000,A,60000");
  Non_dependant::Wait_Settings_Written();
  ASSERT_EQ(chmod(ini.constData(), 0644), 0);
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("Writing to INI file failed!")));
  // Once the file is writable again, this write also stores panel 0's start that failed earlier,
  // so both A and B are found.
  kv::Write_Active_Heat(1, "/h/b.qd3,started,2000,B,60000");
  const auto heats = kv::Started_Heats();
  ASSERT_EQ(heats.size(), 2u);
  EXPECT_EQ(heats[0].value.heat_id, "A");
  EXPECT_EQ(heats[1].value.heat_id, "B");

  // A heat finished while its start waited is not offered back.
  ASSERT_EQ(chmod(ini.constData(), 0444), 0);
  kv::Write_Active_Heat(2, "/h/d.qd3,started,3000,D,60000");
  // The finish written after the pending start replaces it, so panel 2 ends as "finished". Only B
  // on panel 1 is then still started.
  kv::Write_Active_Heat(2, "/h/d.qd3 finished");
  Non_dependant::Wait_Settings_Written();
  ASSERT_EQ(chmod(ini.constData(), 0644), 0);
  Set(0, "/h/a.qd3 finished");
  EXPECT_EQ(Get(2), "/h/d.qd3 finished");
  EXPECT_EQ(kv::Started_Heats().size(), 1u);
}

// The record of a heat whose start was taken back is its file's path
// alone; one that names "finished" anywhere may be an earlier version's
// finished heat.
TEST_F(RecoveryTest, AnAbortedHeatIsARecordOfItsPathAlone) {
  // Aborted_Heat returns the record only when it is a bare path. Started fields, or "finished"
  // anywhere (even in a folder name), give an empty result, and so does an empty record.
  struct Case {
    QString value, aborted;
  } cases[] = {
      {"/h/a.qd3", "/h/a.qd3"},
      {"/h/a.qd3,started,1000,A,60000", ""},
      {"/h/a.qd3 finished", ""},
      {"/h/finished/a.qd3", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    Set(1, c.value);
    EXPECT_EQ(kv::Aborted_Heat(1), c.aborted) << c.value.toStdString();
  }
}

// Each line of the question begins with its first word.
TEST_F(RecoveryTest, TheQuestionSaysWhoLeftTheHeats) {
  Set(1, "/h/b.qd3,started,2000,B,60000");
  // The text changes once Note_Restart has been called, and its lines are joined with "\r\n".
  const QString crash = kv::Recovery_Question();
  kv::Note_Restart();
  const QString restart = kv::Recovery_Question();
  EXPECT_EQ(crash,
            "Kavelund has detected one or more started heats present at shutdown,\r\n"
            "possibly following an abnormal shutdown of the program.\r\n"
            "If you want to reload these heats, press OK, otherwise Cancel!");
  EXPECT_EQ(restart,
            "Kavelund has found one or more heats still started when the program was "
            "restarted.\r\nIf you want to reload these heats, press OK, otherwise Cancel!");
  kv::Delete_Heat_ini_entries();
}

}  // namespace
