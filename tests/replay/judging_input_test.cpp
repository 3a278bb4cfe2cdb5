// The replay window's judging input without the results behind it: which
// keys, clicks and popup items ask for which result, and where the jumps go.
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QSlider>
#include <tuple>

#include "coreui/window_utils.h"
#include "imaging/lane_result.h"
#include "replay/replay_picture.h"
#include "replay/replay_rules.h"
#include "support/replay_fixture.h"

namespace {

using kvtest::ReplayWindow;

// Codes 48 to 57 and 96 to 105 give 0 to 9, and 121 to 123 give 10 to 12; the cases check the ends
// and the middle of each run. The codes just outside the runs (47, 106, 120) and 65 give -1, which
// means no lane.
TEST(ReplayKeys, KeyNumbers) {
  const struct {
    int vk;
    int n;
  } cases[] = {{48, 0},   {51, 3},   {57, 9},   {96, 0},  {99, 3},   {105, 9},
               {121, 10}, {123, 12}, {120, -1}, {65, -1}, {106, -1}, {47, -1}};
  for (const auto& c : cases) EXPECT_EQ(Replay_Rules::Key_Number(c.vk), c.n) << c.vk;
}

// Records every attach request the window sends. TearDown clears the global results that a test
// filled in, so they do not carry over into later tests.
class JudgingInput : public ReplayWindow {
 protected:
  void TearDown() override {
    // Reset before the base teardown, so the next test starts with no lane results left over from
    // Two_Finishers.
    g_Results = {};
    ReplayWindow::TearDown();
  }

  Frm_kanot_2& Open(const kvtest::Heat_Plan& plan = {}) {
    Frm_kanot_2& w = Window_Showing(Heat(QStringLiteral("Regatta Heat7_1.qd3"), plan), "0");
    // Each Attach_Time_Wanted signal is appended in the order it was sent, so a test can compare
    // the full list of requests at once.
    QObject::connect(
        &w, &Frm_kanot_2::Attach_Time_Wanted, &w,
        [this](int16_t lane, int32_t code, bool plus) { requests.emplace_back(lane, code, plus); });
    return w;
  }

  static void Press(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // sendEvent delivers the press at once, and no release follows, so the window's key handling
    // has finished when Press returns.
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(target, &press);
  }

  // The attach requests so far as (lane, code, plus).
  const std::vector<std::tuple<int, int, bool>>& Requests() const { return requests; }

  // Lane 2 finished first (position 5), lane 1 second (position 3).
  static void Two_Finishers() {
    g_Results.Lane_All_Heats_Array.assign(16, LaneResult{});
    auto& heat = g_Results.Lane_Active_Heat_Array;
    // Entries 1 to 16 all start as results with no time. Entries 1 and 2 are then overwritten by
    // the two finishers in place order, and entry 3 is reset.
    for (int16_t i = 1; i <= 16; ++i)
      heat[size_t(i)] = {int16_t(i - 1), Lane_Result_Code::kNoTime, 0, 0};
    heat[1] = {2, 1500, 1, 5};
    heat[2] = {1, 1600, 2, 3};
    heat[3] = {0, Lane_Result_Code::kNoTime, 0, 0};
  }

  // The centre of the marker of `lane` in the picture's own pixels.
  QPointF Marker(Frm_kanot_2& w, int16_t lane) const {
    // The marker's coordinates are multiplied by Picture_Scale, because the mouse handlers take
    // picture pixels and not video pixels.
    for (const Cls_lane& m : station.View().Lane_Objects)
      if (m.Lane_number() == lane) return QPointF(m.X() * w.Picture_Scale, m.Y() * w.Picture_Scale);
    // A non-fatal failure: the test goes on with the origin as the click point.
    ADD_FAILURE() << "no marker for lane " << lane;
    return {};
  }

  // Keys the window reads as held down. In these tests 70 is F, 112 is F1, 18 asks for a lane's
  // finish and 17 for a place.
  kvtest::FakeKeys keys;
  std::vector<std::tuple<int, int, bool>> requests;
};

// Six presses give four requests. The top-row 3, the keypad 3, F12 and keypad 0 each ask for their
// lane with code 0 and no plus. A and F9 map to no lane number, so they ask for nothing.
TEST_F(JudgingInput, LaneKeysAskForTheirLaneAndOtherKeysLeaveItToTheSlider) {
  Frm_kanot_2& w = Open();
  w.Slider_play->setValue(2);
  Press(w.Slider_play, Qt::Key_3);
  Press(w.Slider_play, Qt::Key_3, Qt::KeypadModifier);
  Press(w.Slider_play, Qt::Key_F12);
  Press(w.Slider_play, Qt::Key_0, Qt::KeypadModifier);
  Press(w.Slider_play, Qt::Key_A);
  Press(w.Slider_play, Qt::Key_F9);
  using R = std::tuple<int, int, bool>;
  EXPECT_EQ(Requests(),
            (std::vector<R>{{3, 0, false}, {3, 0, false}, {12, 0, false}, {0, 0, false}}));
  EXPECT_EQ(w.Slider_play->value(), 2) << "a lane key does not move the slider";
}

TEST_F(JudgingInput, AltJumpsToTheLanesFinishAndCtrlToThePlacesAltWinning) {
  Frm_kanot_2& w = Open();
  Two_Finishers();
  const struct {
    std::set<int> held;
    int key;
    int position;
  } cases[] = {
      {{18}, Qt::Key_1, 3},      // lane 1 finished second, at position 3
      {{18}, Qt::Key_5, 1},      // lane 5 has no time: the first picture
      {{17}, Qt::Key_1, 5},      // the winner
      {{17}, Qt::Key_2, 3},      // place 2
      {{17}, Qt::Key_F10, 1},    // place 10 holds no time
      {{17, 18}, Qt::Key_2, 5},  // Alt before Ctrl: lane 2, the winner
  };
  // The slider is put back to 4 before each press, so every jump shows, including a jump to
  // position 1, which is where a lane or place without a time leads.
  for (const auto& c : cases) {
    keys.down = c.held;
    w.Slider_play->setValue(4);
    Press(w.Slider_play, c.key);
    EXPECT_EQ(w.Slider_play->value(), c.position) << c.key;
  }
  // Jumps only move the slider and never ask to attach a time.
  EXPECT_TRUE(Requests().empty());
}

TEST_F(JudgingInput, AJumpToAPlaceDrawsItsNumberInTheLowerRightCorner) {
  Frm_kanot_2& w = Open();
  Two_Finishers();
  keys.down = {17};
  Press(w.Slider_play, Qt::Key_1);
  const QImage shown = *w.Picture_large->DC()->Image();
  const int width = w.Picture_large->ScaleWidth(), height = w.Picture_large->ScaleHeight();
  int white = 0;
  // Counts white pixels in the box from 80 to 95 percent of the height and 80 to 97 percent of the
  // width, where the place number is expected.
  for (int y = int(0.80 * height); y < int(0.95 * height); ++y)
    for (int x = int(0.80 * width); x < int(0.97 * width); ++x)
      if (shown.pixelColor(x, y) == QColor(Qt::white)) ++white;
  EXPECT_GT(white, 50) << "the place number is drawn";
  // A point a quarter of the way in keeps the picture's own colour, so the jump drew nothing
  // outside the corner.
  EXPECT_EQ(shown.pixelColor(width / 4, height / 4), QColor(0, 90, 0)) << "and nothing else";
}

TEST_F(JudgingInput, MarkerClicksAttachWithFJumpWithLeftAndOfferThePopupWithRight) {
  Frm_kanot_2& w = Open();
  const QPointF lane1 = Marker(w, 1);
  keys.down = {70};  // F
  // Button 1 with F held on lane 1's marker is the only click here that asks to attach a time.
  w.Picture_large_MouseDown(1, 0, float(lane1.x()), float(lane1.y()));
  keys.down.clear();
  w.Picture_large_MouseDown(2, 0, float(lane1.x()), float(lane1.y()));
  EXPECT_TRUE(w.menu_result->isVisible()) << "right click on a marker";
  w.menu_result->hide();
  // Clicked at (5, 5), away from every marker, while the popup is hidden, so any showing would
  // come from this click.
  w.Picture_large_MouseDown(2, 0, 5, 5);
  EXPECT_FALSE(w.menu_result->isVisible()) << "right click beside every marker";
  using R = std::tuple<int, int, bool>;
  EXPECT_EQ(Requests(), (std::vector<R>{{1, 0, false}}));

  Two_Finishers();
  w.Slider_play->setValue(1);
  // Without F, a left click on a lane that has a finish jumps to that lane's position, 3 here.
  w.Picture_large_MouseDown(1, 0, float(lane1.x()), float(lane1.y()));
  EXPECT_EQ(w.Slider_play->value(), 3) << "left click: lane 1's finish picture";
}

TEST_F(JudgingInput, PopupItemsAskForTheirCodeOnTheLaneClicked) {
  Frm_kanot_2& w = Open();
  // Set directly, so the popup items act on lane 2 without a click first.
  station.View().Selected_Lane = 2;
  for (QAction* a : {w.item_set_time, w.item_set_disq, w.item_set_did_not_finish,
                     w.item_set_did_not_start, w.item_set_time_plus, w.item_clear_lane})
    a->trigger();
  using R = std::tuple<int, int, bool>;
  // Set time and time plus both ask for code 0, told apart by plus. Clear lane asks for kNoTime.
  EXPECT_EQ(Requests(), (std::vector<R>{{2, 0, false},
                                        {2, Lane_Result_Code::kDisqualified, false},
                                        {2, Lane_Result_Code::kDidNotFinish, false},
                                        {2, Lane_Result_Code::kDidNotStart, false},
                                        {2, 0, true},
                                        {2, Lane_Result_Code::kNoTime, false}}));
}

TEST_F(JudgingInput, MarkersOfAnUnlockedFileAreNeverJudged) {
  kvtest::Heat_Plan plan;
  plan.lanes_locked = false;
  Frm_kanot_2& w = Open(plan);
  const QPointF lane1 = Marker(w, 1);
  keys.down = {70};
  // With the lanes unlocked, neither F with a left click nor a right click judges. The left click
  // only picks lane 1 for dragging.
  w.Picture_large_MouseDown(1, 0, float(lane1.x()), float(lane1.y()));
  w.Picture_large_MouseDown(2, 0, float(lane1.x()), float(lane1.y()));
  EXPECT_TRUE(Requests().empty());
  EXPECT_FALSE(w.menu_result->isVisible());
  EXPECT_EQ(station.View().Dragged_Lane, 1) << "picked for dragging only";
}

TEST_F(JudgingInput, F1WithAClickSetsTheTopDelimiterInTheFileAndAttachesNothing) {
  Frm_kanot_2& w = Open();
  const QPointF lane1 = Marker(w, 1);
  keys.down = {112, 70};  // F1 and F
  w.Picture_large_MouseDown(1, 0, float(lane1.x()), float(lane1.y()));
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(dialogs.Shown(QStringLiteral("Top delimiter set at Y= 300")));
  // A second handler reads the file again, showing that the delimiter was written to the file's
  // header and not only kept in the open file.
  cls_VideoFile_handler fresh;
  fresh.File_name(station.File().File_name());
  fresh.Open_RGB_File();
  EXPECT_EQ(fresh.Hdr_spare1(), QStringLiteral("300"));
  EXPECT_EQ(station.File().RGB_Topdelim_Y(), 300);
}

TEST_F(JudgingInput, TheWheelStepsOneAndStaysAtTheEnds) {
  Frm_kanot_2& w = Open();
  w.Slider_play->setFocus();
  // Lets the focus change take effect before the wheel is turned.
  QCoreApplication::processEvents();
  const int last = w.Slider_play->maximum();
  w.Slider_play->setValue(last);
  // A negative delta at the last position cannot go further. A positive delta of 120 steps one
  // position back.
  w.MouseWheel(0, -120, 0, 0);
  EXPECT_EQ(w.Slider_play->value(), last);
  w.MouseWheel(0, 120, 0, 0);
  EXPECT_EQ(w.Slider_play->value(), last - 1);
}

TEST_F(JudgingInput, PlayAsksForTheLoopFromTheCurrentPictureWhenChecked) {
  Frm_kanot_2& w = Open();
  std::vector<bool> play;
  QObject::connect(&w, &Frm_kanot_2::Play_Wanted, &w,
                   [&play](bool from_current) { play.push_back(from_current); });
  w.item_play->trigger();
  w.item_play_from_current->trigger();
  w.item_play->trigger();
  // Three triggers give two signals. Triggering item_play_from_current sends nothing itself; it
  // only makes the next play start from the current picture.
  EXPECT_EQ(play, (std::vector<bool>{false, true}));
  EXPECT_EQ(w.item_play->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

}  // namespace
