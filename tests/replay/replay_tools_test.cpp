// What the replay window's test and special commands compute or change,
// without the window.
#include "replay/replay_tools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/vb.h"
#include "support/fakes.h"
#include "support/replay_step_fixture.h"
#include "support/temp_data_folder.h"
#include "videofile/video_file_handler.h"

namespace {

// The fake clock supplies both counters, read as milliseconds: 3723450 is 1 h 2 min 3.45 s, shown
// as 1:02:03,45, and 61230 is 1 min 1.23 s, shown as 01:01,23 with no hour field. Only the prefix
// of the performance counter line is checked, since its value comes from the running machine.
TEST(ReplayToolsWork, DisplayTimeGivesBothClocksAndTheCounter) {
  kvtest::FakeClock clock;
  clock.tick = 3723450;
  clock.uptime = 61230;
  const QStringList lines = Replay_Tools::Display_Time_Text().split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], QStringLiteral("timeGetTime(): 3723450"));
  EXPECT_EQ(lines[1], QStringLiteral("Display format:  1:02:03,45"));
  EXPECT_EQ(lines[2], QStringLiteral("GetTickCount&: 61230"));
  EXPECT_EQ(lines[3], QStringLiteral("Display format:  01:01,23"));
  EXPECT_TRUE(lines[4].startsWith(QStringLiteral("QueryPerformanceCounter: ")));
}

TEST(ReplayToolsWork, ModeAndTheErrorTest) {
  EXPECT_EQ(Replay_Tools::Mode_Text(false), QStringLiteral("Mode = Sprint"));
  EXPECT_EQ(Replay_Tools::Mode_Text(true), QStringLiteral("Mode = Marathon"));
  // Misbehave must throw a vb::Error; reaching the next line means nothing was thrown, which is
  // reported as a failure.
  try {
    Replay_Tools::Misbehave();
    ADD_FAILURE() << "no error";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.number, 11);
    EXPECT_EQ(e.line, Replay_Tools::kMisbehave_Line);
  }
}

// Checks that a step heat has no stored old start, that a start of 0 is refused, and that none of
// this alters the file's bytes.
TEST(ReplayToolsWork, AQd3HeatCarriesNoOldStartAndZeroIsNeverWritten) {
  kvtest::TempDataFolder data;
  kvtest::FakeDialogs dialogs;
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/h.qd3");
  kvtest::Step_Heat plan;
  ASSERT_TRUE(kvtest::Write_Step_Heat(path, plan));
  // The file's bytes are read before it is opened so they can be compared after Close_File.
  const QByteArray before = [&] {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  cls_VideoFile_handler file;
  file.File_name(path);
  file.Open_RGB_File();
  ASSERT_TRUE(file.File_open());
  file.Read_RGB_sample(2, false);
  EXPECT_FALSE(Replay_Tools::Old_Heat_Start(file).has_value());
  // A start of 0 is refused, and the start time read back stays the 5000 the step heat holds.
  EXPECT_FALSE(Replay_Tools::Set_Heat_Start(file, 0));
  EXPECT_EQ(file.Start_PC_Mill_time(1), 5000);
  file.Close_File();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

TEST(ReplayToolsWork, ARemovedHeatLeavesItsFolder) {
  kvtest::TempDataFolder data;
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/Heat3.qd3");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("heat");
  }
  // Any result except Failed counts as removed; the test does not depend on which kind of success
  // is returned.
  EXPECT_NE(Replay_Tools::Remove_Heat_File(path), Replay_Tools::Removed::Failed);
  EXPECT_FALSE(QFile::exists(path));
  QString why;
  // A second removal of the same path must fail and fill in the reason text.
  EXPECT_EQ(Replay_Tools::Remove_Heat_File(path, &why), Replay_Tools::Removed::Failed);
  EXPECT_FALSE(why.isEmpty());
}

}  // namespace
