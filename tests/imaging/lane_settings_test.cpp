#include "imaging/lane_settings.h"

#include <gtest/gtest.h>

#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/vb.h"
#include "support/overlay_scene.h"
#include "support/temp_data_folder.h"

namespace {

class LaneSettings : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::Reset_Overlay_Globals(); }
  void TearDown() override { kvtest::Reset_Overlay_Globals(); }

  void Set(const QString& section, const QString& key, const QString& value) {
    Non_dependant::Write_Ini_String(section, key, value, g_Program.Ini_File_Path);
  }
  QString Log() const {
    return QString::fromLatin1(data_.Read(QStringLiteral("Kavelund_eventlog.txt")));
  }

  kvtest::TempDataFolder data_;
};

struct Pos {
  int32_t x, y;
  bool operator==(const Pos&) const = default;
};
Pos At(int position) {
  const Cls_lane& lane = g_View.Lane_Objects.Item(position);
  return {lane.X(), lane.Y()};
}

}  // namespace

TEST_F(LaneSettings, NoLanesGivesSixteenMarkersOnADiagonal) {
  for (const QString& value : {QString(), QStringLiteral("None")}) {
    if (!value.isEmpty()) Set("Canoe", "Lanes", value);
    g_View.Lane_Num = 9;
    Module_Kavelund::Load_Lanes();
    ASSERT_EQ(g_View.Lane_Objects.Count(), 16);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(g_View.Lane_Objects.Item(i + 1).Lane_number(), i);
      EXPECT_EQ(At(i + 1), (Pos{15 * i, 20 * i}));
    }
    EXPECT_EQ(g_View.Lane_Num, 9) << "Lane_num is not read without lanes";
  }
  EXPECT_TRUE(Log().contains("Load_Lanes_from_ini: None"));
}

TEST_F(LaneSettings, EntriesGivePositionsAndShortTextsDefaultTheRest) {
  struct Case {
    QString text;
    int position;
    Pos expected;
  };
  const Case cases[] = {
      {"01000200", 1, {100, 200}}, {"01000200", 2, {20, 30}},
      {"01000200", 16, {20, 30}},  {"010002000050", 2, {50, 30}},  // X but no Y
      {"0100020000", 2, {0, 30}},                                  // X cut short
      {"-0010020", 1, {-1, 20}},                                   // Y cut short
  };
  for (const Case& c : cases) {
    Set("Canoe", "Lanes", c.text);
    Module_Kavelund::Load_Lanes();
    ASSERT_EQ(g_View.Lane_Objects.Count(), 16) << c.text.toStdString();
    EXPECT_EQ(At(c.position), c.expected) << c.text.toStdString() << " lane " << c.position;
  }
  // Characters past the sixteenth entry are ignored.
  Set("Canoe", "Lanes", QString("00010002").repeated(16) + "99999999");
  Set("Canoe", "Lane_num", "8");
  Module_Kavelund::Load_Lanes();
  EXPECT_EQ(g_View.Lane_Objects.Count(), 16);
  EXPECT_EQ(At(16), (Pos{1, 2}));
  EXPECT_EQ(g_View.Lane_Num, 8);
}

TEST_F(LaneSettings, CorruptFieldsAreLoggedAndDefaulted) {
  Set("Canoe", "Lanes", "0100abcd00500060");
  Set("Canoe", "Lane_num", "six");
  g_View.Lane_Num = 3;
  Module_Kavelund::Load_Lanes();
  ASSERT_EQ(g_View.Lane_Objects.Count(), 16) << "never short of markers";
  EXPECT_EQ(At(1), (Pos{100, 30}));
  EXPECT_EQ(At(2), (Pos{50, 60}));
  EXPECT_EQ(g_View.Lane_Num, 5);
  const QString log = Log();
  EXPECT_TRUE(log.contains("lane 0 Y \"abcd\" is not a number, 30 used"));
  EXPECT_TRUE(log.contains("Lane_num \"six\" is not a lane count, 5 used"));
  EXPECT_FALSE(log.contains(" Error ")) << "a defaulted value is no error report";

  Set("Canoe", "Lane_num", "17");
  Module_Kavelund::Load_Lanes();
  EXPECT_EQ(g_View.Lane_Num, 5) << "more lanes than markers";
}

TEST_F(LaneSettings, GoalLineKeyFollowsTheModeAndChangesWholeOrNotAtAll) {
  Set("Canoe", "Goalline_spri", "10,20,30,40");
  Set("Canoe", "Goalline_mara", "50,60,70,80,90");
  Module_Kavelund::Load_Goalline();
  EXPECT_EQ(g_View.Preview_Goal_Line, (Goal_Line_Coords{10, 20, 30, 40}));
  kv::Station().Marathon_Mode = true;
  Module_Kavelund::Load_Goalline();
  EXPECT_EQ(g_View.Preview_Goal_Line, (Goal_Line_Coords{50, 60, 70, 80}));
  EXPECT_TRUE(Log().contains("Load_Goalline_from_ini: 50,60,70,80,90"));

  for (const char* bad : {"None", "1,2,3", "1,2,x,4", "1,,3,4"}) {
    Set("Canoe", "Goalline_mara", bad);
    Module_Kavelund::Load_Goalline();
    EXPECT_EQ(g_View.Preview_Goal_Line, (Goal_Line_Coords{50, 60, 70, 80})) << bad;
  }
  EXPECT_TRUE(Log().contains("\"1,2,x,4\" is not four numbers, goal line kept"));
  EXPECT_FALSE(Log().contains(" Error "));
}

TEST_F(LaneSettings, TopDelimiter) {
  struct Case {
    const char* value;  // nullptr: key missing
    int16_t first, second;
  };
  const Case cases[] = {{nullptr, 0, 0}, {"12,345", 12, 345}, {"7,8,9", 7, 8},
                        {"12", 0, 0},    {"5,99999", 0, 0},   {"a,4", 0, 0}};
  for (const Case& c : cases) {
    g_View.Top_Delimiter = {11, 22};
    if (c.value) Set("settings", "topdelim", c.value);
    Module_Kavelund::Load_Top_Delimiter();
    EXPECT_EQ(g_View.Top_Delimiter.first, c.first) << (c.value ? c.value : "missing");
    EXPECT_EQ(g_View.Top_Delimiter.second, c.second) << (c.value ? c.value : "missing");
  }
  EXPECT_TRUE(Log().contains("Load_Top_Delimiter: \"5,99999\" is not two numbers"));
}

TEST_F(LaneSettings, LoadLaneSettingsReadsAllThree) {
  Set("Canoe", "Lanes", "01000200");
  Set("Canoe", "Goalline_spri", "1,2,3,4");
  Set("settings", "topdelim", "0,77");
  Module_Kavelund::Load_Lane_Settings();
  EXPECT_EQ(At(1), (Pos{100, 200}));
  EXPECT_EQ(g_View.Preview_Goal_Line, (Goal_Line_Coords{1, 2, 3, 4}));
  EXPECT_EQ(g_View.Top_Delimiter.second, 77);
}

TEST_F(LaneSettings, OptionsDefaultsAndLogLine) {
  Module_Kavelund::Load_options();
  EXPECT_TRUE(g_View.Preview_Show_Lanes);
  EXPECT_FALSE(g_View.Preview_Flip_Lanes);
  EXPECT_TRUE(g_View.Preview_Show_Goal_Line);
  EXPECT_TRUE(g_View.Preview_Rotate);
  EXPECT_FALSE(g_View.Preview_Lane_Zero) << "the default text \"1\" is not \"True\"";
  EXPECT_FALSE(g_View.Options_Loading);
  EXPECT_TRUE(Log().contains("Load_Options_from_ini TrueFalseTrueTrueFalse"));

  Set("Canoe", "ShowLanes", "False");
  Set("Canoe", "FlipLanes", "True");
  Set("Canoe", "Rotate", "true");  // only "True" is true
  Set("Canoe", "Lane_Zero", "True");
  Module_Kavelund::Load_options();
  EXPECT_FALSE(g_View.Preview_Show_Lanes);
  EXPECT_TRUE(g_View.Preview_Flip_Lanes);
  EXPECT_FALSE(g_View.Preview_Rotate);
  EXPECT_TRUE(g_View.Preview_Lane_Zero);
  EXPECT_TRUE(Log().contains("Load_Options_from_ini FalseTrueTrueFalseTrue"));
}

TEST_F(LaneSettings, LaneHitTestTakesTheEarliestMarker) {
  Module_Kavelund::Check_within_lanes(10, 10);
  EXPECT_EQ(g_View.Selected_Lane, -1) << "empty collection";

  kvtest::OverlayScene scene(100, 100);
  scene.Add_Lane(4, 50, 50);
  scene.Add_Lane(9, 60, 50);
  g_View.Selected_Lane_Index = 7;
  Module_Kavelund::Check_within_lanes(56, 50);
  EXPECT_EQ(g_View.Selected_Lane, 4);
  EXPECT_EQ(g_View.Selected_Lane_Index, 1);
  Module_Kavelund::Check_within_lanes(70, 50);
  EXPECT_EQ(g_View.Selected_Lane, 9);
  EXPECT_EQ(g_View.Selected_Lane_Index, 2);
  Module_Kavelund::Check_within_lanes(72.5f, 50);
  EXPECT_EQ(g_View.Selected_Lane, -1);
  EXPECT_EQ(g_View.Selected_Lane_Index, 2) << "a miss leaves the index";
}

TEST_F(LaneSettings, HandleHitAreaIsTheDrawnBox) {
  g_View.Preview_Goal_Line = {100, 100, 400, 400};
  struct Case {
    float x, y;
    int16_t handle;
  };
  const Case cases[] = {
      {100, 100, 1}, {105.9f, 100, 1}, {106, 100, 0}, {110, 100, 0},  // right edge
      {94, 100, 1},  {93.9f, 100, 0},  {90, 100, 0},                  // left edge
      {100, 94, 1},  {100, 105.9f, 1}, {100, 106, 0},                 // top and bottom
      {400, 400, 2}, {394, 405, 2},    {406, 400, 0},
  };
  for (const Case& c : cases) {
    g_View.Selected_Goal_Handle = 99;
    Module_Kavelund::Check_Within_Selection_Boxes(c.x, c.y);
    EXPECT_EQ(g_View.Selected_Goal_Handle, c.handle) << c.x << "," << c.y;
  }
  g_View.Preview_Goal_Line = {100, 100, 104, 100};
  Module_Kavelund::Check_Within_Selection_Boxes(102, 100);
  EXPECT_EQ(g_View.Selected_Goal_Handle, 1) << "end 1 wins where the boxes overlap";
}

TEST_F(LaneSettings, PlacesAndGoalFieldsFromTheSortedResults) {
  EXPECT_EQ(Module_Kavelund::Lane_To_Place(3), 0) << "no results loaded";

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
  for (int place : {0, 17, -1}) EXPECT_EQ(Module_Kavelund::Go_to_Goal_field(place), 0) << place;
}

TEST_F(LaneSettings, LanesAndGoalLineFromAFileHeader) {
  Module_Kavelund::Load_Lanes();
  auto x = [](int16_t i) { return int32_t(100 * i); };
  auto y = [](int16_t i) { return int32_t(7 + i); };
  Module_Kavelund::Load_Lanes_From_Header(6, 1, x, y);
  ASSERT_EQ(g_View.Lane_Objects.Count(), 6);
  EXPECT_EQ(g_View.Lane_Objects.Item(1).Lane_number(), 1);
  EXPECT_EQ(g_View.Lane_Objects.Item(6).Lane_number(), 6);
  EXPECT_EQ(At(3), (Pos{300, 10}));

  Module_Kavelund::Load_Lanes_From_Header(3, 0, x, y);
  EXPECT_EQ(g_View.Lane_Objects.Item(1).Lane_number(), 0) << "lanes numbered from 0";

  // A header read that fails leaves the markers as they were.
  auto bad = [](int16_t i) -> int32_t {
    if (i == 2) vb::Raise(vb::kTypeMismatch);
    return 1;
  };
  EXPECT_THROW(Module_Kavelund::Load_Lanes_From_Header(4, 1, bad, y), vb::Error);
  EXPECT_EQ(g_View.Lane_Objects.Count(), 3);

  Module_Kavelund::Load_Lanes_From_Header(0, 1, x, y);
  EXPECT_TRUE(g_View.Lane_Objects.Empty());

  struct Case {
    Goal_Line_Coords header, taken;
  };
  for (const Case& c : {Case{{5, 6, 7, 8}, {5, 6, 7, 8}}, Case{{0, 6, 7, 8}, {}},
                        Case{{5, 0, 7, 8}, {}}, Case{{-5, 6, 7, 8}, {}}}) {
    g_View.File_Goal_Line = {1, 1, 1, 1};
    Module_Kavelund::Take_File_Goal_Line(c.header.x1, c.header.y1, c.header.x2, c.header.y2);
    EXPECT_EQ(g_View.File_Goal_Line, c.taken);
  }
}
