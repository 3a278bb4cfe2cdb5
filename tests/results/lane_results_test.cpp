// The heat's lane results on disk: attaching, clearing, loading and the
// start correction, each reaching the file header or changing nothing.
#include <QFile>

#include "heat_file_fixture.h"
#include "support/file_bytes.h"

using kvres::Heat_Results;
using kvres::Write_Status;
using kvtest::HeatFileTest;
namespace Code = Lane_Result_Code;

TEST_F(HeatFileTest, LaneKeyWritesOnlyThatLaneAndReopeningListsTheSame) {
  const auto first = Attach(3, 83450, 5000, 1234);
  ASSERT_TRUE(first.write.Written()) << first.write.message.toStdString();
  // A written attach also rebuilds the list from the file; both flags must be set.
  ASSERT_TRUE(first.rebuilt && first.rebuild.loaded);

  const LaneResult three = On_Disk(3);
  EXPECT_EQ(three.time, 83450);
  EXPECT_EQ(three.click_time, 5000u);
  EXPECT_EQ(three.goal_field, 1234);
  // Lanes without a result are stored as such; both 0 and this read as none.
  EXPECT_EQ(On_Disk(2).time, Code::kNoTime);
  EXPECT_EQ(On_Disk(2).goal_field, 0);

  ASSERT_EQ(first.rebuild.list.rows.size(), 1u);
  // 83450 ms is shown as 1 min 23,45 s, with a leading space.
  EXPECT_EQ(first.rebuild.list.rows[0].time_text, " 01:23,45");
  EXPECT_EQ(first.rebuild.list.rows[0].rank_text, "1");
  EXPECT_EQ(first.rebuild.list.rows[0].lane_text, "3");
  // Place 1's goal field is the one stored for lane 3.
  EXPECT_EQ(Module_Kavelund::Go_to_Goal_field(1), 1234);

  ASSERT_TRUE(Attach(1, 84000, 5100, 1250).write.Written());
  auto reopened = Open(path_);
  const kvres::Rebuild_Outcome again = Heat_Results(*reopened).Complete_Result_Array();
  ASSERT_TRUE(again.loaded);
  ASSERT_EQ(again.list.rows.size(), 2u);
  EXPECT_EQ(again.list.rows[0].lane, 3);
  EXPECT_EQ(again.list.rows[1].lane, 1);
  // 84000 - 83450 = 550 ms after the winner, which is shown as +0,55.
  EXPECT_EQ(again.list.rows[1].delta_text, "+0,55");
  EXPECT_EQ(again.list.heat_label, reopened->Heat_ID(1));
}

TEST_F(HeatFileTest, CodesPlusAndClearReplaceTheLanesResult) {
  struct Case {
    int32_t code;
    bool plus;
    int32_t time;
    int32_t goal_field;
  } cases[] = {
      {0, true, 60010, 700},  // "Set time + 1/100" on a picture timed 1:00,00
      {Code::kDisqualified, false, Code::kDisqualified, 0},
      {Code::kDidNotStart, false, Code::kDidNotStart, 0},
      {Code::kDidNotFinish, false, Code::kDidNotFinish, 0},
      {Code::kNoTime, false, Code::kNoTime, 0},
  };
  uint32_t click = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    kvres::Attach_Request r;
    r.lane = 6;
    r.code = c.code;
    r.plus = c.plus;
    r.race_time = 60000;
    r.click_tick = ++click;
    r.goal_field = 700;
    ASSERT_TRUE(Heat_Results(*file_).Attach_Time(r).write.Written());
    const LaneResult six = On_Disk(6);
    EXPECT_EQ(six.time, c.time);
    EXPECT_EQ(six.goal_field, c.goal_field);
    EXPECT_EQ(six.click_time, click) << "a code and a clear take a click time too";
    // Only clearing, which stores kNoTime, leaves the lane without a result; a code counts as a
    // result.
    EXPECT_EQ(Heat_Results::Has_Result(6), c.code != Code::kNoTime);
  }
}

TEST_F(HeatFileTest, RefusedAttachChangesNeitherFileNorResults) {
  ASSERT_TRUE(Attach(2, 70000, 10, 900).write.Written());
  // Snapshots of the results array and the file bytes, taken after lane 2's attach, are the
  // baseline that every refused case is compared with.
  const auto mirror = g_Results.Lane_All_Heats_Array;
  const QByteArray before = kvtest::File_Bytes(path_);

  struct Case {
    const char* why;
    int32_t race_time;
    bool valid;
    bool read_only;
    Write_Status status;
    QString message;
  } cases[] = {
      {"race time invalid", 71000, false, false, Write_Status::kRefused, "not valid"},
      {"picture before the start", -40, true, false, Write_Status::kRefused, "before the start"},
      {"longer than a finish time", Code::kFinishLimit, true, false, Write_Status::kRefused,
       "too long"},
      {"file made read-only since it was opened", 71000, true, true, Write_Status::kReadOnly,
       "File is read-only!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.read_only) Make_Read_Only();
    kvres::Attach_Request r;
    r.lane = 5;
    r.race_time = c.race_time;
    r.race_time_valid = c.valid;
    r.goal_field = 950;
    const auto out = Heat_Results(*file_).Attach_Time(r);
    EXPECT_EQ(out.write.status, c.status);
    EXPECT_TRUE(out.write.message.contains(c.message)) << out.write.message.toStdString();
    EXPECT_FALSE(out.rebuilt);
    EXPECT_EQ(kvtest::File_Bytes(path_), before);
    ASSERT_EQ(g_Results.Lane_All_Heats_Array.size(), mirror.size());
    // Lane 5 was never written, so its entry must still equal the snapshot after every refusal.
    EXPECT_EQ(g_Results.Lane_All_Heats_Array[5].time, mirror[5].time);
  }
}

TEST_F(HeatFileTest, FailedHeaderWriteShowsWhatIsOnDisk) {
  ASSERT_TRUE(Attach(2, 70000, 10, 900).write.Written());
  const QByteArray before = kvtest::File_Bytes(path_);
  {
    kvtest::FailingDisk disk;
    const auto out = Attach(5, 71000, 20, 950);
    // The write fails with kNotWritten, but the list is still rebuilt, from what is on disk.
    EXPECT_EQ(out.write.status, Write_Status::kNotWritten);
    EXPECT_TRUE(out.write.message.contains("Could not write to the file!"));
    ASSERT_TRUE(out.rebuilt);
    ASSERT_EQ(out.rebuild.list.rows.size(), 1u) << "lane 5 is not on disk, so it is not listed";
    EXPECT_EQ(out.rebuild.list.rows[0].lane, 2);

    // A start correction written through the failing disk is refused as well, and the result
    // state's correction stays 0.
    const auto corrected = Heat_Results(*file_).Update_File_With_Time_Correction(1000);
    EXPECT_EQ(corrected.status, Write_Status::kNotWritten);
    EXPECT_EQ(g_Results_State.Heat_Start_Correction, 0);
  }
  EXPECT_EQ(kvtest::File_Bytes(path_), before);
  // After the failure the header in memory is read back from the file, so lane 5 holds kNoTime
  // again and has no result.
  EXPECT_EQ(file_->Heat_time(1, 5), Code::kNoTime) << "the header in memory is the file's again";
  EXPECT_FALSE(Heat_Results::Has_Result(5));
  // The next key, with the disk back, is stored as usual.
  ASSERT_TRUE(Attach(5, 71000, 30, 950).write.Written());
  EXPECT_EQ(On_Disk(5).time, 71000);
}

TEST_F(HeatFileTest, ClearAllLeavesNoResultOnDisk) {
  ASSERT_TRUE(Attach(1, 61000, 1, 800).write.Written());
  ASSERT_TRUE(Attach(4, 0, 2, 0, Code::kDisqualified).write.Written());

  // Lane 1 holds a time and lane 4 a code before the clear; afterwards every one of the kLanes
  // lanes must hold 0 for time, click and goal field.
  const auto out = Heat_Results(*file_).Clear_All_Results();
  ASSERT_TRUE(out.write.Written());
  EXPECT_TRUE(out.rebuild.list.rows.empty());
  for (int16_t lane = 0; lane < kvres::kLanes; ++lane) {
    const LaneResult r = On_Disk(lane);
    EXPECT_EQ(r.time, 0) << lane;
    EXPECT_EQ(r.click_time, 0u) << lane;
    EXPECT_EQ(r.goal_field, 0) << lane;
  }
  // A fresh handle that rebuilds from disk also finds no rows.
  EXPECT_TRUE(Heat_Results(*Open(path_)).Complete_Result_Array().list.rows.empty());
}

TEST_F(HeatFileTest, ClearAllRefusesReadOnlyFile) {
  ASSERT_TRUE(Attach(1, 61000, 1, 800).write.Written());
  Make_Read_Only();
  const auto out = Heat_Results(*file_).Clear_All_Results();
  EXPECT_EQ(out.write.status, Write_Status::kReadOnly);
  EXPECT_EQ(out.write.message, "Can´t alter this file, it is Read only!");
  // The refusal leaves both the file and the in-memory results untouched.
  EXPECT_EQ(On_Disk(1).time, 61000);
  EXPECT_TRUE(Heat_Results::Has_Result(1));
}

TEST_F(HeatFileTest, GoalFieldsPast16BitsAreKept) {
  // A field-mode heat longer than 16383 frames has fields past 32767.
  ASSERT_TRUE(Attach(7, 1900000, 1, 40001).write.Written());
  EXPECT_EQ(On_Disk(7).goal_field, 40001);
  ASSERT_TRUE(Heat_Results(*Open(path_)).Complete_Result_Array().loaded);
  // Reopening reloads the arrays, and lane 7's place still maps to goal field 40001.
  EXPECT_EQ(Module_Kavelund::Go_to_Goal_field(Module_Kavelund::Lane_To_Place(7)), 40001);
}

TEST_F(HeatFileTest, LoadThatFailsPartWayChangesNothing) {
  ASSERT_TRUE(Attach(2, 70000, 10, 900).write.Written());
  const auto mirror = g_Results.Lane_All_Heats_Array;
  const auto active = g_Results.Lane_Active_Heat_Array;

  // Another heat whose lane 9 holds a goal field that is not a number.
  const QString damaged = Write_Heat(QStringLiteral("damaged.qd3"), {});
  {
    auto other = Open(damaged);
    QByteArray doc = other->XML_Header().XML_bytes();
    // Finds lane 9's record, then the first goal_field tag after it, and replaces the text between
    // that tag and the next '<' with "x", so the value is not a number.
    const qsizetype lane9 = doc.indexOf("<lane_record id=\"9\"");
    ASSERT_GE(lane9, 0);
    const qsizetype field = doc.indexOf("<goal_field>", lane9) + int(strlen("<goal_field>"));
    doc.replace(field, doc.indexOf('<', field) - field, "x");
    other->XML_Header().XML_bytes(doc);
    ASSERT_TRUE(other->Write_XML_Header());
  }
  auto other = Open(damaged);
  QString error;
  // Loading the damaged heat reports failure with a non-empty error text.
  EXPECT_FALSE(Heat_Results(*other).Load_All_Heats_Array_from_File(1, &error));
  EXPECT_FALSE(error.isEmpty());
  const kvres::Rebuild_Outcome out = Heat_Results(*other).Complete_Result_Array();
  EXPECT_FALSE(out.loaded);
  EXPECT_TRUE(out.message.startsWith("The results in this file could not be read"));
  // The failed load leaves the arrays exactly as they were after lane 2's attach to the first
  // file.
  for (size_t lane = 0; lane < mirror.size(); ++lane) {
    EXPECT_EQ(g_Results.Lane_All_Heats_Array[lane].time, mirror[lane].time) << lane;
    EXPECT_EQ(g_Results.Lane_All_Heats_Array[lane].goal_field, mirror[lane].goal_field) << lane;
  }
  for (size_t place = 1; place < active.size(); ++place)
    EXPECT_EQ(g_Results.Lane_Active_Heat_Array[place].lane, active[place].lane) << place;
}

TEST_F(HeatFileTest, CorrectionIsStoredAndLowersListedTimes) {
  ASSERT_TRUE(Attach(1, 61000, 1, 800).write.Written());
  ASSERT_TRUE(Attach(2, 62500, 2, 810).write.Written());
  // The correction of 1000 ms is written to the heat and also set in the result state.
  ASSERT_TRUE(Heat_Results(*file_).Update_File_With_Time_Correction(1000).Written());
  EXPECT_EQ(g_Results_State.Heat_Start_Correction, 1000);
  EXPECT_EQ(Open(path_)->Heat_Start_Correction(1), 1000);

  const auto list = Heat_Results(*file_).Complete_Result_Array().list;
  ASSERT_EQ(list.rows.size(), 2u);
  // Listed times are corrected: 61000 - 1000 = 60000 gives 01:00,00, and 62500 - 1000 = 61500
  // gives 01:01,50, which is +1,50 behind the winner.
  EXPECT_EQ(list.rows[0].time_text, " 01:00,00");
  EXPECT_EQ(list.rows[1].time_text, " 01:01,50");
  EXPECT_EQ(list.rows[1].delta_text, "+1,50");
  EXPECT_EQ(On_Disk(1).time, 61000) << "stored times stay uncorrected";
}

TEST(NationalLetters, LoseTheirMarks) {
  // Å, Ö, ä and ö are expected to lose their marks while the other characters stay as they are.
  EXPECT_EQ(Module_Kavelund::Replace_National_Letters(QStringLiteral("Åsa Ödmark, Växjö")),
            "Asa Odmark, Vaxjo");
}
