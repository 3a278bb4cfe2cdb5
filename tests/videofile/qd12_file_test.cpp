// QD1 and QD2 files: the writers against the byte layout, the header
// document's room, the stream records and the conversion to QD2.
#include <QFile>

#include "older_files.h"
#include "support/qd3_read_fixture.h"

using namespace olderfiles;

// Checks QD1 and QD2 video files through cls_VideoFile_handler: a file built by the writers is
// read back byte by byte and through Open_File, and opened files are rewritten to see what the
// handler refuses. The checks rely on this layout: a 100005-byte header that holds the header size
// at offset 4, the XML length at offset 12, the XML document from offset 20, zero padding, and
// "hdrend" at byte 99999. After the header come 144000-byte DV frames, stream by stream within
// each frame time. Last_Report and dialogs_ show what the handler reported.
class QdxFileTest : public qd3read::ReadTest {};

TEST_F(QdxFileTest, WritersBuildTheLayout) {
  const QString path = Path("w.qd1");
  const QString reports = Last_Report();
  cls_VideoFile_handler v;
  v.File_name(path);
  ASSERT_TRUE(v.Create_File());
  // The calls follow the file order: fixed header fields, then the XML document, then the padding
  // up to the frame area, and only then the frames.
  v.XML_Header().XML_bytes(Qdx_Document(1, 0));
  v.Num_write_streams(2);
  v.Write_QDX_header();
  v.Write_XML_Header();
  v.Add_Header_padding();
  // Frames go in frame-time order with both streams of a time together, so frame 3 of stream 2 is
  // the sixth and last DV frame.
  for (int n = 1; n <= 3; ++n) {
    for (int s = 1; s <= 2; ++s) {
      const QByteArray f = Marked_Frame(n, s);
      v.Append_DV_frame(reinterpret_cast<const uint8_t*>(f.constData()));
    }
  }
  EXPECT_EQ(v.DV_frames_appended(), 6);
  v.Close_File();
  // An unchanged report means no step of the write complained.
  EXPECT_EQ(Last_Report(), reports);

  const QByteArray b = Read(path);
  // 100005 header bytes plus six frames of 144000 bytes: 100005 + 864000 = 964005.
  ASSERT_EQ(b.size(), 964005);
  EXPECT_EQ(b.left(4), "QDX1");
  EXPECT_EQ(Get32(b, 4), 100005);
  EXPECT_EQ(Get32(b, 8), 0);
  EXPECT_EQ(Get32(b, 16), 0);
  const int32_t xml = Get32(b, 12);
  Cls_XML_header stored;
  stored.XML_bytes(b.mid(20, xml));
  ASSERT_TRUE(stored.Has_XML());
  EXPECT_EQ(stored.Streams_no(), 2);
  // The header counts frame times, not the DV frames of all streams.
  EXPECT_EQ(stored.G_Frames_no(), 3);
  // The hundred bytes right after the document must be zero padding.
  EXPECT_EQ(b.mid(20 + xml, 100), QByteArray(100, '\0'));
  EXPECT_EQ(b.mid(99999, 6), "hdrend");
  // The sixth frame starts at 100005 + 5 * 144000 = 820005.
  EXPECT_EQ(b.mid(820005, 144000), Marked_Frame(3, 2));

  cls_VideoFile_handler r;
  ASSERT_TRUE(r.Open_File(path));
  EXPECT_EQ(r.num_Frames(), 3);
  EXPECT_EQ(r.Num_Video_streams(), 2);
}

TEST_F(QdxFileTest, DocumentTooLongForItsRoomIsNotWritten) {
  const QString path = Path("a.qd2");
  Write(path, Qdx_File(Qdx_Document(1, 1), 1, 1));
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(path));
  const QByteArray before = Read(path);
  // A comment of 99900 characters makes the document run past byte 99999, where "hdrend" sits, so
  // the write is refused and the file stays byte for byte as it was.
  v.XML_Header().comment(1, QString(99900, u'c'));
  v.Write_XML_Header();
  EXPECT_EQ(Read(path), before);
  EXPECT_TRUE(Last_Report().contains("does not fit before byte 99999"))
      << qPrintable(Last_Report());

  // A document that fits goes in with its length, in place.
  v.XML_Header().comment(1, QStringLiteral("short"));
  v.Write_XML_Header();
  const QByteArray after = Read(path);
  ASSERT_EQ(after.size(), before.size());
  Cls_XML_header stored;
  // The length stored at offset 12 tells how much of the room from offset 20 the new document
  // takes.
  stored.XML_bytes(after.mid(20, Get32(after, 12)));
  EXPECT_EQ(stored.comment(1), "short");
  // Everything from the end mark on, the frames included, is untouched by the rewrite.
  EXPECT_EQ(after.mid(99999), before.mid(99999));
}

TEST_F(QdxFileTest, DocumentEndsAtItsFirstZeroByte) {
  // What follows the zero byte within the length would not parse.
  const QByteArray doc = Qdx_Document(1, 2) + QByteArray("\0<<&&>>", 7);
  Write(Path("z.qd1"), Qdx_File(doc, 1, 2));
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(Path("z.qd1")));
  EXPECT_TRUE(v.XML_Header().Has_XML());
  EXPECT_EQ(v.num_Frames(), 2);
}

TEST_F(QdxFileTest, StreamPositionsAndThePictureSize) {
  struct Stream {
    int16_t pos;
    bool active;
    int16_t w, h;
  };
  struct Case {
    const char* what;
    Stream one, two;
    int16_t width, height;
    int16_t from_pos1;
  } cases[] = {
      {"side by side", {1, true, 360, 288}, {2, true, 400, 300}, 760, 300, 1},
      {"one active", {1, true, 360, 288}, {2, false, 400, 300}, 360, 288, 1},
      {"same position", {1, true, 360, 288}, {1, true, 400, 300}, 760, 300, 2},
      {"far positions", {4, true, 360, 288}, {5, true, 400, 300}, 720, 576, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray doc = Qdx_Document(2, 1, [&](Cls_XML_header& h) {
      int16_t s = 1;
      for (const Stream& st : {c.one, c.two}) {
        h.Stream_Active(s, st.active);
        // Only stream 1 is turned, and that is enough for rotated() on the handler.
        h.Stream_rotated(s, s == 1);
        h.Stream_CameraPos(s, st.pos);
        h.Selection_Rectangle(s, QStringLiteral("l"), 10);
        h.Selection_Rectangle(s, QStringLiteral("r"), static_cast<int16_t>(10 + st.w));
        h.Selection_Rectangle(s, QStringLiteral("t"), 5);
        h.Selection_Rectangle(s, QStringLiteral("b"), static_cast<int16_t>(5 + st.h));
        ++s;
      }
    });
    Write(Path("m.qd2"), Qdx_File(doc, 2, 1));
    cls_VideoFile_handler v;
    ASSERT_TRUE(v.Open_File(Path("m.qd2")));
    EXPECT_TRUE(v.rotated());
    EXPECT_EQ(v.stream_from_pos(1), c.from_pos1);
    // No stream is placed at position 6, so the answer is 0.
    EXPECT_EQ(v.stream_from_pos(6), 0);
    v.Set_Multi_Stream_Size();
    EXPECT_EQ(v.Width(), c.width);
    EXPECT_EQ(v.Height(), c.height);
  }
}

TEST_F(QdxFileTest, FramesAreNeverWrittenOverTheHeader) {
  const QString path = Path("a.qd1");
  Write(path, Qdx_File(Qdx_Document(1, 2), 1, 2));
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(path));
  const QByteArray before = Read(path);
  const QByteArray f = Marked_Frame(3, 1);
  // Write_DV_frame on a file just opened points into the header, so it writes nothing and reports.
  v.Write_DV_frame(reinterpret_cast<const uint8_t*>(f.constData()));
  EXPECT_EQ(Read(path), before);
  EXPECT_TRUE(Last_Report().contains("would overwrite the header")) << qPrintable(Last_Report());
  // An append goes behind the last frame, wherever the file stood.
  v.Append_DV_frame(reinterpret_cast<const uint8_t*>(f.constData()));
  v.Close_File();
  ASSERT_TRUE(v.Open_File(path));
  EXPECT_EQ(v.num_Frames(), 3);
  v.Read_Frame(3, 1);
  // Frame 3 of stream 1 reads back the appended bytes exactly.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(v.Frame_address()), 144000), f);
  EXPECT_EQ(Read(path).mid(99999, 6), "hdrend");
}

TEST_F(QdxFileTest, ConversionKeepsStreamOneInAQd2File) {
  Write(Path("two.qd1"), Qdx_File(Qdx_Document(2, 3), 2, 3));
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(Path("two.qd1")));
  v.Convert_TO_QD2();
  const QByteArray out = Read(Path("two.qd2"));
  // Only stream 1 survives: the header plus three frames of 144000 bytes.
  ASSERT_EQ(out.size(), 100005 + 3 * 144000);
  cls_VideoFile_handler w;
  ASSERT_TRUE(w.Open_File(Path("two.qd2")));
  EXPECT_EQ(w.num_Frames(), 3);
  EXPECT_EQ(w.Num_Video_streams(), 1);
  for (int n = 1; n <= 3; ++n) {
    w.Read_Frame(n, 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(w.Frame_address()), 144000),
              Marked_Frame(n, 1));
  }
  w.Close_File();
  // Never over a file that is there.
  v.Convert_TO_QD2();
  // The second conversion finds the two.qd2 of the first, shows a dialog and leaves that file
  // unchanged.
  EXPECT_TRUE(dialogs_.Last().startsWith("New file already exists!"));
  EXPECT_EQ(Read(Path("two.qd2")), out);
}
