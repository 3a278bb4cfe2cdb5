// The frame time base: milliseconds per frame, measured rate, seconds and
// the per-frame values of the record held.
#include "core/vb.h"
#include "support/qd3_read_fixture.h"

using namespace qd3read;

class TimebaseTest : public ReadTest {
 protected:
  // A fresh object with a default header and a file name of this suffix.
  static void Prepare(cls_VideoFile_handler& v, const QString& name) {
    v.File_name(name);
    v.XML_Header().rgb(true);
    v.XML_Header().Create_Header();
  }
};

TEST_F(TimebaseTest, MillisecondsPerFrameFollowTheRateAndTheKind) {
  struct Case {
    const char* name;
    const char* fps;
    int16_t ms;
  } cases[] = {{"a.qd3", "30", 40}, {"a.qd3", "30.5", 20}, {"a.qd3", "25", 40},
               {"a.qd3", "50", 20}, {"a.qd2", "31", 20},   {"a.sdv", "29", 40},
               {"a.qd4", "25", 20}, {"a.dv", "50", 0},     {"a.QD3", "25", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ' ' + c.fps);
    cls_VideoFile_handler v;
    Prepare(v, QString::fromLatin1(c.name));
    v.XML_Header().RGB_fps(QString::fromLatin1(c.fps));
    // A fresh object has no frame duration: the kinds without a rate rule give it.
    EXPECT_EQ(v.mill_per_Frame(), c.ms);
  }
  cls_VideoFile_handler v;
  Prepare(v, QStringLiteral("a.qd3"));
  v.XML_Header().RGB_fps(QStringLiteral("fast"));
  EXPECT_THROW(v.mill_per_Frame(), vb::Error);
}

TEST_F(TimebaseTest, UpperCaseSuffixGivesTheOpenedFrameDuration) {
  HeatSpec s;
  const QString path = Write_Heat(QStringLiteral("heat.QD3"), s);
  cls_VideoFile_handler v;
  v.File_name(path);
  v.Open_RGB_File();
  ASSERT_TRUE(v.File_open());
  v.XML_Header().RGB_fps(QStringLiteral("25"));
  EXPECT_EQ(v.mill_per_Frame(), 20);  // not the 40 of the rate rule
}

TEST_F(TimebaseTest, MeasuredRateAndSeconds) {
  cls_VideoFile_handler v;
  Prepare(v, QStringLiteral("a.qd3"));
  v.XML_Header().RGB_fps(QStringLiteral("50"));
  EXPECT_EQ(v.Measured_fps(), 50);
  v.Measured_fps(25);
  EXPECT_EQ(v.XML_Header().RGB_fps(), "25");
  v.XML_Header().RGB_fps(QStringLiteral("n/a"));
  EXPECT_THROW(v.Measured_fps(), vb::Error);
  for (auto [frames, seconds] : {std::pair{62, 2}, {63, 3}, {37, 1}, {38, 2}, {0, 0}}) {
    v.XML_Header().Frames_no(frames);
    EXPECT_EQ(v.Seconds(), seconds) << frames;
  }
}

TEST_F(TimebaseTest, PerFrameValuesOfTheRecordHeld) {
  const QByteArray recs = Record(4000, 1234, Frame_Jpeg(1, 48, 64),
                                 [](QD3SampleRecord& r) { r.Capture_Delta = 40000; }) +
                          Record(4000, 110, Frame_Jpeg(2, 48, 64), [](QD3SampleRecord& r) {
                            r.Capture_Delta = -40000;
                            r.Quality = 70;
                          });
  const QString path = Hand_Made(
      QStringLiteral("t.qd3"),
      [](Cls_XML_header& h) {
        h.Frames_no(2);
        h.L_RGB_Sample_Size(4056);
      },
      recs);
  cls_VideoFile_handler v;
  EXPECT_EQ(v.QD3_Capture_mill(), 0);
  v.File_name(path);
  v.Open_RGB_File();
  v.Read_RGB_sample(1, false);
  // A stalled capture's delta reads as the largest 16-bit value, not an error.
  EXPECT_EQ(v.QD3_Capture_Delta(), 32767);
  EXPECT_EQ(v.Rounded_Capture_Time(), 1230);
  EXPECT_EQ(v.QD3_JPEG_Size(), Frame_Jpeg(1, 48, 64).size());
  v.Read_RGB_sample(2, false);
  EXPECT_EQ(v.QD3_Capture_Delta(), -32768);
  EXPECT_EQ(v.QD3_Compression_Quality(), 70);
  EXPECT_EQ(v.Rounded_Capture_Time(), 110);
}

TEST_F(TimebaseTest, OlderTimeMembers) {
  cls_VideoFile_handler v;
  EXPECT_EQ(v.impact_pos(), 0);
  EXPECT_EQ(v.Frame_Rate(), 0);
  EXPECT_EQ(v.Frame_time(), 0);
  EXPECT_FLOAT_EQ(v.Player_Time(), 0);
  EXPECT_FALSE(v.has_Base_Time());
  v.Set_Base_time(true);
  EXPECT_FALSE(v.has_Base_Time());
  EXPECT_EQ(v.Current_net(), 1);
}
