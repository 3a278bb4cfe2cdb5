// Start times as the operator types them, and elapsed times against them.
#include "marathon/start_time.h"

#include <gtest/gtest.h>

namespace {

// Each typed text is trimmed and read as hours and minutes, with seconds optional; single digits
// are padded to two. An out-of-range field, a date, a lone number, four fields or letters all come
// back empty.
TEST(StartTime, TypedTextsAreKeptAsHoursMinutesSeconds) {
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {{"9:5", "09:05:00"},
               {"09:05:07", "09:05:07"},
               {" 23:59:59 ", "23:59:59"},
               {"0:0", "00:00:00"},
               {"abc", ""},
               {"", ""},
               {"9", ""},
               {"24:00", ""},
               {"10:60", ""},
               {"2024-03-05 10:00", ""},
               {"10:00:00:00", ""},
               {"10:5:7", "10:05:07"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(kvmar::Format_Start_Time(QString::fromLatin1(c.typed)), QString::fromLatin1(c.kept));
  }
}

TEST(StartTime, ElapsedTimeOfAPictureAgainstTheStart) {
  // 10:00:00 as milliseconds since midnight (36,000,000), the same scale as the picture times
  // added to it below.
  const int32_t ten = 10 * 3600 * 1000;
  // 303400 ms past the start is 5 min 3.4 s: a leading space marks a positive time, and hundredths
  // follow a comma; past an hour (3903400 ms) an hours field is added in front.
  EXPECT_EQ(kvmar::Elapsed_Text(QStringLiteral("10:00:00"), ten + 303400),
            QStringLiteral(" 05:03,40"));
  EXPECT_EQ(kvmar::Elapsed_Text(QStringLiteral("10:00:00"), ten + 3903400),
            QStringLiteral(" 1:05:03,40"));
  // A picture 5000 ms before the start gets a minus sign where the space would be.
  EXPECT_EQ(kvmar::Elapsed_Text(QStringLiteral("10:00:00"), ten - 5000),
            QStringLiteral("-00:05,00"));
  // A missing or unreadable start time gives no text at all.
  EXPECT_FALSE(kvmar::Elapsed_Text(QString(), ten));
  EXPECT_FALSE(kvmar::Elapsed_Text(QStringLiteral("soon"), ten));
}

}  // namespace
