#pragma once
// What a timing check of a recorded heat found, as the "QD3 File timing
// histogram" window shows it: the frame intervals counted per whole
// millisecond, and the report texts of the file and of the computer that
// wrote it. Whoever reads the heat fills it; the window only draws it.
#include <QString>
#include <array>
#include <cstdint>

namespace kv {

class Timing_Histogram {
 public:
  // Bins 1 to 100 ms; a longer interval counts in the last bin.
  static constexpr int kBins = 100;
  // The reference markers, in bins (ms).
  static constexpr std::array<int, 3> kMarkers = {20, 40, 80};

  // One frame interval in ms. An interval of 0 or less (a clock that stood
  // or went back) is counted apart, in no bin.
  void Add(int64_t delta_ms);
  void Clear() { *this = Timing_Histogram(); }

  // Count of bin 1..kBins; 0 for any other bin.
  int32_t Count(int bin) const;
  int32_t Largest() const { return largest_; }
  // The first bin with the largest count; 0 when nothing was counted.
  int Peak_Bin() const;
  int64_t Binned() const { return binned_; }
  int32_t Non_Positive() const { return non_positive_; }

 private:
  std::array<int32_t, kBins + 1> counts_{};
  int32_t largest_ = 0;
  int64_t binned_ = 0;
  int32_t non_positive_ = 0;
};

// The window's labels, as the check of a file fills them.
struct File_Timing_Report {
  QString file_name;     // the file's full path
  QString file_info;     // "<frames> frames, <w*h> pixels"
  QString cpu_info;      // the writing computer's name and CPU
  QString bitness;       // "CPU: <bits> OS:<bits>"
  QString capture_info;  // the header's capture information
  QString timing_diff;   // "Timing differences (High/low/last) = h/l/t"
  Timing_Histogram histogram;

  static QString File_Info_Text(int32_t frames, const QString& frame_size);
  static QString Bitness_Text(const QString& cpu_bits, const QString& os_bits);
  static QString Timing_Diff_Text(int64_t high, int64_t low, int64_t last);
};

}  // namespace kv
