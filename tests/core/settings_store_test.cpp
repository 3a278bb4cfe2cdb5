/*
 * Tests the settings store on an INI file that the temporary data folder places at
 * g_Program.Ini_File_Path, with message boxes captured by a fake. Put writes raw bytes past the
 * store and Bytes reads them back, so tests can compare the exact file contents. The cases cover
 * name matching, defaults, byte-exact rewriting, code page round trips, two processes writing
 * together, a deferred writer behind a held lock, outside edits, read-only files, truth texts and
 * window position records.
 */
#include "core/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <numeric>
#include <vector>

#include "core/globals.h"
#include "core/text_codec.h"
#include "support/fakes.h"
#include "support/settings_lock.h"
#include "support/temp_data_folder.h"

namespace {

using Non_dependant::Read_Ini_String;
using Non_dependant::Write_Ini_String;

// Gives each test a fresh data folder and a dialog fake, both constructed before the test body and
// destroyed after it.
class SettingsStore : public ::testing::Test {
 protected:
  // Latin-1 maps each byte to one character, so counts and searches on this text match the raw
  // bytes.
  QString Ini() const { return QString::fromLatin1(Bytes()); }
  QByteArray Bytes() const { return data.Read(QString::fromLatin1(kv::kIniFileName)); }
  // Opening WriteOnly truncates the file, so the store's view of the file changes behind its back;
  // the next read must see the new bytes.
  void Put(const QByteArray& bytes) {
    QFile f(g_Program.Ini_File_Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  kvtest::TempDataFolder data;
  kvtest::FakeDialogs dialogs;
};

// "settings" and "Settings" must share one section header and one timing line, with the later
// value winning. "setting" is a separate section, not a prefix match. Lines end in CR LF.
TEST_F(SettingsStore, SectionAndKeyNamesMatchWithoutCase) {
  EXPECT_EQ(Write_Ini_String("settings", "timing", "framecount", g_Program.Ini_File_Path), 1);
  EXPECT_EQ(Write_Ini_String("Settings", "Timing", "frametimestamp", g_Program.Ini_File_Path), 1);
  Write_Ini_String("setting", "Lanelinelength", "250", g_Program.Ini_File_Path);
  const QString ini = Ini();
  EXPECT_EQ(ini.count(QStringLiteral("[settings]"), Qt::CaseInsensitive), 1) << ini.toStdString();
  EXPECT_EQ(ini.count(QStringLiteral("timing="), Qt::CaseInsensitive), 1);
  EXPECT_TRUE(ini.contains(QStringLiteral("\r\n")));
  EXPECT_EQ(Read_Ini_String("SETTINGS", "TIMING", g_Program.Ini_File_Path, "x"), "frametimestamp");
  // "setting" is a section of its own.
  EXPECT_EQ(Read_Ini_String("settings", "Lanelinelength", g_Program.Ini_File_Path, "200"), "200");
  EXPECT_EQ(Read_Ini_String("setting", "Lanelinelength", g_Program.Ini_File_Path, "200"), "250");
}

// An empty value counts as missing. With a non-empty default the caller's default is returned, and
// with an empty default the result is "N/A". A missing section behaves the same way.
TEST_F(SettingsStore, MissingAndEmptyKeysReadAsTheDefault) {
  Write_Ini_String("Canoe", "event_name", "", g_Program.Ini_File_Path);
  EXPECT_EQ(Read_Ini_String("Canoe", "event_name", g_Program.Ini_File_Path, "NOEVENT"), "NOEVENT");
  EXPECT_EQ(Read_Ini_String("Canoe", "event_name", g_Program.Ini_File_Path, ""), "N/A");
  EXPECT_EQ(Read_Ini_String("Canoe", "nothing", g_Program.Ini_File_Path, ""), "N/A");
  EXPECT_EQ(Read_Ini_String("Nosection", "nothing", g_Program.Ini_File_Path, "d"), "d");
}

// A 600-character value reads back as its first 511 characters. A value with CR LF in it must not
// produce a key "injected". "ö" and "€" are stored as the code page bytes 0xF6 and 0x80 and read
// back unchanged.
TEST_F(SettingsStore, LongValuesAreCutTo511AndValuesStayOnOneLine) {
  const QString long_value(600, u'x');
  Write_Ini_String("settings", "long", long_value, g_Program.Ini_File_Path);
  EXPECT_EQ(Read_Ini_String("settings", "long", g_Program.Ini_File_Path, ""), long_value.left(511));
  // A line break in a value cannot add a key of its own.
  Write_Ini_String("settings", "note", "a\r\ninjected=1", g_Program.Ini_File_Path);
  EXPECT_EQ(Read_Ini_String("settings", "injected", g_Program.Ini_File_Path, "no"), "no");
  Write_Ini_String("Canoe", "event_name", QStringLiteral("G\u00f6teborg \u20ac"),
                   g_Program.Ini_File_Path);
  EXPECT_TRUE(data.Read(QString::fromLatin1(kv::kIniFileName)).contains("G\xf6teborg \x80"));
  EXPECT_EQ(Read_Ini_String("Canoe", "event_name", g_Program.Ini_File_Path, ""),
            QStringLiteral("G\u00f6teborg \u20ac"));
}

// The key name "heat1" deletes "Heat1" because key names match without case, and the other key of
// the section stays.
TEST_F(SettingsStore, DeleteRemovesOnlyThatKey) {
  Write_Ini_String("active_heats", "Heat1", "a", g_Program.Ini_File_Path);
  Write_Ini_String("active_heats", "Heat2", "b", g_Program.Ini_File_Path);
  Non_dependant::Delete_Ini_Key("active_heats", "heat1", g_Program.Ini_File_Path);
  EXPECT_EQ(Read_Ini_String("active_heats", "Heat1", g_Program.Ini_File_Path, "N/A"), "N/A");
  EXPECT_EQ(Read_Ini_String("active_heats", "Heat2", g_Program.Ini_File_Path, "N/A"), "b");
}

// An empty path runs the initialisation hook once, returns a null string and shows the complaint.
// When the hook sets the path, the same empty argument ends in the default "x" instead of an empty
// result.
TEST_F(SettingsStore, EmptyPathRunsInitialisationThenComplains) {
  const QString saved = g_Program.Ini_File_Path;
  int runs = 0;
  Non_dependant::Set_Initialization_Hook([&] { ++runs; });
  g_Program.Ini_File_Path.clear();
  EXPECT_EQ(Read_Ini_String("settings", "timing", g_Program.Ini_File_Path, "x"), QString());
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(dialogs.Shown(QStringLiteral("Ini_file_path is empty!")));
  Non_dependant::Set_Initialization_Hook([&] { g_Program.Ini_File_Path = saved; });
  EXPECT_EQ(Read_Ini_String("settings", "timing", g_Program.Ini_File_Path, "x"), "x");
  // Clearing the hook keeps it from running in later tests.
  Non_dependant::Set_Initialization_Hook(nullptr);
}

// A path in a folder that does not exist makes the write return 0. Masking the style with 0x70
// keeps only the icon bits, which must be the critical icon.
TEST_F(SettingsStore, FailedWriteShowsTheCriticalMessage) {
  EXPECT_EQ(Write_Ini_String("settings", "k", "v", data.File("missing/folder/x.ini")), 0);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("Writing to INI file failed! Path = ")));
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral(" QDX Error"));
  EXPECT_EQ(dialogs.messages[0].style & 0x70, kv::vbCritical);
}

// Every byte of the code page, the five it leaves unassigned included.
QByteArray HighBytes() {
  // Builds all 128 bytes from 0x80 to 0xFF.
  QByteArray bytes;
  for (int b = 0x80; b <= 0xFF; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Only the key's own line may change. Replacing timing keeps the missing line end, and adding
// videodelay to that section puts CR LF before and after it. A new Canoe key goes after the
// section's last line (the LF comment) and before the next header. The deletion brings back the
// exact earlier bytes.
TEST_F(SettingsStore, WriteChangesOnlyItsOwnLine) {
  // LF and CR LF lines, a comment, and a last line without its line end, as
  // an editor may leave them.
  const QByteArray canoe = "[Canoe]\r\nevent_name=" + HighBytes() + "\r\n; note\n";
  Put(canoe + "[settings]\r\ntiming=framecount");
  ASSERT_EQ(Write_Ini_String("settings", "timing", "frametimestamp", g_Program.Ini_File_Path), 1);
  EXPECT_EQ(Bytes(), canoe + "[settings]\r\ntiming=frametimestamp");
  ASSERT_EQ(Write_Ini_String("settings", "videodelay", "200", g_Program.Ini_File_Path), 1);
  EXPECT_EQ(Bytes(), canoe + "[settings]\r\ntiming=frametimestamp\r\nvideodelay=200\r\n");
  ASSERT_EQ(Write_Ini_String("Canoe", "note", "x", g_Program.Ini_File_Path), 1);
  EXPECT_TRUE(Bytes().startsWith("[Canoe]\r\nevent_name=" + HighBytes() +
                                 "\r\n; note\nnote=x\r\n[settings]"));
  Non_dependant::Delete_Ini_Key("Canoe", "note", g_Program.Ini_File_Path);
  EXPECT_EQ(Bytes(), canoe + "[settings]\r\ntiming=frametimestamp\r\nvideodelay=200\r\n");
}

// Decoding every high byte from the code page, writing the result and reading it back must give
// the same string, and the file must hold the original bytes, the five unassigned ones included.
TEST_F(SettingsStore, EveryHighByteRoundTripsThroughAValue) {
  const QString value = kv::FromCp1252(HighBytes());
  ASSERT_EQ(Write_Ini_String("Canoe", "event_name", value, g_Program.Ini_File_Path), 1);
  EXPECT_TRUE(Bytes().contains("event_name=" + HighBytes() + "\r\n"));
  EXPECT_EQ(Read_Ini_String("Canoe", "event_name", g_Program.Ini_File_Path, ""), value);
}

// The three UTF-8 byte order mark bytes before the first header must neither spoil the section
// name nor disappear when the file is rewritten twice.
TEST_F(SettingsStore, ByteOrderMarkIsIgnoredAndKept) {
  Put("\xEF\xBB\xBF[settings]\r\ntiming=framecount\r\n");
  EXPECT_EQ(Read_Ini_String("settings", "timing", g_Program.Ini_File_Path, "x"), "framecount");
  ASSERT_EQ(Write_Ini_String("settings", "timing", "frametimestamp", g_Program.Ini_File_Path), 1);
  ASSERT_EQ(Write_Ini_String("settings", "videodelay", "200", g_Program.Ini_File_Path), 1);
  EXPECT_EQ(Bytes(), "\xEF\xBB\xBF[settings]\r\ntiming=frametimestamp\r\nvideodelay=200\r\n");
}

// Two forked children each write 300 distinct keys at the same moment. Afterwards every one of the
// 600 keys must read back as its own index, so a rewrite that drops the other process's changes
// shows up as a missing key.
TEST_F(SettingsStore, TwoProcessesWritingAtOnceKeepEveryKey) {
  constexpr int kKeys = 300;
  // go[0] is the read end and go[1] the write end of the start gate.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      // Both start together once the parent lets them go.
      char c;
      // The child closes its copy of the write end, so if the parent closes its copy without
      // writing, read returns end of file and the child leaves with 2 instead of blocking.
      close(go[1]);
      if (read(go[0], &c, 1) != 1) _exit(2);
      int failed = 0;
      for (int i = 0; i < kKeys; ++i)
        if (Write_Ini_String("race", QStringLiteral("w%1_%2").arg(w).arg(i), QString::number(i),
                             g_Program.Ini_File_Path) != 1)
          ++failed;
      // _exit ends the child without running destructors or exit handlers, so the fixture's copies
      // in the child are left to the parent. Status 0 means each of the child's 300 writes
      // returned 1.
      _exit(failed == 0 ? 0 : 1);
    }
  }
  close(go[0]);
  // One byte for each child; each child reads exactly one.
  ASSERT_EQ(write(go[1], "gg", 2), 2);
  close(go[1]);
  for (pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  int missing = 0;
  for (int w = 0; w < 2; ++w)
    for (int i = 0; i < kKeys; ++i)
      if (Read_Ini_String("race", QStringLiteral("w%1_%2").arg(w).arg(i), g_Program.Ini_File_Path,
                          "") != QString::number(i))
        ++missing;
  EXPECT_EQ(missing, 0);
}

// The settings file's own writer: a change is read back at once while the
// file waits (its lock held elsewhere), and the changes reach it in the
// order they were made once it is free; a caller that must know waits.
TEST_F(SettingsStore, ChangesAreReadAtOnceAndWrittenInOrderOnceTheFileIsFree) {
  // a=0 reaches the disk before the lock is taken, so the later check shows the file was not yet
  // touched.
  ASSERT_EQ(Write_Ini_String("settings", "a", "0", g_Program.Ini_File_Path), 1);
  std::vector<int> done;
  {
    // Holds the settings file's lock from outside the store, so the queued writes below cannot
    // reach the file yet.
    kvtest::Settings_Lock lock(g_Program.Ini_File_Path, 10);
    // Queues 50 changes of the same key. Each callback records its number only when it is told the
    // change was written.
    for (int i = 1; i <= 50; ++i)
      Non_dependant::Set_Ini_String("settings", "a", QString::number(i), g_Program.Ini_File_Path,
                                    Non_dependant::Ini_Failure_Told::Once,
                                    Non_dependant::Ini_Unwritten::Dropped,
                                    [&done, i](bool written) {
                                      if (written) done.push_back(i);
                                    });
    Non_dependant::Set_Ini_String("Canoe", "b", "x", g_Program.Ini_File_Path);
    // Reads see the newest queued value while the file still holds a=0.
    EXPECT_EQ(Read_Ini_String("settings", "a", g_Program.Ini_File_Path, ""), "50");
    EXPECT_EQ(Read_Ini_String("Canoe", "b", g_Program.Ini_File_Path, ""), "x");
    // The lock still being held shows that the Set_Ini_String calls returned without waiting for
    // the file.
    EXPECT_TRUE(lock.Held()) << "the caller waited for the file";
    EXPECT_TRUE(Bytes().contains("a=0\r\n"));
    lock.Let_Go();
    // Write_Ini_String waits until its change is on disk, so c=y must be there when it returns.
    EXPECT_EQ(Write_Ini_String("Canoe", "c", "y", g_Program.Ini_File_Path), 1);
    EXPECT_TRUE(Bytes().contains("c=y\r\n")) << "written when it returns";
  }
  // The callbacks must report 1 to 50, each written and in the order they were queued.
  std::vector<int> in_order(50);
  std::iota(in_order.begin(), in_order.end(), 1);
  EXPECT_EQ(done, in_order);
  EXPECT_TRUE(Bytes().contains("a=50\r\n"));
  EXPECT_TRUE(Bytes().contains("b=x\r\n"));
}

// Another program (or an editor) changes the file: the next read gives its
// value, also when the file keeps its size and changes again at once.
TEST_F(SettingsStore, AFileChangedBehindTheProgramIsReadAgain) {
  // The three contents have the same length and are written in quick succession, so the store
  // cannot detect the outside change from the size alone.
  for (const char* value : {"1", "2", "3"}) {
    Put(QByteArray("[settings]\r\nk=") + value + "\r\n");
    EXPECT_EQ(Read_Ini_String("settings", "k", g_Program.Ini_File_Path, ""), value);
  }
}

// A read-only file makes the write return 0 with an "Error = 5" message. The later deletion leaves
// the bytes unchanged, and the mode stays 0444, so the file was neither rewritten nor replaced.
TEST_F(SettingsStore, ReadOnlyFileIsNeverReplaced) {
  // Root passes every permission check, so this holds for root too.
  const QByteArray before = "[settings]\r\ntiming=framecount\r\n";
  Put(before);
  ASSERT_EQ(chmod(g_Program.Ini_File_Path.toLocal8Bit().constData(), 0444), 0);
  EXPECT_EQ(Write_Ini_String("settings", "timing", "frametimestamp", g_Program.Ini_File_Path), 0);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Writing to INI file failed! Path = ") +
                                g_Program.Ini_File_Path +
                                QStringLiteral("\r\n Error = 5 the file is read-only"));
  EXPECT_EQ(dialogs.messages[0].style & 0x70, kv::vbCritical);
  Non_dependant::Delete_Ini_Key("settings", "timing", g_Program.Ini_File_Path);
  EXPECT_EQ(Bytes(), before);
  struct stat st = {};
  ASSERT_EQ(stat(g_Program.Ini_File_Path.toLocal8Bit().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// Only -1 gives "True", and the text checks are case-sensitive: "true" and "checked" count as
// false.
TEST_F(SettingsStore, TruthTexts) {
  EXPECT_EQ(Non_dependant::Bool_To_Text(int16_t(-1)), "True");
  EXPECT_EQ(Non_dependant::Bool_To_Text(int16_t(1)), "False");
  EXPECT_TRUE(Non_dependant::Text_To_Bool("True"));
  EXPECT_FALSE(Non_dependant::Text_To_Bool("true"));
  EXPECT_EQ(Non_dependant::Checked_To_Value("Checked"), 1);
  EXPECT_EQ(Non_dependant::Checked_To_Value("checked"), 0);
}

// The screen is set to 28800 by 16200 twips. With one monitor, a negative left position is not
// stored; with two monitors it is stored as given.
TEST_F(SettingsStore, WindowPositions) {
  kv::SetScreenTwipsForTests(28800, 16200);
  g_Program.Monitor_Count = 1;
  Module_dependant::Store_Form_Pos("Frm_kanot_2", -200, 10, 100, 50);
  EXPECT_EQ(Read_Ini_String("windowpos", "Frm_kanot_2", g_Program.Ini_File_Path, ""), "N/A");
  g_Program.Monitor_Count = 2;
  Module_dependant::Store_Form_Pos("Frm_kanot_2", -200, 10, 100, 50);
  EXPECT_EQ(Read_Ini_String("windowpos", "Frm_kanot_2", g_Program.Ini_File_Path, ""),
            "-200,10,100,50");
  g_Program.Monitor_Count = 1;

  // Each row gives a stored record and the four values Get_Form_Pos must leave when the caller
  // passes 300, 400, 500 and 600, and whether an error message appears.
  struct Case {
    const char* stored;
    int16_t left, top, width, height;  // results for caller values 300,400,500,600
    bool message;
  } cases[] = {
      {nullptr, 300, 400, 500, 600, false},  // no record: "0,0"
      {"1500,3000,7000,8000", 1500, 3000, 7000, 8000, false},
      {"0,-50,7000", 300, 400, 7000, 600, false},  // 0 or below is not taken
      {"99999,3000", 300, 400, 500, 600, true},    // outside 16 bits: nothing after it taken
      {"40000,20000", 0, 0, 500, 600, false},      // off screen
      {"1200", 1200, 400, 500, 600, true},         // one field: left taken, then failure
      {"abc,1", 300, 400, 500, 600, true},
  };
  for (const auto& c : cases) {
    if (c.stored)
      Write_Ini_String("windowpos", "W", c.stored, g_Program.Ini_File_Path);
    else
      Non_dependant::Delete_Ini_Key("windowpos", "W", g_Program.Ini_File_Path);
    // For the off-screen row the record becomes 30000,17000, which fits 16 bits but lies beyond
    // the 28800 by 16200 screen; the left and top reset to 0 while the sizes stay.
    if (QString::fromLatin1(c.stored ? c.stored : "") == "40000,20000") {
      // Values too large for 16 bits would fail first; use in-range ones beyond the screen.
      Write_Ini_String("windowpos", "W", "30000,17000", g_Program.Ini_File_Path);
    }
    // Clearing the messages makes each row's check see only its own call's messages.
    dialogs.messages.clear();
    int16_t l = 300, t = 400, w = 500, h = 600;
    Module_dependant::Get_Form_Pos("W", l, t, w, h, false);
    EXPECT_EQ(l, c.left) << (c.stored ? c.stored : "none");
    EXPECT_EQ(t, c.top) << (c.stored ? c.stored : "none");
    EXPECT_EQ(w, c.width) << (c.stored ? c.stored : "none");
    EXPECT_EQ(h, c.height) << (c.stored ? c.stored : "none");
    EXPECT_EQ(!dialogs.messages.empty(), c.message) << (c.stored ? c.stored : "none");
    if (c.message) EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("Get_Form_Pos error ")));
  }
  // With no record and the last argument true, a caller position off the screen is left as it is
  // instead of being reset.
  int16_t l = 30000, t = 17000, w = 1, h = 1;
  Non_dependant::Delete_Ini_Key("windowpos", "W", g_Program.Ini_File_Path);
  Module_dependant::Get_Form_Pos("W", l, t, w, h, true);  // kept off screen on request
  EXPECT_EQ(l, 30000);
  kv::SetScreenTwipsForTests(-1, -1);
}

}  // namespace
