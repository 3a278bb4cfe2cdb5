// The statistics text of a heat file and its dates.
#include <QStringList>

#include "core/vb.h"
#include "support/qd3_read_fixture.h"

using namespace qd3read;

class StatisticsTest : public ReadTest {
 protected:
  // A heat of the given length whose records are blank: the statistics look
  // only at the length and the header.
  QStringList Lines(qint64 length, int frames, int x, int y, bool rotated, int32_t sample = 99679) {
    // The lambda fills in the header, and zero bytes follow it. The file is therefore exactly
    // length bytes long, and the frame count is independent of the records.
    const QString path = Hand_Made(
        QStringLiteral("s.qd3"),
        [&](Cls_XML_header& h) {
          h.Frames_no(frames);
          h.RGB_X(static_cast<int16_t>(x));
          h.RGB_Y(static_cast<int16_t>(y));
          h.RGB_Rotated(rotated);
          h.L_RGB_Sample_Size(sample);
          h.comment(1, QString());
        },
        QByteArray(length - kv::qd3::kHeaderSize, '\0'));
    v_.File_name(path);
    v_.Open_RGB_File();
    EXPECT_TRUE(v_.File_open());
    const QVariant text = v_.QD3_Properties();
    EXPECT_TRUE(text.isValid());
    // The properties come back as one text with lines separated by CRLF.
    return text.toString().split(QStringLiteral("\r\n"));
  }
  cls_VideoFile_handler v_;
};

TEST_F(StatisticsTest, TenMillionBytesOfAPalHeat) {
  const QStringList l = Lines(10000000, 100, 720, 576, false);
  ASSERT_EQ(l.size(), 23);
  // 10000000 / 1048576 = 9.54, which is shown with one decimal as 9.5. The average is about 100000
  // bytes a frame, shown as 97 kB.
  EXPECT_EQ(l[0], "File size: 9.5 MB");
  EXPECT_EQ(l[1], "Average frame size : 97 kB");
  EXPECT_EQ(l[2], "Read RGB sample size  : 99679");
  // 99679 is about 8% of 720*576*3 = 1244160, which matches the ratio expected here.
  EXPECT_EQ(l[3], "Average compression ratio : 8%");
  EXPECT_EQ(l[4], "Frames : 100");
  EXPECT_EQ(l[6], "Rotated : False");
  EXPECT_EQ(l[8], "Dimensions : 720*576");
  EXPECT_EQ(l[9], "Fourcc : IJL");
  EXPECT_EQ(l[10], "Codec : Intel");
  EXPECT_EQ(l[11], "Base Quality : 90");
  EXPECT_EQ(l[16], "Measured fps : 25");
  EXPECT_EQ(l[17], "Interlaced : False");
  EXPECT_EQ(l[22], "Comment : ");
}

TEST_F(StatisticsTest, WholeMegabytesAndTurnedDimensions) {
  // 3145728 is exactly 3 * 1048576, so the size is shown with no decimal.
  EXPECT_EQ(Lines(3145728, 1, 720, 576, false)[0], "File size: 3 MB");
  const QStringList turned = Lines(3145728, 1, 1080, 1920, true);
  EXPECT_EQ(turned[6], "Rotated : True");
  // A turned heat lists its dimensions swapped and with "Rotated" added. The same numbers without
  // the flag are listed as stored.
  EXPECT_EQ(turned[8], "Dimensions : 1920*1080 Rotated");
  EXPECT_EQ(Lines(3145728, 1, 1080, 1920, false)[8], "Dimensions : 1080*1920");
}

TEST_F(StatisticsTest, NoFileNameGivesNothingAndNoFramesRaise) {
  cls_VideoFile_handler v;
  // Without a file name the properties are an invalid QVariant rather than an error.
  EXPECT_FALSE(v.QD3_Properties().isValid());
  const QString path =
      Hand_Made(QStringLiteral("z.qd3"), [](Cls_XML_header& h) { h.Frames_no(0); }, {});
  v.File_name(path);
  v.Open_RGB_File();
  try {
    // With zero frames no average exists, and the call throws vb::Error number 11.
    v.QD3_Properties();
    FAIL() << "a heat without frames has no average";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.number, 11);
  }
}

TEST_F(StatisticsTest, FileDates) {
  cls_VideoFile_handler v;
  v.File_name(Write_Heat(QStringLiteral("d.qd3")));
  EXPECT_FALSE(v.DateLastModified().isEmpty());
  EXPECT_FALSE(v.DateCreated().isEmpty());
  v.File_name(Path(QStringLiteral("gone.qd3")));
  // A file that does not exist makes both date getters throw.
  EXPECT_THROW(v.DateLastModified(), vb::Error);
  EXPECT_THROW(v.DateCreated(), vb::Error);
  // A missing file gives -999 from IsFileInUse, and a file that exists and is not open elsewhere
  // gives 0.
  EXPECT_EQ(v.IsFileInUse(Path(QStringLiteral("gone.qd3"))), -999);
  EXPECT_EQ(v.IsFileInUse(Path(QStringLiteral("d.qd3"))), 0);
}
