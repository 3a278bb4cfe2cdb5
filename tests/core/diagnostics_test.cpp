// Disk write tests, the JPEG report and its clipboard copy, the newest
// old-format files, the sort, and the file-type association.
#include "core/diagnostics.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>

#include "core/file_association.h"
#include "core/time_utils.h"
#include "support/kavelund_start_fixture.h"

namespace kvtest {
namespace {

// Takes `room` bytes, then refuses; each write takes 5 ms on the clock.
class FillingDevice : public QIODevice {
 public:
  // The device opens itself for writing at once, so Disk_Write_Test can write to it without a
  // further open call.
  FillingDevice(FakeClock& clock, qint64 room) : clock_(clock), room_(room) {
    open(QIODevice::WriteOnly);
  }

 protected:
  // Any read fails; only writing is exercised.
  qint64 readData(char*, qint64) override { return -1; }
  // The clock advances before the room check, so a refused write still costs 5 ms. A write larger
  // than the room left is cut short: with room 2500 and 1000-byte writes the device returns 1000,
  // 1000, 500, then -1.
  qint64 writeData(const char*, qint64 len) override {
    clock_.Advance(5);
    if (room_ <= 0) {
      setErrorString(QStringLiteral("No space left on device"));
      return -1;
    }
    const qint64 n = std::min(len, room_);
    room_ -= n;
    return n;
  }

 private:
  FakeClock& clock_;
  qint64 room_;
};

class DiagnosticsTest : public KavelundStart {
 protected:
  // The C locale makes decimals use a dot. TearDown puts the system locale back so later tests see
  // the usual default.
  void SetUp() override {
    KavelundStart::SetUp();
    QLocale::setDefault(QLocale::c());
  }
  void TearDown() override {
    QLocale::setDefault(QLocale::system());
    KavelundStart::TearDown();
  }
};

// One MByte here is 1048576 bytes. For example, 100 of them in 3000 ms is 33.33 and shows as
// "33.3", while 2000 in 1000 ms shows as "2000" without ".0".
TEST_F(DiagnosticsTest, DiskRateTextIsRoundedToOneDecimalInItsShortestForm) {
  struct Case {
    int64_t bytes;
    int32_t ms;
    const char* text;
  } cases[] = {
      {1048576LL * 100, 1000, "100 MBytes/sec"},
      {1048576LL * 100, 3000, "33.3 MBytes/sec"},
      {1048576LL * 5, 20000, "0.2 MBytes/sec"},  // 0.25: ties go to even
      {1048576LL * 2000, 1000, "2000 MBytes/sec"},
      {1048576LL, 0, "1000 MBytes/sec"},  // too fast to time: counted as 1 ms
  };
  for (const Case& c : cases) {
    kv::DiskWriteResult r;
    r.ok = true;
    r.bytes_written = r.bytes_wanted = c.bytes;
    r.elapsed_ms = c.ms;
    EXPECT_EQ(kv::Disk_Result_Text(r), QString::fromLatin1(c.text));
  }
  // With a Norwegian default locale the decimal separator becomes a comma, so the rate text
  // follows the default locale.
  QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
  kv::DiskWriteResult r{true, 1048576LL * 100, 1048576LL * 100, 3000, {}};
  EXPECT_EQ(kv::Disk_Result_Text(r), QStringLiteral("33,3 MBytes/sec"));
}

// Room 0 refuses the first write, while rooms 2500 and 4000 end partway. Each result counts
// exactly the bytes taken, and its text reports a failure out of 5000 bytes instead of a rate.
TEST_F(DiagnosticsTest, AFullOrShortWriteIsAFailureNeverASpeed) {
  struct Case {
    qint64 room;
    int64_t written;
  } cases[] = {{0, 0}, {2500, 2500}, {4000, 4000}};
  for (const Case& c : cases) {
    FillingDevice device(clock, c.room);
    const kv::DiskWriteResult r = kv::Disk_Write_Test(device, 5, 1000);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.bytes_written, c.written);
    const QString text = kv::Disk_Result_Text(r);
    EXPECT_FALSE(text.contains(QStringLiteral("MBytes/sec"))) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Write failed after ") + QString::number(c.written) +
                                QStringLiteral(" of 5000 bytes")));
  }
  // One MiB of room holds all 5000 bytes. 25 ms on the clock is five writes at 5 ms each.
  FillingDevice roomy(clock, 1 << 20);
  const kv::DiskWriteResult ok = kv::Disk_Write_Test(roomy, 5, 1000);
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.elapsed_ms, 25);
}

TEST_F(DiagnosticsTest, AppdataDiskTestLeavesItsFileAndReportsAFolderItCannotWrite) {
  // DiskPerf2 leaves its 50000000-byte testperf.txt in the data folder. A folder then put at that
  // path cannot be opened as the file, so the result is empty and a dialog names the last error.
  const QString result = Class_disk_mem_perf().DiskPerf2();
  EXPECT_TRUE(result.endsWith(QStringLiteral(" MBytes/sec"))) << result.toStdString();
  EXPECT_EQ(QFileInfo(data.File(QStringLiteral("testperf.txt"))).size(), 50000000);
  // A folder where the file should be cannot be opened as one.
  QFile::remove(data.File(QStringLiteral("testperf.txt")));
  QDir().mkpath(data.File(QStringLiteral("testperf.txt")) + QStringLiteral("/inside"));
  dialogs.messages.clear();
  EXPECT_EQ(Class_disk_mem_perf().DiskPerf2(), QString());
  EXPECT_TRUE(dialogs.Shown(QStringLiteral("Last error = ")));
}

TEST_F(DiagnosticsTest, JpegReportListsTheCropsWithOneBenchmarkObject) {
  g_Program.Computer_Name = QStringLiteral("FINISH-PC");
  g_Program.CPU_Info = QStringLiteral("CPU= x86_64 4 core 3.2GHz");
  // The fixture's timer fixes every timing, so each crop line can be compared exactly. The report
  // splits on CRLF into ten lines.
  Module_Kavelund::JPEG_bench_to_mess([this] { return Make_Timer(); });
  const QStringList lines = g_Program.JPEG_Report.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 10);
  EXPECT_EQ(lines[0], QStringLiteral("JPG compression benchmark at: ") +
                          Non_dependant::General_Date_Text(clock.now));
  EXPECT_EQ(lines[1], QStringLiteral("Computer name = FINISH-PC"));
  // The CPU line ends with a space after the CPU text.
  EXPECT_EQ(lines[2], QStringLiteral("CPU info: CPU= x86_64 4 core 3.2GHz "));
  EXPECT_EQ(lines[3], QString());
  EXPECT_EQ(lines[4], QStringLiteral("332*880 =  12ms"));
  EXPECT_EQ(lines[5], QStringLiteral("332*1080 =  14ms"));
  EXPECT_EQ(lines[6], QStringLiteral("440*1080 =  15ms"));
  EXPECT_EQ(lines[7], QStringLiteral("660*1080 =  17ms"));
  EXPECT_EQ(lines[8], QStringLiteral("1920*1080 =  30ms"));
  EXPECT_EQ(lines[9], QStringLiteral("---Report end---"));
  // The factory was called once, and the benchmark object it made is gone once the report is
  // written.
  EXPECT_EQ(benches_made, 1);
  EXPECT_TRUE(bench_alive.expired());
}

// The report is shown twice, and each time the stored report stays as it was. The clipboard gets
// the report up to "---Report end---", and the message adds the clipboard note to the full report.
TEST_F(DiagnosticsTest, ShowingTheReportCopiesItWithoutLetTheStoredReportGrow) {
  Module_Kavelund::JPEG_bench_to_mess([this] { return Make_Timer(); });
  const QString stored = g_Program.JPEG_Report;
  const QString copied = stored.left(stored.indexOf(QStringLiteral("---Report")));
  for (int showing = 0; showing < 2; ++showing) {
    QGuiApplication::clipboard()->clear();
    Module_Kavelund::JPEG_BENCH_to_MSGBOX();
    EXPECT_EQ(g_Program.JPEG_Report, stored);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), copied);
    EXPECT_EQ(dialogs.messages.back().title,
              QStringLiteral("Kavelund HDMI JPEG compression timings"));
    EXPECT_EQ(dialogs.messages.back().text,
              stored + QStringLiteral("\r\n\r\nThis data is also in the Clipboard!\r\n(To be "
                                      "pasted into report or mail...)"));
  }
  EXPECT_TRUE(copied.endsWith(QStringLiteral("1920*1080 =  30ms\r\n")));
}

TEST_F(DiagnosticsTest, NoReportYetIsReportedAndNothingReachesTheClipboard) {
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  // With no report made yet, the clipboard keeps its earlier text and an error report names the
  // routine.
  Module_Kavelund::JPEG_BENCH_to_MSGBOX();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  EXPECT_TRUE(Last_Error_Report().contains(
      QStringLiteral("JPEG_BENCH_to_MSGBOX of Sub Form_Kavelund_Full_Startup")));
}

TEST_F(DiagnosticsTest, NoBenchmarkBelowTheCaptureLayerIsReported) {
  // An empty factory stands for no benchmark below the capture layer. The report stays empty and
  // an error is reported.
  Module_Kavelund::JPEG_bench_to_mess({});
  EXPECT_TRUE(g_Program.JPEG_Report.isEmpty());
  EXPECT_TRUE(Last_Error_Report().contains(
      QStringLiteral("JPEG_bench_to_mess of Sub Form_Kavelund_Full_Startup")));
}

// The sort puts numbers in descending order and keeps duplicates. Texts compare by character code,
// so "b" > "ab" > "a" > "B" > "". One element or none is left as it was.
TEST_F(DiagnosticsTest, BubbleSortPutsTheLargestFirst) {
  std::vector<int> numbers{3, 9, 1, 9, -4, 0};
  Module_Bubblesort::Bubble_Sort(numbers);
  EXPECT_EQ(numbers, (std::vector<int>{9, 9, 3, 1, 0, -4}));
  QStringList texts{"", "b", "B", "a", "", "ab"};
  Module_Bubblesort::Bubble_Sort(texts);
  EXPECT_EQ(texts, (QStringList{"b", "ab", "a", "B", "", ""}));
  std::vector<int> one{5}, none;
  Module_Bubblesort::Bubble_Sort(one);
  Module_Bubblesort::Bubble_Sort(none);
  EXPECT_EQ(one, std::vector<int>{5});
}

class YoungestFilesTest : public DiagnosticsTest {
 protected:
  // The file is sized with resize rather than written, then given the chosen modification time. t1
  // and t2 are fixed moments.
  void Make(const QString& name, qint64 size, const QDateTime& modified) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
  }
  QTemporaryDir dir;
  const QDateTime t1{QDate(2020, 8, 18), QTime(15, 38, 7)};
  const QDateTime t2{QDate(2021, 1, 2), QTime(9, 5, 1)};
};

// Only an exact ".qd2" suffix over 1048576 bytes counts. Each entry is the 19-character time
// followed by the name, newest first, and heat3 comes before heat1 in the same second. Empty texts
// pad the list to the six files in the folder.
TEST_F(YoungestFilesTest, NewestLargeQd2FilesFirstThenEmptyElements) {
  const qint64 big = 1048577;
  Make("heat1.qd2", big, t1);
  Make("heat2.qd2", big, t2);
  Make("heat3.qd2", big, t1);      // same second as heat1
  Make("CAPS.QD2", big, t2);       // suffix compared exactly
  Make("small.qd2", 1048576, t2);  // not over 1 MiB
  Make("heat.qd3", big, t2);
  const QStringList files = fso_functions::fso_Youngest_files(dir.path());
  EXPECT_EQ(files, (QStringList{"2021-01-02 09:05:01heat2.qd2", "2020-08-18 15:38:07heat3.qd2",
                                "2020-08-18 15:38:07heat1.qd2", "", "", ""}));
  // Dropping the first 19 characters leaves just the file name.
  EXPECT_EQ(files[0].mid(19), QStringLiteral("heat2.qd2"));
}

// Two files count for nothing, giving two empty texts. An empty path, a missing folder and an
// empty folder each give an empty list.
TEST_F(YoungestFilesTest, NothingCountingGivesEmptyTextsAndNoFolderGivesNone) {
  Make("CAPS.QD2", 2000000, t1);
  Make("tiny.qd2", 100, t1);
  EXPECT_EQ(fso_functions::fso_Youngest_files(dir.path()), (QStringList{"", ""}));
  EXPECT_TRUE(fso_functions::fso_Youngest_files(QString()).isEmpty());
  EXPECT_TRUE(fso_functions::fso_Youngest_files(dir.filePath("missing")).isEmpty());
  QTemporaryDir empty;
  EXPECT_TRUE(fso_functions::fso_Youngest_files(empty.path()).isEmpty());
}

class AssociationTest : public DiagnosticsTest {
 protected:
  // A file that is missing reads as empty text.
  QString Read(const QString& relative) {
    QFile f(File_Commands::User_Data_Home() + u'/' + relative);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // The "$1" in the program path tests how the launcher entry escapes it.
  bool Associate() {
    return File_Commands::Associate_File_Type(
        QStringLiteral(".qd3"), QStringLiteral("/opt/Kavelund $1/kavelund"),
        QStringLiteral("qd3_ext"), QStringLiteral("Kavelund data file"),
        QStringLiteral("/opt/Kavelund $1/Kavelund_free.ico"));
  }
};

TEST_F(AssociationTest, DeclaresTheTypeAndTheHandlerInTheUsersDataFolder) {
  ASSERT_TRUE(Associate());
  EXPECT_TRUE(File_Commands::User_Data_Home().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
  const QString mime = Read("mime/packages/kavelund-qd3_ext.xml");
  EXPECT_TRUE(mime.contains("<mime-type type=\"application/x-qd3_ext\">"));
  EXPECT_TRUE(mime.contains("<glob pattern=\"*.qd3\"/>"));
  EXPECT_TRUE(mime.contains("<comment>Kavelund data file</comment>"));
  const QString entry = Read("applications/kavelund-qd3_ext.desktop");
  EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
  // The program path quoted, its "$" escaped for the launcher (and the
  // escape itself doubled for the entry's string rules).
  EXPECT_TRUE(entry.contains("Exec=\"/opt/Kavelund \\\\$1/kavelund\" %f\n")) << entry.toStdString();
  EXPECT_TRUE(entry.contains("MimeType=application/x-qd3_ext;\n"));
  EXPECT_TRUE(entry.contains("Icon=/opt/Kavelund $1/Kavelund_free.ico\n"));
  // Registering again leaves the same declarations.
  ASSERT_TRUE(Associate());
  EXPECT_EQ(Read("mime/packages/kavelund-qd3_ext.xml"), mime);
  EXPECT_EQ(Read("applications/kavelund-qd3_ext.desktop"), entry);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(AssociationTest, FailuresAreToldAndReported) {
  // A file where the applications folder belongs.
  QFile blocker(File_Commands::User_Data_Home() + QStringLiteral("/applications"));
  QDir().mkpath(File_Commands::User_Data_Home());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(Associate());
  EXPECT_TRUE(dialogs.Shown(QStringLiteral("Error: Creating Key!")));
  EXPECT_FALSE(Read("mime/packages/kavelund-qd3_ext.xml").isEmpty());  // the rest went on
  dialogs.messages.clear();
  // A type name with a space and a semicolon is refused with its own message.
  EXPECT_FALSE(File_Commands::Associate_File_Type(".qd3", "/opt/kavelund", "qd3 ext; rm",
                                                  "Kavelund data file", "icon"));
  EXPECT_TRUE(dialogs.Shown(QStringLiteral("Error Setting String Value!")));
  QFile::remove(blocker.fileName());
}

TEST_F(AssociationTest, TheProgramRegistersItselfAndConfirmsOnlyWhatItDid) {
  // The program registers its own executable, with the icon beside it, and shows exactly one
  // confirmation.
  ASSERT_TRUE(Module_Kavelund::Associate_File_Extension());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Associated the file extension .qd3 with this application!");
  const QString entry = Read("applications/kavelund-qd3_ext.desktop");
  EXPECT_TRUE(entry.contains(QCoreApplication::applicationFilePath())) << entry.toStdString();
  EXPECT_TRUE(entry.contains(QCoreApplication::applicationDirPath() + "/Kavelund_free.ico"));

  dialogs.messages.clear();
  QFile::remove(File_Commands::User_Data_Home() + QStringLiteral("/applications/") +
                QStringLiteral("kavelund-qd3_ext.desktop"));
  // The folder is removed so that a plain file can take its name. Registering then fails with an
  // error dialog and no confirmation.
  QDir(File_Commands::User_Data_Home() + QStringLiteral("/applications")).removeRecursively();
  QFile blocker(File_Commands::User_Data_Home() + QStringLiteral("/applications"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(Module_Kavelund::Associate_File_Extension());
  EXPECT_TRUE(dialogs.Shown(QStringLiteral("Error: Creating Key!")));
  EXPECT_FALSE(dialogs.Shown(QStringLiteral("Associated the file extension")));
  QFile::remove(blocker.fileName());
}

}  // namespace
}  // namespace kvtest
