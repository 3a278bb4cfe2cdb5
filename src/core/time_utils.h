#pragma once
// Millisecond clocks, time texts, waits and key probes.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

namespace Non_dependant {

inline constexpr int32_t kDayMs = 86400000;

int32_t Get_Time_ms();
int32_t Local_Mill_Time();
// A duration (a race time, a difference, an uptime) rounded to hundredths,
// halves to even: "mm:ss,hh" with hours in front when there are any; a sign
// column unless compact.
QString Display_Mill_Time(int32_t ms, bool compact);

// A time of day, ms since local midnight, in its parts. The parts are cut,
// never rounded up: a time of day shows the hundredth (or second) that has
// begun, so it never passes into the next second, minute or day, and a start
// shown is never later than the start stored. A value outside the day is
// taken into it (a negative one counts back from midnight).
struct Day_Time {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};
Day_Time Time_Of_Day(int32_t ms);
// The time of day as every window shows it: "h:mm:ss,hh", or "h:mm:ss" to
// the second.
QString Display_Time_Of_Day(int32_t ms, bool hundredths = true);
QString Tick_Count_Text();
QString Now_Text();   // "yyyy-mm-dd hh:nn:ss"
QString Date_Text();  // "YYYY-MM-DD"
QString Time_Text();  // "HH:MM:SS"
// The locale's short date, a space and the long time (no time at exactly midnight).
QString General_Date_Text(const QDateTime& when);

// Waits ms milliseconds; pump true lets window events run meanwhile.
void Do_Sleep(int32_t ms, bool pump);
void Flush_DV_events();

bool Key_Down(int16_t vk);
bool F1_Down();
bool Ctrl_Down();
bool F6_Down();
bool Alt_Down();
bool F_Key_Down();
bool Shift_Down();
int16_t First_Key_Down();
// Keeps the screen saver and power saving off (installed by the desktop layer).
void Press_Shift();
void Set_Press_Shift_Hook(std::function<void()> hook);

}  // namespace Non_dependant
