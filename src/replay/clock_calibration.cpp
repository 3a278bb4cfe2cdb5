/*
 * Measures the cycle counter against the millisecond tick clock and formats counts as fixed point
 * in units of 10000. The counter is kv::Cycle_Count when none is given. Start must come before
 * Cycles_Per_Second.
 */
#include "replay/clock_calibration.h"

#include "core/vb.h"
#include "platform/clock.h"
#include "platform/cycle_counter.h"

Clock_Calibration::Clock_Calibration(Counter counter)
    : counter_(counter ? std::move(counter) : Counter(&kv::Cycle_Count)) {}

QString Clock_Calibration::Scaled_Text(int64_t raw) {
  // Fixed point with four decimals, trailing zeros dropped.
  const bool negative = raw < 0;
  // Negating in unsigned arithmetic also covers the most negative count. For example, -1234500
  // gives "-123.45".
  const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
  QString text = QString::number(magnitude / 10000);
  QString decimals = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
  while (decimals.endsWith(u'0')) decimals.chop(1);
  if (!decimals.isEmpty()) text += u'.' + decimals;
  return negative ? u'-' + text : text;
}

void Clock_Calibration::Start() {
  start_count_ = counter_();
  start_tick_ = kv::SystemClock().TickMs();
}

QString Clock_Calibration::Cycles_Per_Second() const {
  const double cycles = double(counter_() - start_count_) / 10000.0;
  // Seconds are rounded half to even, so 0.5 s gives 0 and an empty result, while 1.5 s gives 2.
  const double seconds =
      vb::RoundHalfEven(kv::TickDiff(kv::SystemClock().TickMs(), start_tick_) / 1000.0);
  if (seconds == 0) return {};
  return QString::number(cycles / seconds, 'g', 15);
}

QString Clock_Calibration::Count_Text() const {
  return Scaled_Text(counter_());
}
