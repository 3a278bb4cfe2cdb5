// The colour detection without windows: the trigger test and its stored
// levels, the lane bands of a picture, the goal-line statistics, and the
// automatic run over a heat of pictures.
#include "imaging/finish_detection.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <functional>
#include <map>
#include <vector>

#include "imaging/auto_detect_run.h"
#include "imaging/hsl_wheel.h"
#include "imaging/trigger_levels.h"

namespace {

// Hue 68, saturation 100, lightness 90: a hit at the default levels.
constexpr uint32_t kBoat = 200 + 256 * 230;
// Dark water: never a hit.
constexpr uint32_t kWater = 40 + 256 * 45 + 65536 * 50;

// Builds an HslColor from hue, saturation and lightness, in the order the case tables use.
HslColor Hsl(int h, int s, int l) {
  HslColor c;
  c.hue = h;
  c.saturation = s;
  c.lightness = l;
  return c;
}

// Each limit itself fails, so hue 40 or 88, saturation 40 and lightness 50 are misses; one past
// every limit (41, 41, 51 or hue 87) is a hit, and grey with saturation 0 misses.
TEST(TriggerLevels, TheTestIsStrictAtEveryLimit) {
  const Trigger_Levels levels;  // 40, 88, saturation 40, lightness 50
  const struct {
    HslColor colour;
    bool hit;
  } cases[] = {
      {Hsl(40, 90, 90), false},  {Hsl(88, 90, 90), false}, {Hsl(60, 41, 51), true},
      {Hsl(60, 40, 90), false},  {Hsl(60, 90, 50), false}, {Hsl(41, 41, 51), true},
      {Hsl(87, 100, 100), true}, {Hsl(0, 0, 100), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Passes(levels, c.colour), c.hit)
        << c.colour.hue << "/" << c.colour.saturation << "/" << c.colour.lightness;
}

TEST(TriggerLevels, StoredTextKeepsItsOrderAndABadPartKeepsTheOldLevel) {
  Trigger_Levels levels;
  // The stored text order is hue minimum, hue maximum, lightness minimum, lightness maximum,
  // saturation; the brace order is hue minimum, hue maximum, saturation, lightness minimum,
  // lightness maximum. "N/A" is taken with no complaint and no change.
  EXPECT_EQ(Stored_Text(levels), "40,88,50,123,40");
  EXPECT_TRUE(Take_Stored_Text(QStringLiteral("N/A"), levels).isEmpty());
  EXPECT_EQ(levels, Trigger_Levels{});

  // Four parts: hue limits and lightness; the saturation stays.
  EXPECT_TRUE(Take_Stored_Text(QStringLiteral("30,100,20,90"), levels).isEmpty());
  EXPECT_EQ(levels, (Trigger_Levels{30, 100, 40, 20, 90}));

  // Text and a value out of range are refused one by one, the rest taken.
  const QStringList complaints = Take_Stored_Text(QStringLiteral("abc,95,500,80,45"), levels);
  // Traced: abc is refused and hue minimum stays 30, 95 sets hue maximum, 500 is refused and
  // lightness minimum stays 20, 80 sets lightness maximum, and 45 sets saturation.
  EXPECT_EQ(levels, (Trigger_Levels{30, 95, 45, 20, 80}));
  ASSERT_EQ(complaints.size(), 2);
  EXPECT_EQ(complaints[0],
            "The stored hue minimum \"abc\" is not a whole number from 0 to 360; 30 is kept.");
  EXPECT_EQ(complaints[1],
            "The stored lightness minimum \"500\" is not a whole number from 0 to 100; 20 is "
            "kept.");
  // Set refuses out-of-range values and leaves the field unchanged, as the saturation still at 45
  // shows.
  EXPECT_FALSE(levels.Set(Trigger_Level::Sat_Min, 101));
  EXPECT_FALSE(levels.Set(Trigger_Level::Hue_Max, -1));
  EXPECT_EQ(levels.sat_min, 45);
}

// A picture of flat water on which pixels are set.
class Fake_Picture : public Detection_Picture {
 public:
  // Counts every read so tests can show that nothing was read; points off the 440 by 1080 picture
  // return 0xFFFFFFFF, and unset points return water.
  uint32_t Pixel(int16_t x, int16_t y) override {
    ++reads;
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0xFFFFFFFFu;
    const auto it = pixels.find({x, y});
    return it == pixels.end() ? kWater : it->second;
  }
  // Marks go into the same map, so a marked pixel reads back as its mark colour.
  void Mark(int16_t x, int16_t y, uint32_t colour) override { pixels[{x, y}] = colour; }
  // The boat's colour on the goal line (x 200) at these rows, and beside it.
  void Boat(std::initializer_list<int> rows, bool wide = true) {
    // Wide boats also fill columns 199 and 201, the columns counted as left and right neighbours.
    for (int y : rows)
      for (int x = wide ? 199 : 200; x <= (wide ? 201 : 200); ++x)
        pixels[{int16_t(x), int16_t(y)}] = kBoat;
  }
  static constexpr int kWidth = 440;
  static constexpr int kHeight = 1080;
  std::map<std::pair<int16_t, int16_t>, uint32_t> pixels;
  int reads = 0;
};

class Detection : public ::testing::Test {
 protected:
  // Three markers at rows 300, 500 and 700 and a vertical goal line at x 200 from row 60 to 1000;
  // the signals are collected so each test can count attaches, beeps and problem texts.
  void SetUp() override {
    Markers({1, 2, 3});
    view.File_Goal_Line = {200, 60, 200, 1000};
    detection.Set_Picture(&picture);
    QObject::connect(&detection, &Finish_Detection::Attach_Wanted, &detection,
                     [this](int16_t lane) { attached.push_back(lane); });
    QObject::connect(&detection, &Finish_Detection::Hit_Beep_Wanted, &detection,
                     [this] { ++beeps; });
    QObject::connect(&detection, &Finish_Detection::Problem_Found, &detection,
                     [this](const QString& text) { problems << text; });
  }
  // Markers at rows 300, 500, 700 numbered as given.
  void Markers(std::vector<int16_t> numbers) {
    view.Lane_Objects.Clear();
    // Rows step by 200 from 300, so the n-th marker given sits at row 100 + 200 n.
    int y = 300;
    for (int16_t n : numbers) {
      Cls_lane lane;
      lane.Lane_number(n);
      lane.Lane_pos_X(120);
      lane.Lane_pos_Y(y);
      y += 200;
      view.Lane_Objects.Add(lane);
    }
  }
  // Positions count from 1 in marker order, not by lane number.
  const Auto_Detect_Lane& Band(int position) const {
    return detection.Lanes()[size_t(position - 1)];
  }

  View_State view;
  Fake_Picture picture;
  Finish_Detection detection{view};
  std::vector<int16_t> attached;
  int beeps = 0;
  QStringList problems;
};

TEST_F(Detection, BandsRunFromTheMarkerBeforeAndFromTheTopDelimiter) {
  // Each band runs from the previous marker's row, or from the top delimiter for the first band,
  // to its own marker's row: 0 to 300, 300 to 500 and 500 to 700.
  detection.Setup_Lanes();
  ASSERT_EQ(detection.Lanes().size(), 3u);
  EXPECT_EQ(Band(1).top_y, 0);
  EXPECT_EQ(Band(1).bottom_y, 300);
  EXPECT_EQ(Band(2).top_y, 300);
  EXPECT_EQ(Band(3).top_y, 500);
  EXPECT_EQ(Band(3).bottom_y, 700);
  EXPECT_EQ(Band(3).lane, 3);
  // The statistics move a delimiter of 0 to 10, which later bands start at.
  EXPECT_TRUE(detection.Calculate_Goal_HSL());
  EXPECT_EQ(view.Top_Delimiter.second, 10);
  // Bands keep the rows they were built with until Setup_Lanes runs again.
  EXPECT_EQ(Band(1).top_y, 0) << "built before";
  detection.Setup_Lanes();
  EXPECT_EQ(Band(1).top_y, 10);
}

TEST_F(Detection, ALaneIsDetectedOnItsThirdHitAndThenSkipped) {
  detection.Set_Times = true;
  // Rows 600 and 601 fall in band 3 (500 to 700), giving two hits, one short of detection.
  picture.Boat({600, 601});
  EXPECT_FALSE(detection.Test_Lanes(false));
  EXPECT_EQ(Band(3).hits, 2);
  EXPECT_FALSE(Band(3).detected);
  // Row 602 is set only at column 200: the third hit detects, but the neighbour counts stay at 2
  // because columns 199 and 201 are water on that row.
  picture.Boat({602}, false);
  EXPECT_TRUE(detection.Test_Lanes(false));
  EXPECT_EQ(Band(3).hits, 3);
  EXPECT_EQ(Band(3).left_hits, 2) << "neighbours counted only beside a hit";
  EXPECT_EQ(Band(3).right_hits, 2);
  EXPECT_TRUE(Band(3).detected);
  EXPECT_EQ(detection.New_Detections(), 1);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(attached, std::vector<int16_t>{3});
  // Skipped now: its counts stay, no beep, no time.
  picture.pixels.clear();
  EXPECT_FALSE(detection.Test_Lanes(false));
  EXPECT_EQ(Band(3).hits, 3);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(attached.size(), 1u);
}

// Lane 1 (rows 100 to 103, four hits) and lane 3 are both detected on the first pass with two
// beeps; testing all recounts them, asks to attach both again, and adds no beep.
TEST_F(Detection, TestingAllRecountsWithoutBeepsAndAttachesAgain) {
  detection.Set_Times = true;
  picture.Boat({600, 601, 602});
  picture.Boat({100, 101, 102, 103});
  EXPECT_TRUE(detection.Test_Lanes(false));
  EXPECT_EQ(beeps, 2);
  EXPECT_TRUE(detection.Test_Lanes(true));
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(Band(1).hits, 4);
  EXPECT_EQ(attached, (std::vector<int16_t>{1, 3, 1, 3}));
  // "Test auto lanes": every band counted, no time.
  detection.Test_Only = true;
  EXPECT_TRUE(detection.Test_Lanes(true));
  // With Test_Only set, no further attach is asked for.
  EXPECT_EQ(attached.size(), 4u);
}

TEST_F(Detection, ATimeGoesToTheLaneOfTheMarkerHitInLaneZeroFiles) {
  // Markers numbered 0 to 3 sit at 300, 500, 700 and 900, so band 4 covers 700 to 900 and carries
  // lane 3, the number of its own marker.
  Markers({0, 1, 2, 3});
  detection.Set_Times = true;
  // The fourth marker (lane 3) at row 900: its band is 700 to 900.
  picture.Boat({800, 801, 802});
  EXPECT_TRUE(detection.Test_Lanes(false));
  EXPECT_EQ(Band(4).lane, 3);
  EXPECT_EQ(attached, std::vector<int16_t>{3});
}

TEST_F(Detection, PointsOutsideThePictureAndWithoutAPictureAreNoHits) {
  // The goal line leaves the picture at the left: every point reads invalid.
  view.File_Goal_Line = {-50, 60, -50, 1000};
  Trigger_Levels& levels = detection.Levels();
  // Even with the saturation and hue limits opened up, the off-picture reading 0xFFFFFFFF is not a
  // hit; it converts to lightness 100, which Last_Pixel keeps.
  levels.sat_min = 0;
  levels.hue_min = -1;
  EXPECT_FALSE(detection.Test_Lanes(false));
  EXPECT_EQ(Band(1).hits, 0);
  EXPECT_FALSE(detection.Test_Pixel(0xFFFFFFFFu));
  EXPECT_EQ(detection.Last_Pixel().lightness, 100);
  // Without a picture, even testing all returns false.
  detection.Set_Picture(nullptr);
  EXPECT_FALSE(detection.Test_Lanes(true));
}

TEST_F(Detection, WithoutMarkersOrAGoalLineAcrossTheRowsItSaysSoOnce) {
  view.Lane_Objects.Clear();
  EXPECT_FALSE(detection.Test_Lanes(false));
  EXPECT_FALSE(detection.Test_Lanes(false));
  // The missing-marker text is emitted once although Test_Lanes failed twice.
  EXPECT_EQ(problems, QStringList{kNo_Markers_Text});
  EXPECT_FALSE(detection.Calculate_Goal_HSL());
  Markers({1, 2});
  view.File_Goal_Line = {};
  detection.Setup_Lanes();
  EXPECT_TRUE(detection.Lanes().empty());
  EXPECT_EQ(problems.last(), kNo_Goal_Line_Text);
  // An empty goal line leaves no bands; one along row 400 does not cross the marker rows either,
  // and it gives the same text.
  view.File_Goal_Line = {100, 400, 300, 400};  // along a row
  EXPECT_FALSE(detection.Calculate_Goal_HSL());
  EXPECT_EQ(problems.last(), kNo_Goal_Line_Text);
  // None of these failed cases reads a pixel.
  EXPECT_EQ(picture.reads, 0);
}

TEST_F(Detection, StatisticsAreOfTheGoalLineRowsAndRepeatable) {
  picture.Boat({100});
  // Statistics_Changed fires once per successful calculation.
  int shown = 0;
  QObject::connect(&detection, &Finish_Detection::Statistics_Changed, &detection,
                   [&shown] { ++shown; });
  ASSERT_TRUE(detection.Calculate_Goal_HSL());
  const Goal_HSL_Statistics first = detection.Statistics();
  // Rows 10 to 700: the water's values, one boat row among 691.
  HslColor water, boat;
  Non_dependant::RGB_To_HSL(water, int32_t(kWater));
  Non_dependant::RGB_To_HSL(boat, int32_t(kBoat));
  // Water gives the lowest saturation, the highest hue and the average lightness; the single boat
  // row gives the lowest hue and saturation 100, and among 690 water rows it leaves the average
  // lightness at water's value.
  EXPECT_EQ(first.min.saturation, water.saturation);
  EXPECT_EQ(first.max.saturation, 100);
  EXPECT_EQ(first.min.hue, boat.hue);
  EXPECT_EQ(first.max.hue, water.hue);
  EXPECT_EQ(first.avg.lightness, water.lightness);
  ASSERT_TRUE(detection.Calculate_Goal_HSL());
  EXPECT_EQ(detection.Statistics().avg.hue, first.avg.hue);
  EXPECT_EQ(detection.Statistics().avg.saturation, first.avg.saturation);
  EXPECT_EQ(shown, 2);
  // A delimiter below the last marker leaves no row: the old values stay.
  view.Top_Delimiter.second = 800;
  EXPECT_FALSE(detection.Calculate_Goal_HSL());
  EXPECT_EQ(problems.last(), kNo_Goal_Rows_Text);
  // A failed calculation keeps the last statistics, so the minimum hue is still the boat's.
  EXPECT_EQ(detection.Statistics().min.hue, boat.hue);
}

TEST_F(Detection, GoalLineMarksEveryTenthPoint) {
  // The 32 goal-line points from row 100 to 131 are marked in 0x00FFFF only at rows 101, 111, 121
  // and 131, all at x 200.
  view.File_Goal_Line = {200, 100, 200, 131};
  detection.Mark_Goal_Line();
  std::vector<int> rows;
  for (const auto& [at, colour] : picture.pixels) {
    EXPECT_EQ(colour, 0x00FFFFu);
    EXPECT_EQ(at.first, 200);
    rows.push_back(at.second);
  }
  EXPECT_EQ(rows, (std::vector<int>{101, 111, 121, 131}));
}

TEST_F(Detection, HslBarsStandAtTheRightEdgeOnTheScaledRow) {
  QImage image(220, 540, QImage::Format_BGR888);
  image.fill(Qt::black);
  kv::DeviceContext dc(&image, false);
  view.File_Goal_Line = {200, 600, 200, 620};
  picture.Boat({610});
  // Scale 0.5 halves the rows, so goal-line row 610 is drawn on picture row 305.
  detection.Draw_Goal_HSL(dc, 0.5);
  // Row 610 is drawn at 305: hue / 5 in blue, saturation 100 in yellow,
  // lightness 90 in cyan, each from its own start at the right edge.
  EXPECT_EQ(dc.GetPixel(219 - 5, 305), 0xFF0000u);
  EXPECT_EQ(dc.GetPixel(220 - 60 - 50, 305), 0x00FFFFu);
  EXPECT_EQ(dc.GetPixel(220 - 120 - 80, 305), 0xFFFF00u);
  EXPECT_EQ(dc.GetPixel(220 - 120 - 95, 305), 0u) << "lightness 90 ends before";
  EXPECT_EQ(dc.GetPixel(219 - 5, 200), 0u) << "no goal-line point on that row";
}

TEST(HslWheel, AnglesAndThePictureAgree) {
  // 0, 90 and 200 give 270, 0 and 110, a shift by 270 modulo 360.
  EXPECT_EQ(Hsl_Wheel::Convert_Angle(0), 270);
  EXPECT_EQ(Hsl_Wheel::Convert_Angle(90), 0);
  EXPECT_EQ(Hsl_Wheel::Convert_Angle(200), 110);
  EXPECT_FLOAT_EQ(Hsl_Wheel::HSL_to_Polar(40), 50);
  EXPECT_FLOAT_EQ(Hsl_Wheel::HSL_to_Polar(135), 315);
  EXPECT_FLOAT_EQ(Hsl_Wheel::HSL_to_Polar(200), 0) << "drawn at angle 0";
  EXPECT_EQ(Hsl_Wheel::Limit_Line_End(0), QPoint(0, -100)) << "hue 0 points up";
  EXPECT_EQ(Hsl_Wheel::Limit_Line_End(90), QPoint(100, 0));
  EXPECT_EQ(Hsl_Wheel::Marker_Offset(180, 40), QPoint(0, 40));
  // The wheel's pixel at a marker's place has that hue and saturation.
  const QImage wheel = Hsl_Wheel::Picture();
  EXPECT_EQ(wheel.size(), QSize(Hsl_Wheel::kWidth, Hsl_Wheel::kHeight));
  for (const auto& [hue, sat] : {std::pair{60, 50}, {240, 70}, {300, 90}}) {
    const QPoint at = Hsl_Wheel::Centre() + Hsl_Wheel::Marker_Offset(hue, int16_t(sat));
    const QColor c = wheel.pixelColor(at);
    HslColor hsl;
    // The channels are packed with red in the low byte, the layout RGB_To_HSL takes.
    Non_dependant::RGB_To_HSL(hsl, c.red() + 256 * c.green() + 65536 * c.blue());
    EXPECT_NEAR(hsl.hue, hue, 2) << hue;
    EXPECT_NEAR(hsl.saturation, sat, 2) << hue;
    EXPECT_EQ(hsl.lightness, 100);
  }
}

// ---- The automatic run over a heat of pictures ----

class Run : public Detection {
 protected:
  void SetUp() override {
    // Each boat covers four rows, so a lane reaches 4 hits on its first picture.
    Detection::SetUp();
    // Lane 3's boat reaches the goal line at 40, lane 1's at 60; each stays
    // on it for ten pictures.
    boats = {{40, 600}, {60, 200}};
  }
  // Plays the picture source: it records the position, places the boats, presses the key at
  // hold_key_at and reports failure at fail_at.
  bool Show(int32_t position) {
    shown.push_back(position);
    picture.pixels.clear();
    for (const auto& [from, row] : boats)
      if (position >= from && position < from + 10) picture.Boat({row, row + 1, row + 2, row + 3});
    if (hold_key_at == position) key = true;
    return position != fail_at;
  }
  // Spins the event loop in 20 ms slices for up to 10 seconds until Stopped arrives, then
  // disconnects so a later Stopped cannot write to this call's finished locals.
  Auto_Detect_Run::Stop_Reason Run_Until_Stopped(bool continue_run) {
    Auto_Detect_Run::Stop_Reason reason{};
    bool stopped = false;
    auto c = QObject::connect(&run, &Auto_Detect_Run::Stopped, &run,
                              [&](Auto_Detect_Run::Stop_Reason r) {
                                reason = r;
                                stopped = true;
                              });
    run.Start(continue_run);
    QElapsedTimer t;
    t.start();
    while (!stopped && t.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QObject::disconnect(c);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(run.Running());
    return reason;
  }

  std::vector<std::pair<int32_t, int>> boats;
  std::vector<int32_t> shown;
  int32_t last = 100;
  int32_t hold_key_at = -1;
  int32_t fail_at = -1;
  bool key = false;
  // The run gets three callbacks in this order: the heat's last position, showing a position, and
  // whether a key is down.
  Auto_Detect_Run run{
      detection,
      {[this] { return last; }, [this](int32_t p) { return Show(p); }, [this] { return key; }}};
};

TEST_F(Run, HaltsAtTheHitAndContinuesToTheNextBoat) {
  run.Halt_On_Hit = true;
  // A fresh start shows position 1 first and halts at 40, the first picture with lane 3's boat.
  EXPECT_EQ(Run_Until_Stopped(false), Auto_Detect_Run::Stop_Reason::Hit);
  EXPECT_EQ(run.Position(), 40);
  EXPECT_EQ(shown.front(), 1);
  EXPECT_EQ(Band(3).hits, 4);
  // Continuing starts at 41, the 41st position shown, and halts on lane 1 at 60, one beep per lane
  // in all.
  EXPECT_EQ(Run_Until_Stopped(true), Auto_Detect_Run::Stop_Reason::Hit);
  EXPECT_EQ(run.Position(), 60);
  EXPECT_EQ(shown[40], 41) << "continued after the hit";
  EXPECT_TRUE(Band(3).detected);
  EXPECT_TRUE(Band(1).detected);
  EXPECT_EQ(beeps, 2);
}

TEST_F(Run, WithoutHaltItGoesToTheEndBeepingOncePerLane) {
  // With the last picture at 75, every position from 1 to 75 is shown once.
  last = 75;
  EXPECT_EQ(Run_Until_Stopped(false), Auto_Detect_Run::Stop_Reason::End_Of_Heat);
  EXPECT_EQ(shown.size(), 75u);
  EXPECT_EQ(beeps, 2);
  // A start builds the bands anew: the lanes are found again.
  EXPECT_EQ(Run_Until_Stopped(false), Auto_Detect_Run::Stop_Reason::End_Of_Heat);
  EXPECT_EQ(beeps, 4);
}

TEST_F(Run, AKeyStopsAtAPictureShownButNotTestedAndStopWorksBetweenPictures) {
  hold_key_at = 40;
  // The key is set while 40 is shown, so the run stops there before testing it, and band 3 stays
  // undetected.
  EXPECT_EQ(Run_Until_Stopped(false), Auto_Detect_Run::Stop_Reason::Key);
  EXPECT_EQ(run.Position(), 40);
  EXPECT_FALSE(Band(3).detected);
  key = false;
  hold_key_at = -1;
  run.Halt_On_Hit = true;
  // Continuing goes to 41, still inside lane 3's ten pictures, and halts on that hit.
  EXPECT_EQ(Run_Until_Stopped(true), Auto_Detect_Run::Stop_Reason::Hit);
  EXPECT_EQ(run.Position(), 41) << "went on after the picture shown";
  // Stop between two pictures: nothing more is shown.
  run.Halt_On_Hit = false;
  // Stop is queued as soon as the run reports running, so it lands between pictures and at most
  // one more is shown.
  QObject::connect(&run, &Auto_Detect_Run::Running_Changed, &run, [this](bool running) {
    if (running) QTimer::singleShot(0, &run, [this] { run.Stop(); });
  });
  const size_t before = shown.size();
  EXPECT_EQ(Run_Until_Stopped(true), Auto_Detect_Run::Stop_Reason::Stop_Asked);
  EXPECT_LE(shown.size(), before + 1);
}

TEST_F(Run, APictureThatCannotBeShownEndsTheRunAndNoMarkersNeverStartIt) {
  fail_at = 12;
  // Show returns false at 12, which ends the run at that position.
  EXPECT_EQ(Run_Until_Stopped(false), Auto_Detect_Run::Stop_Reason::Not_Shown);
  EXPECT_EQ(run.Position(), 12);
  view.Lane_Objects.Clear();
  shown.clear();
  // Without markers the run ends before any picture and gives the missing-marker text once.
  EXPECT_EQ(Run_Until_Stopped(false), Auto_Detect_Run::Stop_Reason::No_Lanes);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(problems, QStringList{kNo_Markers_Text});
}

}  // namespace
