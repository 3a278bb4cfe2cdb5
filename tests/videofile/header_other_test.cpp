// Header values of the other sports, selections and trims: their defaults
// and how each fails on a heat header that lacks their section.
#include <functional>

#include "core/vb.h"
#include "support/qd3_read_fixture.h"

using namespace qd3read;

namespace {

struct Outcome {
  QString value;          // when it returns
  int raised = 0;         // error number when it raises into the caller
  bool reported = false;  // trapped and reported by the member itself
};

}  // namespace

class HeaderOtherTest : public ReadTest {
 protected:
  // Runs one member on a heat header (no golf or dog-race section).
  Outcome Run(const std::function<QString(cls_VideoFile_handler&)>& member,
              const QString& name = QStringLiteral("a.qd3"), bool golf = false) {
    cls_VideoFile_handler v;
    v.File_name(Path(name));
    const bool golf_sections = g_Program.Golf_Sections;
    g_Program.Golf_Sections = golf;
    v.XML_Header().rgb(true);
    v.XML_Header().Golfing(golf);
    v.XML_Header().Create_Header();
    g_Program.Golf_Sections = golf_sections;
    const QString before = Last_Report();
    Outcome o;
    try {
      o.value = member(v);
    } catch (const vb::Error& e) {
      o.raised = e.number;
    }
    // Every member's report names it, so a new report differs from the last.
    o.reported = Last_Report() != before;
    return o;
  }
};

TEST_F(HeaderOtherTest, DefaultsAndFailuresOnAHeatHeader) {
  using V = cls_VideoFile_handler;
  struct Case {
    const char* member;
    std::function<QString(V&)> call;
    QString value;
    int raised;
    bool reported;
  } cases[] = {
      {"Marathon_mode", [](V& v) { return v.Marathon_mode(); }, "n", 0, false},
      {"SpecApp", [](V& v) { return v.SpecApp(); }, "None", 0, false},
      {"Subject_name", [](V& v) { return v.Subject_name(); }, "0000", 0, false},
      {"comment 1", [](V& v) { return v.comment(1); }, "0000", 0, false},
      {"comment 5", [](V& v) { return v.comment(5); }, "0000", 0, false},
      {"Impact_field", [](V& v) { return v.Impact_field().toString(); }, "0", 0, false},
      {"Top_field", [](V& v) { return v.Top_field().toString(); }, "0", 0, false},
      {"Club_Speed", [](V& v) { return QString::number(v.Club_Speed()); }, "0", 0, false},
      {"Has_DV_Header", [](V& v) { return QString::number(v.Has_DV_Header()); }, "0", 0, false},
      {"Lanes_locked", [](V& v) { return QString::number(v.Lanes_locked()); }, "0", 0, false},
      {"Hdr_spare1", [](V& v) { return v.Hdr_spare1(); }, "0000", 0, false},
      {"Hova_Camera", [](V& v) { return QString::number(v.Hova_Camera()); }, "0", 0, false},
      {"Old_HeatStart", [](V& v) { return QString::number(v.Old_HeatStart()); }, "0", 0, false},
      // Own trap: reported, then the default.
      {"Hova_start_PC_mill", [](V& v) { return QString::number(v.Hova_start_PC_mill()); }, "0", 0,
       true},
      {"Hova_heat_frame", [](V& v) { return QString::number(v.Hova_heat_frame(1)); }, "0", 0, true},
      {"Hova_Heat_time", [](V& v) { return QString::number(v.Hova_Heat_time(1, true)); }, "0", 0,
       true},
      // No trap: the header record's error reaches the caller.
      {"Hova_event", [](V& v) { return v.Hova_event(); }, "", vb::kNoObject, false},
      {"Hova_split_frame", [](V& v) { return QString::number(v.Hova_split_frame(1)); }, "",
       vb::kNoObject, false},
      {"Trimmed_start", [](V& v) { return QString::number(v.Trimmed_start()); }, "", vb::kNoObject,
       false},
      {"Graded_at", [](V& v) { return v.Graded_at(); }, "", vb::kNoObject, false},
      {"Venue", [](V& v) { return v.Venue(); }, "", vb::kNoObject, false},
      // A QD4 name without an open QD4 file: its header is read from the file.
      {"QD4_Must_Print", [](V& v) { return v.QD4_Must_Print(); }, "", vb::kBadFileName, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const Outcome o = Run(c.call);
    EXPECT_EQ(o.raised, c.raised);
    if (c.raised == 0) EXPECT_EQ(o.value, c.value);
    EXPECT_EQ(o.reported, c.reported) << qPrintable(Last_Report());
  }
  Run([](V& v) { return QString::number(v.Hova_start_PC_mill()); });
  EXPECT_TRUE(Last_Report().contains("Hova_start_PC_mill of Class Module cls_AVI_handler"));
}

TEST_F(HeaderOtherTest, KindsWithADvHeader) {
  for (auto [name, has] : {std::pair{"a.sdv", true},
                           {"a.qd1", true},
                           {"a.qd2", true},
                           {"a.qd3", false},
                           {"a.avi", false},
                           {"a.QD2", false}}) {
    cls_VideoFile_handler v;
    v.File_name(QString::fromLatin1(name));
    EXPECT_EQ(v.Has_DV_Header(), has) << name;
  }
}

TEST_F(HeaderOtherTest, GolfValuesAndImpactByKind) {
  using V = cls_VideoFile_handler;
  // On an AVI file the current frame is stored, not the argument.
  auto impact = [](V& v) {
    v.XML_Header().Impact_field(5);
    const QString before = v.Impact_field().toString();
    v.Set_Specific_Impact_Field(7);
    return before + u' ' + v.Impact_field().toString();
  };
  Outcome o = Run(impact, QStringLiteral("a.avi"), true);
  EXPECT_EQ(o.raised, 0);
  EXPECT_EQ(o.value, "5 0");
  // Any other kind but the QD ones stores nothing.
  EXPECT_EQ(Run(impact, QStringLiteral("a.dv"), true).value, "5 5");
  o = Run(
      [](V& v) {
        v.Trimmed_start(12);
        v.Trimmed_end(80);
        v.Grade_slice(QStringLiteral("B"));
        v.Save_Graph_object(2, 1, 3, 0x123456, 1, 2, true, 1, 2, 3, 4, 5, 6, 7, 8);
        int16_t t, l, lt, lw, x1, y1, x2, y2, x3, y3, x4, y4;
        int32_t col;
        bool filled;
        v.Load_Graph_object(2, t, l, col, lt, lw, filled, x1, y1, x2, y2, x3, y3, x4, y4);
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(v.Trimmed_start())
            .arg(v.Trimmed_end())
            .arg(v.Grade_slice())
            .arg(col)
            .arg(filled)
            .arg(y4);
      },
      QStringLiteral("a.avi"), true);
  EXPECT_EQ(o.raised, 0);
  EXPECT_EQ(o.value, QStringLiteral("12 80 B %1 1 8").arg(0x123456));
}

TEST_F(HeaderOtherTest, RaceTimeFromTheHeldRecordAndHeatStart) {
  const QString path = Hand_Made(
      QStringLiteral("t.qd3"),
      [](Cls_XML_header& h) {
        h.Frames_no(1);
        h.L_RGB_Sample_Size(4056);
        h.RGB_interlaced(true);
        h.Start_PC_mill(1, 40);
      },
      Record(4000, 110, Frame_Jpeg(1, 48, 64)));
  cls_VideoFile_handler v;
  v.File_name(path);
  v.Open_RGB_File();
  cDIBSection box;
  box.Create(48, 64);
  v.Draw_RGB_Field(2, *box.hDC());
  EXPECT_EQ(v.RGB_startmill(), 40);
  EXPECT_EQ(v.RGB_TimeStamp(), 90);  // 110 - 40, and the second field 20 ms later
  v.Draw_RGB_Field(1, *box.hDC());
  EXPECT_EQ(v.RGB_TimeStamp(), 70);
  EXPECT_EQ(v.Multi_TimeStamp(1), 110);
}

TEST_F(HeaderOtherTest, MembersThatRewriteTheHeader) {
  const QString path = Write_Heat(QStringLiteral("w.qd3"));
  cls_VideoFile_handler v;
  v.File_name(path);
  v.Open_RGB_File();
  ASSERT_TRUE(v.File_open());
  // On a QD3 file no impact is stored, yet the header is written.
  v.XML_Header().Event_name(QStringLiteral("Final A"));
  v.Set_This_Impact_Frame();
  cls_VideoFile_handler check;
  check.File_name(path);
  check.Open_RGB_File();
  EXPECT_EQ(check.XML_Header().Event_name(), "Final A");
  check.Close_File();
  v.Lanes_locked(true);
  v.Set_Frames_no(4);
  check.Open_RGB_File();
  EXPECT_TRUE(check.Lanes_locked());
  EXPECT_EQ(check.Num_Header_RGB_frames(), 4);
  // Setting a value without a rewrite leaves the file as it was.
  v.File_comment1(QStringLiteral("bench"));
  check.Close_File();
  check.Open_RGB_File();
  EXPECT_EQ(check.File_comment1(), "");
}
