// Placing lane markers, goal-line ends and the top delimiter with the
// pointer, the lane count, the first lane's number and the resets.
#include "capture/lane_editing.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/settings_store.h"
#include "imaging/lane_settings.h"
#include "support/fakes.h"
#include "support/heat_builder.h"
#include "support/overlay_scene.h"
#include "support/temp_data_folder.h"
#include "videofile/video_file_handler.h"

namespace {

// The Windows virtual-key code of F1, put into the fake keyboard's held keys.
constexpr int kVk_F1 = 112;

struct Pos {
  int32_t x, y;
  // The defaulted == lets EXPECT_EQ compare positions directly.
  bool operator==(const Pos&) const = default;
};

class LaneEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    // On a 440 × 1080 picture, moves are taken only for x 0..439 and y 0..1079, as the first case
    // list shows.
    editor.Picture_Size(440, 1080);
    // With Goal_Line_Source at 1 the goal-line ends can be dragged. At 0 they stay put.
    g_Current_File.Goal_Line_Source = 1;
    scene.view.Lane_Num = 5;
    // Five markers in a column, 100 pixels apart; goal line upright at x 200.
    for (int i = 0; i < 16; ++i) scene.Add_Lane(int16_t(i + 1), 50, 100 * (i + 1));
    scene.view.Preview_Goal_Line = {200, 100, 200, 1000};
  }

  QString Setting(const char* section, const char* key) {
    QString path = g_Program.Ini_File_Path;
    // Reads back what the editor wrote to the ini file. "missing" shows that nothing was written.
    return Non_dependant::Read_Ini_String(section, key, path, "missing");
  }
  // One whole drag with the given button, from one point to another.
  void Drag(int button, float x0, float y0, float x1, float y1) {
    editor.Mouse_Down(button, x0, y0, false);
    editor.Mouse_Move(button, x1, y1);
    editor.Mouse_Up();
  }
  Pos At(int position) const {
    // Positions are 1-based, as the loops from 1 to 16 show.
    const Cls_lane& lane = scene.view.Lane_Objects.Item(position);
    return {lane.X(), lane.Y()};
  }

  kvtest::TempDataFolder data;
  kvtest::FakeKeys keys;
  kvtest::OverlayScene scene{440, 1080};
  // Declared after scene, so scene.view exists when the editor is built from it.
  Lane_Editor editor{scene.view};
};

}  // namespace

// Pressing at (60, 205) on the marker at (50, 200) and moving by (100, 100) gives (150, 300), so
// the offset is kept. A press 12 px off the centre picks the marker and 12.5 px does not. x -20
// and y 1080 are refused, and (439, 1079) is taken.
TEST_F(LaneEditing, AMarkerFollowsThePointerWithinThePicture) {
  struct Case {
    const char* what;
    float down_x, down_y, to_x, to_y;
    Pos expected;
  };
  const Case cases[] = {
      {"keeps its offset from the pointer", 60, 205, 160, 305, {150, 300}},
      {"12 pixels off the centre picks it", 62, 200, 72, 200, {60, 200}},
      {"12.5 pixels off does not", 62.5f, 200, 72, 200, {50, 200}},
      {"to the left edge stays", 50, 200, -20, 200, {50, 200}},
      {"at the height stays", 50, 200, 50, 1080, {50, 200}},
      {"just inside moves", 50, 200, 439, 1079, {439, 1079}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the same marker position, since the cases share the fixture.
    scene.view.Lane_Objects.Item(2).Lane_pos_X(50);
    scene.view.Lane_Objects.Item(2).Lane_pos_Y(200);
    Drag(1, c.down_x, c.down_y, c.to_x, c.to_y);
    EXPECT_EQ(At(2), c.expected);
  }
  EXPECT_TRUE(editor.Moved());
  EXPECT_EQ(scene.view.Dragged_Lane, -1) << "the pick ends with the button";

  // Past the edge and back: it follows again from where it was picked.
  scene.view.Lane_Objects.Item(2).Lane_pos_X(50);
  scene.view.Lane_Objects.Item(2).Lane_pos_Y(200);
  editor.Mouse_Down(1, 50, 200, false);
  // A move outside the picture is ignored but keeps the pick, so the next move inside puts the
  // marker under the pointer again.
  editor.Mouse_Move(1, -30, 200);
  editor.Mouse_Move(1, 80, 210);
  EXPECT_EQ(At(2), (Pos{80, 210}));
}

// A marker moves only with the left button, within the lane count of 5, while lanes are shown and
// outside marathon mode.
TEST_F(LaneEditing, OnlyDrawnMarkersOfAnUnlockedSprintPictureArePicked) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    int button;
    int position;  // of the marker under the pointer
    bool moves;
  };
  const Case cases[] = {
      {"a drawn marker", [] {}, 1, 3, true},
      {"beyond the lane count", [] {}, 1, 6, false},
      {"markers hidden in the preview", [this] { scene.view.Preview_Show_Lanes = false; }, 1, 3,
       false},
      {"marathon mode", [] { kv::Station().Marathon_Mode = true; }, 1, 3, false},
      {"right button", [] {}, 2, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setup();
    const Pos before = At(c.position);
    Drag(c.button, float(before.x), float(before.y), float(before.x) + 10, float(before.y) + 10);
    EXPECT_EQ(At(c.position) != before, c.moves);
    scene.view.Preview_Show_Lanes = true;
    // Restores the shared flags and the marker so each case starts alike.
    kv::Station().Marathon_Mode = false;
    scene.view.Lane_Objects.Item(c.position).Lane_pos_X(before.x);
    scene.view.Lane_Objects.Item(c.position).Lane_pos_Y(before.y);
  }
}

TEST_F(LaneEditing, LanesLockedByTheOpenReplayFileStayInPlace) {
  const QString path = data.File("locked.qd3");
  ASSERT_TRUE(kvheat::Write(path, kvheat::Heat{}));
  cls_VideoFile_handler file;
  file.File_name(path);
  file.Open_RGB_File();
  ASSERT_TRUE(file.File_open());
  file.Lanes_locked(true);  // as files made by the capture window are
  // The editor is given the open replay file. Its lane lock counts only while the file stays open.
  editor.Replay_File(&file);
  Drag(1, 50, 200, 90, 240);
  EXPECT_EQ(At(2), (Pos{50, 200}));
  file.Close_File();
  Drag(1, 50, 200, 90, 240);
  EXPECT_EQ(At(2), (Pos{90, 240})) << "with the file closed the lock is gone";
}

TEST_F(LaneEditing, GoalLineEndsMoveWhileThePreviewShowsTheGoalLine) {
  // The press 3 px right of the lower end at (200, 1000) moves that end by (47, -100) to (247,
  // 900), keeping the offset as markers do.
  Drag(1, 203, 1000, 250, 900);
  EXPECT_EQ(scene.view.Preview_Goal_Line, (Goal_Line_Coords{200, 100, 247, 900}));
  kv::Station().Marathon_Mode = true;  // no markers, the ends still move
  // The right button moves goal-line ends, though it never picks a marker.
  Drag(2, 200, 100, 150, 120);
  EXPECT_EQ(scene.view.Preview_Goal_Line, (Goal_Line_Coords{150, 120, 247, 900}));
  kv::Station().Marathon_Mode = false;

  // Clears the flag so the next drag shows on its own whether anything moved.
  editor.Moved(false);
  Drag(1, 300, 500, 320, 520);
  EXPECT_FALSE(editor.Moved()) << "a drag over empty picture changes nothing";

  g_Current_File.Goal_Line_Source = 0;  // preview not shown
  // Neither drag moves the end at (150, 120). The first runs with the goal-line source at 0, the
  // second with the goal line hidden in the preview.
  Drag(1, 150, 120, 100, 100);
  g_Current_File.Goal_Line_Source = 1;
  scene.view.Preview_Show_Goal_Line = false;
  Drag(1, 150, 120, 100, 100);
  EXPECT_EQ(scene.view.Preview_Goal_Line, (Goal_Line_Coords{150, 120, 247, 900}));
}

TEST_F(LaneEditing, F1ClickSetsTheTopDelimiterInWholePixels) {
  keys.down.insert(kVk_F1);
  // With F1 held and the top delimiter checked, the point (50.4, 200.6) is stored rounded to (50,
  // 201).
  editor.Mouse_Down(1, 50.4f, 200.6f, true);
  EXPECT_EQ(Setting("settings", "topdelim"), "50,201");
  EXPECT_EQ(scene.view.Top_Delimiter.second, 201);
  EXPECT_EQ(scene.view.Dragged_Lane, -1) << "the click picks nothing";
  editor.Mouse_Up();

  // With the last argument false, F1 makes no difference and the press picks marker 2 at (50,
  // 200).
  editor.Mouse_Down(1, 50, 200, false);  // F1 held, top delimiter not checked
  EXPECT_EQ(scene.view.Dragged_Lane, 2);
  EXPECT_EQ(Setting("settings", "topdelim"), "50,201");
}

TEST_F(LaneEditing, ResetsLaneCountAndFirstLane) {
  // The default layout, inside the picture: not the top-left corner.
  editor.Reset_Lane_Positions();
  // Marker 1 at (110, 46) and marker 16 at (110, 1034) lie within the 440 × 1080 picture. x 110 is
  // a quarter of the width.
  EXPECT_EQ(At(1), (Pos{110, 46}));
  EXPECT_EQ(At(16), (Pos{110, 1034}));

  // The picture's own size, whatever the display scale.
  editor.Reset_Goal_Line();
  // x 220 is half of 440, and 108 and 972 are a tenth and nine tenths of 1080.
  EXPECT_EQ(scene.view.Preview_Goal_Line, (Goal_Line_Coords{220, 108, 220, 972}));
  EXPECT_TRUE(editor.Moved());

  // Lane counts are kept between 2 and 15, so 1 becomes 2 and 16 becomes 15.
  for (const auto& [asked, kept] : {std::pair{5, 5}, {1, 2}, {16, 15}}) {
    editor.Set_Num_Lanes(int16_t(asked));
    EXPECT_EQ(scene.view.Lane_Num, kept);
    // The ini file is written apart from the call, so the wait must come before the file is read.
    Non_dependant::Wait_Settings_Written();
    EXPECT_TRUE(QString::fromLatin1(data.Read("Kavelund_HDMI.ini"))
                    .contains("Lane_num= " + QString::number(kept)));
  }

  editor.Set_First_Lane(true);
  EXPECT_EQ(Setting("Canoe", "Lane_Zero"), "True");
  // With the first lane zero, marker i is numbered i - 1. Turning it off numbers the markers from
  // 1 again.
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(scene.view.Lane_Objects.Item(i).Lane_number(), i - 1);
  editor.Set_First_Lane(false);
  EXPECT_EQ(Setting("Canoe", "Lane_Zero"), "False");
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(scene.view.Lane_Objects.Item(i).Lane_number(), i);
}
