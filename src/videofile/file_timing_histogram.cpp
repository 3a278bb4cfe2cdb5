/*
 * Counts frame intervals into per-millisecond bins and builds the report texts; Add raises the
 * largest count as it goes, so Peak_Bin only searches for the first bin that reaches it.
 */
#include "videofile/file_timing_histogram.h"

namespace kv {

void Timing_Histogram::Add(int64_t delta_ms) {
  if (delta_ms <= 0) {
    ++non_positive_;
    return;
  }
  // The bin index is the interval in ms and index 0 stays unused; 250 ms lands in bin 100.
  const int bin = delta_ms > kBins ? kBins : static_cast<int>(delta_ms);
  int32_t& count = counts_[static_cast<size_t>(bin)];
  ++count;
  ++binned_;
  if (count > largest_) largest_ = count;
}

int32_t Timing_Histogram::Count(int bin) const {
  return bin >= 1 && bin <= kBins ? counts_[static_cast<size_t>(bin)] : 0;
}

int Timing_Histogram::Peak_Bin() const {
  if (largest_ == 0) return 0;
  // Scans upward, so a tie goes to the shortest interval.
  for (int bin = 1; bin <= kBins; ++bin)
    if (counts_[static_cast<size_t>(bin)] == largest_) return bin;
  return 0;
}

QString File_Timing_Report::File_Info_Text(int32_t frames, const QString& frame_size) {
  return QString::number(frames) + QStringLiteral(" frames, ") + frame_size +
         QStringLiteral(" pixels");
}

QString File_Timing_Report::Bitness_Text(const QString& cpu_bits, const QString& os_bits) {
  return QStringLiteral("CPU: ") + cpu_bits + QStringLiteral(" OS:") + os_bits;
}

QString File_Timing_Report::Timing_Diff_Text(int64_t high, int64_t low, int64_t last) {
  // Values 45, 12 and 20 give "Timing differences (High/low/last) = 45/12/20".
  return QStringLiteral("Timing differences (High/low/last) = %1/%2/%3")
      .arg(high)
      .arg(low)
      .arg(last);
}

}  // namespace kv
