// The typed properties: defaults on a fresh header, the failure kind of each
// property on a header without its section, value and truth forms, setters.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/fakes.h"
#include "videoheader/cls_xml_header.h"
#include "videoheader/header_fixtures.h"

using hdrtest::ElementText;
using hdrtest::Outcome;

namespace {

using Get = std::function<QString(const Cls_XML_header&)>;

// Wraps a getter of any return type into a Get that yields text, so one table can mix QString,
// bool and number getters. The inner lambda captures h by reference, which holds because Outcome
// runs it before returning.
template <typename F>
Get G(F f) {
  return [f](const Cls_XML_header& h) { return Outcome([&] { return f(h); }); };
}

// One getter row: the name labels failures, and the two texts are the Outcome results expected on
// the built header and on the bare one.
struct GetCase {
  const char* name;
  Get get;
  const char* fresh;    // on a header fresh from the default build
  const char* missing;  // on a header that has none of the sections
};

// Members are built in declaration order, so the fake clock, fake dialogs and GlobalsForFixture
// exist before the two headers; the body then sets the clock and start tick so they are in place
// when Create_Header runs. fresh is a built regatta header with its RGB_data section; empty parses
// to a root with no sections. A tick of 100000 less a start tick of 95000 leaves 5000, and the
// tables expect a program uptime of " 00:05,00".
class HeaderProps : public ::testing::Test {
 protected:
  HeaderProps() {
    clock.uptime = 1000;
    clock.tick = 100000;
    g_Program.Init_Start_Tick = 95000;
    fresh.rgb(true);
    fresh.Create_Header();
    empty.XML_string(QStringLiteral("<QDX_header/>"));
  }
  // Init_Start_Tick is set in the constructor rather than by GlobalsForFixture, so it is put back
  // to 0 here.
  ~HeaderProps() override { g_Program.Init_Start_Tick = 0; }

  // Each row runs once on each header and uses EXPECT, so one wrong row does not stop the rest;
  // the row name and, for the second header, a note mark which call failed.
  static void Check(const std::vector<GetCase>& cases, const Cls_XML_header& a,
                    const Cls_XML_header& b) {
    for (const GetCase& c : cases) {
      EXPECT_EQ(c.get(a), QString::fromUtf8(c.fresh)) << c.name;
      EXPECT_EQ(c.get(b), QString::fromUtf8(c.missing)) << c.name << " without its section";
    }
  }

  kvtest::FakeClock clock;
  // Collects any dialog the header code shows, so tests can require that none appeared or read the
  // last one.
  kvtest::FakeDialogs dialogs;
  hdrtest::GlobalsForFixture globals;
  Cls_XML_header fresh;
  Cls_XML_header empty;
};

// clang-format off
TEST_F(HeaderProps, FileComputerAndProgram) {
  // The rows show three ways a read answers when its element is absent: error 91, a fixed text
  // such as "Not known!", or an empty or zero value. Integer getters drop leading zeros (stored
  // "000", G_Frames_no gives "0") while text getters keep them (Timing_Bias gives "000").
  // comment(n) answers "" for 0 and 6 instead of raising, and Player_Comment raises even on the
  // built header, which has no element for it.
  Check({
    {"Update_Time", G([](auto& h) { return h.Update_Time(); }), "not updated", "raise 91"},
    {"Streams_no", G([](auto& h) { return h.Streams_no(); }), "1", "raise 91"},
    {"SpecApp", G([](auto& h) { return h.SpecApp(); }), "None", "None"},
    {"Comp_Name", G([](auto& h) { return h.Comp_Name(); }), "FINISH-PC", "Unknown computer name"},
    {"Comp_CaptureInfo", G([](auto& h) { return h.Comp_CaptureInfo(); }), "Unknown capture info!", "Unknown Capture Info!"},
    {"Comp_CPUInfo", G([](auto& h) { return h.Comp_CPUInfo(); }), "CPU= x86 4 core 3.2GHz", "Not known!"},
    {"Comp_CPUbitness", G([](auto& h) { return h.Comp_CPUbitness(); }), "64", "Not known!"},
    {"Comp_OSbitness", G([](auto& h) { return h.Comp_OSbitness(); }), "64", "Not known!"},
    {"Phidget_serial", G([](auto& h) { return h.Phidget_serial(); }), "12345", "Not known!"},
    {"prog_id", G([](auto& h) { return h.prog_id(); }), "Kavelund_HDMI, Full version", "raise 91"},
    {"Timing_Bias", G([](auto& h) { return h.Timing_Bias(); }), "000", "0"},
    {"Exe_Name", G([](auto& h) { return h.Exe_Name(); }), "test_videoheader", ""},
    {"Capture_sample_size", G([](auto& h) { return h.Capture_sample_size(); }), "Unknown capture info!", "raise 91"},
    {"Capture_property", G([](auto& h) { return h.Capture_property(); }), "HDMI 1 YUY2", ""},
    {"Actual_sample", G([](auto& h) { return h.Actual_sample(); }), "440x1080 50 fps", ""},
    {"Capture_source", G([](auto& h) { return h.Capture_source(); }), "", ""},
    {"Prog_Major", G([](auto& h) { return h.Prog_Major(); }), "6", "raise 91"},
    {"Prog_Minor", G([](auto& h) { return h.Prog_Minor(); }), "1", "raise 91"},
    {"Prog_Revision", G([](auto& h) { return h.Prog_Revision(); }), "59", "raise 91"},
    {"OS_version", G([](auto& h) { return h.OS_version(); }), "Debian GNU/Linux 12", ""},
    {"Creation_date", G([](auto& h) { return h.Creation_date(); }), "20-08-18 15:38:49", "raise 91"},
    {"Computer_Uptime", G([](auto& h) { return h.Computer_Uptime(); }), " 00:01,00", ""},
    {"Program_Uptime", G([](auto& h) { return h.Program_Uptime(); }), " 00:05,00", ""},
    {"Hdr_spare1", G([](auto& h) { return h.Hdr_spare1(); }), "0000", "raise 91"},
    {"Last_Capture_time", G([](auto& h) { return h.Last_Capture_time(); }), "0000", "raise 91"},
    {"Event_name", G([](auto& h) { return h.Event_name(); }), "nnn", "Unknown"},
    {"Player_name", G([](auto& h) { return h.Player_name(); }), "", ""},
    {"Player_Comment", G([](auto& h) { return h.Player_Comment(); }), "raise 91", "raise 91"},
    {"G_Frames_no", G([](auto& h) { return h.G_Frames_no(); }), "0", "raise 91"},
    {"Segments_no", G([](auto& h) { return h.Segments_no(); }), "0", "raise 91"},
    {"File_comment1", G([](auto& h) { return h.File_comment1(); }), "0000", "raise 91"},
    {"comment 1", G([](auto& h) { return h.comment(1); }), "0000", ""},
    {"comment 5", G([](auto& h) { return h.comment(5); }), "0000", ""},
    {"comment 0", G([](auto& h) { return h.comment(0); }), "", ""},
    {"comment 6", G([](auto& h) { return h.comment(6); }), "", ""},
    {"Subject_name", G([](auto& h) { return h.Subject_name(); }), "0000", ""},
  }, fresh, empty);
}

// RGB_interlaced and RGB_Rotated both store "Y" in the built header yet read false and true:
// interlaced uses the "True"/"False" form and rotated the "t"/"f" form that also accepts "Y", as
// TruthTextsReadInTheirTwoForms pins down. Max_Seen_size and Comp_Threshold come back as stored
// text, and RGB_JPEG_Quality gives "0000" even without its section.
TEST_F(HeaderProps, CaptureAndCompression) {
  Check({
    {"RGB_X", G([](auto& h) { return h.RGB_X(); }), "0", "raise 91"},
    {"RGB_Y", G([](auto& h) { return h.RGB_Y(); }), "0", "raise 91"},
    {"RGB_Image_size", G([](auto& h) { return h.RGB_Image_size(); }), "0", "raise 91"},
    {"RGB_Compressed_max_Size", G([](auto& h) { return h.RGB_Compressed_max_Size(); }), "0", "raise 91"},
    {"RGB_Compressed_buffer_Size", G([](auto& h) { return h.RGB_Compressed_buffer_Size(); }), "0", "raise 91"},
    {"RGB_Compressed_min_Size", G([](auto& h) { return h.RGB_Compressed_min_Size(); }), "99999999", "raise 91"},
    {"RGB_Max_Seen_size", G([](auto& h) { return h.RGB_Max_Seen_size(); }), "0000000", "raise 91"},
    {"RGB_Comp_Threshold", G([](auto& h) { return h.RGB_Comp_Threshold(); }), "0000000", "raise 91"},
    {"JPG_Reduced_Qual_num", G([](auto& h) { return h.JPG_Reduced_Qual_num(); }), "0", "raise 91"},
    {"RGB_Sample_Size", G([](auto& h) { return h.RGB_Sample_Size(); }), "0", "raise 91"},
    {"RGB_fourcc", G([](auto& h) { return h.RGB_fourcc(); }), "none", "raise 91"},
    {"RGB_fps", G([](auto& h) { return h.RGB_fps(); }), "000", "raise 91"},
    {"RGB_JPEG_codec", G([](auto& h) { return h.RGB_JPEG_codec(); }), "none", "unknown"},
    {"RGB_JPEG_Quality", G([](auto& h) { return h.RGB_JPEG_Quality(); }), "0000", "0000"},
    {"RGB_interlaced", G([](auto& h) { return h.RGB_interlaced(); }), "false", "raise 91"},
    {"RGB_preview_on", G([](auto& h) { return h.RGB_preview_on(); }), "false", "raise 91"},
    {"RGB_Rotated", G([](auto& h) { return h.RGB_Rotated(); }), "true", "raise 91"},
  }, fresh, empty);
}

// Lane indexes 0 to 15 read, while 16 and -1 raise 91; the built header holds only heat 1, so heat
// 2 raises. Start_HDMI_events answers 0 for a missing heat or section instead of raising, and
// Lanes_Visible reads true when its section is absent.
TEST_F(HeaderProps, LanesGoalLineHeatsAndResults) {
  Check({
    {"Start_lane", G([](auto& h) { return h.Start_lane(); }), "1", "raise 91"},
    {"Start_local_mill", G([](auto& h) { return h.Start_local_mill(1); }), "0", "raise 91"},
    {"Start_PC_mill", G([](auto& h) { return h.Start_PC_mill(1); }), "0", "raise 91"},
    {"Start_HDMI_events", G([](auto& h) { return h.Start_HDMI_events(1); }), "0", "0"},
    {"Heat_Correction_mill", G([](auto& h) { return h.Heat_Correction_mill(1); }), "0", "raise 91"},
    {"Lanes_Visible", G([](auto& h) { return h.Lanes_Visible(); }), "false", "true"},
    {"Lanes_flipped", G([](auto& h) { return h.Lanes_flipped(); }), "false", "raise 91"},
    {"Lanes_locked", G([](auto& h) { return h.Lanes_locked(); }), "false", "raise 91"},
    {"Lanes_reversed", G([](auto& h) { return h.Lanes_reversed(); }), "false", "raise 91"},
    {"Selection_box", G([](auto& h) { return h.Selection_box(); }), "raise 91", "raise 91"},
    {"Num_Lanes", G([](auto& h) { return h.Num_Lanes(); }), "0", "raise 91"},
    {"Lane_pos_X 0", G([](auto& h) { return h.Lane_pos_X(0); }), "0", "raise 91"},
    {"Lane_pos_Y 15", G([](auto& h) { return h.Lane_pos_Y(15); }), "0", "raise 91"},
    {"Lane_pos_X 16", G([](auto& h) { return h.Lane_pos_X(16); }), "raise 91", "raise 91"},
    {"Lane_pos_Y -1", G([](auto& h) { return h.Lane_pos_Y(-1); }), "raise 91", "raise 91"},
    {"heats_num", G([](auto& h) { return h.heats_num(); }), "1", "raise 91"},
    {"Marathon class name", G([](auto& h) { return h.Kavelund_Marathon_Class_Name(1); }), "raise 91", "raise 91"},
    {"Marathon class start", G([](auto& h) { return h.Kavelund_Marathon_Class_Start(0); }), "raise 91", "raise 91"},
    {"Heat_ID", G([](auto& h) { return h.Heat_ID(1); }), "", "raise 91"},
    {"Heat_comment", G([](auto& h) { return h.Heat_comment(1); }), "", "raise 91"},
    {"Heat_result 1/0", G([](auto& h) { return h.Heat_result(1, 0); }), "0", "raise 91"},
    {"Heat_Click_time 1/15", G([](auto& h) { return h.Heat_Click_time(1, 15); }), "0", "raise 91"},
    {"Heat_Goal_Field 1/7", G([](auto& h) { return h.Heat_Goal_Field(1, 7); }), "0", "raise 91"},
    {"Heat_result 1/16", G([](auto& h) { return h.Heat_result(1, 16); }), "raise 91", "raise 91"},
    {"Heat_Goal_Field 1/-1", G([](auto& h) { return h.Heat_Goal_Field(1, -1); }), "raise 91", "raise 91"},
    {"Heat_ID heat 2", G([](auto& h) { return h.Heat_ID(2); }), "raise 91", "raise 91"},
    {"Start_PC_mill heat 2", G([](auto& h) { return h.Start_PC_mill(2); }), "raise 91", "raise 91"},
    {"Start_HDMI_events heat 2", G([](auto& h) { return h.Start_HDMI_events(2); }), "0", "0"},
    {"Show_goalline", G([](auto& h) { return h.Show_goalline(); }), "false", "raise 91"},
    {"Marathon_mode", G([](auto& h) { return h.Marathon_mode(); }), "n", "n"},
    {"is_Golf", G([](auto& h) { return h.is_Golf(); }), "false", "false"},
  }, fresh, empty);
  // Runs over every lane from 0 to 15, both ends included, on heat 1 of the built header.
  for (int16_t lane = 0; lane <= 15; ++lane) {
    EXPECT_EQ(fresh.Lane_pos_X(lane) + fresh.Lane_pos_Y(lane), 0);
    EXPECT_EQ(fresh.Heat_result(1, lane) + fresh.Heat_Click_time(1, lane), 0);
  }
}

// Regatta files have no stream, golf or sister-sport elements.
TEST_F(HeaderProps, StreamGolfAndSisterSportOnRegattaFiles) {
  // Each row gives the same answer on both headers, so these reads do not depend on the regatta
  // sections. Camera_ID answers "" for 0 and 4 but raises for 1, and the Hova reads split between
  // zero or empty defaults and error 91.
  Check({
    {"Impact_field", G([](auto& h) { return h.Impact_field(); }), "0", "0"},
    {"Top_field", G([](auto& h) { return h.Top_field(); }), "0", "0"},
    {"Must_Print", G([](auto& h) { return h.Must_Print(); }), "", ""},
    {"Trace_Name", G([](auto& h) { return h.Trace_Name(1); }), "", ""},
    {"Trace_Color", G([](auto& h) { return h.Trace_Color(1); }), "", ""},
    {"Trace_Bezier", G([](auto& h) { return h.Trace_Bezier(1); }), "false", "false"},
    {"Trace_Thickness", G([](auto& h) { return h.Trace_Thickness(1); }), "0", "0"},
    {"Grade_slice", G([](auto& h) { return h.Grade_slice(); }), "", ""},
    {"Grade_direction", G([](auto& h) { return h.Grade_direction(); }), "", ""},
    {"Selection_start", G([](auto& h) { return h.Selection_start(1); }), "0", "0"},
    {"Selection_end", G([](auto& h) { return h.Selection_end(2); }), "0", "0"},
    {"Camera_ID 0", G([](auto& h) { return h.Camera_ID(0); }), "", ""},
    {"Camera_ID 4", G([](auto& h) { return h.Camera_ID(4); }), "", ""},
    {"Camera_ID 1", G([](auto& h) { return h.Camera_ID(1); }), "raise 91", "raise 91"},
    {"Camera_pos", G([](auto& h) { return h.Camera_pos(1); }), "raise 91", "raise 91"},
    {"Stream_Active", G([](auto& h) { return h.Stream_Active(1); }), "raise 91", "raise 91"},
    {"Graded_at", G([](auto& h) { return h.Graded_at(); }), "raise 91", "raise 91"},
    {"Venue", G([](auto& h) { return h.Venue(); }), "raise 91", "raise 91"},
    {"anp_line", G([](auto& h) { return h.anp_line(1); }), "raise 91", "raise 91"},
    {"Hova_dead_heat", G([](auto& h) { return h.Hova_dead_heat(1); }), "false", "false"},
    {"Goal_Compensation", G([](auto& h) { return h.Goal_Compensation(); }), "0", "0"},
    {"Split_Compensation", G([](auto& h) { return h.Split_Compensation(); }), "0", "0"},
    {"Hova_box_delay", G([](auto& h) { return h.Hova_box_delay(); }), "0", "0"},
    {"Hova_Heat_Click_Time", G([](auto& h) { return h.Hova_Heat_Click_Time(1); }), "0", "0"},
    {"Hova_Heat_Length", G([](auto& h) { return h.Hova_Heat_Length(); }), "", ""},
    {"Hova_event", G([](auto& h) { return h.Hova_event(); }), "raise 91", "raise 91"},
    {"Hova_Goal_Finish", G([](auto& h) { return h.Hova_Goal_Finish(); }), "raise 91", "raise 91"},
    {"Hova_Heat_time", G([](auto& h) { return h.Hova_Heat_time(1, false); }), "raise 91", "raise 91"},
  }, fresh, empty);
  // None of the defaults above may come with a dialog.
  EXPECT_TRUE(dialogs.messages.empty());
}

// Golf mode here takes both the program-wide flag and Golfing(true) before Create_Header.
// Selection_Rectangle accepts only lower-case side letters and raises 5 for "T" or "x" on both
// headers, so the letter is checked before any lookup. Camera_pos returns its stored text, here
// "xxxxx", without number parsing. anp_line accepts 150 but not 0 or 151, and Camera_ID 3 raises
// where 1 reads "000".
TEST_F(HeaderProps, StreamsAndGolfAsBuiltInGolfMode) {
  g_Program.Golf_Sections = true;
  Cls_XML_header golf;
  golf.Golfing(true);
  golf.Create_Header();
  Check({
    {"Camera_pos", G([](auto& h) { return h.Camera_pos(1); }), "xxxxx", "raise 91"},
    {"Stream_CameraPos", G([](auto& h) { return h.Stream_CameraPos(2); }), "0", "raise 91"},
    {"Stream_Active", G([](auto& h) { return h.Stream_Active(1); }), "false", "raise 91"},
    {"Stream_rotated", G([](auto& h) { return h.Stream_rotated(2); }), "false", "raise 91"},
    {"Selection_Rectangle t", G([](auto& h) { return h.Selection_Rectangle(1, "t"); }), "0", "raise 91"},
    {"Selection_Rectangle r", G([](auto& h) { return h.Selection_Rectangle(2, "r"); }), "0", "raise 91"},
    {"Selection_Rectangle T", G([](auto& h) { return h.Selection_Rectangle(1, "T"); }), "raise 5", "raise 5"},
    {"Selection_Rectangle x", G([](auto& h) { return h.Selection_Rectangle(1, "x"); }), "raise 5", "raise 5"},
    {"Camera_ID 1", G([](auto& h) { return h.Camera_ID(1); }), "000", "raise 91"},
    {"Camera_ID 3", G([](auto& h) { return h.Camera_ID(3); }), "raise 91", "raise 91"},
    {"Model_FileName", G([](auto& h) { return h.Model_FileName(1); }), "xxx", "raise 91"},
    {"model_size_factor", G([](auto& h) { return h.model_size_factor(1); }), "0", "raise 91"},
    {"Offset_fields", G([](auto& h) { return h.Offset_fields(2); }), "0", "raise 91"},
    {"Player_name", G([](auto& h) { return h.Player_name(); }), "xxx", ""},
    {"Player_Comment", G([](auto& h) { return h.Player_Comment(); }), "xxx", "raise 91"},
    {"Venue", G([](auto& h) { return h.Venue(); }), "xxx", "raise 91"},
    {"Impact_field", G([](auto& h) { return h.Impact_field(); }), "0", "0"},
    {"Has_weight_data", G([](auto& h) { return h.Has_weight_data(); }), "false", "raise 91"},
    {"Graded_active", G([](auto& h) { return h.Graded_active(); }), "false", "raise 91"},
    {"Grade_slice", G([](auto& h) { return h.Grade_slice(); }), "99", ""},
    {"Grade_club", G([](auto& h) { return h.Grade_club(); }), "xx", "raise 91"},
    {"trimmed_End_Field", G([](auto& h) { return h.trimmed_End_Field(); }), "0", "raise 91"},
    {"anp_filename", G([](auto& h) { return h.anp_filename(); }), "000", "raise 91"},
    {"anp_numlines", G([](auto& h) { return h.anp_numlines(); }), "0", "raise 91"},
    {"anp_line 150", G([](auto& h) { return h.anp_line(150); }), "", "raise 91"},
    {"anp_line 0", G([](auto& h) { return h.anp_line(0); }), "raise 91", "raise 91"},
    {"anp_line 151", G([](auto& h) { return h.anp_line(151); }), "raise 91", "raise 91"},
  }, golf, empty);
}

// The sister-sport fixture is parsed from its CR LF form, and Has_XML is asserted so a failed
// parse stops the test before the rows. Fields whose text is not a number raise 13 when read as
// numbers (start local mill, HDMI events) but come back as stored through text getters (start PC
// mill). Box 2 shows the other rules: -1 picks the split time and 1 the finish, a frame of 40000
// raises 6 as too large for 16 bits, lower-case "true" reads false, and a missing click element
// reads 0. Boxes 0 and 9 do not exist.
TEST_F(HeaderProps, SisterSportSectionOfAParsedFile) {
  Cls_XML_header hova;
  hova.XML_string(hdrtest::WithCrLf(hdrtest::kSisterSportHeader));
  ASSERT_TRUE(hova.Has_XML());
  Check({
    {"Hova_event", G([](auto& h) { return h.Hova_event(); }), "Hova event name", "raise 91"},
    {"Hova_Heat_ID", G([](auto& h) { return h.Hova_Heat_ID(); }), "Hova heat ID", "raise 91"},
    {"Hova_Goal_Split", G([](auto& h) { return h.Hova_Goal_Split(); }), "Hova goal split", "raise 91"},
    {"Hova_start_DateTime", G([](auto& h) { return h.Hova_start_DateTime(); }), "hova start date time", "raise 91"},
    {"Hova_heat_start_Local_mill", G([](auto& h) { return h.Hova_heat_start_Local_mill(); }), "raise 13", "raise 91"},
    {"Hova_start_HDMI_events", G([](auto& h) { return h.Hova_start_HDMI_events(); }), "raise 13", "raise 91"},
    {"Hova_heat_start_PC_mill", G([](auto& h) { return h.Hova_heat_start_PC_mill(); }), "hova_start_PC_mill", "raise 91"},
    {"Goal_Compensation", G([](auto& h) { return h.Goal_Compensation(); }), "0000", "0"},
    {"Hova_Heat_Length", G([](auto& h) { return h.Hova_Heat_Length(); }), "000", ""},
    {"Hova_Heat_time finish", G([](auto& h) { return h.Hova_Heat_time(1, false); }), "0", "raise 91"},
    {"Hova_Heat_time split", G([](auto& h) { return h.Hova_Heat_time(1, true); }), "0", "raise 91"},
    {"Hova_heat_frame", G([](auto& h) { return h.Hova_heat_frame(1); }), "0", "raise 91"},
    {"Hova_dead_heat", G([](auto& h) { return h.Hova_dead_heat(1); }), "false", "false"},
    {"Hova_Dog_name", G([](auto& h) { return h.Hova_Dog_name(1); }), "dog name", "raise 91"},
    {"box 2 split time", G([](auto& h) { return h.Hova_Heat_time(2, -1); }), "15100", "raise 91"},
    {"box 2 flag 1 is finish", G([](auto& h) { return h.Hova_Heat_time(2, 1); }), "31250", "raise 91"},
    {"box 2 frame 40000", G([](auto& h) { return h.Hova_heat_frame(2); }), "raise 6", "raise 91"},
    {"box 2 lower-case true", G([](auto& h) { return h.Hova_dead_heat(2); }), "false", "false"},
    {"box 2 missing click", G([](auto& h) { return h.Hova_Heat_Click_Time(2); }), "0", "0"},
    {"box 0", G([](auto& h) { return h.Hova_Dog_name(0); }), "raise 91", "raise 91"},
    {"box 9", G([](auto& h) { return h.Hova_Dog_name(9); }), "raise 91", "raise 91"},
  }, hova, empty);
}
// clang-format on

struct SetCase {
  const char* name;
  // Each action runs on a header of its own; the expected text is read back through ElementText,
  // so "(none)" would signal that the path matched nothing.
  std::function<void(Cls_XML_header&)> set;
  const char* path;  // the element the set must change
  const char* text;  // its text afterwards
};

// The values include 40000 for frames, the 32-bit maximum for image size, a negative segment count
// and -32768 for a goal coordinate, all stored as written. Integer truth flags count only -1 as
// true, so RGB_interlaced(1) writes "False", while a C++ true acts like -1. RGB_Rotated writes the
// "t"/"f" form, the other flags "True"/"False". Lane_pos writes x and y in one call, so two rows
// check it.
TEST_F(HeaderProps, SettersWriteTheirElement) {
  const std::vector<SetCase> cases = {
      {"Update_Time", [](auto& h) { h.Update_Time("20-08-19 10:00:00"); }, "//update_date",
       "20-08-19 10:00:00"},
      {"Update_Program", [](auto& h) { h.Update_Program("Kavelund"); }, "//update_program",
       "Kavelund"},
      {"Streams_no", [](auto& h) { h.Streams_no(2); }, "//num_streams", "2"},
      {"Frames_no past 16 bits", [](auto& h) { h.Frames_no(40000); }, "//num_frames", "40000"},
      {"Segments_no", [](auto& h) { h.Segments_no(-3); }, "//num_segments", "-3"},
      {"comment 3", [](auto& h) { h.comment(3, "third"); }, "//file_comment3", "third"},
      {"Phidget_serial", [](auto& h) { h.Phidget_serial("999"); }, "//phidget_serial", "999"},
      {"SpecApp", [](auto& h) { h.SpecApp("AppX"); }, "//specapp1", "AppX"},
      {"Last_Capture_time", [](auto& h) { h.Last_Capture_time(""); }, "//last_capture_time", ""},
      {"Event_name", [](auto& h) { h.Event_name("Vaxholm"); }, "//kavelund/event_name", "Vaxholm"},
      {"RGB_X", [](auto& h) { h.RGB_X(1080); }, "//RGB_X", "1080"},
      {"RGB_Image_size", [](auto& h) { h.RGB_Image_size(2147483647); }, "//RGB_image_size",
       "2147483647"},
      {"L_RGB_Sample_Size", [](auto& h) { h.L_RGB_Sample_Size(250000); }, "//RGB_sample_size",
       "250000"},
      {"RGB_interlaced 1", [](auto& h) { h.RGB_interlaced(1); }, "//RGB_interlaced", "False"},
      {"RGB_interlaced -1", [](auto& h) { h.RGB_interlaced(-1); }, "//RGB_interlaced", "True"},
      {"RGB_preview_on true", [](auto& h) { h.RGB_preview_on(true); }, "//RGB_preview_on", "True"},
      {"RGB_Rotated 1", [](auto& h) { h.RGB_Rotated(1); }, "//RGB_rotated", "f"},
      {"RGB_Rotated true", [](auto& h) { h.RGB_Rotated(true); }, "//RGB_rotated", "t"},
      {"Lanes_Visible 1", [](auto& h) { h.Lanes_Visible(1); }, "//b_lanes_visible", "False"},
      {"Lanes_Visible -1", [](auto& h) { h.Lanes_Visible(-1); }, "//b_lanes_visible", "True"},
      {"Show_goalline", [](auto& h) { h.Show_goalline(true); }, "//b_show_goalline", "True"},
      {"Num_Lanes", [](auto& h) { h.Num_Lanes(9); }, "//num_lanes", "9"},
      {"Start_local_mill", [](auto& h) { h.Start_local_mill(1, 43200000); },
       "//heat_record[@id='1']/start_local_mill", "43200000"},
      {"Start_HDMI_events", [](auto& h) { h.Start_HDMI_events(1, 7); },
       "//heat_record[@id='1']/start_hdmi_events", "7"},
      {"Heat_ID empty", [](auto& h) { h.Heat_ID(1, ""); }, "//heat_record[@id='1']/heat_ID", ""},
      {"Heat_result", [](auto& h) { h.Heat_result(1, 3, 100000001); },
       "//heat_record[@id='1']//lane_record[@id='3']/heat_time_mill", "100000001"},
      {"Heat_Click_time", [](auto& h) { h.Heat_Click_time(1, 15, -5); },
       "//heat_record[@id='1']//lane_record[@id='15']/click_time_mill", "-5"},
      {"Heat_Goal_Field", [](auto& h) { h.Heat_Goal_Field(1, 0, 812); },
       "//heat_record[@id='1']//lane_record[@id='0']/goal_field", "812"},
      {"Lane_pos x", [](auto& h) { h.Lane_pos(5, 120, -7); }, "//lane_x_5", "120"},
      {"Lane_pos y", [](auto& h) { h.Lane_pos(5, 120, -7); }, "//lane_y_5", "-7"},
      {"Set_Goalline", [](auto& h) { h.Set_Goalline(1, 2, 300, -32768); }, "//goal_y_2", "-32768"},
  };
  // A new header per case keeps one setter's change from reaching the next case's check.
  for (const SetCase& c : cases) {
    Cls_XML_header h;
    h.rgb(true);
    h.Create_Header();
    // The length taken right after the build is the baseline for the second check below.
    const int16_t len = h.XML_len();
    c.set(h);
    EXPECT_EQ(ElementText(h.Document(), c.path), QString::fromUtf8(c.text)) << c.name;
    EXPECT_EQ(h.XML_len(), len) << c.name << ": a set does not serialise";
  }
}

// Every case must leave the serialised document exactly as it was, whether it raises or finishes.
// On the regatta header, records outside the stored range raise 91 and goal coordinates outside 16
// bits raise 6, while some golf and sister-sport setters finish with "ok" and write nothing. On
// the bare header almost every setter raises 91; Phidget_serial finishes without a change.
TEST_F(HeaderProps, FailingSettersRaiseOrIgnoreAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(Cls_XML_header&)> set;
    const char* outcome;
  };
  // On a regatta header: records and numbers it does not hold.
  const std::vector<Case> regatta = {
      {"comment 6", [](auto& h) { h.comment(6, "x"); }, "raise 91"},
      {"comment 0", [](auto& h) { h.comment(0, "x"); }, "raise 91"},
      {"Heat_ID heat 2", [](auto& h) { h.Heat_ID(2, "x"); }, "raise 91"},
      {"Heat_result lane 16", [](auto& h) { h.Heat_result(1, 16, 5); }, "raise 91"},
      {"Lane_pos 16", [](auto& h) { h.Lane_pos(16, 1, 1); }, "raise 91"},
      {"Set_Goalline beyond 16 bits", [](auto& h) { h.Set_Goalline(1, 2, 40000, 4); }, "raise 6"},
      {"Set_Goalline below 16 bits", [](auto& h) { h.Set_Goalline(-32769, 2, 3, 4); }, "raise 6"},
      {"Selection_box", [](auto& h) { h.Selection_box("x"); }, "raise 91"},
      {"Kavelund_Marathon_Class_Name", [](auto& h) { h.Kavelund_Marathon_Class_Name(1, "K1"); },
       "raise 91"},
      {"Impact_field", [](auto& h) { h.Impact_field(3); }, "raise 91"},
      {"Trace_Name", [](auto& h) { h.Trace_Name(1, "x"); }, "raise 91"},
      {"Hova_event", [](auto& h) { h.Hova_event("x"); }, "raise 91"},
      {"Hova_ph_serial", [](auto& h) { h.Hova_ph_serial("x"); }, "raise 91"},
      {"Must_Print", [](auto& h) { h.Must_Print("x"); }, "ok"},
      {"Trace_Color", [](auto& h) { h.Trace_Color(1, "x"); }, "ok"},
      {"Trace_Thickness", [](auto& h) { h.Trace_Thickness(1, 2); }, "ok"},
      {"Hova_Goal_Finish", [](auto& h) { h.Hova_Goal_Finish("x"); }, "ok"},
      {"Hova_Goal_Split", [](auto& h) { h.Hova_Goal_Split("x"); }, "ok"},
      {"Hova_box_delay", [](auto& h) { h.Hova_box_delay("x"); }, "ok"},
      {"Hova_dead_heat", [](auto& h) { h.Hova_dead_heat(1, true); }, "ok"},
      {"Hova_Heat_Click_Time", [](auto& h) { h.Hova_Heat_Click_Time(1, 5); }, "ok"},
      {"Lane_result", [](auto& h) { h.Lane_result(1, 3, 5, 6, 7); }, "ok"},
  };
  // On a header without any section.
  const std::vector<Case> bare = {
      {"Comp_CaptureInfo", [](auto& h) { h.Comp_CaptureInfo("x"); }, "raise 91"},
      {"Update_Time", [](auto& h) { h.Update_Time("x"); }, "raise 91"},
      {"Frames_no", [](auto& h) { h.Frames_no(1); }, "raise 91"},
      {"SpecApp", [](auto& h) { h.SpecApp("x"); }, "raise 91"},
      {"Event_name", [](auto& h) { h.Event_name("x"); }, "raise 91"},
      {"Player_name", [](auto& h) { h.Player_name("x"); }, "raise 91"},
      {"RGB_X", [](auto& h) { h.RGB_X(1); }, "raise 91"},
      {"RGB_Rotated", [](auto& h) { h.RGB_Rotated(true); }, "raise 91"},
      {"RGB_JPEG_codec", [](auto& h) { h.RGB_JPEG_codec("x"); }, "raise 91"},
      {"Lanes_Visible", [](auto& h) { h.Lanes_Visible(true); }, "raise 91"},
      {"Start_HDMI_events", [](auto& h) { h.Start_HDMI_events(1, 5); }, "raise 91"},
      {"Set_Goalline", [](auto& h) { h.Set_Goalline(1, 2, 3, 4); }, "raise 91"},
      {"Phidget_serial", [](auto& h) { h.Phidget_serial("x"); }, "ok"},
  };
  // Pairs each table with the header it runs on. The snapshot is taken once per header, so every
  // case is compared with the state before the first case: a change left by any case would also
  // fail each later one.
  for (auto [cases, h] : {std::pair{&regatta, &fresh}, std::pair{&bare, &empty}}) {
    const QString before = h->XML_string();
    for (const Case& c : *cases) {
      EXPECT_EQ(Outcome([&] { c.set(*h); }), c.outcome) << c.name;
      EXPECT_EQ(h->XML_string(), before) << c.name;
    }
  }
  // Neither raising nor ignoring may show a dialog.
  EXPECT_TRUE(dialogs.messages.empty());
}

// A header whose single element holds the given text.
QString OneElement(const char* section, const char* name, const QString& text) {
  // The text goes in unescaped, so markup characters in it would change the document's structure;
  // the rows below use none. The multi-argument arg fills %1, %2 and %3 in one pass, and %2
  // appears twice to close the element.
  return QStringLiteral("<QDX_header><%1><%2>%3</%2></%1></QDX_header>")
      .arg(QLatin1String(section), QLatin1String(name), text);
}

// Three readers take the same text: a strict 16-bit one (RGB_X), a strict 32-bit one (G_Frames_no)
// and a lenient one (Stream_CameraPos). Surrounding spaces are ignored, and "12.5" gives 12 while
// "13.5" gives 14, each to the even neighbour. 40000 is past 16 bits and 2147483648 one past the
// 32-bit maximum, both raising 6. The strict readers raise 13 unless the whole text is a number;
// the lenient one takes a leading number, "12abc" giving 12, gives 0 when there is none, and still
// raises 6 past 16 bits.
TEST_F(HeaderProps, NumbersReadFromText) {
  struct Case {
    const char* text;
    const char* as16;
    const char* as32;
    const char* camera_pos;  // the lenient leading-number reading
  };
  const std::vector<Case> cases = {
      {"000", "0", "0", "0"},
      {" 12 ", "12", "12", "12"},
      {"12.5", "12", "12", "12"},
      {"13.5", "14", "14", "14"},
      {"-32768", "-32768", "-32768", "-32768"},
      {"40000", "raise 6", "40000", "raise 6"},
      {"99999999", "raise 6", "99999999", "raise 6"},
      {"2147483648", "raise 6", "raise 6", "raise 6"},
      {"abc", "raise 13", "raise 13", "0"},
      {"", "raise 13", "raise 13", "0"},
      {"12abc", "raise 13", "raise 13", "12"},
      {"xxxxx", "raise 13", "raise 13", "0"},
  };
  for (const Case& c : cases) {
    const QString t = QString::fromLatin1(c.text);
    Cls_XML_header h;
    // Each XML_string call replaces the document, so one header object serves all three reads.
    h.XML_string(OneElement("RGB_data", "RGB_X", t));
    EXPECT_EQ(Outcome([&] { return h.RGB_X(); }), c.as16) << c.text;
    h.XML_string(OneElement("file_data", "num_frames", t));
    EXPECT_EQ(Outcome([&] { return h.G_Frames_no(); }), c.as32) << c.text;
    h.XML_string(QStringLiteral("<QDX_header><stream_header id=\"1\"><camera_pos>%1</camera_pos>"
                                "</stream_header></QDX_header>")
                     .arg(t));
    EXPECT_EQ(Outcome([&] { return h.Stream_CameraPos(1); }), c.camera_pos) << c.text;
  }
}

// The same text fills four elements of one document, so a single parse feeds two readers of each
// form. The "True"/"False" form accepts exactly "True"; the "t"/"f" form accepts exactly "t" or
// "Y". Case matters in both, so "true", "T" and "y" read false, as do "-1" and the empty text.
TEST_F(HeaderProps, TruthTextsReadInTheirTwoForms) {
  struct Case {
    const char* text;
    bool true_false_form;  // "True"/"False" readers
    bool t_f_form;         // "t"/"f" readers
  };
  const std::vector<Case> cases = {
      {"True", true, false}, {"true", false, false},  {"TRUE", false, false},
      {"t", false, true},    {"T", false, false},     {"Y", false, true},
      {"y", false, false},   {"False", false, false}, {"f", false, false},
      {"", false, false},    {"-1", false, false},
  };
  for (const Case& c : cases) {
    const QString t = QString::fromLatin1(c.text);
    Cls_XML_header h;
    h.XML_string(QStringLiteral("<QDX_header><kavelund><b_lanes_flipped>%1</b_lanes_flipped>"
                                "</kavelund><RGB_data><RGB_rotated>%1</RGB_rotated></RGB_data>"
                                "<stream_header id=\"2\"><b_stream_active>%1</b_stream_active>"
                                "</stream_header><tassevik><box id=\"3\"><dog_dead_heat>%1"
                                "</dog_dead_heat></box></tassevik></QDX_header>")
                     .arg(t));
    ASSERT_TRUE(h.Has_XML());
    EXPECT_EQ(h.Lanes_flipped(), c.true_false_form) << c.text;
    EXPECT_EQ(h.Hova_dead_heat(3), c.true_false_form) << c.text;
    EXPECT_EQ(h.RGB_Rotated(), c.t_f_form) << c.text;
    EXPECT_EQ(h.Stream_Active(2), c.t_f_form) << c.text;
    EXPECT_EQ(Cls_XML_header::XML_string_to_Bool(t), c.t_f_form) << c.text;
  }
  // Writing goes the other way for integers: only -1 gives "t", so 1 gives "f", while a C++ true
  // gives "t".
  EXPECT_EQ(Cls_XML_header::Bool_to_XML_string(1), "f");
  EXPECT_EQ(Cls_XML_header::Bool_to_XML_string(-1), "t");
  EXPECT_EQ(Cls_XML_header::Bool_to_XML_string(true), "t");
}

// Get_Goalline fills its outputs in the order x1, y1, x2, y2 and stops at the first text that is
// not a number: x1 has 10 by then, and y1, x2 and y2 keep their starting -1 although goal_x_2 and
// goal_y_2 hold numbers.
TEST_F(HeaderProps, GoalLineReadStopsAtTheFirstBadCoordinate) {
  Cls_XML_header h;
  h.XML_string(
      QStringLiteral("<QDX_header><kavelund><goal_x_1>10</goal_x_1>"
                     "<goal_y_1>abc</goal_y_1><goal_x_2>30</goal_x_2>"
                     "<goal_y_2>40</goal_y_2></kavelund></QDX_header>"));
  int16_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
  EXPECT_EQ(Outcome([&] { h.Get_Goalline(x1, y1, x2, y2); }), "raise 13");
  EXPECT_EQ(x1, 10);
  EXPECT_EQ(y1, -1);
  EXPECT_EQ(x2, -1);
  EXPECT_EQ(y2, -1);

  // On the built header the four values written are read back unchanged, 1075 included.
  fresh.Set_Goalline(100, 5, 120, 1075);
  fresh.Get_Goalline(x1, y1, x2, y2);
  EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{100, 5, 120, 1075}));
}

// The built header holds two heat_comment elements in heat record 1, an empty one first and "nnn"
// after the lane records. The setter and the getter both use the first, so "nnn" stays.
TEST_F(HeaderProps, HeatCommentWritesTheFirstOfTwo) {
  fresh.Heat_comment(1, QStringLiteral("Final A"));
  const pugi::xpath_node_set both = fresh.Document().select_nodes("//heat_comment");
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(kv::NodeText(both[0].node()), "Final A");
  EXPECT_EQ(kv::NodeText(both[1].node()), "nnn");
  EXPECT_EQ(fresh.Heat_comment(1), "Final A");
}

// Insert_Specapp adds a second specapp1 holding "None" and follows it with a CR LF text node;
// afterwards the SpecApp setter still writes the first element and leaves the inserted one as it
// was. On the bare header the insert raises 91.
TEST_F(HeaderProps, InsertSpecappAddsASecondElementAndTheFirstStaysInUse) {
  fresh.Insert_Specapp();
  const pugi::xpath_node_set all = fresh.Document().select_nodes("//specapp1");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(kv::NodeText(all[1].node()), "None");
  EXPECT_STREQ(all[1].node().next_sibling().value(), "\r\n");
  fresh.SpecApp(QStringLiteral("AppX"));
  EXPECT_EQ(kv::NodeText(all[0].node()), "AppX");
  EXPECT_EQ(kv::NodeText(all[1].node()), "None");
  EXPECT_EQ(Outcome([&] { empty.Insert_Specapp(); }), "raise 91");
}

// An empty last_capture_time reads as "0"; only when the element is absent does the read fall back
// to creation_date.
TEST_F(HeaderProps, LastCaptureTimeFallsBack) {
  Cls_XML_header h;
  h.XML_string(
      QStringLiteral("<QDX_header><file_data><last_capture_time/>"
                     "<creation_date>20-08-18 15:38:49</creation_date></file_data>"
                     "</QDX_header>"));
  EXPECT_EQ(h.Last_Capture_time(), "0");
  h.XML_string(
      QStringLiteral("<QDX_header><file_data><creation_date>20-08-18 15:38:49"
                     "</creation_date></file_data></QDX_header>"));
  EXPECT_EQ(h.Last_Capture_time(), "20-08-18 15:38:49");
}

TEST_F(HeaderProps, EventNameReadsOnlyTheRegattaSection) {
  Cls_XML_header h;
  h.XML_string(
      QStringLiteral("<QDX_header><file_data><event_name>stray</event_name>"
                     "</file_data></QDX_header>"));
  // The stray element in file_data is not read: the getter looks only in the kavelund section and,
  // finding nothing there, answers "Unknown".
  EXPECT_EQ(h.Event_name(), "Unknown");
  h.Event_name(QStringLiteral("Vaxholm"));  // the write takes the first anywhere
  EXPECT_EQ(ElementText(h.Document(), "//event_name"), "Vaxholm");
}

// A header that never received XML gives 0 and "" for these golf reads, and by the end of the two
// calls an OK-only dialog saying the file has no XML has been recorded. With a parsed golf section
// the same reads return the stored number and text, and the Must_Print setter writes back.
TEST_F(HeaderProps, GolfFieldsNeedXmlAndMustPrintSaysSo) {
  Cls_XML_header none;
  EXPECT_EQ(none.Impact_field(), 0);
  EXPECT_EQ(none.Must_Print(), "");
  EXPECT_EQ(dialogs.Last(), "File has no XML data!");
  EXPECT_EQ(dialogs.messages.back().style, kv::vbOKOnly);

  Cls_XML_header golf;
  golf.XML_string(
      QStringLiteral("<QDX_header><golf><impact_field>412</impact_field>"
                     "<must_print>yes</must_print><top_field>300</top_field>"
                     "</golf></QDX_header>"));
  EXPECT_EQ(golf.Impact_field(), 412);
  EXPECT_EQ(golf.Top_field(), 300);
  EXPECT_EQ(golf.Must_Print(), "yes");
  golf.Must_Print(QStringLiteral("no"));
  EXPECT_EQ(golf.Must_Print(), "no");
}

// In a golf-mode header object 1 reads all zeros with filled false. For object 3 the setter's
// arguments come back in the getter's output order, and a filled of 1 writes "True", unlike
// RGB_interlaced where 1 writes "False". Object 26 has no element, so its set raises 91 and leaves
// the document as it was.
TEST_F(HeaderProps, GraphObjectsWriteAndReadInOrder) {
  g_Program.Golf_Sections = true;
  Cls_XML_header h;
  h.Golfing(true);
  h.Create_Header();
  int16_t type = -1, layer = -1, lt = -1, lw = -1, x1, y1, x2, y2, x3, y3, x4, y4;
  int32_t color = -1;
  bool filled = true;
  h.get_Graph_object(1, type, layer, color, lt, lw, filled, x1, y1, x2, y2, x3, y3, x4, y4);
  EXPECT_EQ((std::vector<int>{type, layer, color, lt, lw, filled, x1, y4}),
            (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0}));

  h.Graph_object(3, 2, 1, 16711680, 4, 3, 1, 10, 20, 30, 40, 50, 60, 70, 80);
  EXPECT_EQ(ElementText(h.Document(), "//graph_object[@id='3']/filled"), "True");
  h.get_Graph_object(3, type, layer, color, lt, lw, filled, x1, y1, x2, y2, x3, y3, x4, y4);
  EXPECT_EQ((std::vector<int>{type, layer, color, lt, lw, filled, x1, y1, x2, y2, x3, y3, x4, y4}),
            (std::vector<int>{2, 1, 16711680, 4, 3, 1, 10, 20, 30, 40, 50, 60, 70, 80}));

  const QString before = h.XML_string();
  EXPECT_EQ(Outcome([&] { h.Graph_object(26, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1); }),
            "raise 91");
  EXPECT_EQ(h.XML_string(), before);

  // When filled holds "maybe" the read raises 13, yet type and layer have already received 5 and
  // 2, so outputs read before the failure keep their new values.
  Cls_XML_header odd;
  odd.XML_string(
      QStringLiteral("<QDX_header><graph_object id=\"1\"><obj_type>5</obj_type>"
                     "<layer>2</layer><filled>maybe</filled></graph_object>"
                     "</QDX_header>"));
  type = layer = -1;
  EXPECT_EQ(Outcome([&] {
              odd.get_Graph_object(1, type, layer, color, lt, lw, filled, x1, y1, x2, y2, x3, y3,
                                   x4, y4);
            }),
            "raise 13");
  EXPECT_EQ(type, 5);
  EXPECT_EQ(layer, 2);
}

// Golf_Sections is on here without Golfing(true), and the built header still has stream header 2
// and the selection rectangle of stream 1. Stream_rotated writes "t", and a camera position of -12
// comes back from Camera_pos as the text "-12". In the sister-sport file true selects the split
// time and 1 the finish time, so the two writes land in different elements. Goal_Compensation
// keeps "12.5" as written, but after "late" it reads "0".
TEST_F(HeaderProps, StreamAndSisterSettersRoundTrip) {
  g_Program.Golf_Sections = true;
  Cls_XML_header h;
  h.Create_Header();
  h.Stream_rotated(2, true);
  EXPECT_TRUE(h.Stream_rotated(2));
  EXPECT_EQ(ElementText(h.Document(), "//stream_header[@id='2']/b_stream_rotated"), "t");
  h.Let_Selection_rectangle(1, QStringLiteral("b"), 480);
  EXPECT_EQ(h.Selection_Rectangle(1, QStringLiteral("b")), 480);
  h.Stream_CameraPos(1, -12);
  EXPECT_EQ(h.Camera_pos(1), "-12");

  Cls_XML_header hova;
  hova.XML_string(hdrtest::WithCrLf(hdrtest::kSisterSportHeader));
  hova.Hova_dead_heat(1, true);
  EXPECT_TRUE(hova.Hova_dead_heat(1));
  hova.Hova_Heat_time(1, true, 15500);
  hova.Hova_Heat_time(1, 1, 30900);
  EXPECT_EQ(ElementText(hova.Document(), "//box[@id='1']/dog_split_time"), "15500");
  EXPECT_EQ(ElementText(hova.Document(), "//box[@id='1']/dog_heat_time"), "30900");
  hova.Goal_Compensation(QStringLiteral("12.5"));
  EXPECT_EQ(hova.Goal_Compensation(), "12.5");
  hova.Goal_Compensation(QStringLiteral("late"));
  EXPECT_EQ(hova.Goal_Compensation(), "0");
}

}  // namespace
