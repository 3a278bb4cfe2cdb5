/*
 * Holds the arithmetic behind the start-correction panel: splitting milliseconds into the four
 * two-digit boxes, the step each box selects, the bounded stepping, the corrected start and the
 * arrow repeat delays. Only Clear_Heat_Data touches shared state, zeroing g_Results_State's
 * correction.
 */
#include "results/start_correction.h"

#include <algorithm>
#include <cmath>

#include "core/time_utils.h"
#include "results/results_state.h"

namespace Module_Kavelund {

int16_t Get_Time_Component(const QString& unit, int32_t ms) {
  // Days are dropped first; 3723450 ms gives h 1, m 2, s 3 and t 45.
  const int32_t r = ms % 86400000;
  if (unit == QLatin1String("h")) return static_cast<int16_t>(r / 3600000);
  if (unit == QLatin1String("m")) return static_cast<int16_t>((r % 3600000) / 60000);
  if (unit == QLatin1String("s")) return static_cast<int16_t>((r % 60000) / 1000);
  // The hundredths come from the leftover milliseconds divided by 10: 450 ms gives 45.
  if (unit == QLatin1String("t")) return static_cast<int16_t>(std::floor((r % 1000) / 10.0));
  return 0;
}

}  // namespace Module_Kavelund

namespace kvres {
namespace {

QString Two_Digits(int v) {
  return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

}  // namespace

Time_Boxes Boxes_Of(int32_t ms) {
  const Non_dependant::Day_Time t = Non_dependant::Time_Of_Day(ms);
  return {Two_Digits(t.hours), Two_Digits(t.minutes), Two_Digits(t.seconds),
          Two_Digits(t.hundredths)};
}

Correction_View Show_Correction(int32_t correction) {
  Correction_View view;
  view.minus = correction < 0;
  view.boxes = Boxes_Of(view.minus ? -correction : correction);
  return view;
}

int32_t Unit_Step(int box) {
  // Box 2 (seconds) steps by 1000 ms; an index of -1 or 4 gives 0, and with 0 Step_Correction
  // changes nothing.
  constexpr int32_t steps[] = {3600000, 60000, 1000, 10};
  return box >= 0 && box < 4 ? steps[box] : 0;
}

int32_t Step_Correction(int32_t correction, int32_t step, bool up, int32_t orig_start) {
  if (step == 0) return correction;
  int64_t lo = -kMaxCorrection, hi = kMaxCorrection;
  // With a stored start of 36000000 (10:00), the bounds become -36000000 and 50399990; a
  // correction of 50000000 stepped up an hour is then clamped to 50399990, a corrected start of
  // 23:59:59.99.
  if (orig_start >= 0 && orig_start <= kMaxCorrection) {
    lo = std::max<int64_t>(lo, -int64_t(orig_start));
    hi = std::min<int64_t>(hi, int64_t(kMaxCorrection) - orig_start);
  }
  // The sum is taken in 64 bits, so a step past the int32 range is clamped rather than wrapped.
  const int64_t next = int64_t(correction) + (up ? step : -int64_t(step));
  return static_cast<int32_t>(std::clamp(next, lo, hi));
}

int32_t Corrected_Start(int32_t orig_start, int32_t correction) {
  // The start plus the correction is clamped to the int32 range, with no wrap at midnight.
  return static_cast<int32_t>(
      std::clamp<int64_t>(int64_t(orig_start) + correction, INT32_MIN, INT32_MAX));
}

QString Start_Time_Text(int32_t ms) {
  const Time_Boxes b = Boxes_Of(ms);
  return b[0] + u':' + b[1] + u':' + b[2] + u'.' + b[3];
}

Cleared_Heat_View Clear_Heat_Data() {
  g_Results_State.Heat_Start_Correction = 0;
  Cleared_Heat_View view;
  view.correction = Show_Correction(0);
  // orig_start stays at its default 0, so the corrected start is 0 and every box shows "00".
  view.corrected_start = Corrected_Start(view.orig_start, 0);
  view.original = Boxes_Of(view.orig_start);
  view.corrected = Boxes_Of(view.corrected_start);
  return view;
}

int32_t Next_Repeat_Delay(int32_t delay) {
  // Starting at 200 ms, the delays run 150, 100, then 50 for the rest of the hold.
  return std::max(delay - 50, 50);
}

}  // namespace kvres
