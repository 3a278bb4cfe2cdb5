// Opening heat files and reading their records: written heats, damaged
// copies and hand-made files.
#include <unistd.h>

#include <QFile>

#include "core/vb.h"
#include "support/qd3_read_fixture.h"
#include "videofile/binary_file.h"

using namespace qd3read;

namespace {
// Area room of each record in the fixture-written heats; kSample adds the fixed record overhead,
// giving the whole on-disk record size that the size getters and the address arithmetic below must
// agree with.
constexpr int32_t kRoom = 4000;
constexpr int32_t kSample = kRoom + kv::qd3::kRecordOverhead;
}  // namespace

class QD3ReadTest : public ReadTest {};

// Runs once progressive and once interlaced. Only the field count differs: an interlaced heat
// counts two fields per stored frame, so 5 frames give 10 fields, while QD3_Num_fields keeps
// counting records.
TEST_F(QD3ReadTest, OpensWrittenHeatAndHoldsLastRecord) {
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced);
    kvheat::Heat s = Read_Heat();
    s.interlaced = interlaced;
    const QString path = Write_Heat(interlaced ? "i.qd3" : "p.qd3", s);
    cls_VideoFile_handler v;
    v.File_name(path);
    v.Open_RGB_File();
    ASSERT_TRUE(v.File_open());
    EXPECT_EQ(v.num_Frames(), 5);
    EXPECT_EQ(v.QD3_Num_fields(), 5);
    EXPECT_EQ(v.Num_fields(), interlaced ? 10 : 5);
    EXPECT_EQ(v.Width(), 48);
    EXPECT_EQ(v.Height(), 64);
    // Three sample sizes are compared: the one used for reading, the one the header states and the
    // one measured from the file. All three must match, and neither error flag may be set.
    EXPECT_EQ(v.Read_RGB_Sample_size(), kSample);
    EXPECT_EQ(v.Header_RGB_Sample_size(), kSample);
    EXPECT_EQ(v.Actual_RGB_Sample_size(), kSample);
    EXPECT_FALSE(v.RGB_samplesize_error());
    EXPECT_FALSE(v.RGB_Numsamples_error());
    // Addresses are 1-based. The first record starts at byte 32017, just past the 32016-byte
    // header, and frame n at 32017 + (n - 1) * kSample, so frame 3 sits two records further on.
    EXPECT_EQ(v.RGB_video_adress(3), 32017 + 2 * kSample);
    // The probe leaves the last frame's record held, undecoded.
    EXPECT_EQ(v.QD3_Capture_mill(), Capture_Mill_Of(5));
    EXPECT_TRUE(v.QD3_Has_Time_Stamps());
    // A clean open must not raise any dialog.
    EXPECT_TRUE(dialogs_.messages.empty());
  }
}

TEST_F(QD3ReadTest, ReadsTimesAndPictureOfAFrame) {
  cls_VideoFile_handler v;
  v.File_name(Write_Heat("h.qd3"));
  v.Open_RGB_File();
  // With the second argument true, the JPEG is decoded into the picture as well as the record's
  // times being read.
  v.Read_RGB_sample(3, true);
  ASSERT_FALSE(g_Current_File.RGB_Read_Error);
  EXPECT_EQ(v.Current_Frame(), 3);
  EXPECT_EQ(v.QD3_Capture_mill(), Capture_Mill_Of(3));
  EXPECT_EQ(v.QD3_Capture_local(), kvheat::Local_Of(Read_Heat(), 3));
  EXPECT_EQ(v.QD3_Capture_Delta(), 40);
  EXPECT_EQ(v.QD3_Compression_Quality(), 90);
  EXPECT_EQ(v.Capture_HDMI_events(), 3);
  // 100123 rounds to 100120 on the 40 ms grid, less 10.
  EXPECT_EQ(v.Rounded_Capture_Time(), 100110);
  // Row 20 is expected to carry the even grey and row 21 the odd grey, so both fields must land on
  // their own lines; the tolerance of 6 allows for JPEG loss.
  EXPECT_NEAR(Grey(v.NonInt_HDC(), 20, 20), Even_Grey(3), 6);
  EXPECT_NEAR(Grey(v.NonInt_HDC(), 20, 21), Odd_Grey(3), 6);
}

// Frame numbers start at 1. A request for frame 0 is served from frame 1, and the substitution is
// written once to the event log, followed by the file's path.
TEST_F(QD3ReadTest, FrameZeroReadsFrameOneAndLogsIt) {
  cls_VideoFile_handler v;
  const QString path = Write_Heat("h.qd3");
  v.File_name(path);
  v.Open_RGB_File();
  v.Read_RGB_sample(0, true);
  EXPECT_EQ(v.Current_Frame(), 1);
  EXPECT_EQ(v.QD3_Capture_mill(), Capture_Mill_Of(1));
  EXPECT_EQ(Event_Log().count(QStringLiteral("!!! FNum 0->1 File: ") + path), 1);
}

TEST_F(QD3ReadTest, DecodesAFrameOnceUntilAnotherIsRead) {
  cls_VideoFile_handler v;
  v.File_name(Write_Heat("h.qd3"));
  v.Open_RGB_File();
  v.Read_RGB_sample(2, true);
  // Paints a marker pixel straight into the picture. If the next read of the same frame decoded
  // again, the marker would be overwritten.
  v.NonInt_HDC()->SetPixelV(0, 30, 0x0000FF);
  v.Read_RGB_sample(2, true);
  EXPECT_EQ(v.NonInt_HDC()->GetPixel(0, 30), 0x0000FFu) << "decoded again";
  // Read without decoding, then with: the second read decodes.
  v.Read_RGB_sample(4, false);
  EXPECT_EQ(v.NonInt_HDC()->GetPixel(0, 30), 0x0000FFu);
  EXPECT_EQ(v.QD3_Capture_mill(), Capture_Mill_Of(4));
  v.Read_RGB_sample(4, true);
  EXPECT_NEAR(Grey(v.NonInt_HDC(), 0, 30), Even_Grey(4), 6);
}

// A JPEG the decoder cannot read is not a read error: the record's times still come through, and
// the picture is replaced by a drawn failure picture.
TEST_F(QD3ReadTest, BrokenJpegShowsTheFailurePictureAndKeepsTheTimes) {
  const QString path = Write_Heat("h.qd3");
  // The JPEG of frame 2 loses its start: no decoder can read it.
  Patch(path, Record_Offset(2, kRoom) + kv::qd3::kAreaOffset, QByteArray(64, '\x11'));
  cls_VideoFile_handler v;
  v.File_name(path);
  v.Open_RGB_File();
  v.Read_RGB_sample(2, true);
  EXPECT_FALSE(g_Current_File.RGB_Read_Error);
  EXPECT_EQ(v.QD3_Capture_mill(), Capture_Mill_Of(2));
  const cDIBSection* pic = v.Frame_Picture();
  ASSERT_NE(pic, nullptr);
  // In a 48 x 64 frame this corner lies above the failure text's rows, so it shows the picture's
  // background value.
  EXPECT_EQ(v.NonInt_HDC()->GetPixel(pic->Width() - 1, pic->Height() - 1), 0xFF0000u);
  // The text lies at 10..500 x 100..400: a larger frame shows it whole.
  kvheat::Heat big = Read_Heat();
  big.width = 520;
  big.height = 420;
  big.frames = 2;
  // The room grows to 60000 bytes so the 520 x 420 frame's JPEG fits its area.
  big.room = 60000;
  const QString bigpath = Write_Heat("big.qd3", big);
  // Zeroing eight bytes at the start of frame 1's JPEG makes it unreadable, as in the small heat.
  Patch(bigpath, Record_Offset(1, big.room) + kv::qd3::kAreaOffset, QByteArray(8, '\0'));
  cls_VideoFile_handler w;
  w.File_name(bigpath);
  w.Open_RGB_File();
  w.Read_RGB_sample(1, true);
  const QImage large = w.Frame_Picture()->ToUprightImage();
  int red_pixels = 0, white_pixels = 0;
  // Only pixels inside the text rectangle are counted: red and white must each cover more than 500
  // of them, while (5,5), outside the rectangle, is checked separately.
  for (int y = 100; y < 400; ++y)
    for (int x = 10; x < 500; ++x) {
      const QColor c = large.pixelColor(x, y);
      red_pixels += c == QColor(255, 0, 0);
      white_pixels += c == QColor(255, 255, 255);
    }
  EXPECT_GT(red_pixels, 500);
  EXPECT_GT(white_pixels, 500);  // the text's opaque background
  EXPECT_EQ(large.pixelColor(5, 5), QColor(0, 0, 255));
  EXPECT_EQ(w.QD3_Capture_mill(), Capture_Mill_Of(1));
}

// Overwrites the four start-mark bytes at the very beginning of record 3, so that record no longer
// counts as a record.
TEST_F(QD3ReadTest, RecordWithoutStartMarkGivesNoTimes) {
  const QString path = Write_Heat("h.qd3");
  Patch(path, Record_Offset(3, kRoom), "XXXX");
  cls_VideoFile_handler v;
  v.File_name(path);
  v.Open_RGB_File();
  // Frame 2 is read first so that stale times would show if a record without its start mark failed
  // to clear them.
  v.Read_RGB_sample(2, true);
  ASSERT_EQ(v.QD3_Capture_mill(), Capture_Mill_Of(2));
  v.Read_RGB_sample(3, true);
  EXPECT_FALSE(g_Current_File.RGB_Read_Error);
  EXPECT_FALSE(v.QD3_Has_Time_Stamps());
  EXPECT_EQ(v.QD3_Capture_mill(), 0) << "the times of frame 2 must not show for frame 3";
  EXPECT_EQ(v.QD3_Capture_local(), 0);
  EXPECT_EQ(v.Capture_HDMI_events(), 0);
  EXPECT_EQ(v.Rounded_Capture_Time(), 0);
  // Past the end of the file there is no record either.
  v.Read_RGB_sample(99, false);
  EXPECT_FALSE(g_Current_File.RGB_Read_Error);
  EXPECT_FALSE(v.QD3_Has_Time_Stamps());
}

// The checksum adds the area bytes at 1-based positions 100, 1100, 2100 and so on, as long as the
// position is at most JPEG_Size. With those bytes holding 1, 11 and 21, a 1100-byte JPEG sums 1 +
// 11 = 12, and a 99-byte one sums nothing.
TEST_F(QD3ReadTest, ChecksumAddsEveryThousandthAreaByteFrom100) {
  struct Case {
    int32_t jpeg_size;
    int32_t sum;
  } cases[] = {{99, 0}, {100, 1}, {1050, 1}, {1100, 1 + 11}, {2100, 1 + 11 + 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jpeg_size);
    QByteArray area(3000, '\0');
    // i runs 100, 1100, 2100 and stops before 3100, past the 3000-byte area. Index i - 1 turns the
    // 1-based position into a byte index, and i / 100 stores 1, 11 and 21.
    for (int i = 100; i <= 3000; i += 1000) area[i - 1] = static_cast<char>(i / 100);
    QByteArray rec =
        Record(3000, 1000, area, [&](QD3SampleRecord& r) { r.JPEG_Size = c.jpeg_size; });
    const QString path = Hand_Made(
        QStringLiteral("c%1.qd3").arg(c.jpeg_size),
        [](Cls_XML_header& h) {
          h.Frames_no(1);
          // 3056 is the 3000-byte room plus the 56 bytes a record adds around its area, so the
          // header's sample size matches the one hand-made record.
          h.L_RGB_Sample_Size(3056);
        },
        rec);
    cls_VideoFile_handler v;
    v.File_name(path);
    v.Open_RGB_File();
    v.Read_RGB_sample(1, false);
    EXPECT_EQ(v.RGB_Checksum(), c.sum);
  }
}

// Both records carry valid JPEGs, but under these fourccs the area is left undecoded: the preset
// pixel survives, while record 1's capture time of 1000 is still read.
TEST_F(QD3ReadTest, OtherFourccLeavesTheAreaUndecoded) {
  const QByteArray recs =
      Record(kRoom, 1000, Frame_Jpeg(1, 48, 64)) + Record(kRoom, 1040, Frame_Jpeg(2, 48, 64));
  for (const char* fourcc : {"MJPG", "none"}) {
    SCOPED_TRACE(fourcc);
    const QString path = Hand_Made(
        QString::fromLatin1(fourcc) + ".qd3",
        [&](Cls_XML_header& h) {
          h.RGB_fourcc(QString::fromLatin1(fourcc));
          h.Frames_no(2);
          h.L_RGB_Sample_Size(kSample);
        },
        recs);
    cls_VideoFile_handler v;
    v.File_name(path);
    v.Open_RGB_File();
    v.NonInt_HDC()->SetPixelV(1, 1, 0x123456);
    v.Read_RGB_sample(1, true);
    EXPECT_FALSE(g_Current_File.RGB_Read_Error);
    EXPECT_EQ(v.NonInt_HDC()->GetPixel(1, 1), 0x123456u);
    EXPECT_EQ(v.QD3_Capture_mill(), 1000);
  }
}

// The top delimiter's row is read from Hdr_spare1 as a number, with leading zeros allowed. Text
// that is no number makes the open fail and leaves the row at 0.
TEST_F(QD3ReadTest, TopDelimiterFromTheHeader) {
  struct Case {
    const char* text;
    int16_t y;
    bool opens;
  } cases[] = {{"0000", 0, true}, {"0", 0, true}, {"35", 35, true}, {"abc", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString path = Hand_Made(QStringLiteral("t.qd3"),
                                   [&](Cls_XML_header& h) {
                                     h.Hdr_spare1(QString::fromLatin1(c.text));
                                     h.Frames_no(0);
                                   },
                                   {});
    cls_VideoFile_handler v;
    v.File_name(path);
    v.Open_RGB_File();
    EXPECT_EQ(v.File_open(), c.opens);
    EXPECT_EQ(v.RGB_Topdelim_Y(), c.y);
  }
}

// A capture that ended without finishing its segment: the records are on
// disk but the header does not count them. A header that counts more than
// the file holds is cut to its whole records.
TEST_F(QD3ReadTest, FrameCountIsTheWholeRecordsInTheFile) {
  struct Case {
    double tail;  // part of record 151 present
    int32_t header_frames;
  } cases[] = {{0.0, 100}, {0.5, 100}, {0.6, 100}, {0.6, 500}};
  const QByteArray jpeg = Frame_Jpeg(1, 48, 64);
  QByteArray recs;
  for (int n = 1; n <= 151; ++n) recs += Record(kRoom, Capture_Mill_Of(n), jpeg);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tail << " " << c.header_frames);
    // Keeps 150 whole records plus the given fraction of record 151. For example, tail 0.5 keeps
    // 150.5 * kSample bytes, which still counts as 150 whole records.
    const qsizetype keep = 150 * kSample + static_cast<qsizetype>(c.tail * kSample);
    const QString path = Hand_Made(
        QStringLiteral("cut.qd3"),
        [&](Cls_XML_header& h) {
          h.Frames_no(c.header_frames);
          h.L_RGB_Sample_Size(kSample);
        },
        recs.left(keep));
    cls_VideoFile_handler v;
    v.File_name(path);
    v.Open_RGB_File();
    ASSERT_TRUE(v.File_open());
    EXPECT_EQ(v.num_Frames(), 150);
    // The header's count is kept as stated, whether lower (100) or higher (500) than the file's
    // 150. The count in use comes from the file, and the mismatch is flagged and logged.
    EXPECT_EQ(v.Num_Header_RGB_frames(), c.header_frames);
    EXPECT_EQ(v.Num_Calculated_RGB_frames(), 150);
    EXPECT_TRUE(v.RGB_Numsamples_error());
    EXPECT_FALSE(v.RGB_samplesize_error());
    EXPECT_TRUE(Event_Log().contains(
        QStringLiteral(" 150 frame records in the file, header says %1").arg(c.header_frames)));
    v.Read_RGB_sample(150, true);
    EXPECT_FALSE(g_Current_File.RGB_Read_Error);
    EXPECT_EQ(v.QD3_Capture_mill(), Capture_Mill_Of(150));
    // Every record holds frame 1's JPEG, so the last whole record still shows frame 1's grey.
    EXPECT_NEAR(Grey(v.NonInt_HDC(), 20, 20), Even_Grey(1), 6);
    // The cut record reads only as far as the file goes; what is missing
    // counts as zeros, not as what the record before left in the buffer.
    v.Read_RGB_sample(151, true);
    // With half or more of record 151 present, its times are read. With nothing of it present
    // there is no record, and so no time stamps.
    if (c.tail >= 0.5) {
      EXPECT_FALSE(g_Current_File.RGB_Read_Error);
      EXPECT_EQ(v.QD3_Capture_mill(), Capture_Mill_Of(151));
      EXPECT_EQ(v.RGB_Read_UDT().End_Mark, (std::array<char, 4>{0, 0, 0, 0}));
      EXPECT_EQ(v.RGB_Read_UDT().Area()[kRoom - 1], 0);
    } else {
      EXPECT_FALSE(v.QD3_Has_Time_Stamps());
    }
  }
}

// With a header sample size of 0, the record size is measured from the file itself. The mismatch
// is flagged, but the three records are still found and decoded.
TEST_F(QD3ReadTest, SampleSizeMeasuredWhenTheHeaderHasNone) {
  QByteArray recs;
  for (int n = 1; n <= 3; ++n) recs += Record(kRoom, Capture_Mill_Of(n), Frame_Jpeg(n, 48, 64));
  const QString path = Hand_Made(
      QStringLiteral("s.qd3"),
      [](Cls_XML_header& h) {
        h.Frames_no(0);
        h.L_RGB_Sample_Size(0);
      },
      recs);
  cls_VideoFile_handler v;
  v.File_name(path);
  v.Open_RGB_File();
  ASSERT_TRUE(v.File_open());
  EXPECT_TRUE(v.RGB_samplesize_error());
  EXPECT_EQ(v.Read_RGB_Sample_size(), kSample);
  EXPECT_EQ(v.Header_RGB_Sample_size(), 0);
  EXPECT_EQ(v.num_Frames(), 3);
  v.Read_RGB_sample(2, true);
  EXPECT_NEAR(Grey(v.NonInt_HDC(), 20, 21), Odd_Grey(2), 6);
}

// Each case first opens and closes a good heat, then fails to open a bad one. Every value of the
// earlier file must be gone, and the report must name the cause and the failing routine.
TEST_F(QD3ReadTest, AFailedOpenLeavesNothingOfTheFileBefore) {
  const QString good = Write_Heat("good.qd3");
  const QByteArray garbage(40000, 'x');
  struct Case {
    const char* name;
    std::function<void(const QString&)> make;
    const char* report;
  } cases[] = {
      {"missing.qd3", [](const QString&) {}, "File not found"},
      {"short.qd3", [&](const QString& p) { Write(p, "QDX3"); }, "shorter than its header"},
      {"garbage.qd3", [&](const QString& p) { Write(p, garbage); }, "lacks the marks"},
      {"start mark.qd3",
       [&](const QString& p) {
         // Only the start mark changes; the rest is the good heat.
         QByteArray b = Read(good);
         b.replace(0, 4, "QDX4");
         Write(p, b);
       },
       "is not a QD3 file"},
      {"end mark.qd3",
       [&](const QString& p) {
         QByteArray b = Read(good);
         // 32012 is where the 4-byte end mark of the 32016-byte header sits: after 12 bytes of
         // mark, size and length, plus the 32000-byte document room.
         b.replace(32012, 4, "XXXX");
         Write(p, b);
       },
       "is not a QD3 file"},
      {"long.qd3",
       [&](const QString& p) {
         QByteArray b = Read(good);
         // A stated document length of 32001 exceeds the 32000-byte room, so the header yields no
         // document.
         b.replace(8, 4, QByteArray("\x01\x7d\x00\x00", 4));  // 32001
         Write(p, b);
       },
       "holds no document"},
      {"size.qd3",
       [&](const QString& p) {
         // Hand_Made writes the file under its own name, so the path passed in goes unused. A
         // width of 0 must make the open fail.
         Hand_Made(QStringLiteral("size.qd3"), [](Cls_XML_header& h) { h.RGB_X(0); }, {});
         (void)p;
       },
       "picture size 0 x 64"},
      {"sample.qd3",
       [&](const QString& p) {
         Hand_Made(QStringLiteral("sample.qd3"),
                   [](Cls_XML_header& h) {
                     h.Frames_no(3);
                     // A stated sample size of 12 bytes for 3 frames is refused, and the report
                     // names that size.
                     h.L_RGB_Sample_Size(12);
                   },
                   {});
         (void)p;
       },
       "sample size 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening a good file first shows that the failed open really clears values, rather than just
    // finding them unset.
    cls_VideoFile_handler v;
    v.File_name(good);
    v.Open_RGB_File();
    ASSERT_TRUE(v.File_open());
    v.Close_File();
    const QString path = Path(QString::fromLatin1(c.name));
    c.make(path);
    v.File_name(path);
    v.Open_RGB_File();
    EXPECT_FALSE(v.File_open());
    EXPECT_EQ(v.File_num(), 0);
    EXPECT_EQ(v.num_Frames(), 0);
    EXPECT_EQ(v.Num_fields(), 0);
    EXPECT_EQ(v.Width(), 0);
    EXPECT_EQ(v.Read_RGB_Sample_size(), 0);
    EXPECT_EQ(v.QD3_Capture_mill(), 0);
    EXPECT_FALSE(v.XML_Header().Has_XML());
    EXPECT_TRUE(Last_Report().contains(QLatin1String(c.report))) << qPrintable(Last_Report());
    EXPECT_TRUE(Last_Report().contains("Open_file of Class Module Class_RGB_file_handler"));
    // Reading from the failed file is refused without a crash.
    v.Read_RGB_sample(1, true);
    EXPECT_TRUE(g_Current_File.RGB_Read_Error);
  }
}

// Offset 30 of a record holds its JPEG size. One byte more than the 4000-byte area makes reading
// that record an error, and the report gives the record's 1-based address, 32017 + kSample.
TEST_F(QD3ReadTest, DamagedRecordIsReportedWithItsPosition) {
  const QString path = Write_Heat("h.qd3");
  // Record 2 claims a JPEG larger than its area.
  QByteArray size(4, '\0');
  kv::qd3::PutI32(reinterpret_cast<uint8_t*>(size.data()), kRoom + 1);
  Patch(path, Record_Offset(2, kRoom) + 30, size);
  cls_VideoFile_handler v;
  v.File_name(path);
  v.Open_RGB_File();
  v.Read_RGB_sample(2, true);
  EXPECT_TRUE(g_Current_File.RGB_Read_Error);
  EXPECT_TRUE(Last_Report().contains("Read_RGB_sample of Class Module Class_RGB_file_handler"));
  EXPECT_TRUE(Last_Report().contains(QStringLiteral(" My_Video_adress = %1").arg(32017 + kSample)));
  // The probe read records 1 and 2 and stopped at the damaged one.
  cls_VideoFile_handler w;
  // Writes the same bytes again; opening alone is enough to set the read error flag.
  Patch(path, Record_Offset(2, kRoom) + 30, size);
  w.File_name(path);
  w.Open_RGB_File();
  EXPECT_TRUE(g_Current_File.RGB_Read_Error);
}

// Opening a directory fails with error number 75, and the dialog quotes the path and the system's
// own message.
TEST_F(QD3ReadTest, OpeningADirectoryShowsTheSystemMessage) {
  cls_VideoFile_handler v;
  v.File_name(dir_.path());
  v.Open_RGB_File();
  EXPECT_FALSE(v.File_open());
  ASSERT_FALSE(dialogs_.messages.empty());
  EXPECT_TRUE(
      dialogs_.Last().startsWith(QStringLiteral("Windows error when trying to open file: ") +
                                 dir_.path() + QStringLiteral("\r\nWindows says: ")));
  EXPECT_TRUE(dialogs_.Last().contains(" ,error number = 75"));
}

TEST_F(QD3ReadTest, ReadOnlyHeatOpensForViewingOnly) {
  const QString path = Write_Heat("ro.qd3");
  QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  // If the process can still write the file despite the read-only bits, the permission cannot be
  // tested, so the test is skipped.
  if (::access(path.toLocal8Bit().constData(), W_OK) == 0)
    GTEST_SKIP() << "running with rights that ignore file permissions";
  cls_VideoFile_handler v;
  v.File_name(path);
  v.Open_RGB_File();
  ASSERT_TRUE(v.File_open());
  // A read-only heat still opens and reads frames. Only the header rewrite is refused and
  // reported.
  EXPECT_TRUE(v.Read_only());
  v.Read_RGB_sample(2, true);
  EXPECT_FALSE(g_Current_File.RGB_Read_Error);
  v.Write_XML_Header();
  EXPECT_TRUE(Last_Report().contains("File is Read Only!"));
}

// Writing through a read-only BinaryFile throws vb::Error 75 instead of writing, and the bytes on
// disk stay as they were.
TEST_F(QD3ReadTest, ReadOnlyFileRefusesEveryWrite) {
  const QString path = Write_Heat("ro.qd3");
  const QByteArray before = Read(path);
  kv::BinaryFile f;
  f.Open(path, kv::BinaryFile::Mode::kOpenReadOnly);
  EXPECT_TRUE(f.Read_Only());
  try {
    f.Write_At(0, "abcd", 4);
    FAIL() << "a write went through";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.number, 75);
    EXPECT_TRUE(e.description.startsWith("File is Read Only!"));
  }
  f.Close();
  EXPECT_EQ(Read(path), before);
}

TEST_F(QD3ReadTest, ClosingClearsTheFileValuesAndKeepsTheHeader) {
  kvheat::Heat s = Read_Heat();
  s.interlaced = true;
  cls_VideoFile_handler v;
  v.File_name(Write_Heat("h.qd3", s));
  v.Open_RGB_File();
  ASSERT_TRUE(v.File_open());
  // The open file gives 40 ms per frame; closing clears this value along with the other file
  // values.
  ASSERT_EQ(v.mill_per_Frame(), 40);  // the fps rule of a QD3 file
  v.Close_File();
  EXPECT_FALSE(v.File_open());
  EXPECT_EQ(v.Width(), 0);
  EXPECT_EQ(v.Height(), 0);
  EXPECT_EQ(v.num_Frames(), 0);
  EXPECT_EQ(v.Current_File_Suffix(), "");
  EXPECT_EQ(v.mill_per_Frame(), 0);  // no kind and no frame duration left
  EXPECT_FALSE(v.has_Base_Time());
  // The header record stays with the object until the next file.
  EXPECT_EQ(v.QD3_Num_Frames(), 5);
  EXPECT_EQ(v.File_name(), Path("h.qd3"));
}
