// The DV extra-data record of QD1/QD2 frames, its comment, and the AVI
// chunk appenders.
#include "core/vb.h"
#include "older_files.h"
#include "support/qd3_read_fixture.h"

using namespace olderfiles;

// Each test gets its own files and its captured dialog messages through the read fixture.
class ExtraDataTest : public qd3read::ReadTest {
 protected:
  // A one-stream QD1 of three frames; frame n's record (when it has one)
  // holds capture time 1000 n and lap n.
  QString File_With_Records(int32_t offset, bool frame2_has_one = true) {
    // The lambda's n is the frame number and s the stream number; the whole record is derived from
    // n, so every frame's values can be told apart.
    auto frame = [=](int n, int s) {
      QByteArray f = Marked_Frame(n, s);
      // When frame2_has_one is false, only frame 2 is written without a record.
      if (n != 2 || frame2_has_one)
        Put_Extra(f, {.offset = offset,
                      .timestamp = 7000 + n,
                      .capture = 1000 * n,
                      .heat_start = 500,
                      .frame_time = 40 * n,
                      .comment = "frame " + QByteArray::number(n),
                      .linear = -1,
                      .lap = static_cast<int16_t>(n),
                      .camera = 2});
      return f;
    };
    // One stream of three frames, written under the same name each time, so each call replaces the
    // previous file.
    Write(Path("x.qd1"), Qdx_File(Qdx_Document(1, 3), 1, 3, frame));
    return Path("x.qd1");
  }
};

TEST_F(ExtraDataTest, RecordNearTheFrameStartIsTakenForEveryFrame) {
  struct Case {
    int32_t offset;
    bool frame2_has_one;
    // Capture times read after frames 1, 2 and 3, in that order; 0 means no record was found.
    std::vector<int32_t> captures;  // after reading frames 1, 2, 3
  } cases[] = {
      {14000, true, {1000, 2000, 3000}},
      {15000, true, {1000, 2000, 3000}},
      // Frame 2 without a record leaves the one of frame 1.
      {14000, false, {1000, 1000, 3000}},
      {20000, true, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // A fresh handler per case, so values cannot carry over from an earlier file.
    cls_VideoFile_handler v;
    ASSERT_TRUE(v.Open_File(File_With_Records(c.offset, c.frame2_has_one)));
    for (int n = 1; n <= 3; ++n) {
      v.Read_Frame(n, 1);
      EXPECT_EQ(v.Capture_mill_time(), c.captures[n - 1]) << n;
    }
  }
  // Frame 2's record is read back field by field: lap 2, frame time 40 × 2 = 80, timestamp 7000 +
  // 2, and the linear value -1 reading as true.
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(File_With_Records(14000)));
  v.Read_Frame(2, 1);
  EXPECT_EQ(v.Lap_Count(), 2);
  EXPECT_TRUE(v.Linear_buffer());
  EXPECT_EQ(v.Frame_time(), 80);
  EXPECT_EQ(v.Old_HeatStart(), 500);
  EXPECT_EQ(v.Hova_Camera(), 2);
  EXPECT_EQ(v.Timestamp_long(), 7002);
  EXPECT_EQ(v.Timestamp_string(), "\r\nDV frame timestamp = 7002");
  EXPECT_EQ(v.Rounded_Capture_Time(), 1990);
  EXPECT_EQ(v.Read_Comment(), "frame 2");
}

TEST_F(ExtraDataTest, CommentIsRewrittenInPlace) {
  const QString path = File_With_Records(14000);
  // The header's 100005 bytes, plus one 144000-byte frame, plus the record offset 14000, plus 82
  // bytes into the record, gives 258087.
  const qsizetype field = 100005 + 144000 + 14000 + 82;  // frame 2's comment
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(path));
  v.Read_Frame(2, 1);
  const QByteArray before = Read(path);
  // The comment field is 80 bytes long, so a 100-character comment is cut to 80.
  v.Write_comment(QString(100, u'c'));
  QByteArray expected = before;
  expected.replace(field, 80, QByteArray(80, 'c'));
  EXPECT_EQ(Read(path), expected);

  // An empty comment keeps the field; the record still goes back to the file.
  Patch(path, field - 82 + 166, QByteArray("\x09\x00", 2));
  v.Write_comment(QString());
  EXPECT_EQ(Read(path), expected);

  // A comment starting with a zero byte reads as none.
  Patch(path, field, QByteArray(1, '\0'));
  // The frame is read again so the patched zero byte is taken from the file rather than from the
  // held record.
  v.Read_Frame(2, 1);
  EXPECT_EQ(v.Read_Comment(), "");
}

TEST_F(ExtraDataTest, FrameWithoutARecordGetsNoComment) {
  const QString path = File_With_Records(20000);
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(path));
  v.Read_Frame(1, 1);
  const QByteArray before = Read(path);
  // Cleared so the count below holds only the report of this write.
  dialogs_.messages.clear();
  v.Write_comment(QStringLiteral("lost"));
  // With no record at 20000 there is nothing to rewrite, so the file must not change, and one
  // message is shown instead.
  EXPECT_EQ(Read(path), before);
  EXPECT_EQ(dialogs_.messages.size(), 1u);
}

TEST_F(ExtraDataTest, AppendedAviChunksKeepTheRiffHeaderWhole) {
  // "RIFF", a size word, "AVI " and "LIST" make 16 bytes, and 84 more bytes make a 100-byte file
  // whose RIFF size word (set below) is 92.
  QByteArray avi("RIFF\0\0\0\0AVI LIST", 16);
  avi += QByteArray(84, 'h');
  Put32(avi, 4, static_cast<int32_t>(avi.size() - 8));
  const QString path = Path("a.avi");
  Write(path, avi);
  cls_VideoFile_handler v;
  v.File_name(path);
  v.Open_File_Clean();
  v.Append_DV_header();
  QByteArray b = Read(path);
  // Chunks are appended at the end of the file: 8 bytes of chunk header and a 21974-byte OVDV body
  // after the original 100 bytes.
  ASSERT_EQ(b.size(), 100 + 8 + 21974);
  EXPECT_EQ(b.left(4), "RIFF");
  EXPECT_EQ(b.mid(8, 4), "AVI ");
  // After each append the RIFF size word must again equal the file size minus its 8-byte header.
  EXPECT_EQ(Get32(b, 4), b.size() - 8);
  EXPECT_EQ(b.mid(100, 4), "OVHD");
  EXPECT_EQ(Get32(b, 104), 23860);
  EXPECT_EQ(b.mid(108, 4), "OVDV");
  EXPECT_EQ(Get32(b, 112), 21974);

  v.Append_XML_header();
  b = Read(path);
  const qsizetype at = 100 + 8 + 21974;
  ASSERT_EQ(b.size(), at + 8 + 30000);
  EXPECT_EQ(Get32(b, 4), b.size() - 8);
  EXPECT_EQ(b.mid(at, 4), "QDXM");
  EXPECT_EQ(Get32(b, at + 4), 60000);
  const QByteArray text = b.mid(at + 8, 30000);
  Cls_XML_header h;
  // The XML text is padded with trailing spaces, which are trimmed before parsing.
  h.XML_bytes(text.trimmed());
  EXPECT_TRUE(h.Has_XML());
  EXPECT_TRUE(text.endsWith("   "));
  v.Close_File_clean();

  // A file that is no RIFF file gets no chunk.
  Write(path, QByteArray(200, 'n'));
  v.Open_File_Clean();
  // On a file that does not start with RIFF, the append raises without writing any bytes.
  EXPECT_THROW(v.Append_DV_header(), vb::Error);
  EXPECT_EQ(Read(path), QByteArray(200, 'n'));
  v.Close_File_clean();
}

TEST_F(ExtraDataTest, SdvHeaderRecordIsWrittenBack) {
  const QString path = Path("a.sdv");
  Write(path, Sdv_File(1, 2, 4));
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(path));
  const QByteArray before = Read(path);
  // Two bytes of the SDV header record are damaged on disk; the rewrite must restore the record
  // the handler read at open.
  Patch(path, 38, QByteArray("\x63\x00", 2));
  v.Rewrite_DV_header();
  EXPECT_EQ(Read(path), before);
  v.Close_File();
  dialogs_.messages.clear();
  // Once the file is closed, the rewrite reports "Error rewrite DV header" in a dialog rather than
  // raising.
  v.Rewrite_DV_header();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_TRUE(dialogs_.Last().startsWith("Error rewrite DV header"));
}
