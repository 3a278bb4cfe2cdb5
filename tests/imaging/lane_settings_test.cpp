/*
 * Tests the code that moves lane markers, the goal line, the top delimiter and the preview options
 * between the settings file and a View_State, and the code that hit-tests markers and goal-line
 * handles and looks up places in sorted results. Each fixture test writes keys with Set, calls one
 * Module_Kavelund function, then checks the view and the event log text read back through Log.
 * Since all tests share one set of globals, the fixture resets them on both sides so a test cannot
 * see what the previous one left. Saved values are checked both in the raw file and by loading
 * them back.
 */
#include "imaging/lane_settings.h"

#include <gtest/gtest.h>

#include "core/crop_size.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/vb.h"
#include "support/overlay_scene.h"
#include "support/temp_data_folder.h"

namespace {

class LaneSettings : public ::testing::Test {
 protected:
  // Lane_Num starts at 5 in every test, so a load that leaves it alone can be told from one that
  // writes it.
  void SetUp() override {
    kvtest::Reset_Overlay_Globals();
    view_.Lane_Num = 5;
  }
  void TearDown() override { kvtest::Reset_Overlay_Globals(); }

  // Writes into the file at g_Program.Ini_File_Path, the same file the loaders read, so each Set
  // takes effect on the next load.
  void Set(const QString& section, const QString& key, const QString& value) {
    Non_dependant::Write_Ini_String(section, key, value, g_Program.Ini_File_Path);
  }
  // The log keeps growing across calls within one test, so checks look for a substring rather than
  // the whole text.
  QString Log() const {
    return QString::fromLatin1(data_.Read(QStringLiteral("Kavelund_eventlog.txt")));
  }

  // Holds the event log and Kavelund_HDMI.ini that the tests read back.
  kvtest::TempDataFolder data_;
  View_State view_;
};

struct Pos {
  int32_t x, y;
  bool operator==(const Pos&) const = default;
};
// Positions are 1-based: the loops read lane i from Item(i + 1).
Pos At(const View_State& view, int position) {
  const Cls_lane& lane = view.Lane_Objects.Item(position);
  return {lane.X(), lane.Y()};
}

}  // namespace

TEST_F(LaneSettings, NoLanesGivesSixteenMarkersSpreadDownTheCrop) {
  // The empty value leaves the key unwritten, so the first pass covers a missing key and the
  // second covers the text "None".
  for (const QString& value : {QString(), QStringLiteral("None")}) {
    if (!value.isEmpty()) Set("Canoe", "Lanes", value);
    // Reset on each pass, so the check below shows that neither pass touched it.
    view_.Lane_Num = 9;
    Module_Kavelund::Load_Lanes(view_);
    ASSERT_EQ(view_.Lane_Objects.Count(), 16);
    // Worked numbers: x is 440 / 4 = 110; lane 0 gets y = 13 + 1054 * 0.5 / 16 = 45.94, which
    // rounds to 46, and lane 15 gets 13 + 1054 * 15.5 / 16 = 1034.06, which rounds to 1034.
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(view_.Lane_Objects.Item(i + 1).Lane_number(), i);
      // The 440 x 1080 crop: a quarter across, spread evenly down its height.
      EXPECT_EQ(At(view_, i + 1), (Pos{110, vb::CLng(13 + 1054 * (i + 0.5) / 16)}));
    }
    EXPECT_EQ(view_.Lane_Num, 9) << "Lane_num is not read without lanes";
  }
  EXPECT_TRUE(Log().contains("Load_Lanes_from_ini: None"));
}

// Every marker's whole box lies inside the picture, markers never overlap,
// for every crop the settings window offers, the turned ones too.
TEST(DefaultLaneLayout, EveryMarkerLiesWhollyInsideThePicture) {
  for (const char* crop : {"332*756", "332*880", "440*1080", "400*1400", "600*1600", "1920*1080",
                           "1280*720", "100*120"}) {
    const kv::CropSize size = kv::Parse_Crop(QString::fromLatin1(crop));
    SCOPED_TRACE(crop);
    // Starts far above the picture, so the first marker always passes the spacing check.
    int32_t last_y = -1000;
    for (int i = 0; i < 16; ++i) {
      // Each position is checked with its box kHalfBox to either side, which must stay within 0
      // and the crop's width and height.
      const auto at = Module_Kavelund::Default_Lane_Position(i, size.width, size.height);
      EXPECT_GE(at.x - Cls_lane::kHalfBox, 0);
      EXPECT_LE(at.x + Cls_lane::kHalfBox, size.width);
      EXPECT_GE(at.y - Cls_lane::kHalfBox, 0) << i;
      EXPECT_LE(at.y + Cls_lane::kHalfBox, size.height) << i;
      if (size.height >= 17 * Cls_lane::kBox) {  // room for all sixteen apart
        EXPECT_GE(at.y - last_y, Cls_lane::kBox) << i;
      }
      last_y = at.y;
    }
  }
}

TEST_F(LaneSettings, EntriesGivePositionsAndShortTextsDefaultTheRest) {
  struct Case {
    QString text;
    int position;
    Pos expected;
  };
  // Each entry is eight characters: four for X, then four for Y, in position order. A lane with no
  // entry gets (20, 30). A partial entry keeps what it has: "0050" with no Y gives (50, 30), and
  // "00" gives X 0 rather than 20. "-001" reads as -1.
  const Case cases[] = {
      {"01000200", 1, {100, 200}}, {"01000200", 2, {20, 30}},
      {"01000200", 16, {20, 30}},  {"010002000050", 2, {50, 30}},  // X but no Y
      {"0100020000", 2, {0, 30}},                                  // X cut short
      {"-0010020", 1, {-1, 20}},                                   // Y cut short
  };
  for (const Case& c : cases) {
    Set("Canoe", "Lanes", c.text);
    Module_Kavelund::Load_Lanes(view_);
    // Even a one-entry string yields all sixteen markers.
    ASSERT_EQ(view_.Lane_Objects.Count(), 16) << c.text.toStdString();
    EXPECT_EQ(At(view_, c.position), c.expected) << c.text.toStdString() << " lane " << c.position;
  }
  // Characters past the sixteenth entry are ignored.
  Set("Canoe", "Lanes", QString("00010002").repeated(16) + "99999999");
  // With lanes present, Lane_num is read, unlike the no-lanes case above.
  Set("Canoe", "Lane_num", "8");
  Module_Kavelund::Load_Lanes(view_);
  EXPECT_EQ(view_.Lane_Objects.Count(), 16);
  // Sixteen copies of "00010002" fill every position with (1, 2); the trailing "99999999" would be
  // a seventeenth entry.
  EXPECT_EQ(At(view_, 16), (Pos{1, 2}));
  EXPECT_EQ(view_.Lane_Num, 8);
}

TEST_F(LaneSettings, CorruptFieldsAreLoggedAndDefaulted) {
  // Lane 0 reads X "0100" as 100 and rejects Y "abcd", so its Y becomes 30; lane 1 is "0050"
  // "0060", which gives (50, 60).
  Set("Canoe", "Lanes", "0100abcd00500060");
  Set("Canoe", "Lane_num", "six");
  view_.Lane_Num = 3;
  Module_Kavelund::Load_Lanes(view_);
  ASSERT_EQ(view_.Lane_Objects.Count(), 16) << "never short of markers";
  EXPECT_EQ(At(view_, 1), (Pos{100, 30}));
  EXPECT_EQ(At(view_, 2), (Pos{50, 60}));
  EXPECT_EQ(view_.Lane_Num, 5);
  const QString log = Log();
  EXPECT_TRUE(log.contains("lane 0 Y \"abcd\" is not a number, 30 used"));
  EXPECT_TRUE(log.contains("Lane_num \"six\" is not a lane count, 5 used"));
  // Fallbacks are logged as notes; the " Error " form is not used for them.
  EXPECT_FALSE(log.contains(" Error ")) << "a defaulted value is no error report";

  // "17" is a number but exceeds the sixteen markers, so it also falls back to 5.
  Set("Canoe", "Lane_num", "17");
  Module_Kavelund::Load_Lanes(view_);
  EXPECT_EQ(view_.Lane_Num, 5) << "more lanes than markers";
}

TEST_F(LaneSettings, GoalLineKeyFollowsTheModeAndChangesWholeOrNotAtAll) {
  // The sprint and marathon keys are both set, so the result shows which key Marathon_Mode picks.
  Set("Canoe", "Goalline_spri", "10,20,30,40");
  Set("Canoe", "Goalline_mara", "50,60,70,80,90");
  Module_Kavelund::Load_Goalline(view_);
  EXPECT_EQ(view_.Preview_Goal_Line, (Goal_Line_Coords{10, 20, 30, 40}));
  kv::Station().Marathon_Mode = true;
  Module_Kavelund::Load_Goalline(view_);
  // Of the five numbers only the first four are taken, and the log still shows the raw text.
  EXPECT_EQ(view_.Preview_Goal_Line, (Goal_Line_Coords{50, 60, 70, 80}));
  EXPECT_TRUE(Log().contains("Load_Goalline_from_ini: 50,60,70,80,90"));

  // These are a word, too few numbers, a non-number and an empty field; each leaves the last good
  // line in place.
  for (const char* bad : {"None", "1,2,3", "1,2,x,4", "1,,3,4"}) {
    Set("Canoe", "Goalline_mara", bad);
    Module_Kavelund::Load_Goalline(view_);
    EXPECT_EQ(view_.Preview_Goal_Line, (Goal_Line_Coords{50, 60, 70, 80})) << bad;
  }
  EXPECT_TRUE(Log().contains("\"1,2,x,4\" is not four numbers, goal line kept"));
  EXPECT_FALSE(Log().contains(" Error "));
}

TEST_F(LaneSettings, TopDelimiter) {
  struct Case {
    const char* value;  // nullptr: key missing
    int16_t first, second;
  };
  // Unlike the goal line, a missing or rejected value resets both fields to 0 instead of keeping
  // the old 11, 22. "7,8,9" keeps its first two numbers. 99999 is outside int16_t (at most 32767),
  // so "5,99999" is rejected as a whole.
  const Case cases[] = {{nullptr, 0, 0}, {"12,345", 12, 345}, {"7,8,9", 7, 8},
                        {"12", 0, 0},    {"5,99999", 0, 0},   {"a,4", 0, 0}};
  for (const Case& c : cases) {
    // Nonzero values are set first, so a reset to 0 is visible.
    view_.Top_Delimiter = {11, 22};
    if (c.value) Set("settings", "topdelim", c.value);
    Module_Kavelund::Load_Top_Delimiter(view_);
    EXPECT_EQ(view_.Top_Delimiter.first, c.first) << (c.value ? c.value : "missing");
    EXPECT_EQ(view_.Top_Delimiter.second, c.second) << (c.value ? c.value : "missing");
  }
  EXPECT_TRUE(Log().contains("Load_Top_Delimiter: \"5,99999\" is not two numbers"));
}

// One call fills markers, goal line and delimiter, each from its own key.
TEST_F(LaneSettings, LoadLaneSettingsReadsAllThree) {
  Set("Canoe", "Lanes", "01000200");
  Set("Canoe", "Goalline_spri", "1,2,3,4");
  Set("settings", "topdelim", "0,77");
  Module_Kavelund::Load_Lane_Settings(view_);
  EXPECT_EQ(At(view_, 1), (Pos{100, 200}));
  EXPECT_EQ(view_.Preview_Goal_Line, (Goal_Line_Coords{1, 2, 3, 4}));
  EXPECT_EQ(view_.Top_Delimiter.second, 77);
}

TEST_F(LaneSettings, OptionsDefaultsAndLogLine) {
  Module_Kavelund::Load_options(view_);
  EXPECT_TRUE(view_.Preview_Show_Lanes);
  EXPECT_FALSE(view_.Preview_Flip_Lanes);
  EXPECT_TRUE(view_.Preview_Show_Goal_Line);
  EXPECT_TRUE(view_.Preview_Rotate);
  // Lane_Zero becomes true only for the exact text "True".
  EXPECT_FALSE(view_.Preview_Lane_Zero) << "the default text \"1\" is not \"True\"";
  EXPECT_FALSE(view_.Options_Loading);
  // The five flags are logged run together in the order ShowLanes, FlipLanes, ShowGoalline,
  // Rotate, Lane_Zero.
  EXPECT_TRUE(Log().contains("Load_Options_from_ini TrueFalseTrueTrueFalse"));

  Set("Canoe", "ShowLanes", "False");
  Set("Canoe", "FlipLanes", "True");
  Set("Canoe", "Rotate", "true");  // only "True" is true
  Set("Canoe", "Lane_Zero", "True");
  Module_Kavelund::Load_options(view_);
  EXPECT_FALSE(view_.Preview_Show_Lanes);
  EXPECT_TRUE(view_.Preview_Flip_Lanes);
  EXPECT_FALSE(view_.Preview_Rotate);
  EXPECT_TRUE(view_.Preview_Lane_Zero);
  // ShowGoalline was never written, so it keeps its default True in the third place.
  EXPECT_TRUE(Log().contains("Load_Options_from_ini FalseTrueTrueFalseTrue"));
}

TEST_F(LaneSettings, LaneHitTestTakesTheEarliestMarker) {
  // The fourth argument limits how many markers are tested. view_ has no markers loaded here.
  Module_Kavelund::Check_within_lanes(view_, 10, 10, 16);
  EXPECT_EQ(view_.Selected_Lane, -1) << "empty collection";

  kvtest::OverlayScene scene(100, 100);
  scene.Add_Lane(4, 50, 50);
  scene.Add_Lane(9, 60, 50);
  scene.view.Selected_Lane_Index = 7;
  // At x 56 the point is 6 from the first marker and 4 from the second. It lies in both boxes, and
  // the earlier marker wins even though it is farther away.
  Module_Kavelund::Check_within_lanes(scene.view, 56, 50, 2);
  EXPECT_EQ(scene.view.Selected_Lane, 4);
  EXPECT_EQ(scene.view.Selected_Lane_Index, 1);
  Module_Kavelund::Check_within_lanes(scene.view, 70, 50, 2);
  EXPECT_EQ(scene.view.Selected_Lane, 9);
  EXPECT_EQ(scene.view.Selected_Lane_Index, 2);
  // Together with the hit at 70, this shows the box reaches at least 10 but less than 12.5 to the
  // right of the centre at 60.
  Module_Kavelund::Check_within_lanes(scene.view, 72.5f, 50, 2);
  EXPECT_EQ(scene.view.Selected_Lane, -1);
  EXPECT_EQ(scene.view.Selected_Lane_Index, 2) << "a miss leaves the index";
  // With a limit of 1, only the first marker is considered, so the second one's box is ignored.
  Module_Kavelund::Check_within_lanes(scene.view, 70, 50, 1);
  EXPECT_EQ(scene.view.Selected_Lane, -1) << "a marker that is not drawn is not picked";
}

TEST_F(LaneSettings, HandleHitAreaIsTheDrawnBox) {
  view_.Preview_Goal_Line = {100, 100, 400, 400};
  struct Case {
    float x, y;
    int16_t handle;
  };
  // Each end's box runs from 6 below to just under 6 above the end: at x 100, 94 hits and 93.9
  // misses, 105.9 hits and 106 misses. Handle 1 is the first end, 2 is the second, and 0 means
  // neither.
  const Case cases[] = {
      {100, 100, 1}, {105.9f, 100, 1}, {106, 100, 0}, {110, 100, 0},  // right edge
      {94, 100, 1},  {93.9f, 100, 0},  {90, 100, 0},                  // left edge
      {100, 94, 1},  {100, 105.9f, 1}, {100, 106, 0},                 // top and bottom
      {400, 400, 2}, {394, 405, 2},    {406, 400, 0},
  };
  for (const Case& c : cases) {
    // Set to 99 first, so a miss is seen to write 0 rather than leave the old value.
    view_.Selected_Goal_Handle = 99;
    Module_Kavelund::Check_Within_Selection_Boxes(view_, c.x, c.y);
    EXPECT_EQ(view_.Selected_Goal_Handle, c.handle) << c.x << "," << c.y;
  }
  view_.Preview_Goal_Line = {100, 100, 104, 100};
  // Ends 4 apart have overlapping boxes, and the point 102 lies in both.
  Module_Kavelund::Check_Within_Selection_Boxes(view_, 102, 100);
  EXPECT_EQ(view_.Selected_Goal_Handle, 1) << "end 1 wins where the boxes overlap";
}

TEST_F(LaneSettings, PlacesAndGoalFieldsFromTheSortedResults) {
  EXPECT_EQ(Module_Kavelund::Lane_To_Place(3), 0) << "no results loaded";

  // Lane_Active_Heat_Array is indexed by place from 1. The entries give lane, then a time or
  // result code, then a value that is not used here, then the goal field.
  g_Results.Lane_All_Heats_Array.assign(16, LaneResult{});
  const LaneResult by_place[] = {
      {3, 50000, 0, 120},
      {5, 51000, 0, 131},
      {1, Lane_Result_Code::kDisqualified, 0, 0},
      {2, Lane_Result_Code::kDidNotStart, 0, 0},
      {6, Lane_Result_Code::kDidNotFinish, 0, 0},
      {7, Lane_Result_Code::kNoTime, 0, 0},
  };
  for (int i = 0; i < 6; ++i) g_Results.Lane_Active_Heat_Array[size_t(i + 1)] = by_place[i];
  // Places 7 to 16 get lanes 8 to 17 with no time, so every place is filled.
  for (int p = 7; p <= 16; ++p)
    g_Results.Lane_Active_Heat_Array[size_t(p)] = {int16_t(p + 1), Lane_Result_Code::kNoTime, 0, 0};

  struct Case {
    int16_t lane, place;
  };
  for (const Case& c :
       {Case{3, 1}, Case{5, 2}, Case{1, 0}, Case{2, 0}, Case{6, 0}, Case{7, 0}, Case{99, 0}}) {
    EXPECT_EQ(Module_Kavelund::Lane_To_Place(c.lane), c.place) << "lane " << c.lane;
  }
  EXPECT_EQ(Module_Kavelund::Go_to_Goal_field(1), 120);
  EXPECT_EQ(Module_Kavelund::Go_to_Goal_field(2), 131);
  // Places outside 1 to 16 give 0.
  for (int place : {0, 17, -1}) EXPECT_EQ(Module_Kavelund::Go_to_Goal_field(place), 0) << place;
}

TEST_F(LaneSettings, LanesAndGoalLineFromAFileHeader) {
  Module_Kavelund::Load_Lanes(view_);
  auto x = [](int16_t i) { return int32_t(100 * i); };
  auto y = [](int16_t i) { return int32_t(7 + i); };
  // Six markers numbered from 1. Position 3 gets x(3) = 300 and y(3) = 10 from the callbacks.
  Module_Kavelund::Load_Lanes_From_Header(view_, 6, 1, x, y);
  ASSERT_EQ(view_.Lane_Objects.Count(), 6);
  EXPECT_EQ(view_.Lane_Objects.Item(1).Lane_number(), 1);
  EXPECT_EQ(view_.Lane_Objects.Item(6).Lane_number(), 6);
  EXPECT_EQ(At(view_, 3), (Pos{300, 10}));

  Module_Kavelund::Load_Lanes_From_Header(view_, 3, 0, x, y);
  EXPECT_EQ(view_.Lane_Objects.Item(1).Lane_number(), 0) << "lanes numbered from 0";

  // A header read that fails leaves the markers as they were.
  auto bad = [](int16_t i) -> int32_t {
    if (i == 2) vb::Raise(vb::kTypeMismatch);
    return 1;
  };
  // The x callback throws on its second call. The error reaches the caller, and the three markers
  // from the previous load stay as they were.
  EXPECT_THROW(Module_Kavelund::Load_Lanes_From_Header(view_, 4, 1, bad, y), vb::Error);
  EXPECT_EQ(view_.Lane_Objects.Count(), 3);

  Module_Kavelund::Load_Lanes_From_Header(view_, 0, 1, x, y);
  EXPECT_TRUE(view_.Lane_Objects.Empty());

  struct Case {
    Goal_Line_Coords header, taken;
  };
  // A header with a zero or negative start coordinate clears the file line to all zeros; it does
  // not keep the {1, 1, 1, 1} set beforehand.
  for (const Case& c : {Case{{5, 6, 7, 8}, {5, 6, 7, 8}}, Case{{0, 6, 7, 8}, {}},
                        Case{{5, 0, 7, 8}, {}}, Case{{-5, 6, 7, 8}, {}}}) {
    view_.File_Goal_Line = {1, 1, 1, 1};
    Module_Kavelund::Take_File_Goal_Line(view_, c.header.x1, c.header.y1, c.header.x2, c.header.y2);
    EXPECT_EQ(view_.File_Goal_Line, c.taken);
  }
}

// What the live preview writes, read back by the loaders above.
TEST_F(LaneSettings, SettingsFormatsWriteAndReadBack) {
  Module_Kavelund::Load_Lanes(view_);  // the default layout over the 440 x 1080 crop
  QString defaults;
  // Each default entry is "0110" (X 110) followed by Y padded to four digits, so lane 0 gives
  // "01100046".
  for (int i = 0; i < 16; ++i)
    defaults += QStringLiteral("0110") +
                QString::number(vb::CLng(13 + 1054 * (i + 0.5) / 16)).rightJustified(4, u'0');

  struct Case {
    const char* what;
    std::function<void()> change_and_save;
    QString key;
    QString written;
  };
  using namespace Module_Kavelund;
  const Case cases[] = {
      {"default lanes", [this] { Save_Lanes(view_); }, "Lanes", defaults},
      {"five-digit coordinate",
       [this] {
         // X 10000 needs five digits. It takes the place of "0110" at characters 8 to 11 and
         // pushes the rest of the string one character along.
         view_.Lane_Objects.Item(2).Lane_pos_X(10000);
         Save_Lanes(view_);
       },
       "Lanes", defaults.left(8) + QStringLiteral("10000") + defaults.mid(12)},
      {"marathon goal line",
       [this] {
         kv::Station().Marathon_Mode = true;
         view_.Preview_Goal_Line = {7, 8, 9, 10};
         Save_GoalLine(view_);
       },
       "Goalline_mara", "007,008,009,010"},
      {"goal line ends",
       [this] {
         view_.Preview_Goal_Line = {5, 100, 1080, 20};
         Save_GoalLine(view_);
       },
       "Goalline_spri", "005,100,1080,020"},
      {"lane count", [] { Save_Lane_Num(5); }, "Lane_num", " 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each save is checked in the raw file: the key, an equals sign and the exact text written.
    c.change_and_save();
    // The file itself: reading would drop the lane count's leading blank.
    Non_dependant::Wait_Settings_Written();
    EXPECT_TRUE(
        QString::fromLatin1(data_.Read("Kavelund_HDMI.ini")).contains(c.key + "=" + c.written));
    // Reset after every case, so only the marathon case writes Goalline_mara.
    kv::Station().Marathon_Mode = false;
  }
  EXPECT_EQ(defaults.size(), 128);
  EXPECT_TRUE(Log().contains("Save_Lanes: " + defaults));
  EXPECT_TRUE(Log().contains("Save_Goalline: 005,100,1080,020"));

  // Read back: the fifth digit shifts every later field, the count reads as 5.
  Module_Kavelund::Load_Lanes(view_);
  // The string after position 1 reads "10000011" then "20110017". Position 2 becomes X 1000, Y 11,
  // and position 3 becomes X 2011, Y 17, the last digit of 0178 being cut off.
  EXPECT_EQ(At(view_, 2), (Pos{1000, 11}));
  EXPECT_EQ(At(view_, 3), (Pos{2011, 17}));
  // The blank before 5 does not stop it reading as 5.
  EXPECT_EQ(view_.Lane_Num, 5);
  Module_Kavelund::Load_Goalline(view_);
  EXPECT_EQ(view_.Preview_Goal_Line, (Goal_Line_Coords{5, 100, 1080, 20}));
}

TEST_F(LaneSettings, OptionsAndTopDelimiterAreWrittenAsTheReadersTakeThem) {
  view_.Preview_Flip_Lanes = true;
  view_.Preview_Rotate = false;
  // Show flags that were never changed are saved as their defaults True.
  Module_Kavelund::Save_Options(view_);
  EXPECT_TRUE(Log().contains(
      "Save_Options : ShowLanes True FlipLanes True ShowGoalline True Rotate False"));
  view_.Preview_Flip_Lanes = false;
  view_.Preview_Rotate = true;
  Module_Kavelund::Load_options(view_);
  EXPECT_TRUE(view_.Preview_Flip_Lanes);
  EXPECT_FALSE(view_.Preview_Rotate);

  // With Options_Loading set, Save_Options writes nothing, so the value from Set survives.
  view_.Options_Loading = true;
  Set("Canoe", "FlipLanes", "untouched");
  Module_Kavelund::Save_Options(view_);
  QString path = g_Program.Ini_File_Path;
  EXPECT_EQ(Non_dependant::Read_Ini_String("Canoe", "FlipLanes", path, ""), "untouched")
      << "nothing is saved while the options load";
  view_.Options_Loading = false;

  // A scaled display gives fractions; the setting holds whole pixels.
  Module_Kavelund::Save_Top_Delimiter(view_, 120.5f, 33.7f);
  // 33.7 becomes 34, so the values are rounded rather than cut, and the half 120.5 goes down to
  // the even 120.
  EXPECT_EQ(Non_dependant::Read_Ini_String("settings", "topdelim", path, ""), "120,34");
  EXPECT_EQ(view_.Top_Delimiter.first, 120);
  EXPECT_EQ(view_.Top_Delimiter.second, 34);

  // Each call returns the value it saved and logs it.
  EXPECT_TRUE(Module_Kavelund::Save_Lane_Zero(true));
  EXPECT_FALSE(Module_Kavelund::Save_Lane_Zero(false));
  EXPECT_TRUE(Log().contains("Lane_Zero True"));
  EXPECT_TRUE(Log().contains("Lane_Zero False"));
}
