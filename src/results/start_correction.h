#pragma once
// The start-time correction of the results window without its controls: the
// parts of a time shown in the four boxes, the unit steps, the bounded
// stepping and the corrected start time.
#include <QString>
#include <array>
#include <cstdint>

namespace Module_Kavelund {
// "h", "m", "s" or "t" (hundredths) of ms, days dropped; divisions truncate
// toward zero and remainders keep the sign of ms. Any other unit gives 0.
int16_t Get_Time_Component(const QString& unit, int32_t ms);
}  // namespace Module_Kavelund

namespace kvres {

// Hours, minutes, seconds and hundredths, each two digits, cut as every
// time of day is (Non_dependant::Time_Of_Day).
using Time_Boxes = std::array<QString, 4>;
Time_Boxes Boxes_Of(int32_t ms);

struct Correction_View {
  bool minus = false;  // "-" shown and the digits red; else blue without "-"
  Time_Boxes boxes;    // the correction's absolute value
};
Correction_View Show_Correction(int32_t correction);

// What one arrow step adds for the selected box (0 hours .. 3 hundredths);
// 0 with no box selected.
int32_t Unit_Step(int box);

// The largest correction either way: what the four boxes can show.
inline constexpr int32_t kMaxCorrection = 86399990;

// The correction after one step up or down. It stays within
// +-kMaxCorrection, and the corrected start stays within the day of the
// stored start (from midnight to the last hundredth before the next).
int32_t Step_Correction(int32_t correction, int32_t step, bool up, int32_t orig_start);

// Corrected_Start_Local_Time: no wrap at midnight.
int32_t Corrected_Start(int32_t orig_start, int32_t correction);
// The boxes of a start time of day as one text: "10:15:28.75".
QString Start_Time_Text(int32_t ms);

// What the heat label and the start-correction panel show once the heat's
// file is closed.
struct Cleared_Heat_View {
  QString heat_label;          // empty
  Correction_View correction;  // 0: no "-", "00" in every box
  int32_t orig_start = 0;
  int32_t corrected_start = 0;
  Time_Boxes original;  // every box "00"
  Time_Boxes corrected;
};
// Frm_results::Clear_Heat_Data without the window: the closed heat's
// correction becomes 0. Nothing is written to any file.
Cleared_Heat_View Clear_Heat_Data();

// The auto-repeat of a held arrow: the first step at the press, the next
// after 200, 150, 100 ms and then every 50 ms.
inline constexpr int32_t kFirstRepeatDelay = 200;
int32_t Next_Repeat_Delay(int32_t delay);

}  // namespace kvres
