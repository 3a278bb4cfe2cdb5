// The start correction's arithmetic: the parts of a time, the shown
// correction, the corrected start and the bounded steps.
#include "results/start_correction.h"

#include <gtest/gtest.h>

#include "core/time_utils.h"
#include "results/results_state.h"

using Module_Kavelund::Get_Time_Component;

// 45296789 ms is 12 h 34 min 56.789 s, so "t" gives 78 because the hundredths are cut, not
// rounded. A day plus 3661000 gives 1 for each unit, so hours wrap at a day. Negative input gives
// negative parts. Units are case-sensitive, and an unknown unit such as "H" gives 0.
TEST(TimeComponent, SplitsLikeTheBoxes) {
  struct Case {
    int32_t ms;
    const char* unit;
    int16_t part;
  } cases[] = {
      {45296789, "h", 12},
      {45296789, "m", 34},
      {45296789, "s", 56},
      {45296789, "t", 78},
      {86400000 + 3661000, "h", 1},
      {86400000 + 3661000, "m", 1},
      {86400000 + 3661000, "s", 1},
      {-1234, "s", -1},
      {-1234, "t", -24},
      {45296789, "H", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Get_Time_Component(QLatin1String(c.unit), c.ms), c.part) << c.ms << c.unit;
}

TEST(StartCorrection, ShowsSignAndCorrectedStart) {
  // -1500 ms shows as the minus flag plus boxes for 1.50 s. The boxes never carry a sign
  // themselves.
  const kvres::Correction_View negative = kvres::Show_Correction(-1500);
  EXPECT_TRUE(negative.minus);
  EXPECT_EQ(negative.boxes, (kvres::Time_Boxes{"00", "00", "01", "50"}));
  const kvres::Correction_View zero = kvres::Show_Correction(0);
  EXPECT_FALSE(zero.minus);
  EXPECT_EQ(zero.boxes, (kvres::Time_Boxes{"00", "00", "00", "00"}));

  // 10 h 15 min 30.25 s in ms is 36930250. Corrected by -1500 it becomes 10:15:28.75.
  const int32_t start = 10 * 3600000 + 15 * 60000 + 30250;
  EXPECT_EQ(kvres::Start_Time_Text(kvres::Corrected_Start(start, -1500)), "10:15:28.75");
  EXPECT_EQ(kvres::Start_Time_Text(start), "10:15:30.25");
}

// The boxes show a start as every window does, cut to its hundredth, so a
// correction of whole hundredths moves the corrected boxes by just as many,
// and the last hundredth of the day stays in it.
TEST(StartCorrection, BoxesShowTheStartCutAndCorrectionsAddUp) {
  struct Case {
    int32_t start;
    int32_t correction;
    kvres::Time_Boxes original, corrected;
  } cases[] = {
      {3 * 3600000 + 8 * 60000 + 24975, 10, {"03", "08", "24", "97"}, {"03", "08", "24", "98"}},
      {3 * 3600000 + 8 * 60000 + 24975, -990, {"03", "08", "24", "97"}, {"03", "08", "23", "98"}},
      {9 * 3600000 + 59 * 60000 + 59996, 0, {"09", "59", "59", "99"}, {"09", "59", "59", "99"}},
      {kvres::kMaxCorrection + 9, -10, {"23", "59", "59", "99"}, {"23", "59", "59", "98"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(kvres::Boxes_Of(c.start), c.original);
    const kvres::Time_Boxes shown = kvres::Boxes_Of(c.start);
    // Rebuilding the text as hour without a leading zero, colons, and a comma before the
    // hundredths ties the boxes to Display_Time_Of_Day's format.
    EXPECT_EQ(
        QString::number(shown[0].toInt()) + u':' + shown[1] + u':' + shown[2] + u',' + shown[3],
        Non_dependant::Display_Time_Of_Day(c.start));
    EXPECT_EQ(kvres::Boxes_Of(kvres::Corrected_Start(c.start, c.correction)), c.corrected);
  }
}

TEST(StartCorrection, StepsByTheSelectedUnitWithinBounds) {
  // Unit indices 0 to 3 step by an hour, a minute, a second and a hundredth. Any other index, such
  // as -1 for no unit, gives a step of 0, so the correction is left unchanged.
  EXPECT_EQ(kvres::Unit_Step(0), 3600000);
  EXPECT_EQ(kvres::Unit_Step(1), 60000);
  EXPECT_EQ(kvres::Unit_Step(2), 1000);
  EXPECT_EQ(kvres::Unit_Step(3), 10);
  EXPECT_EQ(kvres::Unit_Step(-1), 0);

  const int32_t start = 10 * 3600000;
  struct Case {
    const char* what;
    int32_t correction;
    int32_t step;
    bool up;
    int32_t after;
  } cases[] = {
      {"seconds up", 0, 1000, true, 1000},
      {"hundredths down", 0, 10, false, -10},
      {"no unit selected", 2500, 0, true, 2500},
      {"not before midnight", -start + 500, 1000, false, -start},
      {"not into the next day", kvres::kMaxCorrection - start - 5, 3600000, true,
       kvres::kMaxCorrection - start},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kvres::Step_Correction(c.correction, c.step, c.up, start), c.after) << c.what;
  // Held at a bound, further steps stay there.
  int32_t held = 0;
  // Thirty hour steps from a 10 h start go past the upper bound. The bound saturates rather than
  // wrapping.
  for (int i = 0; i < 30; ++i) held = kvres::Step_Correction(held, 3600000, true, start);
  EXPECT_EQ(held, kvres::kMaxCorrection - start);
}

TEST(StartCorrection, RepeatQuickensToEveryFiftyMs) {
  std::vector<int32_t> delays{kvres::kFirstRepeatDelay};
  for (int i = 0; i < 4; ++i) delays.push_back(kvres::Next_Repeat_Delay(delays.back()));
  // Each delay is 50 ms shorter than the one before, and the delay stops falling at 50.
  EXPECT_EQ(delays, (std::vector<int32_t>{200, 150, 100, 50, 50}));
}

TEST(StartCorrection, ClosedHeatShowsZerosAndForgetsItsCorrection) {
  // The global correction is set to non-zero first so that the reset done by Clear_Heat_Data can
  // be seen.
  g_Results_State.Heat_Start_Correction = -1500;
  const kvres::Cleared_Heat_View view = kvres::Clear_Heat_Data();
  EXPECT_EQ(g_Results_State.Heat_Start_Correction, 0);
  EXPECT_TRUE(view.heat_label.isEmpty());
  EXPECT_FALSE(view.correction.minus);
  const kvres::Time_Boxes zeros{"00", "00", "00", "00"};
  EXPECT_EQ(view.correction.boxes, zeros);
  EXPECT_EQ(view.original, zeros);
  EXPECT_EQ(view.corrected, zeros);
}
