#pragma once
// The clock calibration: the processor's cycle counter measured against the
// millisecond clock. Counts are shown as the raw count divided by 10000,
// with up to four decimals.
#include <QString>
#include <cstdint>
#include <functional>

class Clock_Calibration {
 public:
  using Counter = std::function<int64_t()>;
  explicit Clock_Calibration(Counter counter = {});

  // The scaled count as text: "123456.789" for a raw count of 1234567890.
  static QString Scaled_Text(int64_t raw);

  // The measurement begins now.
  void Start();
  // The scaled count per second since Start, as text; empty while less than
  // half a second has passed (whole seconds, halves to even).
  QString Cycles_Per_Second() const;
  // The scaled count now.
  QString Count_Text() const;

 private:
  Counter counter_;
  int64_t start_count_ = 0;
  uint32_t start_tick_ = 0;
};
