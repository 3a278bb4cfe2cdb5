// Whole-file saves: what the replaced file keeps, and what is never replaced.
#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test gets a fresh temporary folder. The helpers write a file with a chosen mode, read it
// back and stat it, so a test can compare bytes, mode bits, inode and owner before and after a
// save.
class AtomicFile : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // The mode is set with chmod after the file is closed, so modes without owner write, such as
  // 0444, still get applied. An ASSERT failing inside this void helper returns only from the
  // helper, not from the test.
  static void Put(const QString& path, const QByteArray& bytes, mode_t mode) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0);
  }
  // A file that cannot be opened reads as the marker text "<unreadable>". An expected content then
  // fails visibly instead of matching an empty array.
  static QByteArray Get(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  }
  // A failed stat is recorded as a test failure, but the zero-filled struct is still returned, so
  // the caller's comparisons go on and fail too.
  static struct stat Stat(const QString& path) {
    struct stat st = {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    return st;
  }
  // Nothing is left beside the file, whether the save worked or not.
  void ExpectOnlyFile(const char* name) const {
    // Hidden and system entries are listed too. A leftover temporary file with a dot name would
    // then break the one-name list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QString::fromLatin1(name)});
  }
  QTemporaryDir dir;
};

TEST_F(AtomicFile, ReplacedFileKeepsItsMode) {
  // 0200 and 0620 let the owner write but not read. The save must work on them, and 0600 is
  // restored before Get so the new bytes can be read.
  for (mode_t mode : {0600, 0640, 0604, 0664, 0666, 0200, 0620}) {
    SCOPED_TRACE(mode);
    const QString path = Path("a.ini");
    Put(path, "old", mode);
    QString error;
    ASSERT_TRUE(kv::AtomicWriteFile(path, "new", &error)) << error.toStdString();
    // Masking with 07777 keeps the permission and special bits and drops the file-type bits of
    // st_mode.
    EXPECT_EQ(Stat(path).st_mode & 07777, mode);
    chmod(QFile::encodeName(path).constData(), 0600);
    EXPECT_EQ(Get(path), "new");
    ExpectOnlyFile("a.ini");
  }
}

TEST_F(AtomicFile, NewFileGetsTheUsualMode) {
  // The umask can only be read by setting it. The old mask is put straight back, so 022 holds only
  // between the two calls.
  const mode_t mask = umask(022);
  umask(mask);
  ASSERT_TRUE(kv::AtomicWriteFile(Path("n.ini"), "new"));
  // A new file gets 0666 less the process umask. With umask 022, for example, that is 0644.
  EXPECT_EQ(Stat(Path("n.ini")).st_mode & 07777, 0666u & ~mask);
}

TEST_F(AtomicFile, ReadOnlyFileIsRefusedForEveryUser) {
  // None of these modes gives the owner a write bit. The save is expected to be refused for each
  // of them, with the same text, whichever user runs the test.
  for (mode_t mode : {0444, 0400, 0040, 0000}) {
    SCOPED_TRACE(mode);
    const QString path = Path("r.ini");
    Put(path, "old", mode);
    // Keeping the inode shows the old file was not swapped for a new one behind the same name.
    const ino_t inode = Stat(path).st_ino;
    QString error;
    EXPECT_FALSE(kv::AtomicWriteFile(path, "new", &error));
    EXPECT_EQ(error, QStringLiteral("the file is read-only"));
    EXPECT_EQ(Stat(path).st_ino, inode);
    EXPECT_EQ(Stat(path).st_mode & 07777, mode);
    chmod(QFile::encodeName(path).constData(), 0600);
    EXPECT_EQ(Get(path), "old");
    ExpectOnlyFile("r.ini");
  }
}

// Every save goes through here: a folder that grants write permission to
// nobody takes no new file and keeps every file it holds, for root too.
TEST_F(AtomicFile, FolderThatGrantsWriteToNobodyIsRefusedForEveryUser) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ro")));
  const QString folder = Path("ro");
  Put(Path("ro/kept.xml"), "old", 0644);
  // 0555 takes the write bit from owner, group and others. The cases then try a new name and the
  // existing kept.xml through both save calls.
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);
  const QString why = QStringLiteral("the folder %1 is read-only").arg(folder);
  struct Case {
    const char* name;
    bool backup;
  } cases[] = {{"new.csv", false}, {"kept.xml", false}, {"new.xml", true}, {"kept.xml", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.backup);
    const QString path = Path("ro/") + QString::fromLatin1(c.name);
    QString error;
    if (c.backup) {
      EXPECT_FALSE(kv::AtomicWriteKeepingBackup(path, "new", &error));
      // The backup variant puts the path and " could not be written: " in front of the same folder
      // reason.
      EXPECT_EQ(error, path + QStringLiteral(" could not be written: ") + why);
    } else {
      EXPECT_FALSE(kv::AtomicWriteFile(path, "new", &error));
      EXPECT_EQ(error, why);
    }
    // After each refusal the folder still holds only kept.xml, with its old bytes: no temporary
    // file, backup or new file was left.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"kept.xml"});
    EXPECT_EQ(Get(Path("ro/kept.xml")), "old");
  }
  // Write permission is restored so QTemporaryDir can remove the folder when the fixture goes.
  chmod(QFile::encodeName(folder).constData(), 0755);
}

TEST_F(AtomicFile, OwnerIsKeptWhenRootSaves) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  const QString path = Path("o.ini");
  Put(path, "old", 0644);
  // Only root may chown to another owner, hence the skip. The replaced file must still carry the
  // old uid, gid and 0644.
  ASSERT_EQ(chown(QFile::encodeName(path).constData(), 4321, 4322), 0);
  ASSERT_TRUE(kv::AtomicWriteFile(path, "new"));
  EXPECT_EQ(Stat(path).st_uid, 4321u);
  EXPECT_EQ(Stat(path).st_gid, 4322u);
  EXPECT_EQ(Stat(path).st_mode & 07777, 0644u);
}

TEST_F(AtomicFile, LinkStaysAndItsTargetChanges) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
  const QString target = Path("real/t.ini");
  Put(target, "old", 0640);
  // The save goes through a symbolic link. The link must stay a link, and its target takes the new
  // bytes while keeping 0640.
  ASSERT_TRUE(QFile::link(target, Path("link.ini")));
  ASSERT_TRUE(kv::AtomicWriteFile(Path("link.ini"), "new"));
  EXPECT_TRUE(QFileInfo(Path("link.ini")).isSymLink());
  EXPECT_EQ(Get(target), "new");
  EXPECT_EQ(Stat(target).st_mode & 07777, 0640u);
}

TEST_F(AtomicFile, MissingFolderIsReported) {
  QString error;
  EXPECT_FALSE(kv::AtomicWriteFile(Path("no/such/x.ini"), "new", &error));
  // Only that some error text is given is checked, not its wording.
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(AtomicFile, EmptyFilesOfAKilledSaveGoAtTheNextSaveOnceStale) {
  Put(Path("marathon.xml"), "old", 0644);
  // Two minutes back marks a leftover as stale. The entry with old set to false keeps its fresh
  // time and must survive.
  const QDateTime two_minutes_ago = QDateTime::currentDateTime().addSecs(-120);
  struct Beside {
    const char* name;
    QByteArray bytes;
    bool old;
    bool stays;
  } beside[] = {
      {"marathon.xml.tmp1x9z", {}, true, false},          // a save killed before it wrote
      {"marathon.xml.bak.tmpa0", {}, true, true},         // another file's: its own save clears it
      {"marathon.xml.tmpq2w3e4", {}, false, true},        // perhaps a save running now
      {"marathon.xml.tmpk8", "half a file", true, true},  // holds something: left to a person
      {"marathon.xml.tmpTOOLONG12", {}, true, true},      // not a name of ours
      {"marathon.xml.tmp", {}, true, true},
  };
  for (const Beside& b : beside) {
    Put(Path(b.name), b.bytes, 0600);
    if (b.old) {
      QFile f(Path(b.name));
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.setFileTime(two_minutes_ago, QFileDevice::FileModificationTime));
    }
  }
  // The first save removes only the empty, stale name with a short suffix of its own. The one
  // holding bytes, the fresh one and the names of other lengths stay.
  ASSERT_TRUE(kv::AtomicWriteFile(Path("marathon.xml"), "new"));
  EXPECT_EQ(Get(Path("marathon.xml")), "new");
  for (const Beside& b : beside) EXPECT_EQ(QFile::exists(Path(b.name)), b.stays) << b.name;
  ASSERT_TRUE(kv::AtomicWriteKeepingBackup(Path("marathon.xml"), "newer"));
  // The ".bak.tmp" leftover belongs to the backup file, so only a save that keeps a backup clears
  // it.
  EXPECT_FALSE(QFile::exists(Path("marathon.xml.bak.tmpa0")));
}

}  // namespace
