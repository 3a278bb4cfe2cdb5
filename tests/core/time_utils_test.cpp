/*
 * Tests the time texts and clock-based helpers against a fake clock and fake key state: race
 * times, times of day, uptime, sleeping across counter wraps, the texts of now, and key probes.
 * Race times are rounded to hundredths while times of day are cut, and both are taken into a
 * single day.
 */
#include "core/time_utils.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace {

TEST(DisplayMillTime, Examples) {
  struct Case {
    // The race time in milliseconds, signed.
    int32_t ms;
    // Full form: a leading space or minus, two-digit minutes, and an hours field without a leading
    // zero once the time reaches an hour.
    const char* full;
    // Compact form: the same time with leading zero fields dropped, so 5230 ms is "5,23" and 65230
    // is "1:05,23".
    const char* compact;
  } cases[] = {
      {5230, " 00:05,23", "5,23"},
      {65230, " 01:05,23", "1:05,23"},
      {10500, " 00:10,50", "10,50"},
      {3723000, " 1:02:03,00", "1:02:03,00"},
      {-5230, "-00:05,23", "-5,23"},
      {0, " 00:00,00", "0,00"},
      {86400000, " 00:00,00", "0,00"},
      {90000000, " 1:00:00,00", "1:00:00,00"},
      {36000000, " 10:00:00,00", "10:00:00,00"},
      // Hundredths round half to even.
      {5, " 00:00,00", "0,00"},
      {15, " 00:00,02", "0,02"},
      {25, " 00:00,02", "0,02"},
      {35, " 00:00,04", "0,04"},
      {345, " 00:00,34", "0,34"},
      {355, " 00:00,36", "0,36"},
      // 995..999 ms carry into the seconds, never a three-digit field.
      {65996, " 01:06,00", "1:06,00"},
      {59995, " 01:00,00", "1:00,00"},
      {3599999, " 1:00:00,00", "1:00:00,00"},
      {86399999, " 00:00,00", "0,00"},
  };
  // Rounding happens before the split into fields, so 59995 carries into the minute and 86399999
  // rounds to a full day, which wraps to zero. A full day wraps too, so 90000000 ms, 25 hours,
  // shows as 1 hour.
  for (const auto& c : cases) {
    EXPECT_EQ(Non_dependant::Display_Mill_Time(c.ms, false), QString::fromLatin1(c.full)) << c.ms;
    EXPECT_EQ(Non_dependant::Display_Mill_Time(c.ms, true), QString::fromLatin1(c.compact)) << c.ms;
  }
  // The most negative value has no 32-bit absolute value; it is shown, not refused.
  EXPECT_TRUE(Non_dependant::Display_Mill_Time(INT32_MIN, false).startsWith(u'-'));
}

// A time of day shows the hundredth (or second) it falls in: never rounded
// up into the next second, minute or day, where a race time rounds.
TEST(TimeOfDay, CutToTheHundredthItFallsIn) {
  struct Case {
    int32_t ms;
    // The hundredths form, used when the second argument is left out.
    const char* hundredths;
    // Whole seconds, when false is passed.
    const char* seconds;
  } cases[] = {
      {3 * 3600000 + 8 * 60000 + 24975, "3:08:24,97", "3:08:24"},
      {9 * 3600000 + 59 * 60000 + 59996, "9:59:59,99", "9:59:59"},
      {36930250, "10:15:30,25", "10:15:30"},
      {0, "0:00:00,00", "0:00:00"},
      {65996, "0:01:05,99", "0:01:05"},
      {86399999, "23:59:59,99", "23:59:59"},
      // Outside the day: taken into it.
      {86400000 + 1234, "0:00:01,23", "0:00:01"},
      {-50, "23:59:59,95", "23:59:59"},
  };
  // 24975 ms past the minute shows ,97 and 59996 shows ,99: the extra milliseconds are cut. -50 is
  // taken back from midnight into the day before.
  for (const Case& c : cases) {
    EXPECT_EQ(Non_dependant::Display_Time_Of_Day(c.ms), QString::fromLatin1(c.hundredths)) << c.ms;
    EXPECT_EQ(Non_dependant::Display_Time_Of_Day(c.ms, false), QString::fromLatin1(c.seconds))
        << c.ms;
  }
}

TEST(DisplayMillTime, UptimePast24DaysShowsMinus) {
  kvtest::FakeClock clock;
  // An uptime of 2^31 ms, about 24.8 days, no longer fits a signed 32-bit count, so it is shown
  // negative.
  clock.uptime = 0x80000000u;
  EXPECT_TRUE(Non_dependant::Tick_Count_Text().startsWith(u'-'));
}

TEST(DoSleep, WaitsAcrossTheTickWrap) {
  kvtest::FakeClock clock;
  // Starts just before the signed wrap, just before the unsigned wrap and at an ordinary value;
  // each wait must still reach the asked time and stay under 120 ms in all.
  for (uint32_t start : {0x7FFFFFF0u, 0xFFFFFFF0u, 1000u}) {
    clock.tick = start;
    clock.slept = 0;
    Non_dependant::Do_Sleep(100, false);
    EXPECT_GE(clock.slept, 100) << start;
    EXPECT_LT(clock.slept, 120) << start;
    clock.slept = 0;
    Non_dependant::Do_Sleep(50, true);
    EXPECT_GE(clock.slept, 50) << start;
  }
  clock.slept = 0;
  // Zero and negative waits return without sleeping.
  Non_dependant::Do_Sleep(0, true);
  Non_dependant::Do_Sleep(-5, false);
  EXPECT_EQ(clock.slept, 0);
}

TEST(TimeTexts, FormsOfNowAndMidnight) {
  kvtest::FakeClock clock;
  clock.now = QDateTime(QDate(2020, 8, 18), QTime(15, 38, 49, 250));
  EXPECT_EQ(Non_dependant::Now_Text(), QStringLiteral("2020-08-18 15:38:49"));
  EXPECT_EQ(Non_dependant::Date_Text(), QStringLiteral("2020-08-18"));
  EXPECT_EQ(Non_dependant::Time_Text(), QStringLiteral("15:38:49"));
  // Milliseconds since midnight, including the 250 ms of the fake time.
  EXPECT_EQ(Non_dependant::Local_Mill_Time(), 15 * 3600000 + 38 * 60000 + 49250);
  // The general form follows the locale, so only the minutes and seconds are checked.
  const QString general = Non_dependant::General_Date_Text(clock.now);
  EXPECT_TRUE(general.contains(QStringLiteral("38:49"))) << general.toStdString();
  // At exactly midnight only the date is shown.
  EXPECT_FALSE(
      Non_dependant::General_Date_Text(QDateTime(QDate(2020, 8, 18), QTime(0, 0))).contains(u':'));
}

TEST(KeyProbes, FirstKeyDownReportsTheLowestCode) {
  kvtest::FakeKeys keys;
  // No key down gives 0.
  EXPECT_EQ(Non_dependant::First_Key_Down(), 0);
  keys.down = {65, 16};
  // With 65 and 16 both down, the lower code wins.
  EXPECT_EQ(Non_dependant::First_Key_Down(), 16);
  keys.down = {200};
  // Code 200 is not among the probed keys, so it reads as none.
  EXPECT_EQ(Non_dependant::First_Key_Down(), 0);
  keys.down = {17, 70, 117};
  // 17, the Ctrl code, makes Ctrl_Down true; Alt is not among the keys down.
  EXPECT_TRUE(Non_dependant::Ctrl_Down());
  EXPECT_TRUE(Non_dependant::F_Key_Down());
  EXPECT_TRUE(Non_dependant::F6_Down());
  EXPECT_FALSE(Non_dependant::Alt_Down());
}

}  // namespace
