// Writing heat files: creation, direct appends, segment ends and header
// rewrites, checked against the bytes on disk.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "core/globals.h"
#include "core/vb.h"
#include "qd3_test_support.h"

using namespace qd3test;

namespace {

// A JPEG-like payload whose bytes tell the frame apart.
QByteArray Payload(int size, int frame) {
  // Byte i of frame f holds (7f + i) mod 256, so frames differ by a shift: frame 1 starts 7, 8, 9,
  // and frame 2 starts 14, 15, 16.
  QByteArray b(size, '\0');
  for (int i = 0; i < size; ++i) b[i] = static_cast<char>((frame * 7 + i) & 0xFF);
  return b;
}

// Appends one frame straight to the open heat, with each value distinct so it can be found at its
// own offset below: capture local 36000000 + f, mill 1000 + 20f, delta 20, quality 80 - f mod 3,
// and 5000 + f. Returns false when the frame is refused.
bool AppendDirect(cls_VideoFile_handler& v, int frame, int size) {
  const QByteArray jpeg = Payload(size, frame);
  return v.Append_Compressed_RGB_Frame(
      36000000 + frame, 1000 + 20 * frame, 20, static_cast<int16_t>(80 - frame % 3), size,
      reinterpret_cast<const uint8_t*>(jpeg.constData()), 5000 + frame);
}

class Qd3Write : public HeatFileTest {};

}  // namespace

// A fresh heat is only its 32016-byte header: start mark, header size, document length, the
// document zero-padded to 32000 bytes, and the end mark at 32012. It is left closed, with File_num
// 0.
TEST_F(Qd3Write, NewHeatHoldsItsHeaderAlone) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.qd3", 1280, 720));
  EXPECT_EQ(v.File_num(), 0);

  const QByteArray b = ReadAll(Path("heat.qd3"));
  ASSERT_EQ(b.size(), 32016);
  EXPECT_EQ(b.left(4), "QDX3");
  EXPECT_EQ(I32(b, 4), 32016);
  const int32_t len = I32(b, 8);
  ASSERT_GT(len, 0);
  ASSERT_LE(len, 32000);
  EXPECT_TRUE(b.mid(12, len).startsWith("<?xml"));
  EXPECT_EQ(b.mid(12 + len, 32000 - len), QByteArray(32000 - len, '\0'));
  EXPECT_EQ(b.mid(32012, 4), "QDXX");

  auto h = StoredHeader(Path("heat.qd3"));
  ASSERT_TRUE(h->Has_XML());
  EXPECT_EQ(h->G_Frames_no(), 0);
  EXPECT_EQ(h->RGB_X(), 1280);
  EXPECT_EQ(h->RGB_Y(), 720);
  EXPECT_EQ(h->RGB_JPEG_Quality(), "80");
  EXPECT_EQ(h->RGB_fps(), "0");
  EXPECT_EQ(h->RGB_fourcc(), "IJL");
  EXPECT_EQ(h->RGB_JPEG_codec(), "Intel");
}

// Create fails rather than overwrite. An existing file gives error 58 and keeps its bytes, a
// missing folder gives 53, and an over-long name gives 57.
TEST_F(Qd3Write, CreatingNeverOverwritesAnExistingFile) {
  WriteAll(Path("heat.qd3"), "results of another heat");
  cls_VideoFile_handler v;
  v.File_name(Path("heat.qd3"));
  EXPECT_FALSE(v.Create_File());
  EXPECT_EQ(v.File_num(), 0);
  EXPECT_TRUE(dialogs_.Shown("File error! Check capture folder! \n58 File already exists"));
  EXPECT_EQ(ReadAll(Path("heat.qd3")), "results of another heat");

  v.File_name(Path("missing/heat.qd3"));
  EXPECT_FALSE(v.Create_File());
  EXPECT_EQ(v.File_num(), 0);
  EXPECT_TRUE(dialogs_.Shown("File error! Check capture folder! \n53"));

  // A name longer than the file system takes says so before the long path.
  v.File_name(Path(QString(300, u'x') + QStringLiteral(".qd3")));
  EXPECT_FALSE(v.Create_File());
  EXPECT_TRUE(dialogs_.Last().startsWith(
      "File error! Check capture folder! \n57 File name too long (Device I/O error): /"))
      << dialogs_.Last().toStdString();
}

TEST_F(Qd3Write, DirectSegmentsAreCountedInTheHeader) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.qd3"));
  // Each record is the JPEG room C plus 56 bytes: 52 bytes of marks and fields before the area,
  // and a 4-byte final mark after it, so S = 30056.
  const int C = 30000, S = C + 56;
  v.Set_JPG_Maxsize(C);
  v.JPG_Sizes(999999, 0);

  OpenForAppend(v);
  // Sizes grow from 1250 to 26000 bytes, all within the 30000-byte room.
  for (int f = 1; f <= 100; ++f) ASSERT_TRUE(AppendDirect(v, f, 1000 + 250 * f));
  v.Close_File();
  EXPECT_EQ(v.File_num(), 0);

  QByteArray b = ReadAll(Path("heat.qd3"));
  ASSERT_EQ(b.size(), 32016 + 100 * S);
  for (int f = 1; f <= 100; ++f) {
    SCOPED_TRACE(f);
    // Record f starts after the header and f - 1 whole records. The area at r + 52 holds the
    // payload, and the final mark sits at r + 52 + C whatever the frame's own size.
    const qsizetype r = 32016 + qsizetype(f - 1) * S;
    const int size = 1000 + 250 * f;
    ASSERT_EQ(b.mid(r, 4), "RGBS");
    EXPECT_EQ(I16(b, r + 4), 0);
    EXPECT_EQ(I32(b, r + 6), 1000 + 20 * f);
    EXPECT_EQ(I32(b, r + 10), 20);
    EXPECT_EQ(I32(b, r + 14), 36000000 + f);
    EXPECT_EQ(I32(b, r + 18), 0);
    EXPECT_EQ(I32(b, r + 22), 80 - f % 3);
    EXPECT_EQ(I16(b, r + 26), 0);
    EXPECT_EQ(I16(b, r + 28), 0);
    EXPECT_EQ(I32(b, r + 30), size);
    EXPECT_EQ(I32(b, r + 34), 5000 + f);
    EXPECT_EQ(b.mid(r + 38, 4), "RGBE");
    EXPECT_EQ(I16(b, r + 42), 1);
    EXPECT_EQ(I32(b, r + 44), C);
    EXPECT_EQ(I32(b, r + 48), 1);
    EXPECT_EQ(b.mid(r + 52, size), Payload(size, f));
    EXPECT_EQ(b.mid(r + 52 + C, 4), "RGBF");
  }
  auto h = StoredHeader(Path("heat.qd3"));
  EXPECT_EQ(h->G_Frames_no(), 100);
  EXPECT_EQ(h->Segments_no(), 1);
  EXPECT_EQ(h->RGB_Sample_Size(), S);
  EXPECT_EQ(h->RGB_Compressed_buffer_Size(), C);
  EXPECT_EQ(v.Current_Segments_num(), 1);

  // A second segment, then one of two frames and one of a single frame:
  // every record on disk is counted.
  struct Segment {
    int frames, total, segments;
  };
  int next = 101;
  // Each later segment appends after the records already there. The header's frame total and
  // segment count grow with it, down to a single-frame segment.
  for (const Segment s : {Segment{50, 150, 2}, Segment{2, 152, 3}, Segment{1, 153, 4}}) {
    SCOPED_TRACE(s.frames);
    OpenForAppend(v);
    for (int i = 0; i < s.frames; ++i) ASSERT_TRUE(AppendDirect(v, next++, 2000));
    v.Close_File();
    h = StoredHeader(Path("heat.qd3"));
    EXPECT_EQ(h->G_Frames_no(), s.total);
    EXPECT_EQ(h->Segments_no(), s.segments);
    EXPECT_EQ(h->RGB_Sample_Size(), S);
    EXPECT_EQ(QFileInfo(Path("heat.qd3")).size(), 32016 + qint64(s.total) * S);
  }
}

// The header keeps the widest JPEG size range seen: 500..700 after 400..800 leaves 400..800, while
// 300..900 widens both ends.
TEST_F(Qd3Write, JpegSizeRangeOnlyWidensOverSegments) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.qd3"));
  v.Set_JPG_Maxsize(1000);
  struct Segment {
    int smallest, largest, want_min, want_max;
  };
  for (const Segment s :
       {Segment{400, 800, 400, 800}, Segment{500, 700, 400, 800}, Segment{300, 900, 300, 900}}) {
    OpenForAppend(v);
    ASSERT_TRUE(AppendDirect(v, 1, 100));
    v.JPG_Sizes(s.smallest, s.largest);
    v.Close_File();
    auto h = StoredHeader(Path("heat.qd3"));
    EXPECT_EQ(h->RGB_Compressed_min_Size(), s.want_min);
    EXPECT_EQ(h->RGB_Compressed_max_Size(), s.want_max);
  }
}

TEST_F(Qd3Write, AreaKeepsBytesOfEarlierLargerFrames) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.qd3"));
  v.Set_JPG_Maxsize(30000);
  OpenForAppend(v);
  ASSERT_TRUE(AppendDirect(v, 1, 25000));
  ASSERT_TRUE(AppendDirect(v, 2, 12000));
  v.Close_File();
  const QByteArray b = ReadAll(Path("heat.qd3"));
  // Record 2 starts one 30056-byte record after the header. Past its own 12000 bytes, its area
  // still holds bytes 12000 to 24999 of frame 1's payload, because the area is not cleared between
  // frames.
  const qsizetype r2 = 32016 + 30056;
  EXPECT_EQ(I32(b, r2 + 30), 12000);
  EXPECT_EQ(b.mid(r2 + 52, 12000), Payload(12000, 2));
  EXPECT_EQ(b.mid(r2 + 52 + 12000, 13000), Payload(25000, 1).mid(12000));
}

TEST_F(Qd3Write, JpegLargerThanTheRoomIsRefused) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.qd3"));
  v.Set_JPG_Maxsize(1000);
  OpenForAppend(v);
  // 1001 bytes exceeds the 1000-byte room, and a null JPEG is refused too. Both count as refused
  // and neither as appended, while exactly 1000 bytes is taken.
  EXPECT_FALSE(AppendDirect(v, 1, 1001));
  EXPECT_FALSE(v.Append_Compressed_RGB_Frame(0, 0, 0, 80, 10, nullptr, 0));
  EXPECT_EQ(v.Refused_Frames_num(), 2);
  EXPECT_EQ(v.RGB_frames_appended(), 0);
  EXPECT_TRUE(AppendDirect(v, 2, 1000));
  v.Close_File();
  EXPECT_EQ(QFileInfo(Path("heat.qd3")).size(), 32016 + 1056);
  EXPECT_EQ(StoredHeader(Path("heat.qd3"))->G_Frames_no(), 1);
  EXPECT_TRUE(dialogs_.messages.empty());  // nothing modal on the frame path

  // A record room never sized refuses every frame.
  v.Initialize_RGB_sample(0);
  OpenForAppend(v);
  EXPECT_FALSE(AppendDirect(v, 3, 10));
  v.Close_File();
  // The refused frame leaves the file one 1056-byte record long.
  EXPECT_EQ(QFileInfo(Path("heat.qd3")).size(), 32016 + 1056);
}

TEST_F(Qd3Write, AppendWithoutOpenFileIsReportedOnceAndWritesNothing) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.qd3"));
  v.Set_JPG_Maxsize(1000);
  // NewHeat leaves the file closed and nothing reopens it, so this append is refused and reported.
  EXPECT_FALSE(AppendDirect(v, 1, 100));
  EXPECT_TRUE(LastReport().contains("please notify developer!"));
  EXPECT_TRUE(LastReport().contains("Append_Compressed_RGB_Frame of Class Module"));
  // Sets a marker report between the two appends; the marker still being last proves the second
  // refusal added no report.
  QDX_error_form::QDX_Error_Handler("marker", 5, 0, "test", "");
  EXPECT_FALSE(AppendDirect(v, 2, 100));
  EXPECT_TRUE(LastReport().contains("marker"));  // not reported again
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(v.RGB_frames_appended(), 0);
  EXPECT_EQ(QFileInfo(Path("heat.qd3")).size(), 32016);
}

// Five records are written first, so the rewrite can be checked to leave every byte after 32016
// unchanged.
TEST_F(Qd3Write, HeaderRewriteTouchesOnlyTheHeader) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.qd3"));
  v.Set_JPG_Maxsize(2000);
  OpenForAppend(v);
  for (int f = 1; f <= 5; ++f) ASSERT_TRUE(AppendDirect(v, f, 1500));
  v.Close_File();
  const QByteArray before = ReadAll(Path("heat.qd3"));

  v.Event_name(QStringLiteral("Regatta Ålesund"));  // rewrites at once, leaves it open
  EXPECT_NE(v.File_num(), 0);
  v.Close_File();
  const QByteArray after = ReadAll(Path("heat.qd3"));
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.mid(32016), before.mid(32016));
  EXPECT_NE(after.left(32016), before.left(32016));
  EXPECT_EQ(StoredHeader(Path("heat.qd3"))->Event_name(), QStringLiteral("Regatta Ålesund"));
  EXPECT_EQ(StoredHeader(Path("heat.qd3"))->G_Frames_no(), 5);
}

TEST_F(Qd3Write, DocumentPastTheRoomOrUnparsedKeepsTheOldHeader) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.qd3"));
  const QByteArray original = ReadAll(Path("heat.qd3"));

  // Grow the event name until the document is exactly 32000, then 32001
  // characters long; the update stamp is fixed first so the length holds.
  Cls_XML_header& h = v.XML_Header();
  struct Case {
    int length;
    bool written;
  };
  // 32001 is tried first, so the refused write must leave the file equal to the copy written just
  // before it.
  for (const Case c : {Case{32001, false}, Case{32000, true}}) {
    SCOPED_TRACE(c.length);
    v.Write_XML_Header();
    v.Close_File();
    const QByteArray good = ReadAll(Path("heat.qd3"));
    h.Event_name(QStringLiteral("e"));
    // base is the document size without the event name's letters: one less than the size with a
    // one-letter name. A name of length - base letters then makes the document exactly length
    // bytes.
    const int base = static_cast<int>(h.XML_bytes().size()) - 1;
    h.Event_name(QString(c.length - base, u'e'));
    ASSERT_EQ(h.XML_bytes().size(), c.length);
    v.Write_QD3_header();  // no file open: nothing
    v.Write_XML_Header();
    v.Close_File();
    const QByteArray now = ReadAll(Path("heat.qd3"));
    if (c.written) {
      EXPECT_EQ(I32(now, 8), 32000);
      EXPECT_EQ(now.mid(12, 32000), h.XML_bytes());
    } else {
      EXPECT_EQ(now, good);
      EXPECT_TRUE(LastReport().contains("longer than the 32000"));
      EXPECT_TRUE(LastReport().contains("Write_XML_header of Class Module cls_AVI_handler"));
    }
  }
  (void)original;

  // A document that does not parse is never written.
  const QByteArray good = ReadAll(Path("heat.qd3"));
  // Text that does not parse leaves Has_XML false, and the following write leaves the file as it
  // was.
  h.XML_string(QStringLiteral("<QDX_header><broken>"));
  ASSERT_FALSE(h.Has_XML());
  v.Write_XML_Header();
  v.Close_File();
  EXPECT_EQ(ReadAll(Path("heat.qd3")), good);
}

// A heat named .QD3 takes appends, frame counts and heat results just as a .qd3 one does.
TEST_F(Qd3Write, UpperCaseSuffixIsWrittenLikeLowerCase) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.QD3"));
  v.Set_JPG_Maxsize(1000);
  OpenForAppend(v);
  for (int f = 1; f <= 3; ++f) ASSERT_TRUE(AppendDirect(v, f, 500));
  v.Close_File();
  v.Heat_result(1, 3, 61230);
  v.Write_XML_Header();
  v.Close_File();
  auto h = StoredHeader(Path("heat.QD3"));
  EXPECT_EQ(h->G_Frames_no(), 3);
  EXPECT_EQ(h->Heat_result(1, 3), 61230);
}

// Leaving the scope without Close_File still writes the segment's frame count into the header.
TEST_F(Qd3Write, DestroyingTheObjectFinishesItsSegment) {
  {
    cls_VideoFile_handler v;
    ASSERT_TRUE(NewHeat(v, "heat.qd3"));
    v.Set_JPG_Maxsize(1000);
    OpenForAppend(v);
    for (int f = 1; f <= 4; ++f) ASSERT_TRUE(AppendDirect(v, f, 500));
  }
  EXPECT_EQ(StoredHeader(Path("heat.qd3"))->G_Frames_no(), 4);
}

// The second object knows the heat only from disk. Opening for append picks up the 3 records
// already there, so its frames become 4 to 6, the header counts 6 frames in 2 segments, and the
// last record carries 5006.
TEST_F(Qd3Write, AnotherObjectAppendsToTheHeatAsItIsOnDisk) {
  {
    cls_VideoFile_handler v;
    ASSERT_TRUE(NewHeat(v, "heat.qd3"));
    v.Set_JPG_Maxsize(1000);
    OpenForAppend(v);
    for (int f = 1; f <= 3; ++f) ASSERT_TRUE(AppendDirect(v, f, 500));
    v.Close_File();
  }
  cls_VideoFile_handler other;
  other.File_name(Path("heat.qd3"));
  other.Set_JPG_Maxsize(1000);
  other.Open_qd3_for_Append();
  for (int f = 4; f <= 6; ++f) ASSERT_TRUE(AppendDirect(other, f, 500));
  other.Close_File();
  auto h = StoredHeader(Path("heat.qd3"));
  EXPECT_EQ(h->G_Frames_no(), 6);
  EXPECT_EQ(h->Segments_no(), 2);
  const QByteArray b = ReadAll(Path("heat.qd3"));
  ASSERT_EQ(b.size(), 32016 + 6 * 1056);
  EXPECT_EQ(I32(b, 32016 + 5 * 1056 + 34), 5006);
}

TEST_F(Qd3Write, HeatPastTwoGibibytesKeepsItsOffsets) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.qd3"));
  v.Set_JPG_Maxsize(30000);
  // 71500 records of 30056 bytes end past 2 GiB; the file is left sparse.
  const qint64 end = 32016 + qint64(71500) * 30056;
  // 71500 * 30056 = 2149004000, and adding 32016 gives 2149036016, past 2^31 = 2147483648, so the
  // record's offset lies beyond the signed 32-bit range.
  ASSERT_GT(end, qint64(1) << 31);
  {
    QFile f(Path("heat.qd3"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Resizing adds zero bytes without writing records, and the append lands right at this end.
    ASSERT_TRUE(f.resize(end));
  }
  OpenForAppend(v);
  ASSERT_TRUE(AppendDirect(v, 71501, 700));
  v.Close_File();
  QFile f(Path("heat.qd3"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.size(), end + 30056);
  ASSERT_TRUE(f.seek(end));
  const QByteArray r = f.read(30056);
  EXPECT_EQ(r.left(4), "RGBS");
  EXPECT_EQ(I32(r, 30), 700);
  // The final mark still sits 30000 bytes after the area start, although only 700 bytes of JPEG
  // were written.
  EXPECT_EQ(r.mid(52 + 30000), "RGBF");
}

TEST_F(Qd3Write, NewObjectState) {
  cls_VideoFile_handler v;
  EXPECT_EQ(v.File_num(), 0);
  EXPECT_FALSE(v.File_open());
  EXPECT_EQ(v.p_index(), 0);
  // A new object starts with 720 x 576 picture sizes, but 0 x 0 when made while the program is
  // ending.
  EXPECT_EQ(v.DIB_sizes(), "720,576 720,576");
  EXPECT_EQ(v.Rounded_Compressed_Size(), 0);
  v.Close_File();  // nothing open: nothing happens
  EXPECT_TRUE(dialogs_.messages.empty());

  g_Program.Program_Ending = true;
  cls_VideoFile_handler ending;
  g_Program.Program_Ending = false;
  EXPECT_EQ(ending.DIB_sizes(), "0,0 0,0");
}

TEST_F(Qd3Write, WholeRecordSetUpByHandIsAppendedAndCounted) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.qd3"));
  // No room yet: nothing can be set up or written.
  EXPECT_THROW(v.Append_RGB_sample(), vb::Error);
  v.Initialize_RGB_sample(1000);
  const QByteArray jpeg = Payload(300, 1);
  const auto* p = reinterpret_cast<const uint8_t*>(jpeg.constData());
  // With a 1000-byte room, a 1001-byte JPEG is refused by throwing, not by a return value.
  EXPECT_THROW(v.Setup_RGB_sample(1, 2, p, 1001, 80, 440, 1080, 7), vb::Error);
  for (int f = 0; f < 3; ++f) {
    v.Setup_RGB_sample(36000000 + f, 500 + f, p, 300, 75, 440, 1080, 7);
    v.Append_RGB_sample();  // opens the closed heat the first time
  }
  v.Close_File();
  const QByteArray b = ReadAll(Path("heat.qd3"));
  ASSERT_EQ(b.size(), 32016 + 3 * 1056);
  // Checks the third record: mill 502, picture 440 x 1080 at offsets 26 and 28, JPEG size 300, and
  // the final mark at 52 + 1000.
  const qsizetype r = 32016 + 2 * 1056;
  EXPECT_EQ(b.mid(r, 4), "RGBS");
  EXPECT_EQ(I16(b, r + 4), 44);
  EXPECT_EQ(I32(b, r + 6), 502);
  EXPECT_EQ(I16(b, r + 26), 440);
  EXPECT_EQ(I16(b, r + 28), 1080);
  EXPECT_EQ(I32(b, r + 30), 300);
  EXPECT_EQ(b.mid(r + 52 + 1000, 4), "RGBF");
  EXPECT_EQ(StoredHeader(Path("heat.qd3"))->G_Frames_no(), 3);
}

// A header document too long for its room cannot be written at close, so the file stays open and
// the header on disk still counts 0. Once the name is short again, the next close writes 5 frames
// in one segment.
TEST_F(Qd3Write, SegmentWhoseHeaderCannotBeWrittenIsCountedAtTheNextClose) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.qd3"));
  v.Set_JPG_Maxsize(1000);
  OpenForAppend(v);
  for (int f = 1; f <= 5; ++f) ASSERT_TRUE(AppendDirect(v, f, 500));
  v.XML_Header().Event_name(QString(33000, u'e'));
  v.Close_File();
  EXPECT_TRUE(LastReport().contains("longer than the 32000"));
  EXPECT_NE(v.File_num(), 0);  // left open, the segment still pending
  EXPECT_EQ(StoredHeader(Path("heat.qd3"))->G_Frames_no(), 0);

  v.XML_Header().Event_name(QStringLiteral("Regatta"));
  v.Close_File();
  EXPECT_EQ(v.File_num(), 0);
  auto h = StoredHeader(Path("heat.qd3"));
  EXPECT_EQ(h->G_Frames_no(), 5);
  EXPECT_EQ(h->Segments_no(), 1);
  EXPECT_EQ(v.Current_Segments_num(), 1);
}
