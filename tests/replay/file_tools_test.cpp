// The replay window's file tools without the window: the newest heats, the
// rename plan, moving without replacing, and the settings file set aside.
#include "replay/file_tools.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Replay_File_Tools;

namespace {

// A file of `bytes` bytes, last written `age` seconds before 2024-05-01 12:00.
void Make_File(const QString& path, qint64 bytes, int age) {
  QFile file(path);
  // The file is kept open because setFileTime works on the open file.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.resize(bytes);
  // Ages count back from one fixed moment, so the order of the files depends only on `age`.
  const QDateTime when = QDateTime(QDate(2024, 5, 1), QTime(12, 0)).addSecs(-age);
  ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// One byte more than kRecordedHeatBytes, because a file of exactly that size does not count as
// recorded.
constexpr qint64 kBig = kRecordedHeatBytes + 1;

}  // namespace

TEST(NewestHeats, RecordedHeatsNewestFirst) {
  QTemporaryDir dir;
  const QString d = dir.path() + u'/';
  Make_File(d + "a.qd3", kBig, 600);
  Make_File(d + "b.qd2", kBig, 500);
  Make_File(d + "c.QD3", kBig, 400);
  Make_File(d + "d.qd3", kBig, 300);
  Make_File(d + "e.qd3", kBig, 200);
  Make_File(d + "f.qd3", kBig, 100);
  // Not heats, or never recorded into.
  Make_File(d + "newest.txt", kBig, 10);
  Make_File(d + "empty.qd3", kRecordedHeatBytes, 20);
  Make_File(d + "old.qd1", kBig, 30);
  // Heats are listed newest first and cut to the count asked for. The .qd3 suffix is accepted in
  // either case and .qd2 too, while .qd1, .txt and a file of exactly kRecordedHeatBytes are left
  // out.
  EXPECT_EQ(Newest_Heats(dir.path(), 4), (QStringList{"f.qd3", "e.qd3", "d.qd3", "c.QD3"}));
  EXPECT_EQ(Newest_Heats(dir.path(), 9),
            (QStringList{"f.qd3", "e.qd3", "d.qd3", "c.QD3", "b.qd2", "a.qd3"}));
  // An empty folder name, "N/A" and a folder that does not exist all give an empty list.
  for (const QString folder : {QString(), QString("N/A"), d + "missing"})
    EXPECT_TRUE(Newest_Heats(folder, 4).isEmpty()) << folder.toStdString();
}

TEST(RenamePlan, StaysInTheHeatsFolderAndNeverReplaces) {
  QTemporaryDir dir;
  const QString d = dir.path();
  const QString heat = d + "/Heat12_a.qd3";
  Make_File(heat, 10, 0);
  Make_File(d + "/taken.qd3", 10, 0);
  struct Case {
    std::optional<QString> answer;
    QString target;  // relative to the folder; empty: nothing happens
    bool refused;
  } cases[] = {
      {std::nullopt, {}, false},             // Cancel
      {QString("  "), {}, false},            // blank
      {QString("Heat12_a.qd3"), {}, false},  // its own name
      {QString("final"), "final.qd3", false},
      {QString("final."), "final..qd3", false},
      {QString("final.dat"), "final.dat", false},
      {QString(" semi 2 "), "semi 2.qd3", false},
      {d + "/final", "final.qd3", false},
      {d + "/sub/../final", "final.qd3", false},
      {QString("taken"), {}, true},
      {QString("sub/final"), {}, true},
      {QString("/tmp/final"), {}, true},
      {QString("..\\final"), {}, true},
      {QString(".."), {}, true},
  };
  for (const Case& c : cases) {
    // Cancel, a blank answer or the file's own name give neither a target nor a refusal. A name
    // without a suffix gets .qd3, even after a trailing dot, and a suffix that is given is kept.
    // Surrounding spaces are trimmed, and a path that resolves into the heat's own folder is
    // accepted. A taken name, a subfolder, another folder, a backslash path and ".." are refused.
    const Rename_Plan plan = Plan_Rename(heat, c.answer);
    const std::string what = c.answer.value_or("<cancel>").toStdString();
    // An empty expected target must match an empty QString, not the folder path itself.
    EXPECT_EQ(plan.target, c.target.isEmpty() ? QString() : d + u'/' + c.target) << what;
    EXPECT_EQ(!plan.refusal.isEmpty(), c.refused) << what;
  }
}

TEST(RenamePlan, MovesOnlyOntoAFreeName) {
  QTemporaryDir dir;
  const QString from = dir.path() + "/heat.qd3";
  const QString taken = dir.path() + "/taken.qd3";
  Make_File(from, 10, 0);
  Make_File(taken, 20, 0);
  // Moving onto a taken name returns error text, leaves the taken file at 20 bytes and keeps the
  // source in place.
  EXPECT_FALSE(Move_Without_Replacing(from, taken).isEmpty());
  EXPECT_EQ(QFile(taken).size(), 20);
  EXPECT_TRUE(QFile::exists(from));
  // Onto a free name the result is empty and the file moves with its 10 bytes.
  EXPECT_TRUE(Move_Without_Replacing(from, dir.path() + "/free.qd3").isEmpty());
  EXPECT_FALSE(QFile::exists(from));
  EXPECT_EQ(QFile(dir.path() + "/free.qd3").size(), 10);
}

TEST(SettingsSetAside, OnlyTheSuffixChanges) {
  // Only the final .ini suffix becomes .inx; the rest of the path is kept as written.
  EXPECT_EQ(Set_Aside_Path("/home/u/.local/share/Kavelund/Kavelund_HDMI.ini"),
            "/home/u/.local/share/Kavelund/Kavelund_HDMI.inx");
  // Folders and names holding "ini" keep it.
  EXPECT_EQ(Set_Aside_Path("/data/mini/ini_files/inits.ini"), "/data/mini/ini_files/inits.inx");
  // A path without a .ini suffix gives an empty result, and that includes a name that is just
  // "ini" with no dot.
  EXPECT_EQ(Set_Aside_Path("/data/settings.cfg"), "");
  EXPECT_EQ(Set_Aside_Path("/data/ini"), "");
}
