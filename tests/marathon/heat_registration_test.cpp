// The registration rules without the window: opening, saving, paging, the
// chosen heat, duplicate IDs, the competitor lookup and the box's start.
#include "marathon/heat_registration.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/fakes.h"
#include "support/file_bytes.h"

namespace {

using kvmar::Heat_Field;
using kvmar::Heat_Registration;

// The registration's path lies in a data subfolder that the fixture does not create; the test
// shows Open making it.
class HeatRegistration : public ::testing::Test {
 protected:
  QString Path() const { return dir_.filePath(QStringLiteral("data/marathon.xml")); }
  // A registration with a new file.
  Heat_Registration& Created() {
    QString why;
    EXPECT_TRUE(reg_.Create(QStringLiteral("Name of race"), clock_.now, &why)) << why.toStdString();
    return reg_;
  }
  // Values go into heats 1, 2, 3… in the order given; later heats keep what they had.
  void High(std::initializer_list<const char*> numbers) {
    int heat = 1;
    for (const char* n : numbers) reg_.Write(heat++, Heat_Field::High_Competitor, n);
  }

  kvtest::FakeClock clock_;
  QTemporaryDir dir_;
  // Declared after dir_, so the temporary directory already exists when Path() is called here.
  Heat_Registration reg_{Path()};
};

TEST_F(HeatRegistration, OpeningMakesTheFolderAndTellsAMissingOrUnreadableFile) {
  Heat_Registration::Open_Outcome out = reg_.Open();
  EXPECT_TRUE(out.folder_created);
  EXPECT_EQ(out.state, Heat_Registration::Open_State::Missing);
  EXPECT_FALSE(reg_.Has_File());
  // With no file loaded, Write and Save refuse rather than starting a file.
  EXPECT_FALSE(reg_.Write(1, Heat_Field::Num, QStringLiteral("A")));
  EXPECT_EQ(reg_.Save(nullptr), Heat_Registration::Save_Result::No_File);

  kvtest::Write_File(Path(), "<Kavelund_marathon_file><heat id=");
  out = reg_.Open();
  EXPECT_FALSE(out.folder_created);
  EXPECT_EQ(out.state, Heat_Registration::Open_State::Unreadable);
  EXPECT_FALSE(out.why.isEmpty());
  EXPECT_EQ(reg_.Save(nullptr), Heat_Registration::Save_Result::No_File);
  // A failed open followed by a refused Save leaves the unreadable bytes untouched.
  EXPECT_EQ(kvtest::File_Bytes(Path()), QByteArray("<Kavelund_marathon_file><heat id="));

  // A new file over it keeps the unreadable one as the backup.
  Created();
  EXPECT_EQ(kvtest::File_Bytes(Path() + QStringLiteral(".bak")),
            QByteArray("<Kavelund_marathon_file><heat id="));
  EXPECT_EQ(reg_.Open().state, Heat_Registration::Open_State::Found);
  EXPECT_TRUE(reg_.Has_File());
}

// Pages step by ten, and thirty rows show at a time, so the last page starts at 31 and shows heats
// 31 through 60; row r shows heat first + r - 1, and a heat outside the page has row 0.
TEST_F(HeatRegistration, RowsShowPagesOfThirtyHeatsTheLastEndingAtHeatSixty) {
  std::vector<int> firsts{reg_.First_Heat()};
  while (reg_.Page_Down()) firsts.push_back(reg_.First_Heat());
  EXPECT_EQ(firsts, (std::vector<int>{1, 11, 21, 31}));
  EXPECT_EQ(reg_.Heat_Of_Row(30), 60);
  EXPECT_EQ(reg_.Row_Of_Heat(31), 1);
  EXPECT_EQ(reg_.Row_Of_Heat(30), 0);
  std::vector<int> back;
  while (reg_.Page_Up()) back.push_back(reg_.First_Heat());
  EXPECT_EQ(back, (std::vector<int>{21, 11, 1}));

  // Each pair depends on the page left by the one before. From first heat 1, heat 45 brings first
  // 31; heat 25 already in view keeps first 1, but from first 31 it brings 21.
  for (auto [heat, first] : {std::pair{45, 31}, {5, 1}, {25, 1}, {60, 31}, {25, 21}, {1, 1}}) {
    reg_.Show_Heat(heat);
    EXPECT_EQ(reg_.First_Heat(), first) << heat;
    EXPECT_NE(reg_.Row_Of_Heat(heat), 0);
  }
}

TEST_F(HeatRegistration, TheChosenHeatIsAHeatNumberThatPagingKeeps) {
  Created();
  EXPECT_EQ(reg_.Selected_Heat(), 0);
  reg_.Page_Down();
  // On the page starting at 11, row 7 is heat 17.
  reg_.Select(reg_.Heat_Of_Row(7), false);
  EXPECT_EQ(reg_.Selected_Heat(), 17);
  // true adds to the marks rather than replacing them, and the selected heat becomes the one just
  // picked.
  reg_.Select(reg_.Heat_Of_Row(9), true);
  EXPECT_TRUE(reg_.Marked(17));
  EXPECT_TRUE(reg_.Marked(19));
  EXPECT_EQ(reg_.Selected_Heat(), 19);
  reg_.Page_Down();
  EXPECT_EQ(reg_.Selected_Heat(), 19);
  // Select without adding clears the earlier marks.
  reg_.Select(30, false);
  EXPECT_FALSE(reg_.Marked(17));
  reg_.Deselect_All();
  EXPECT_EQ(reg_.Selected_Heat(), 0);
  EXPECT_FALSE(reg_.Marked(30));
}

// IDs are compared across all sixty heats, not only the page shown; "k1" does not match "K1", and
// each of a pair names the other.
TEST_F(HeatRegistration, DuplicateHeatIdsAreFoundOnEveryPage) {
  Created();
  reg_.Write(3, Heat_Field::Num, QStringLiteral("K1"));
  reg_.Write(45, Heat_Field::Num, QStringLiteral("K1"));
  reg_.Write(46, Heat_Field::Num, QStringLiteral("k1"));
  EXPECT_EQ(reg_.Duplicate_Of(45), 3);
  EXPECT_EQ(reg_.Duplicate_Of(3), 45);
  EXPECT_EQ(reg_.Duplicate_Of(46), 0);
  EXPECT_EQ(reg_.Duplicate_Of(10), 0);  // empty IDs are no duplicates
}

// The expected heat is the first one whose highest number reaches the competitor; empty highs are
// passed over. For example, with 10, 20 and 30, competitor 15 is in heat 2 and 35 in none (0). 099
// against 150 compares as numbers, and " 25 " as 25.
TEST_F(HeatRegistration, CompetitorLookupFindsTheHeatOfItsHighestNumber) {
  Created();
  struct Case {
    std::initializer_list<const char*> highest;
    const char* competitor;
    int heat;
  };
  const Case cases[] = {
      {{"10", "20", "30"}, "15", 2},    {{"10", "20", "30"}, "10", 1},
      {{"10", "20", "30"}, "25", 3},    {{"10", "20", "30"}, "35", 0},
      {{"10", "20", "30"}, "9", 1},     {{"099", "199", "299"}, "150", 2},
      {{"099", "199", "299"}, "42", 1}, {{"", "20", "30"}, "5", 2},
      {{"10", "", "30"}, "15", 3},      {{"", "", ""}, "5", 0},
      {{"A", "M", "Z"}, "K", 2},        {{"10", "20", "30"}, "", 0},
      {{"10", "20", "30"}, " 25 ", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.competitor);
    // All sixty highs are cleared first, so no earlier case leaves values behind.
    for (int heat = 1; heat <= 60; ++heat) reg_.Write(heat, Heat_Field::High_Competitor, {});
    High(c.highest);
    EXPECT_EQ(reg_.Find_Heat_from_Competitor(QString::fromLatin1(c.competitor)), c.heat);
  }
  // Every heat numbered and none reaching the competitor: beyond the last heat.
  for (int heat = 1; heat <= 60; ++heat)
    reg_.Write(heat, Heat_Field::High_Competitor, QString::number(heat * 10));
  // The bound is inclusive: 600 is in heat 60, and 601 is past every heat.
  EXPECT_EQ(reg_.Find_Heat_from_Competitor(QStringLiteral("601")), 0);
  EXPECT_EQ(reg_.Find_Heat_from_Competitor(QStringLiteral("600")), 60);
  // A registration with no file finds no heat.
  Heat_Registration none(Path() + QStringLiteral(".none"));
  EXPECT_EQ(none.Find_Heat_from_Competitor(QStringLiteral("5")), 0);
}

TEST_F(HeatRegistration, BoxPressStampsTheChosenHeatAsksOverAStartAndIgnoresBounces) {
  using Press = Heat_Registration::Box_Press;
  // The first argument is a tick count; a press without a file or a chosen heat gives no stamp.
  EXPECT_EQ(reg_.Press_Start_Button(1000, QStringLiteral("10:00:00")).kind, Press::No_File);
  Created();
  EXPECT_EQ(reg_.Press_Start_Button(5000, QStringLiteral("10:00:04")).kind, Press::No_Heat);
  reg_.Page_Down();
  reg_.Select(reg_.Heat_Of_Row(7), false);
  Press p = reg_.Press_Start_Button(9000, QStringLiteral("10:00:08"));
  EXPECT_EQ(p.kind, Press::Stamp);
  EXPECT_EQ(p.heat, 17);
  EXPECT_EQ(p.time, QStringLiteral("10:00:08"));
  reg_.Write(17, Heat_Field::Start, p.time);
  // 999 ticks after the stamping press is a bounce. 10000 is not, being 1000 ticks after 9000, so
  // the bounce did not reset the last press tick.
  EXPECT_EQ(reg_.Press_Start_Button(9999, QStringLiteral("10:00:08")).kind, Press::Bounce);
  p = reg_.Press_Start_Button(10000, QStringLiteral("10:00:09"));
  // Heat 17 now has a start, so a real press asks first and reports the earlier time.
  EXPECT_EQ(p.kind, Press::Confirm);
  EXPECT_EQ(p.previous, QStringLiteral("10:00:08"));
  // The tick wraps between presses.
  reg_.Press_Start_Button(0xFFFFFF00u, QStringLiteral("10:00:20"));
  // Unsigned subtraction across the wrap gives 0x100 - 0xFFFFFF00 = 0x200 = 512 ticks, short
  // enough to count as a bounce.
  EXPECT_EQ(reg_.Press_Start_Button(0x00000100u, QStringLiteral("10:00:20")).kind, Press::Bounce);
}

}  // namespace
