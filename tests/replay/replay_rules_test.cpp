// The window-free rules of the replay window.
#include "replay/replay_rules.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "core/vb.h"

using namespace Replay_Rules;

// The scale is the first value over the second, capped at 1: 600 over 800 gives 0.75, and a zero
// second value gives 1 instead of a division by zero. Scale_Text truncates, so 0.5555 shows as 55%
// and not 56%.
TEST(ReplayRules, PictureScaleNeverEnlarges) {
  EXPECT_DOUBLE_EQ(Picture_Scale_For(600, 800), 0.75);
  EXPECT_EQ(Scale_Text(Picture_Scale_For(600, 800)), "75%");
  EXPECT_DOUBLE_EQ(Picture_Scale_For(800, 800), 1.0);
  EXPECT_DOUBLE_EQ(Picture_Scale_For(1200, 800), 1.0);
  EXPECT_EQ(Scale_Text(1.0), "100%");
  EXPECT_EQ(Scale_Text(0.5555), "55%");
  EXPECT_DOUBLE_EQ(Picture_Scale_For(600, 0), 1.0);
}

// The R suffix marks a rotated frame. File_Size_Text writes the frame number and the size in MB
// with the system's decimal point, for example 1363149 bytes over 1048576 gives 1.3, while a whole
// 2 MB shows no fraction.
TEST(ReplayRules, SizeLabels) {
  EXPECT_EQ(Frame_Size_Text(1080, 440, true), "1080*440R");
  EXPECT_EQ(Frame_Size_Text(440, 1080, false), "440*1080");
  const QString sep = QLocale::system().decimalPoint();
  EXPECT_EQ(File_Size_Text(2, 1363149), "2/1" + sep + "3 MB");
  EXPECT_EQ(File_Size_Text(1, 2 * 1048576), "1/2 MB");
  // 0.25 MB rounds half to even.
  EXPECT_EQ(File_Size_Text(1, 262144), "1/0" + sep + "2 MB");
}

// An interlaced file of 300 frames steps 600 fields; with zero frames changed stays false and the
// earlier range is kept. A progressive file takes the second count, 123, as its maximum.
TEST(ReplayRules, SliderStepsFieldsOfInterlacedFilesAndFramesOfOthers) {
  const Frame_Timebase interlaced = Frame_Timebase::Derive("25", true);
  const Frame_Timebase progressive = Frame_Timebase::Derive("25", false);
  Slider_Range r = Slider_Range_For(interlaced, 300, 300, 1);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.maximum, 600);
  EXPECT_EQ(r.label, "Video field");
  // Too few fields: maximum and label stay as they were.
  EXPECT_FALSE(Slider_Range_For(interlaced, 0, 0, 1).changed);
  // A progressive file steps frames, up to the header's count, at any rate.
  r = Slider_Range_For(progressive, 120, 123, 1);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.maximum, 123);
  EXPECT_EQ(r.label, "Video frame");
  // A long interlaced heat: more fields than 16 bits hold.
  EXPECT_EQ(Slider_Range_For(interlaced, 20000, 20000, 1).maximum, 40000);
}

// The stretch is the number after "1/"; 3 is held to the limit of 2.
TEST(ReplayRules, StretchCaptions) {
  EXPECT_FLOAT_EQ(X_Stretch_From_Caption("1/1"), 1.0f);
  EXPECT_FLOAT_EQ(X_Stretch_From_Caption("1/1.5"), 1.5f);
  EXPECT_FLOAT_EQ(X_Stretch_From_Caption("1/2"), 2.0f);
  EXPECT_FLOAT_EQ(X_Stretch_From_Caption("1/3"), 2.0f);
}

// "N/A" means no place is stored. Fields are top, left and height, and the fraction of 300.9 is
// dropped. Fewer than three fields, or empty text, raise error 9; a field that is not a number
// raises error 13.
TEST(ReplayRules, StoredFormPlace) {
  EXPECT_FALSE(Parse_Form_Place("N/A").has_value());
  const auto p = Parse_Form_Place("150,300.9,9000");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->top, 150);
  EXPECT_EQ(p->left, 300);
  EXPECT_EQ(p->height, 9000);
  struct Bad {
    const char* text;
    int error;
  };
  for (const Bad& b : {Bad{"150,300", 9}, Bad{"", 9}, Bad{"a,b,c", 13}, Bad{"1,2,x", 13}}) {
    SCOPED_TRACE(b.text);
    try {
      Parse_Form_Place(QString::fromLatin1(b.text));
      ADD_FAILURE() << "accepted";
    } catch (const vb::Error& e) {
      EXPECT_EQ(e.number, b.error);
    }
  }
}

// Surrounding spaces and a pair of quotes are stripped; a lone quote is returned as it stands.
TEST(ReplayRules, CommandLineFile) {
  EXPECT_EQ(Command_Line_File("\"/data/heat 1.qd3\""), "/data/heat 1.qd3");
  EXPECT_EQ(Command_Line_File("/data/heat1.qd3"), "/data/heat1.qd3");
  EXPECT_EQ(Command_Line_File("  \"/a.qd3\" "), "/a.qd3");
  EXPECT_EQ(Command_Line_File("\""), "\"");
  EXPECT_EQ(Command_Line_File(""), "");
}

TEST(ReplayRules, LayoutCommandTexts) {
  EXPECT_EQ(Form_Place_Text({150, 300, 9000}), "150,300,9000");
  // Stored and read back by the same rule.
  const auto p = Parse_Form_Place(Form_Place_Text({-45, 1200, 10800}));
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->top, -45);
  EXPECT_EQ(p->left, 1200);
  EXPECT_EQ(p->height, 10800);

  // Sizes_Text joins seven lines with CRLF, in a fixed order that puts the form's height before
  // its width.
  const QStringList lines =
      Sizes_Text({QSize(400, 800), QSize(404, 804), QSize(700, 830), 870, 1080})
          .split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[0], "Picture_large.ScaleWidth/Picture_large.ScaleHeight= 400/800");
  EXPECT_EQ(lines[1], "Picture_large.Width/Picture_large.Height= 404/804");
  EXPECT_EQ(lines[2], "Frm_kanot_2.ScaleHeight= 830");
  EXPECT_EQ(lines[3], "Frm_kanot_2.Scalewidth= 700");
  EXPECT_EQ(lines[4], "Frm_kanot_2.height= 870");
  EXPECT_EQ(lines[5], "Frm_kanot_2.Height / Screen.TwipsPerPixelY = 870");
  EXPECT_EQ(lines[6], "Screen.Height / Screen.TwipsPerPixelY = 1080");
}

// A window spanning two monitors belongs to the one that holds more of it. At x 1700, 220 pixels
// lie on the first monitor and 280 on the second, so the answer is 1; at x 1500 it is 420 against
// 80, so the answer is 0.
TEST(ReplayRules, MonitorHoldingAWindow) {
  const QList<QRect> monitors{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1366, 768)};
  struct Case {
    QRect window;
    int monitor;
  } cases[] = {
      {QRect(100, 100, 500, 500), 0},
      {QRect(2000, 10, 300, 300), 1},
      // Across the edge: the monitor holding more of it.
      {QRect(1700, 0, 500, 500), 1},
      {QRect(1500, 0, 500, 500), 0},
      // Outside every monitor: none (the caller takes the primary one).
      {QRect(-900, -900, 100, 100), -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Monitor_Holding(c.window, monitors), c.monitor) << c.window.x();
}
