/*
 * Reads the system clock and key state through the platform layer and turns millisecond counts
 * into texts. Durations go through Display_Mill_Time, which rounds to hundredths. Times of day go
 * through Time_Of_Day, which cuts, and Display_Time_Of_Day builds on it, while Tick_Count_Text
 * builds on Display_Mill_Time. Waits poll the tick counter and can let Qt events run meanwhile.
 * Press_Shift only calls the hook given to Set_Press_Shift_Hook and does nothing until one is set.
 */
#include "core/time_utils.h"

#include <QCoreApplication>
#include <QLocale>
#include <cstdlib>

#include "core/vb.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"
#include "platform/key_state.h"

namespace Non_dependant {
namespace {
// Empty until Set_Press_Shift_Hook stores a hook; Press_Shift tests it before calling.
std::function<void()> g_press_shift;

// Zero-pads to at least two digits: 5 gives "05", while 123 stays "123".
QString Two(int64_t v) {
  return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
}  // namespace

int32_t Get_Time_ms() {
  return static_cast<int32_t>(kv::SystemClock().TickMs());
}

// Milliseconds since local midnight, from the wall clock rather than the tick counter, in the
// range 0..86399999.
int32_t Local_Mill_Time() {
  const QTime t = kv::SystemClock().Now().time();
  return t.hour() * 3600000 + t.minute() * 60000 + t.second() * 1000 + t.msec();
}

QString Display_Mill_Time(int32_t ms, bool compact) {
  // The sign is kept apart and the magnitude is taken into one day, so 90000000 ms shows as
  // 3600000 ms would, "1:00:00,00".
  const bool negative = ms < 0;
  int64_t value = std::llabs(static_cast<int64_t>(ms)) % 86400000;
  // Rounding the whole value to hundredths equals rounding the millisecond
  // rest (the whole-second part is an even number of hundredths), and carries
  // 995..999 ms into the seconds instead of showing a three-digit field.
  int64_t cs = static_cast<int64_t>(vb::RoundHalfEven(static_cast<double>(value) / 10.0)) % 8640000;
  // Example: 3725994 ms rounds to 372599 hundredths, which gives 1 hour, 2 minutes, 5 seconds and
  // 99 hundredths, so "1:02:05,99".
  const int64_t hours = cs / 360000;
  cs %= 360000;
  const int64_t minutes = cs / 6000;
  cs %= 6000;
  const int64_t seconds = cs / 100;
  cs %= 100;
  QString text;
  if (hours > 0) text = QString::number(hours) + u':';
  text += Two(minutes) + u':' + Two(seconds) + u',' + Two(cs);
  // Non-compact output starts with a sign column, a blank for zero and positive values, so texts
  // line up under each other.
  if (!compact) return (negative ? QStringLiteral("-") : QStringLiteral(" ")) + text;
  while (text.size() >= 5 && (text[0] == u'0' || text[0] == u':')) text.remove(0, 1);
  return negative ? u'-' + text : text;
}

Day_Time Time_Of_Day(int32_t ms) {
  // The C++ % keeps the sign of the dividend, so a negative rest is moved up by one day: -1000 ms
  // becomes 86399000, which shows as 23:59:59,00.
  int64_t rest = static_cast<int64_t>(ms) % kDayMs;
  if (rest < 0) rest += kDayMs;
  Day_Time t;
  t.hours = static_cast<int>(rest / 3600000);
  t.minutes = static_cast<int>(rest / 60000 % 60);
  t.seconds = static_cast<int>(rest / 1000 % 60);
  // Milliseconds are cut to hundredths, so 999 ms gives 99 and never carries.
  t.hundredths = static_cast<int>(rest % 1000 / 10);
  return t;
}

QString Display_Time_Of_Day(int32_t ms, bool hundredths) {
  const Day_Time t = Time_Of_Day(ms);
  QString text = QString::number(t.hours) + u':' + Two(t.minutes) + u':' + Two(t.seconds);
  if (hundredths) text += u',' + Two(t.hundredths);
  return text;
}

QString Tick_Count_Text() {
  return Display_Mill_Time(static_cast<int32_t>(kv::SystemClock().UptimeMs()), false);
}

QString Now_Text() {
  return kv::SystemClock().Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
QString Date_Text() {
  return kv::SystemClock().Now().toString(QStringLiteral("yyyy-MM-dd"));
}
QString Time_Text() {
  return kv::SystemClock().Now().toString(QStringLiteral("HH:mm:ss"));
}

QString General_Date_Text(const QDateTime& when) {
  const QLocale locale = QLocale::system();
  QString date = locale.toString(when.date(), QLocale::ShortFormat);
  // At exactly midnight only the date is returned.
  if (when.time() == QTime(0, 0)) return date;
  // The long time format without a time-zone name.
  QString fmt = locale.timeFormat(QLocale::LongFormat);
  // Removes every 't' letter from the format and then trims the blanks this leaves at the ends.
  fmt.remove(QLatin1Char('t'));
  fmt = fmt.trimmed();
  return date + u' ' + when.time().toString(fmt);
}

void Do_Sleep(int32_t ms, bool pump) {
  kv::Clock& clock = kv::SystemClock();
  const uint32_t start = clock.TickMs();
  for (;;) {
    // Wrap-safe: the elapsed time is a difference of ticks, never a sum.
    const int32_t elapsed = kv::TickDiff(clock.TickMs(), start);
    // A zero or negative ms returns on the first check without sleeping.
    if (elapsed >= ms) return;
    // Pumping sleeps 3 ms between rounds of events; otherwise the wait polls every 10 ms, so it
    // can overrun ms by about one step.
    if (pump) {
      if (QCoreApplication::instance()) QCoreApplication::processEvents();
      clock.SleepMs(3);
    } else {
      clock.SleepMs(10);
    }
  }
}

// About one second in all: ten rounds of a 100 ms sleep, each followed by handling pending events
// when an application exists.
void Flush_DV_events() {
  for (int i = 0; i < 10; ++i) {
    kv::SystemClock().SleepMs(100);
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
  }
}

bool Key_Down(int16_t vk) {
  return kv::Keys().IsDown(vk);
}
bool F1_Down() {
  return Key_Down(112);
}
bool Ctrl_Down() {
  return Key_Down(17);
}
bool F6_Down() {
  return Key_Down(117);
}
bool Alt_Down() {
  return Key_Down(18);
}
bool F_Key_Down() {
  return Key_Down(70);
}
bool Shift_Down() {
  return Key_Down(16);
}

// Scans codes 1 to 128 and returns the lowest one held down, or 0 when none is.
int16_t First_Key_Down() {
  for (int16_t vk = 1; vk <= 128; ++vk)
    if (Key_Down(vk)) return vk;
  return 0;
}

void Set_Press_Shift_Hook(std::function<void()> hook) {
  g_press_shift = std::move(hook);
}
void Press_Shift() {
  if (g_press_shift) g_press_shift();
}
}  // namespace Non_dependant
