// The drive kind of the export folder, read from a mount table and a block
// device tree made for the test.
#include "results/drive_kind.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/file_bytes.h"

namespace {

// Builds a mount table and a block device tree in two temporary folders for each test, so
// Drive_Kind reads only what the test wrote and not the machine's own mounts.
class DriveKindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // sda: a fixed disk; sdb: a USB stick with one partition.
    Block("devices/pci/block/sda", "sda", "0", false);
    // The removable flag is written under block/sdb, not beside sdb1, so the stick reads
    // "Removable" only if its partition is traced back to its whole disk.
    Block("devices/usb/block/sdb/sdb1", "sdb", "1", true);
    // Mountinfo's third field is each mount's major:minor device number; these links lead from 8:0
    // and 8:17 to the device folders that Block made.
    Link("dev/block/8:0", "devices/pci/block/sda");
    Link("dev/block/8:17", "devices/usb/block/sdb/sdb1");
    Link("class/block/sda", "devices/pci/block/sda");
    for (const char* folder :
         {"disk/results", "stick/res", "nfs/heats", "smb/office", "ram", "btrfs/x", "cd"})
      ASSERT_TRUE(QDir(root_.path()).mkpath(Folder(folder)));
    // Mount points are written from the canonical form of the temporary root so they match the
    // folder paths once these are resolved; encodeName gives the bytes in the local file name
    // encoding.
    const QByteArray r = QFile::encodeName(QFileInfo(root_.path()).canonicalFilePath());
    // The root mount on 254:0 has no dev/block link. The cifs source writes its space as the
    // mountinfo escape \040, which the expected kind shows as a plain space. The btrfs line
    // carries an anonymous 0:53 with /dev/sda as its source.
    Write(paths_.mountinfo,
          "1 0 254:0 / / rw - ext4 /dev/vda rw\n"
          "30 1 8:0 / " +
              r +
              "/disk rw,relatime - ext4 /dev/sda rw\n"
              "31 1 8:17 / " +
              r +
              "/stick rw - vfat /dev/sdb1 rw\n"
              "32 1 0:50 / " +
              r +
              "/nfs rw - nfs4 fileserver:/export/heats rw\n"
              "33 1 0:51 / " +
              r +
              "/smb rw - cifs //office/results\\040office rw\n"
              "34 1 0:52 / " +
              r +
              "/ram rw - tmpfs tmpfs rw\n"
              "35 1 0:53 / " +
              r +
              "/btrfs rw - btrfs /dev/sda rw\n"
              "36 1 11:0 / " +
              r + "/cd ro - iso9660 /dev/sr0 ro\n");
  }

  QString Folder(const char* name) const { return root_.path() + u'/' + QLatin1String(name); }
  QString Sys(const QString& rel) const { return paths_.sys + u'/' + rel; }
  static void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    kvtest::Write_File(path, bytes);
  }
  // An ASSERT failing in this void helper returns from the helper only; SetUp goes on, but the
  // test is still marked failed.
  void Link(const QString& rel, const QString& target) {
    QDir().mkpath(QFileInfo(Sys(rel)).absolutePath());
    ASSERT_TRUE(QFile::link(Sys(target), Sys(rel)));
  }
  // removable is the flag's text, "0" or "1"; partition adds a partition file that marks the
  // device folder as one.
  void Block(const QString& device, const QString& disk, const QByteArray& removable,
             bool partition) {
    ASSERT_TRUE(QDir().mkpath(Sys(device)));
    if (partition) Write(Sys(device + "/partition"), "1\n");
    Write(Sys("block/" + disk + "/removable"), removable + "\n");
  }

  QTemporaryDir root_, sys_;
  // paths_ is declared after sys_, so it is initialised after it, which the sys_.path() calls
  // need.
  kvres::Mount_Table_Paths paths_{sys_.path() + QStringLiteral("/mountinfo"), sys_.path()};
};

}  // namespace

TEST_F(DriveKindTest, NamesTheKindOfEachMount) {
  // A kind of nullopt means no name is given: tmpfs, iso9660 and a folder that does not exist each
  // give it.
  struct Case {
    const char* folder;
    std::optional<QString> kind;
  } cases[] = {
      {"disk/results", QStringLiteral("Local")},
      {"stick/res", QStringLiteral("Removable")},
      {"nfs/heats", QStringLiteral("fileserver:/export/heats")},
      {"smb/office", QStringLiteral("//office/results office")},
      {"btrfs/x", QStringLiteral("Local")},  // an anonymous device number, named by its source
      {"ram", std::nullopt},
      {"cd", std::nullopt},
      {"disk/no such folder", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kvres::Drive_Kind(Folder(c.folder), paths_), c.kind) << c.folder;
}

TEST_F(DriveKindTest, UnreadableMountTableShowsNothing) {
  // A mountinfo path that does not exist gives nothing, even for the folder that reads "Local" in
  // the test above.
  kvres::Mount_Table_Paths none{sys_.path() + QStringLiteral("/missing"), sys_.path()};
  EXPECT_EQ(kvres::Drive_Kind(Folder("disk/results"), none), std::nullopt);
}
