#pragma once
// Small tools behind menu items: disk write speed, the JPEG compression
// report, the newest old-format files of a folder, and the sort they use.
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace kv {

// The outcome of one write-speed run.
struct DiskWriteResult {
  bool ok = false;
  int64_t bytes_written = 0;
  int64_t bytes_wanted = 0;
  int32_t elapsed_ms = 0;
  QString error;
};

// Writes `blocks` zero blocks of `block_size` bytes to the open device,
// timing only the writes (and the flush to the disk). A refused or short
// write ends the run as a failure.
DiskWriteResult Disk_Write_Test(QIODevice& device, int32_t blocks, int32_t block_size);
// "<rate> MBytes/sec" (one decimal, shortest form, the user's separator) for
// a run that wrote everything; a failure text otherwise. A run too fast for
// the millisecond clock counts as 1 ms.
QString Disk_Result_Text(const DiskWriteResult& result);

}  // namespace kv

class Class_disk_mem_perf {
 public:
  static constexpr int32_t kBlockSize = 5000000;
  // 75 blocks through a temporary file in the data folder, removed after.
  QString DiskPerf();
  // 10 blocks into "testperf.txt" in the data folder, left for the next run
  // to delete. Empty (after a message) when the file cannot be created.
  QString DiskPerf2();
};

namespace Module_Kavelund {
// One JPEG benchmark object: compresses a test picture of width x height ten
// times and gives the mean milliseconds of one compression. The capture
// layer has the real one.
class Jpeg_Timer {
 public:
  virtual ~Jpeg_Timer() = default;
  virtual int16_t Mean_Compression_ms(int32_t width, int32_t height) = 0;
};
using Jpeg_Timer_Maker = std::function<std::unique_ptr<Jpeg_Timer>()>;

// Times the JPEG compression at the capture crops with one timer object and
// keeps the report in g_Program.JPEG_Report. Without a maker the failure
// (error 429) is reported and no report is kept.
void JPEG_bench_to_mess(const Jpeg_Timer_Maker& make_timer);
// The report as shown: the stored report and the clipboard note.
QString JPEG_Report_Display_Text();
// Puts the report (without its end line) on the clipboard and shows it.
void JPEG_BENCH_to_MSGBOX();
}  // namespace Module_Kavelund

namespace Module_Bubblesort {
// Sorts in place, largest first (texts by character codes).
template <typename Array>
void Bubble_Sort(Array& values) {
  if (values.size() < 2) return;
  auto bound = static_cast<qsizetype>(values.size()) - 2;
  bool exchanged = true;
  while (exchanged && bound >= 0) {
    exchanged = false;
    for (qsizetype i = 0; i <= bound; ++i) {
      if (values[i] < values[i + 1]) {
        std::swap(values[i], values[i + 1]);
        exchanged = true;
      }
    }
    --bound;
  }
}
}  // namespace Module_Bubblesort

namespace fso_functions {
// One element per file of the folder: for each "qd2" file over 1 MiB its
// modification time "yyyy-mm-dd hh:mm:ss" followed by its name, the rest
// empty; newest first, empty elements last. Empty for a missing folder.
QStringList fso_Youngest_files(const QString& folder);
}  // namespace fso_functions

namespace Module_callback {
inline void Empty_Callback() {}
}  // namespace Module_callback
