// Judging a heat from the replay window through to the file on disk and the
// results window's rows.
#include <sys/stat.h>

#include <QFile>

#include "core/time_utils.h"
#include "coreui/window_utils.h"
#include "results/heat_file_fixture.h"
#include "results/judging_fixture.h"

namespace {

using kvtest::Judging;
constexpr int32_t kNone = Lane_Result_Code::kNoTime;

TEST_F(Judging, KeyThreeStoresLaneThreeOnDiskAndTheListShowsItAgainAfterReopening) {
  Frm_kanot_2& w = Open();
  clock.tick = 77000;
  // The picture at slider position 4 gives the race time, and that position is also stored as the
  // lane's goal field.
  const int32_t time = Key(w, 4, Qt::Key_3);
  ASSERT_GT(time, 0);
  const LaneResult lane3 = On_Disk(3);
  EXPECT_EQ(lane3.time, time);
  EXPECT_EQ(lane3.click_time, 77000u);
  EXPECT_EQ(lane3.goal_field, 4);
  // After a write, the lanes without a result hold kNoTime on disk, including the first and last
  // of the 16 lanes.
  for (int16_t other : {0, 1, 2, 4, 15}) EXPECT_EQ(On_Disk(other).time, kNone) << other;
  // As the only finisher, lane 3 ranks 1 and its delta to itself is +0,00.
  const QString row = QStringLiteral("1|3|") + Non_dependant::Display_Mill_Time(time, false) +
                      QStringLiteral("|+0,00");
  EXPECT_EQ(Row(0), row);
  // The displayed time starts with a space and "00:0", so this short heat's finish is under ten
  // seconds.
  EXPECT_TRUE(Row(0).contains(QStringLiteral("| 00:0"))) << Row(0).toStdString();
  EXPECT_EQ(Row(1), QStringLiteral("|||"));

  // Opening the same file again rebuilds the list from disk and moves the slider to the winner's
  // goal field, 4.
  w.Handle_Open_File(path);
  EXPECT_EQ(Row(0), row);
  EXPECT_EQ(w.Slider_play->value(), 4) << "the open shows the winner's finish picture";
}

TEST_F(Judging, KeyingALaneAgainAsksAndOnlyOkReplacesItsResult) {
  Frm_kanot_2& w = Open();
  const int32_t first = Key(w, 2, Qt::Key_3);
  // The queued Cancel answers the override question that keying lane 3 a second time raises.
  dialogs.answers = {kv::vbCancel};
  Key(w, 5, Qt::Key_3);
  EXPECT_EQ(dialogs.Last(), kvres::kOverrideQuestion);
  EXPECT_EQ(On_Disk(3).time, first);
  EXPECT_EQ(On_Disk(3).goal_field, 2);

  dialogs.answers = {kv::vbOK};
  const int32_t second = Key(w, 5, Qt::Key_3);
  EXPECT_EQ(On_Disk(3).time, second);
  EXPECT_EQ(On_Disk(3).goal_field, 5);
  // Both override questions, the one cancelled and the one confirmed, were shown; no other message
  // was.
  EXPECT_EQ(dialogs.messages.size(), 2u);
}

// Lane 3 already has a result, so a writable file would ask the override question. The exact count
// of two messages shows that the read-only refusal comes first, once for each key.
TEST_F(Judging, AReadOnlyFileIsRefusedBeforeAnyQuestionAndNothingChanges) {
  Frm_kanot_2& w = Open();
  Key(w, 2, Qt::Key_3);
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
  const LaneResult before = On_Disk(3);
  Key(w, 5, Qt::Key_3);
  Key(w, 5, Qt::Key_4);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0].text, kvres::kFileReadOnly);
  EXPECT_EQ(dialogs.messages[1].text, kvres::kFileReadOnly);
  EXPECT_EQ(On_Disk(3).time, before.time);
  EXPECT_EQ(On_Disk(4).time, kNone);
}

TEST_F(Judging, APictureBeforeTheStartIsRefusedWithItsReason) {
  kvtest::Heat_Plan plan;
  plan.start_mill = 5000;  // after every frame of the heat
  Frm_kanot_2& w = Open(plan);
  const int32_t time = Key(w, 3, Qt::Key_2);
  ASSERT_LT(time, 0);
  EXPECT_TRUE(dialogs.Shown(QStringLiteral("before the start")));
  // A freshly written heat holds 0 for every lane, while a write stores kNoTime in the untimed
  // lanes, so 0 here shows that nothing was written.
  EXPECT_EQ(On_Disk(2).time, 0) << "the file was not written";
  EXPECT_EQ(Row(0), QStringLiteral("|||"));
}

TEST_F(Judging, ADeadHeatRanksTheEarlierClickFirstWithEqualTimesAndDifferences) {
  Frm_kanot_2& w = Open();
  Key(w, 3, Qt::Key_5);
  // Both lanes are keyed on the same picture, so their race times are equal; lane 5's click comes
  // 500 ticks earlier.
  clock.Advance(500);
  Key(w, 3, Qt::Key_2);
  EXPECT_EQ(Row(0).section(u'|', 1, 1), QStringLiteral("5"));
  EXPECT_EQ(Row(1).section(u'|', 1, 1), QStringLiteral("2"));
  // From the third field on, time and delta, the two rows are identical.
  EXPECT_EQ(Row(0).section(u'|', 2), Row(1).section(u'|', 2));
}

TEST_F(Judging, CodesAreListedAfterTheTimesWithoutAPlaceAndMarkTheirMarkers) {
  Frm_kanot_2& w = Open();
  // Lane 3 finishes at position 4 and lane 1 at position 2, so lane 1 ranks first.
  Key(w, 4, Qt::Key_3);
  Key(w, 2, Qt::Key_1);
  station.View().Selected_Lane = 2;
  w.item_set_disq->trigger();
  // The disqualified lane is listed after both timed lanes, with no rank and no delta.
  EXPECT_EQ(Row(2), QStringLiteral("|2|DSQ|"));
  EXPECT_TRUE(Row(0).startsWith(QStringLiteral("1|1|")));
  EXPECT_TRUE(Row(1).startsWith(QStringLiteral("2|3|")));
  for (const Cls_lane& m : station.View().Lane_Objects)
    if (m.Lane_number() == 2) EXPECT_EQ(m.time(), Lane_Result_Code::kDisqualified);

  // Clearing a lane asks first; Cancel leaves its marker and result.
  dialogs.answers = {kv::vbCancel};
  w.item_clear_lane->trigger();
  EXPECT_EQ(On_Disk(2).time, Lane_Result_Code::kDisqualified);
  for (const Cls_lane& m : station.View().Lane_Objects)
    if (m.Lane_number() == 2) EXPECT_EQ(m.time(), Lane_Result_Code::kDisqualified);
  dialogs.answers = {kv::vbOK};
  w.item_clear_lane->trigger();
  EXPECT_EQ(On_Disk(2).time, kNone);
  EXPECT_EQ(Row(2), QStringLiteral("|||"));
}

TEST_F(Judging, PlusOneHundredthAndTheFirstFinisherRebasesTheDelta) {
  Frm_kanot_2& w = Open();
  w.Show_Position(1);
  station.View().Selected_Lane = 1;
  const int32_t time = station.Current_Time();
  // Plus one hundredth adds 10 ms to the picture's time; the delta reference is expected to be the
  // picture's own time, without the 10 ms.
  w.item_set_time_plus->trigger();
  EXPECT_EQ(On_Disk(1).time, time + 10);
  EXPECT_EQ(station.Delta_Reference(), time) << "the first finish time re-bases the delta";
}

TEST_F(Judging, SixteenFinishersAllShowWithTheirPlaces) {
  Frm_kanot_2& w = Open();
  for (int16_t lane = 0; lane < 16; ++lane) {
    // The positions wrap round the slider's range, so some lanes share a picture; the clock step
    // of 10 ticks keeps the clicks in lane order.
    w.Show_Position(1 + lane % w.Slider_play->maximum());
    clock.Advance(10);
    judge->Attach_Time(lane, 0, false);
  }
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(results->Lbl_result_rank[size_t(i)]->text(), QString::number(i + 1)) << i;
  EXPECT_EQ(judge->List().timed_count, 16);
}

TEST_F(Judging, AFailedHeaderWriteLeavesTheWindowShowingTheDiskWithAMessage) {
  Frm_kanot_2& w = Open();
  Key(w, 2, Qt::Key_1);
  const QString shown = Row(0);
  {
    // FailingDisk installs itself as the disk for the lifetime of this block and removes itself at
    // the closing brace.
    kvtest::FailingDisk failing;
    Key(w, 4, Qt::Key_2);
  }
  EXPECT_TRUE(dialogs.Shown(QStringLiteral("Could not write to the file!")));
  EXPECT_EQ(On_Disk(2).time, kNone);
  // The list is rebuilt from what is on disk, so it still shows only lane 1, and lane 2's marker
  // keeps time 0.
  EXPECT_EQ(Row(0), shown);
  EXPECT_EQ(Row(1), QStringLiteral("|||"));
  for (const Cls_lane& m : station.View().Lane_Objects)
    if (m.Lane_number() == 2) EXPECT_EQ(m.time(), 0);
}

TEST_F(Judging, ClearAllResultsAsksWithCancelPreselectedAndOkEmptiesTheFile) {
  Frm_kanot_2& w = Open();
  Key(w, 2, Qt::Key_1);
  dialogs.answers = {kv::vbCancel};
  results->item_clear_all_results->trigger();
  EXPECT_EQ(dialogs.messages.back().text, kvres::kClearAllQuestion);
  EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("Clear results"));
  // vbDefaultButton2 preselects Cancel in the OK/Cancel question.
  EXPECT_EQ(dialogs.messages.back().style, kv::vbOKCancel | kv::vbDefaultButton2);
  EXPECT_NE(On_Disk(1).time, kNone);
  dialogs.answers = {kv::vbOK};
  results->item_clear_all_results->trigger();
  // Clearing all writes 0 into every lane, not kNoTime.
  EXPECT_EQ(On_Disk(1).time, 0);
  EXPECT_EQ(Row(0), QStringLiteral("|||"));
}

TEST_F(Judging, ClearAllResultsRefusesReadOnlyBeepsWithoutFileAndRedrawsWhateverTheAnswer) {
  Frm_kanot_2& w = Open();
  Key(w, 2, Qt::Key_1);
  int redraws = 0, beeps = 0;
  QObject::connect(judge.get(), &kvres::Heat_Judge::Overlay_Redraw_Wanted,
                   [&redraws] { ++redraws; });
  Non_dependant::Set_Beep([&beeps] { ++beeps; });
  dialogs.messages.clear();
  dialogs.answers = {kv::vbCancel};
  results->item_clear_all_results->trigger();
  // The redraw is requested even when the question is answered with Cancel.
  EXPECT_EQ(redraws, 1) << "the markers are drawn again after a Cancel too";

  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
  dialogs.messages.clear();
  results->item_clear_all_results->trigger();
  // A read-only file is refused with a single message and no question.
  ASSERT_EQ(dialogs.messages.size(), 1u) << "no question";
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Can´t alter this file, it is Read only!"));
  EXPECT_NE(On_Disk(1).time, 0);

  station.File().Close_File();
  results->item_clear_all_results->trigger();
  // With the file closed, clearing only beeps: the message count stays at 1.
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(dialogs.messages.size(), 1u);
  // Unsets the test beep so that later tests do not call this lambda.
  Non_dependant::Set_Beep(nullptr);
}

}  // namespace
