// The printed result list's rows and the names of the print jobs.
#include <gtest/gtest.h>

#include "imaging/lane_result.h"
#include "results/print_result_list.h"

namespace {

using kvprint::Print_Row;

// The place is right-aligned in 4 characters and the lane in 6; a code is written out in words
// with no difference, while a time is followed by its difference.
TEST(PrintedRows, PlaceAndLaneRightAlignedThenTimeOrTheCodeInWords) {
  struct Case {
    Print_Row row;
    const char* text;
  };
  // The last case overflows both columns: "1234" fills the place column and the seven-digit lane
  // runs on unpadded.
  const Case cases[] = {
      {{"5", "3", "DSQ", ""}, "   5     3   Disqualified"},
      {{"6", "0", "DNF", ""}, "   6     0   Did not finish"},
      {{"7", "15", "DNS", ""}, "   7    15   Did not start"},
      {{"1", "4", " 01:23,45", "+0,00"}, "   1     4   01:23,45  +0,00"},
      {{"12", "9", " 1:02:03,40", "+1:02,50"}, "  12     9   1:02:03,40  +1:02,50"},
      // A text longer than its column stays whole.
      {{"1234", "1234567", "DSQ", ""}, " 12341234567   Disqualified"},
  };
  for (const Case& c : cases) EXPECT_EQ(kvprint::Row_Text(c.row), QString::fromUtf8(c.text));
}

// Row places are copied from the results list, and a coded lane's place is blank: four spaces,
// then its lane right-aligned in six.
TEST(PrintedRows, PlacesAreTheResultsWindowsAndACodedLaneHasNone) {
  kvres::Active_Heat heat{};
  const int32_t times[] = {60000, 61000, Lane_Result_Code::kDisqualified,
                           Lane_Result_Code::kDidNotStart};
  for (int i = 0; i < 16; ++i)
    heat[size_t(i + 1)] =
        LaneResult{int16_t(i), i < 4 ? times[i] : Lane_Result_Code::kNoTime, 0, 0};
  // Lanes 0 and 1 are timed, lane 2 is DSQ, lane 3 is DNS, and the rest have no result, so four
  // rows come out.
  const kvres::Result_List list = kvres::Fill_Results(heat, 0, "12");
  const std::vector<Print_Row> rows = kvprint::Rows_Of(list);
  ASSERT_EQ(rows.size(), 4u);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].place, list.rows[i].rank_text) << i;
  EXPECT_EQ(kvprint::Row_Text(rows[1]).left(10), QStringLiteral("   2     1"));
  EXPECT_EQ(kvprint::Row_Text(rows[2]), QStringLiteral("         2   Disqualified"));
  EXPECT_EQ(kvprint::Row_Text(rows[3]), QStringLiteral("         3   Did not start"));
  EXPECT_EQ(rows[1].delta, QStringLiteral("+1,00"));
}

// Letters such as Å, ä and Ö become their plain base letters, and the flag picks "Series" over
// "Results".
TEST(PrintJobNames, EventHeatAndKindWithNationalLettersReplaced) {
  EXPECT_EQ(kvprint::Results_Job_Title(QStringLiteral("Åre Vårregatta Öst"), "12", false),
            QStringLiteral("Are Varregatta Ost Heat: 12 Results"));
  EXPECT_EQ(kvprint::Results_Job_Title(QStringLiteral("Kanot-SM ä"), "A3", true),
            QStringLiteral("Kanot-SM a Heat: A3 Series"));
}

}  // namespace
