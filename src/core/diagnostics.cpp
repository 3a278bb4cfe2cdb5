/*
 * Measures disk write speed by writing zero blocks to a file and timing them, builds and shows the
 * JPEG compression report, and lists a folder's large qd2 files newest first. Disk_Write_Test does
 * the writing and timing for both DiskPerf runs, and Disk_Result_Text turns its result into a rate
 * or a failure text. JPEG_bench_to_mess stores its report in g_Program.JPEG_Report, which
 * JPEG_BENCH_to_MSGBOX reads later, so the benchmark must run first. Errors in the JPEG and folder
 * procedures are raised inside kv::Trap and reported there.
 */
#include "core/diagnostics.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryFile>
#include <cerrno>
#include <vector>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/vb.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"

namespace kv {

DiskWriteResult Disk_Write_Test(QIODevice& device, int32_t blocks, int32_t block_size) {
  DiskWriteResult result;
  // The product is taken in 64 bits, so a block count times a block size beyond the int32_t range
  // still gives the right total.
  result.bytes_wanted = static_cast<int64_t>(blocks) * block_size;
  // A negative block_size gives an empty buffer instead of a huge size_t allocation.
  const std::vector<char> block(static_cast<size_t>(std::max(block_size, 0)), 0);
  const int32_t start = Non_dependant::Get_Time_ms();
  for (int32_t i = 0; i < blocks; ++i) {
    const qint64 n = device.write(block.data(), block_size);
    // A short write still adds its bytes, so the failure text can tell how far the run got.
    if (n > 0) result.bytes_written += n;
    // Any result other than the full block, whether -1 or short, ends the run with the device's
    // error text.
    if (n != block_size) {
      result.error = device.errorString();
      break;
    }
  }
  // The flush runs only after every block went out and only for a QFileDevice; a failed flush sets
  // the count to 0, so the run is reported with nothing written.
  if (result.bytes_written == result.bytes_wanted) {
    if (auto* file = qobject_cast<QFileDevice*>(&device); file && !file->flush()) {
      result.error = file->errorString();
      result.bytes_written = 0;
    }
  }
  result.elapsed_ms =
      TickDiff(static_cast<uint32_t>(Non_dependant::Get_Time_ms()), static_cast<uint32_t>(start));
  // ok needs both an empty error text and every wanted byte; a run of zero blocks writes 0 of 0
  // and counts as ok when the flush succeeds.
  result.ok = result.error.isEmpty() && result.bytes_written == result.bytes_wanted;
  return result;
}

QString Disk_Result_Text(const DiskWriteResult& result) {
  if (!result.ok) {
    QString text = QStringLiteral("Write failed after ") + QString::number(result.bytes_written) +
                   QStringLiteral(" of ") + QString::number(result.bytes_wanted) +
                   QStringLiteral(" bytes");
    if (!result.error.isEmpty()) text += QStringLiteral(": ") + result.error;
    return text;
  }
  // Worked example: 375000000 bytes in 1500 ms is 1.5 s, so 250000000 bytes per second, which is
  // 238.418... MiB/s and rounds to 238.4.
  const float seconds = static_cast<float>(std::max(result.elapsed_ms, 1)) / 1000.0f;
  const float rate = static_cast<float>(result.bytes_written) / seconds / 1048576.0f;
  // Rounding ten times the rate keeps one decimal, and half-even rounding sends a tie such as
  // 122.5 to 122.
  const double rounded = vb::RoundHalfEven(static_cast<double>(rate) * 10.0) / 10.0;
  QLocale locale;
  // Without the group separator, a rate over a thousand reads as "1234.5" even in a locale that
  // groups thousands.
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  // FloatingPointShortest drops a trailing zero, so 238.0 is shown as "238".
  return locale.toString(rounded, 'f', QLocale::FloatingPointShortest) +
         QStringLiteral(" MBytes/sec");
}

}  // namespace kv

namespace {

QString Data_Folder() {
  return Module_AppUserData::Get_Local_AppData_Folder();
}

}  // namespace

QString Class_disk_mem_perf::DiskPerf() {
  // QTemporaryFile fills in the XXXXXX and removes the file when it goes out of scope.
  QTemporaryFile file(Data_Folder() + QStringLiteral("/perftest_XXXXXX"));
  if (!file.open())
    return QStringLiteral("Cannot create a test file in ") + Data_Folder() + QStringLiteral(": ") +
           file.errorString();
  // 75 blocks of kBlockSize come to 375000000 bytes.
  const kv::DiskWriteResult result = kv::Disk_Write_Test(file, 75, kBlockSize);
  file.close();
  return kv::Disk_Result_Text(result);
}

QString Class_disk_mem_perf::DiskPerf2() {
  const QString path = Data_Folder() + QStringLiteral("/testperf.txt");
  // Opening with ReadWrite does not truncate, so without this removal the run would overwrite the
  // old file's bytes in place instead of growing a new file.
  if (QFile::exists(path)) Module_dependant::Kill_File(path);
  QFile file(path);
  // errno is cleared so that the message shows the error from this open, or 0 when the open failed
  // without setting it.
  errno = 0;
  if (!file.open(QIODevice::ReadWrite)) {
    const int error = errno;
    kv::MsgBox(QStringLiteral("Last error = ") + QString::number(error));
    return {};
  }
  const kv::DiskWriteResult result = kv::Disk_Write_Test(file, 10, kBlockSize);
  file.close();
  return kv::Disk_Result_Text(result);
}

namespace Module_Kavelund {
namespace {

const QString kStartup = QStringLiteral("Form_Kavelund_Full_Startup");
const QString kReportEnd = QStringLiteral("---Report");
// These are the crops the benchmark times, as width and height; the last is the full camera frame.
constexpr int32_t kSizes[5][2] = {{332, 880}, {332, 1080}, {440, 1080}, {660, 1080}, {1920, 1080}};

}  // namespace

void JPEG_bench_to_mess(const Jpeg_Timer_Maker& make_timer) {
  kv::Trap(kv::OfSub(QStringLiteral("JPEG_bench_to_mess"), kStartup), [&] {
    QStringList lines;
    lines << QStringLiteral("JPG compression benchmark at: ") +
                 Non_dependant::General_Date_Text(kv::SystemClock().Now());
    lines << QStringLiteral("Computer name = ") + g_Program.Computer_Name;
    lines << QStringLiteral("CPU info: ") + g_Program.CPU_Info + u' ';
    lines << QString();
    {
      // One benchmark object for every size, released with the report.
      const std::unique_ptr<Jpeg_Timer> timer = make_timer ? make_timer() : nullptr;
      // Raising here leaves the lambda before the report is stored, so g_Program.JPEG_Report keeps
      // what it held.
      if (!timer) vb::Raise(429, QStringLiteral("No JPEG benchmark in this build"));
      for (const auto& size : kSizes)
        lines << QString::number(size[0]) + u'*' + QString::number(size[1]) +
                     QStringLiteral(" =  ") +
                     QString::number(timer->Mean_Compression_ms(size[0], size[1])) +
                     QStringLiteral("ms");
    }
    // The end line begins with kReportEnd, which JPEG_BENCH_to_MSGBOX looks for to cut the
    // clipboard text.
    lines << QStringLiteral("---Report end---");
    g_Program.JPEG_Report = lines.join(QStringLiteral("\r\n"));
  });
}

QString JPEG_Report_Display_Text() {
  // The note is added to what is shown only: the stored report also becomes
  // the first comment of every new video file and must not grow.
  return g_Program.JPEG_Report +
         QStringLiteral(
             "\r\n\r\nThis data is also in the Clipboard!\r\n(To be pasted into report "
             "or mail...)");
}

void JPEG_BENCH_to_MSGBOX() {
  kv::Trap(kv::OfSub(QStringLiteral("JPEG_BENCH_to_MSGBOX"), kStartup), [] {
    // Without the end marker there is no report, and the call is refused with an invalid-call
    // error before the clipboard is touched.
    const qsizetype end = g_Program.JPEG_Report.indexOf(kReportEnd);
    if (end < 0)
      vb::Raise(vb::kInvalidCall, QStringLiteral("No JPEG benchmark report has been made"));
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
      clipboard->clear();
      // left(end) cuts just before "---Report end---", so the clipboard text ends with the CR LF
      // that came before that line.
      clipboard->setText(g_Program.JPEG_Report.left(end));
    }
    kv::MsgBox(JPEG_Report_Display_Text(), kv::vbOKOnly,
               QStringLiteral("Kavelund HDMI JPEG compression timings"));
  });
}

}  // namespace Module_Kavelund

namespace fso_functions {

QStringList fso_Youngest_files(const QString& folder) {
  QStringList out;
  kv::Trap(
      kv::OfModule(QStringLiteral("fso_Youngest_files"), QStringLiteral("fso_functions")), [&] {
        // An empty or missing folder leaves out empty, with no error.
        if (folder.isEmpty() || !Module_dependant::FolderExists(folder)) return;
        const QFileInfoList files =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
        if (files.isEmpty()) return;
        // found has one slot per file, so the listed entries fill the front and the rest stay
        // empty strings; the largest-first sort then moves those empty strings to the end.
        QStringList found(files.size());
        qsizetype next = 0;
        for (const QFileInfo& info : files) {
          if (Non_dependant::File_Suffix(info.fileName()) != QLatin1String("qd2")) continue;
          if (info.size() <= 1048576) continue;
          // The fixed-width timestamp in front makes character order match time order, so the sort
          // puts the newest first, and files from the same second are ordered by name.
          found[next++] =
              info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + info.fileName();
        }
        Module_Bubblesort::Bubble_Sort(found);
        out = found;
      });
  return out;
}

}  // namespace fso_functions
