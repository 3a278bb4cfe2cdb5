// Header properties of a heat file: which members store the document at
// once, and the defaults and guards they add to the header record.
#include <gtest/gtest.h>

#include <functional>

#include "core/vb.h"
#include "qd3_test_support.h"

using namespace qd3test;

namespace {

// SetUp creates heat.qd3 through NewHeat, so each test starts from a fresh heat file held open by
// v_.
class HeaderProperties : public HeatFileTest {
 protected:
  void SetUp() override {
    // ASSERT in SetUp stops the test before any case runs on a missing file.
    ASSERT_TRUE(NewHeat(v_, "heat.qd3"));
    path_ = Path("heat.qd3");
  }
  cls_VideoFile_handler v_;
  QString path_;
};

}  // namespace

TEST_F(HeaderProperties, OnlyTheNamedMembersRewriteTheFile) {
  struct Case {
    const char* member;
    std::function<void(cls_VideoFile_handler&)> set;
    // Checks a header, either the object's own copy in memory or one read back from disk.
    std::function<bool(Cls_XML_header&)> stored;
    // Whether the setter itself stores the header on disk.
    bool rewrites;
  };
  const Case cases[] = {
      {"Lane_count", [](auto& v) { v.Lane_count(6); }, [](auto& h) { return h.Num_Lanes() == 6; },
       true},
      {"Num_Lanes", [](auto& v) { v.Num_Lanes(7); }, [](auto& h) { return h.Num_Lanes() == 7; },
       false},
      {"Fix_Goal_Line", [](auto& v) { v.Fix_Goal_Line(10, 20, 30, 40); },
       [](auto& h) {
         // Get_Goalline returns the four values through out-parameters; only the first, or the
         // first and last, are checked.
         int16_t a, b, c, d;
         h.Get_Goalline(a, b, c, d);
         return a == 10 && d == 40;
       },
       true},
      {"Set_Goal_Line", [](auto& v) { v.Set_Goal_Line(11, 21, 31, 41); },
       [](auto& h) {
         int16_t a, b, c, d;
         h.Get_Goalline(a, b, c, d);
         return a == 11;
       },
       false},
      {"Event_name", [](auto& v) { v.Event_name("Sprint Cup"); },
       [](auto& h) { return h.Event_name() == "Sprint Cup"; }, true},
      {"Update_Heat_ID", [](auto& v) { v.Update_Heat_ID(1, "K1 200m A"); },
       [](auto& h) { return h.Heat_ID(1) == "K1 200m A"; }, true},
      {"Heat_ID", [](auto& v) { v.Heat_ID(1, "K2 500m B"); },
       [](auto& h) { return h.Heat_ID(1) == "K2 500m B"; }, false},
      {"Heat_Start_Correction", [](auto& v) { v.Heat_Start_Correction(1, -120); },
       [](auto& h) { return h.Heat_Correction_mill(1) == -120; }, true},
      {"Set_Multi_Start", [](auto& v) { v.Set_Multi_Start(1); },
       [](auto& h) { return h.Start_PC_mill(1) != 0 || h.Start_local_mill(1) != 0; }, true},
      {"Start_local_mill", [](auto& v) { v.Start_local_mill(1, 4321); },
       [](auto& h) { return h.Start_local_mill(1) == 4321; }, false},
      {"Heat_result", [](auto& v) { v.Heat_result(1, 2, 60870); },
       [](auto& h) { return h.Heat_result(1, 2) == 60870; }, false},
      {"File_Lane_Pos", [](auto& v) { v.File_Lane_Pos(3, 120, 640); },
       [](auto& h) { return h.Lane_pos_Y(3) == 640; }, false},
      {"Show_goalline", [](auto& v) { v.Show_goalline(true); },
       [](auto& h) { return h.Show_goalline(); }, false},
      {"Running_Fps", [](auto& v) { v.Running_Fps(50); },
       [](auto& h) { return h.RGB_fps() == "50"; }, false},
  };
  // All cases share v_ and one file, and each case ends by writing and closing, so the next case
  // starts from the header the earlier cases stored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const QByteArray before = ReadAll(path_);
    c.set(v_);
    // Every setter updates the header in memory, whether it rewrites the file or not.
    EXPECT_TRUE(c.stored(v_.XML_Header()));
    auto h = StoredHeader(path_);
    EXPECT_EQ(c.stored(*h), c.rewrites);
    // A setter that does not rewrite must leave every byte of the file as it was.
    if (!c.rewrites) EXPECT_EQ(ReadAll(path_), before);
    // The caller's one header write stores the rest.
    v_.Write_XML_Header();
    // Closed so that StoredHeader reads what is on disk and not an open handle's state.
    v_.Close_File();
    h = StoredHeader(path_);
    EXPECT_TRUE(c.stored(*h));
  }
}

TEST_F(HeaderProperties, DefaultsAndGuardsOfTheFileObject) {
  // A single space reads back as empty, but two spaces are kept as they are.
  v_.Heat_ID(1, " ");
  EXPECT_EQ(v_.Heat_ID(1), "");
  v_.Heat_ID(1, "  ");
  EXPECT_EQ(v_.Heat_ID(1), "  ");

  v_.Start_Lane_Zero(1);  // only -1 is true
  EXPECT_EQ(v_.Start_lane(), 1);
  EXPECT_FALSE(v_.Start_Lane_Zero());
  v_.Start_Lane_Zero(-1);
  EXPECT_EQ(v_.Start_lane(), 0);
  EXPECT_TRUE(v_.Start_Lane_Zero());

  // An X of 40000 makes LaneX raise, while the Y of the same lane is still stored and read.
  v_.File_Lane_Pos(4, 40000, 100);
  EXPECT_THROW(v_.LaneX(4), vb::Error);
  EXPECT_EQ(v_.LaneY(4), 100);

  v_.Start_PC_mill(1, 777);
  v_.Start_local_mill(1, 888);
  // Clear_Heats zeroes the local start time but keeps the PC start time.
  v_.Clear_Heats();
  EXPECT_EQ(v_.Start_local_Mill_Time(1), 0);
  EXPECT_EQ(v_.Start_PC_Mill_time(1), 777);

  // Only heat record 1 exists; the marathon and sister-sport fields never do.
  EXPECT_THROW(v_.Heat_ID(2), vb::Error);
  EXPECT_THROW(v_.Heat_result(2, 1), vb::Error);
  EXPECT_THROW(v_.Kavelund_Marathon_Class_Name(1), vb::Error);
  EXPECT_THROW(v_.Hova_heat_start_local(), vb::Error);
  // Unlike the other lookups, an HDMI-event read for heat 2 returns 0 instead of raising.
  EXPECT_EQ(v_.Start_HDMI_events(2), 0);

  // With no file named the start and time reads give 0 untouched.
  cls_VideoFile_handler none;
  EXPECT_EQ(none.Start_local_Mill_Time(1), 0);
  EXPECT_EQ(none.Start_PC_Mill_time(1), 0);
  EXPECT_EQ(none.Heat_time(1, 1), 0);
  EXPECT_EQ(none.Event_name(), "Unknown");
  // Reads with no file named give defaults, but this setter raises.
  EXPECT_THROW(none.Event_name("x"), vb::Error);
}

TEST_F(HeaderProperties, MemberThatRaisesWritesNoHeader) {
  const QByteArray before = ReadAll(path_);
  // Heat record 2 does not exist, so the update raises before any header write.
  EXPECT_THROW(v_.Update_Heat_ID(2, "B"), vb::Error);
  EXPECT_THROW(v_.Stream_rotated(1, true), vb::Error);  // no stream records here
  // After both raises no file is left open, and the bytes on disk are unchanged.
  EXPECT_EQ(v_.File_num(), 0);
  EXPECT_EQ(ReadAll(path_), before);
}

TEST_F(HeaderProperties, FileNameSetsTheSuffix) {
  struct Case {
    const char* name;
    const char* suffix;
    bool has_header;
  };
  // The suffix is what follows the last dot, with its case kept: "heat.1.qd3" gives "qd3", and a
  // name with no dot gives "".
  for (const Case c : {Case{"/x/heat.1.qd3", "qd3", true}, Case{"/x/heat", "", false},
                       Case{"/x/heat.QD3", "QD3", true}, Case{"/x/heat.dv", "dv", false}}) {
    SCOPED_TRACE(c.name);
    cls_VideoFile_handler v;
    v.File_name(c.name);
    EXPECT_EQ(v.Current_File_Suffix(), c.suffix);
    // Both qd3 and QD3 count as having an XML header, while dv and an empty suffix do not.
    EXPECT_EQ(v.Has_XML_header(), c.has_header);
  }
}
