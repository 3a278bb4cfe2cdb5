// Damaged, cut and odd heat files: every frame keeps its own record, a
// damaged one shows the corrupted-frame picture, and nothing a file says
// makes the reader crash or allocate beyond what the file can hold.
#include <QFile>
#include <functional>
#include <limits>

#include "support/qd3_read_fixture.h"

using namespace qd3read;

namespace {

// Feeds heat (.qd3) files that are damaged, cut short or carry impossible header values to
// cls_VideoFile_handler through Open_RGB_File and Read_RGB_sample. It then checks frame counts,
// sample sizes, reports, the event log and the pictures shown. Files come from Write_Heat or
// Hand_Made, are altered by Xor, byte replacement or resizing, and are opened with a fresh
// handler. A frame counts as shown when its pixels carry its own two greys, and as damaged when
// the corrupted-frame picture is up; g_Current_File.RGB_Read_Error tells whether the read itself
// failed. Each record here has a 4000-byte JPEG room, which with the overhead makes the 4056-byte
// sample the logs quote.
constexpr int32_t kRoom = 4000;
constexpr int32_t kSample = kRoom + kv::qd3::kRecordOverhead;

// The corrupted-frame picture is blue where its text does not reach.
bool Shows_Corrupted_Frame(const cls_VideoFile_handler& v) {
  const cDIBSection* pic = v.Frame_Picture();
  // The bottom-right pixel is the one checked, and a null picture counts as not shown.
  return pic && v.NonInt_HDC()->GetPixel(pic->Width() - 1, pic->Height() - 1) == 0xFF0000u;
}

// Frame n shows its own two greys.
bool Shows_Frame(const cls_VideoFile_handler& v, int n) {
  // Rows 20 and 21 carry the even and odd greys of frame n; the tolerance of 3 allows for JPEG
  // loss.
  return std::abs(Grey(v.NonInt_HDC(), 20, 20) - Even_Grey(n)) <= 3 &&
         std::abs(Grey(v.NonInt_HDC(), 20, 21) - Odd_Grey(n)) <= 3;
}

// The bytes are taken by value, so the caller's copy stays whole; at must lie inside the array.
QByteArray Xor(QByteArray bytes, qsizetype at, uint8_t mask) {
  bytes[at] = static_cast<char>(static_cast<uint8_t>(bytes[at]) ^ mask);
  return bytes;
}

class QD3DamageTest : public ReadTest {
 protected:
  // Records of frames 1..count, each picture telling its frame.
  static QByteArray Records(int count, int32_t room = kRoom) {
    QByteArray recs;
    for (int n = 1; n <= count; ++n)
      recs += Record(room, Capture_Mill_Of(n), Frame_Jpeg(n, 48, 64));
    return recs;
  }
  // Nothing is returned; callers read File_open() afterwards.
  static void Open(cls_VideoFile_handler& v, const QString& path) {
    v.File_name(path);
    v.Open_RGB_File();
  }
};

}  // namespace

TEST_F(QD3DamageTest, RecordsOfALargeJpegRoomOpenAndShowTheirFrames) {
  for (int frames : {1, 2}) {
    SCOPED_TRACE(frames);
    kvheat::Heat s = Read_Heat();
    s.frames = frames;
    // A room of 2000000 bytes gives samples of 2000000 + 56 = 2000056 bytes, as the size check
    // expects.
    s.room = 2000000;
    cls_VideoFile_handler v;
    Open(v, Write_Heat(QStringLiteral("large%1.qd3").arg(frames), s));
    ASSERT_TRUE(v.File_open());
    EXPECT_EQ(v.num_Frames(), frames);
    EXPECT_EQ(v.Read_RGB_Sample_size(), 2000056);
    EXPECT_FALSE(v.RGB_samplesize_error());
    for (int n = 1; n <= frames; ++n) {
      v.Read_RGB_sample(n, true);
      EXPECT_FALSE(g_Current_File.RGB_Read_Error);
      EXPECT_TRUE(Shows_Frame(v, n)) << n;
    }
    // None of these files raised a dialog.
    EXPECT_TRUE(dialogs_.messages.empty());
  }
}

// One flipped byte anywhere in a heat of more than 1 MB: the open never
// crashes, and when the file opens every frame but the damaged one shows its
// own picture and times.
TEST_F(QD3DamageTest, OneFlippedByteNeverCrashesNorShiftsFrames) {
  kvheat::Heat s = Read_Heat();
  s.frames = 30;
  s.room = 40000;
  // Each record is 40000 + 56 = 40056 bytes, and thirty of them after the 32016-byte header pass 1
  // MB.
  const int32_t sample = s.room + kv::qd3::kRecordOverhead;
  const QByteArray good = Read(Write_Heat("good.qd3", s));
  ASSERT_GT(good.size(), 1000000);
  // Gives the absolute offset of byte at inside record n.
  auto in_record = [&](int n, qsizetype at) { return Record_Offset(n, s.room) + at; };
  // Byte 10 is the third byte of the document length, so flipping its low bit moves the length by
  // 65536, past the 32000-byte room. Flipping 0x20 in a tag letter changes its case, so
  // <num_frames> no longer matches, while a flipped digit of a value still parses. In record 1,
  // bytes 0, 38 and sample - 4 hold its marks, byte 31 its JPEG size and bytes 44 to 47 its area
  // size. A flipped end mark leaves the frame readable, so no frame is counted damaged.
  struct Case {
    const char* what;
    qsizetype at;
    uint8_t mask;
    int damaged;  // the frame whose record was hit, 0 for none
    bool opens;
  } cases[] = {
      {"file mark", 0, 0x01, 0, false},  // no heat file of ours
      {"document length", 10, 0x01, 0, false},
      {"document tag", good.indexOf("<num_frames>") + 1, 0x20, 0, false},
      {"document value", good.indexOf("<RGB_fps>") + 9, 0x01, 0, true},
      {"header end mark", 32012, 0x01, 0, false},
      {"record 1 mark", in_record(1, 0), 0x01, 1, true},
      {"record 1 times", in_record(1, 7), 0x40, 1, true},
      {"record 1 JPEG size", in_record(1, 31), 0x40, 1, true},
      {"record 1 fields end mark", in_record(1, 38), 0x01, 1, true},
      {"record 1 area dimensions", in_record(1, 42), 0x01, 1, true},
      {"record 1 area size", in_record(1, 46), 0x40, 1, true},
      {"record 1 JPEG", in_record(1, 52 + 600), 0xFF, 1, true},
      {"record 1 end mark", in_record(1, sample - 4), 0x01, 0, true},
      {"record 2 mark", in_record(2, 0), 0x01, 2, true},
      {"record 2 area size", in_record(2, 46), 0x40, 2, true},
      {"record 26 mark, past 1 MB", in_record(26, 0), 0x01, 26, true},
      {"record 26 area size", in_record(26, 45), 0x80, 26, true},
      {"last record mark", in_record(30, 0), 0x01, 30, true},
      {"last record end mark", good.size() - 1, 0x01, 0, true},
  };
  // Record 26 starts at 32016 + 25 * 40056 = 1033416. Its area size of 40000 has 0x9C in byte 45,
  // so flipping 0x80 there shrinks the area to 7232, while 0x40 in byte 46 grows it by 4194304.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Path("flip.qd3");
    Write(path, Xor(good, c.at, c.mask));
    cls_VideoFile_handler v;
    Open(v, path);
    // Hits on the file mark, the document length or tag, or the header end mark make the open
    // fail; every other case opens.
    ASSERT_EQ(v.File_open(), c.opens) << qPrintable(Last_Report());
    if (!c.opens) continue;
    // The frame count and sample size hold even with a damaged record, so the frames after it keep
    // their places.
    EXPECT_EQ(v.num_Frames(), 30);
    EXPECT_EQ(v.Read_RGB_Sample_size(), sample);
    for (int n = 1; n <= 30; ++n) {
      v.Read_RGB_sample(n, true);
      // The damaged frame may show anything; only the others must match.
      if (n == c.damaged) continue;
      EXPECT_FALSE(g_Current_File.RGB_Read_Error) << n;
      EXPECT_TRUE(Shows_Frame(v, n)) << n;
      EXPECT_EQ(v.QD3_Capture_mill(), Capture_Mill_Of(n)) << n;
    }
  }
}

TEST_F(QD3DamageTest, DamagedRecordsShowTheCorruptedFramePicture) {
  // Each case rewrites record 2 of five. Only an area size of kRoom + 1, more than the record
  // holds, fails the read itself; the other damage still reads but shows the corrupted-frame
  // picture.
  struct Case {
    const char* what;
    std::function<QByteArray(QByteArray)> damage;  // given record 2
    bool read_error;
  } cases[] = {
      {"start mark", [](QByteArray r) { return r.replace(0, 4, "RGBX"); }, false},
      {"JPEG data", [](QByteArray r) { return r.replace(52, 64, QByteArray(64, '\x11')); }, false},
      // The codec fails every later picture too unless it starts afresh.
      {"JPEG with a bogus Huffman table",
       [](QByteArray r) {
         // The search for the Huffman table marker starts at the area, so no record field can
         // match; the 16 bytes after its two length bytes and its class byte are the code counts.
         const qsizetype dht = r.indexOf(QByteArray("\xFF\xC4", 2), kv::qd3::kAreaOffset);
         return r.replace(dht + 5, 16, QByteArray(16, '\xFF'));
       },
       false},
      {"JPEG larger than the header's picture",
       [](QByteArray) { return Record(kRoom, Capture_Mill_Of(2), Frame_Jpeg(2, 48, 80)); }, false},
      {"area larger than the record",
       [](QByteArray r) {
         kv::qd3::PutI32(reinterpret_cast<uint8_t*>(r.data()) + 44, kRoom + 1);
         return r;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray recs = Records(5);
    const QString path = Hand_Made(
        QStringLiteral("d.qd3"),
        [](Cls_XML_header& h) {
          h.Frames_no(5);
          h.L_RGB_Sample_Size(kSample);
        },
        recs.left(kSample) + c.damage(recs.mid(kSample, kSample)) + recs.mid(2 * kSample));
    cls_VideoFile_handler v;
    Open(v, path);
    ASSERT_TRUE(v.File_open());
    EXPECT_EQ(v.num_Frames(), 5);
    v.Read_RGB_sample(1, true);
    // Frame 1 must show before the damage, so a wrong picture after it comes from record 2.
    ASSERT_TRUE(Shows_Frame(v, 1));
    v.Read_RGB_sample(2, true);
    EXPECT_EQ(g_Current_File.RGB_Read_Error, c.read_error);
    EXPECT_TRUE(Shows_Corrupted_Frame(v));
    // The corrupted picture keeps the header's height of 64, even for the 48 x 80 JPEG.
    EXPECT_EQ(v.Frame_Picture()->Height(), 64);
    // Reading on past the damage proves later records are found in place, and after the Huffman
    // case are decoded again.
    for (int n : {3, 4, 5}) {
      v.Read_RGB_sample(n, true);
      EXPECT_TRUE(Shows_Frame(v, n)) << n;
      EXPECT_EQ(v.QD3_Capture_mill(), Capture_Mill_Of(n));
    }
  }
}

// The header's sample size stands while its records are whole, whatever the
// marks measure; the measurement recovers a missing or denied one.
TEST_F(QD3DamageTest, SampleSizeFromTheHeaderUnlessItsRecordsDenyIt) {
  // Marks two records apart measure 2 * 4056 = 8112, yet the whole records of the header's 4056
  // keep that size. A header of 0 or 5000 is replaced by the 4056 measured from the header end at
  // 32016.
  struct Case {
    const char* what;
    int32_t header_sample;
    std::function<QByteArray(QByteArray)> damage;
    const char* log;
  } cases[] = {
      // Record 1 without its end mark and record 2 without its start mark
      // put the first two marks two records apart.
      {"marks two records apart", kSample,
       [](QByteArray b) { return b.replace(kSample - 4, 4, "XXXX").replace(kSample, 4, "XXXX"); },
       " Sample size 8112 measured, header says 4056; the header's size is used: "},
      {"header without a size", 0, [](QByteArray b) { return b; },
       " Sample size 4056 measured from 32016, header says 0; the measured size is used: "},
      {"header size its records deny", 5000, [](QByteArray b) { return b; },
       " Sample size 4056 measured from 32016, header says 5000; the measured size is used: "},
      // Record 1's place stays the first place.
      {"header without a size, record 1 without its mark", 0,
       [](QByteArray b) { return b.replace(0, 4, "XXXX"); },
       " Sample size 4056 measured from 32016, header says 0; the measured size is used: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Hand_Made(
        QStringLiteral("s.qd3"),
        [&](Cls_XML_header& h) {
          h.Frames_no(5);
          h.L_RGB_Sample_Size(c.header_sample);
        },
        c.damage(Records(5)));
    cls_VideoFile_handler v;
    Open(v, path);
    ASSERT_TRUE(v.File_open());
    // Every case ends with the true 4056-byte sample size.
    EXPECT_EQ(v.Read_RGB_Sample_size(), kSample);
    // The error flag is raised only when the header's value was not the one used.
    EXPECT_EQ(v.RGB_samplesize_error(), c.header_sample != kSample);
    EXPECT_EQ(v.num_Frames(), 5);
    EXPECT_FALSE(v.RGB_Numsamples_error());
    // Record 1 is addressed at 32017, one past the 32016-byte header, in every case.
    EXPECT_EQ(v.RGB_video_adress(1), 32017);
    // Each log line ends with the file's path.
    EXPECT_TRUE(Event_Log().contains(QLatin1String(c.log) + path)) << qPrintable(Event_Log());
    for (int n : {3, 4, 5}) {
      v.Read_RGB_sample(n, true);
      EXPECT_TRUE(Shows_Frame(v, n)) << n;
      EXPECT_EQ(v.QD3_Capture_mill(), Capture_Mill_Of(n));
    }
  }
}

TEST_F(QD3DamageTest, HeatCutInsideItsFirstRecordHasNoFrames) {
  const QString path = Write_Heat("cut.qd3", {});
  // The 32016 header bytes plus 2028, half a record, leave no whole record.
  QFile::resize(path, kv::qd3::kHeaderSize + kSample / 2);
  cls_VideoFile_handler v;
  Open(v, path);
  ASSERT_TRUE(v.File_open());
  EXPECT_EQ(v.num_Frames(), 0);
  EXPECT_EQ(v.Num_fields(), 0);
  // The header count stays 5 while the readable count is 0, and RGB_Numsamples_error marks the
  // disagreement.
  EXPECT_EQ(v.Num_Header_RGB_frames(), 5);
  EXPECT_TRUE(v.RGB_Numsamples_error());
  EXPECT_TRUE(Event_Log().contains(" 0 frame records in the file, header says 5: " + path));
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(QD3DamageTest, HeaderClaimsBeyondTheFileAreCutOrRefused) {
  // A header count of 2147483647 interlaced frames is cut to the five records present, ten fields.
  // Pictures of 8192 x 8192 against 4000-byte records are refused, while with no records the same
  // header opens with no frames.
  struct Case {
    const char* what;
    std::function<void(Cls_XML_header&)> setup;
    QByteArray records;
    bool opens;
    int32_t frames;
    int32_t fields;
    const char* report;
  } cases[] = {
      {"interlaced, 2147483647 frames",
       [](Cls_XML_header& h) {
         h.RGB_interlaced(true);
         h.Frames_no(std::numeric_limits<int32_t>::max());
       },
       Records(5), true, 5, 10, ""},
      {"8192 x 8192 pictures in records of 4000 bytes",
       [](Cls_XML_header& h) {
         h.RGB_X(8192);
         h.RGB_Y(8192);
         h.Frames_no(8);
       },
       Records(8), false, 0, 0,
       "The picture size 8192 x 8192 in the header of %1 is larger than its frame records of "
       "4000 bytes can hold"},
      {"8192 x 8192 pictures, no records",
       [](Cls_XML_header& h) {
         h.RGB_X(8192);
         h.RGB_Y(8192);
         h.Frames_no(8);
       },
       {},
       true,
       0,
       0,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Hand_Made(
        QStringLiteral("claims.qd3"),
        [&](Cls_XML_header& h) {
          h.L_RGB_Sample_Size(kSample);
          c.setup(h);
        },
        c.records);
    cls_VideoFile_handler v;
    Open(v, path);
    ASSERT_EQ(v.File_open(), c.opens);
    EXPECT_EQ(v.num_Frames(), c.frames);
    EXPECT_EQ(v.Num_fields(), c.fields);
    // An empty report string means that case checks no report.
    if (*c.report) EXPECT_TRUE(Last_Report().contains(QString::fromLatin1(c.report).arg(path)));
    // No picture was made at the header's size.
    EXPECT_LT(v.Frame_Picture()->Width(), 8192);
    EXPECT_LT(v.Field_Picture()->Width(), 8192);
    EXPECT_LT(v.Rotated_Picture()->Height(), 8192);
  }
}

// Field numbers are 32-bit: a file of more records than an interlaced heat
// can number (a sparse file, so it takes no disk) keeps the count in range.
TEST_F(QD3DamageTest, InterlacedRecordsBeyondTheFieldNumbersAreCut) {
  constexpr int32_t kTiny = 1;  // one-byte rooms
  const QString path = Hand_Made(
      QStringLiteral("sparse.qd3"),
      [](Cls_XML_header& h) {
        h.RGB_X(16);
        h.RGB_Y(16);
        h.RGB_interlaced(true);
        h.Frames_no(3);
        h.L_RGB_Sample_Size(kTiny + kv::qd3::kRecordOverhead);
      },
      Record(kTiny, 1000, QByteArray(1, '\xFF')));
  // The count is 2^30 + 3 = 1073741827 records of 57 bytes each, about 61 GB, which only a sparse
  // file holds without disk.
  const qint64 records = (qint64(1) << 30) + 3;
  if (!QFile::resize(path, kv::qd3::kHeaderSize + records * (kTiny + kv::qd3::kRecordOverhead)))
    GTEST_SKIP() << "the file system refuses a sparse file of this size";
  cls_VideoFile_handler v;
  Open(v, path);
  ASSERT_TRUE(v.File_open());
  // With two fields a frame in 32-bit field numbers, at most 2147483647 / 2 = 1073741823 frames
  // fit, which is 2147483646 fields.
  EXPECT_EQ(v.num_Frames(), std::numeric_limits<int32_t>::max() / 2);
  EXPECT_EQ(v.Num_fields(), std::numeric_limits<int32_t>::max() - 1);
  EXPECT_TRUE(v.RGB_Numsamples_error());
  EXPECT_TRUE(Event_Log().contains(" 1073741827 interlaced frames cut to 1073741823"));
}
