// Places: the time sort of the active heat and the rows filled from it.
#include "results/places.h"

#include <gtest/gtest.h>

#include <vector>

#include "imaging/lane_settings.h"

using kvres::Active_Heat;
namespace Code = Lane_Result_Code;

namespace {

// The active heat as a copy leaves it: lane order, then the given records
// in place of their lanes; every other lane without a result.
Active_Heat Heat(std::initializer_list<LaneResult> results) {
  // Slots 1 to 16 hold lanes 0 to 15, so slot index is lane plus one; slot 0 is value-initialized
  // and never read by these helpers.
  Active_Heat heat{};
  // Every lane starts as kNoTime with zero click and zero last field, so lanes not passed in sort
  // as having no result.
  for (int16_t lane = 0; lane < 16; ++lane) heat[size_t(lane) + 1] = {lane, Code::kNoTime, 0, 0};
  // A record is put in its lane's slot, not in argument order, so a later record for the same lane
  // overwrites an earlier one.
  for (const LaneResult& r : results) heat[size_t(r.lane) + 1] = r;
  return heat;
}

// Reads the lanes of places 1 to count, skipping slot 0; lanes past count are not checked.
std::vector<int> Lanes_In_Order(const Active_Heat& heat, size_t count) {
  std::vector<int> lanes;
  for (size_t i = 1; i <= count; ++i) lanes.push_back(heat[i].lane);
  return lanes;
}

}  // namespace

// The dead heat is broken by the earlier click (800 before 900); among codes, the order DSQ, DNS,
// DNF is fixed; a negative time such as -500 ranks ahead of 70000, and a click of 0xFFFFFF00 ranks
// ahead of 0x00000100 because the tick counter wrapped between them.
TEST(PlaceSort, OrdersTimesThenClicksThenKeepsOrder) {
  struct Case {
    const char* what;
    Active_Heat heat;
    std::vector<int> lanes;
  } cases[] = {
      {"dead heat: lane 5 attached first is listed above lane 2",
       Heat({{2, 61000, 900, 0}, {5, 61000, 800, 0}, {1, 62000, 100, 0}}),
       {5, 2, 1}},
      {"equal times and equal clicks keep lane order",
       Heat({{4, 61000, 0, 0}, {2, 61000, 0, 0}}),
       {2, 4}},
      {"codes after times as DSQ, DNS, DNF, then no results",
       Heat({{1, Code::kDidNotFinish, 1, 0},
             {2, Code::kDidNotStart, 2, 0},
             {3, Code::kDisqualified, 3, 0},
             {6, 70000, 4, 0},
             {7, -500, 5, 0}}),
       {7, 6, 3, 2, 1, 0}},
      {"a click just after the tick's wrap ranks behind one just before it",
       Heat({{3, 61000, 0x00000100u, 0}, {8, 61000, 0xFFFFFF00u, 0}}),
       {8, 3}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sorts the slots in place; only the leading places named in the case are compared.
    kvres::Sort_By_Time(c.heat);
    EXPECT_EQ(Lanes_In_Order(c.heat, c.lanes.size()), c.lanes);
  }
}

// Times are milliseconds shown to hundredths: 61000 is " 01:01,00" and 123500 is " 02:03,50", and
// the second row's difference is 123500 - 61000 = 62500, shown as "+1:02,50".
TEST(FillResults, ListsPlacesTimesDifferencesAndCodes) {
  Active_Heat heat = Heat({{1, 61000, 1, 10},
                           {3, 123500, 2, 20},
                           {4, Code::kDisqualified, 3, 0},
                           {2, Code::kDidNotStart, 4, 0}});
  kvres::Sort_By_Time(heat);
  const kvres::Result_List list = kvres::Fill_Results(heat, 0, QStringLiteral("12"));
  struct Row {
    const char* rank;
    const char* lane;
    const char* time;
    const char* delta;
  } expected[] = {
      {"1", "1", " 01:01,00", "+0,00"},
      {"2", "3", " 02:03,50", "+1:02,50"},
      {"", "4", "DSQ", ""},  // a code is no place
      {"", "2", "DNS", ""},
  };
  // Lanes left at kNoTime get no row, so four results give four rows.
  ASSERT_EQ(list.rows.size(), std::size(expected));
  for (size_t i = 0; i < list.rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list.rows[i].rank_text, expected[i].rank);
    EXPECT_EQ(list.rows[i].lane_text, expected[i].lane);
    EXPECT_EQ(list.rows[i].time_text, expected[i].time);
    EXPECT_EQ(list.rows[i].delta_text, expected[i].delta);
  }
  // Only timed rows count; the DSQ and DNS rows are excluded.
  EXPECT_EQ(list.timed_count, 2);
  EXPECT_EQ(list.heat_label, "12");

  // A correction of 1000 is taken off every time: 61000 becomes 60000, shown as " 01:00,00", and
  // 123500 becomes 122500.
  const kvres::Result_List corrected = kvres::Fill_Results(heat, 1000, QStringLiteral("12"));
  EXPECT_EQ(corrected.rows[0].time_text, " 01:00,00");
  EXPECT_EQ(corrected.rows[1].time_text, " 02:02,50");
  EXPECT_EQ(corrected.rows[1].delta_text, "+1:02,50") << "the correction cancels in a difference";

  // A heat with no results at all gives no rows.
  EXPECT_TRUE(kvres::Fill_Results(Heat({}), 0, QStringLiteral("7")).rows.empty());
}

// Lane l finishes in 60000 + (15 - l) * 100, so lane 15 is first and lane 0, at 61500, is
// sixteenth.
TEST(FillResults, SixteenFinishersAllHavePlaces) {
  std::vector<LaneResult> all;
  for (int16_t lane = 0; lane < 16; ++lane)
    all.push_back({lane, 60000 + (15 - lane) * 100, uint32_t(lane), lane});
  Active_Heat heat{};
  // Every slot is filled, so no lane is left as kNoTime.
  for (int16_t lane = 0; lane < 16; ++lane) heat[size_t(lane) + 1] = all[size_t(lane)];
  kvres::Sort_By_Time(heat);
  const kvres::Result_List list = kvres::Fill_Results(heat, 0, {});
  ASSERT_EQ(list.rows.size(), 16u);
  EXPECT_EQ(list.rows[15].rank_text, "16");
  EXPECT_EQ(list.rows[15].lane, 0);
  EXPECT_EQ(list.timed_count, 16);
}

// Works on the global result arrays; the all-heats array gets 16 default records before the global
// active heat is sorted.
TEST(LaneOrder, ReordersRowsButNeverThePlaces) {
  g_Results.Lane_All_Heats_Array.assign(16, LaneResult{});
  g_Results.Lane_Active_Heat_Array =
      Heat({{4, 61000, 1, 11}, {2, 62000, 2, 22}, {3, Code::kDidNotFinish, 3, 0}});
  kvres::Lane_Active_Heat_Array_Sort();
  // Snapshot of the sorted global heat, used later to show that making the lane-order list leaves
  // it untouched.
  const Active_Heat before = g_Results.Lane_Active_Heat_Array;
  const kvres::Result_List by_time = kvres::Fill_Results(g_Results.Lane_Active_Heat_Array, 0, {});

  // Rows are reordered by lane, but each row keeps its place and difference: lane 2 stays place 2
  // with 62000 - 61000 = "+1,00".
  const kvres::Result_List by_lane = kvres::In_Lane_Order(by_time);
  ASSERT_EQ(by_lane.rows.size(), 3u);
  EXPECT_EQ(by_lane.rows[0].lane, 2);
  EXPECT_EQ(by_lane.rows[0].rank_text, "2");
  EXPECT_EQ(by_lane.rows[0].delta_text, "+1,00");
  EXPECT_EQ(by_lane.rows[1].lane, 3);
  EXPECT_EQ(by_lane.rows[2].lane, 4);
  EXPECT_EQ(by_lane.rows[2].rank_text, "1");

  // The global heat still holds the time order taken before In_Lane_Order.
  for (size_t i = 1; i < before.size(); ++i)
    EXPECT_EQ(g_Results.Lane_Active_Heat_Array[i].lane, before[i].lane);
  // The place lookup and the last-field lookup both read the sorted global heat: lane 4 is place
  // 1, and lane 2's record holds 22.
  EXPECT_EQ(Module_Kavelund::Lane_To_Place(4), 1);
  EXPECT_EQ(Module_Kavelund::Go_to_Goal_field(2), 22);
  // Clears the globals so later tests start from empty arrays.
  g_Results.Lane_All_Heats_Array.clear();
  g_Results.Lane_Active_Heat_Array = {};
}

// Items are addressed 1 to 3 here, one per added marker; each marker starts with a stale time of
// 555.
TEST(LaneMarkers, CarryTheirLanesResult) {
  View_State view;
  for (int16_t n : {1, 2, 3}) {
    Cls_lane marker;
    marker.Lane_number(n);
    marker.time(555);  // left from an earlier heat
    view.Lane_Objects.Add(marker);
  }
  // Lane 2 has no result, lane 3 has a code, and lane 9 has a result but no marker.
  Active_Heat heat = Heat({{1, 61000, 1, 0}, {3, Code::kDisqualified, 2, 0}, {9, 62000, 3, 0}});
  kvres::Sort_By_Time(heat);
  kvres::Show_On_Markers(view, kvres::Fill_Results(heat, 0, {}));
  EXPECT_EQ(view.Lane_Objects.Item(1).time(), 61000);
  // A marker whose lane has no result is set to 0 rather than keeping the stale 555.
  EXPECT_EQ(view.Lane_Objects.Item(2).time(), 0);
  EXPECT_EQ(view.Lane_Objects.Item(3).time(), Code::kDisqualified);
}
