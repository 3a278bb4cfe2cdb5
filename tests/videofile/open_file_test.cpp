// Opening video files of every kind through the one opening road, reading
// frames of the DV-based kinds, and the members around opening.
#include <unistd.h>

#include <QFile>

#include "older_files.h"
#include "support/qd3_read_fixture.h"
#include "videofile/dv_timecode.h"

using namespace olderfiles;

namespace {

// Copies the first n bytes of the handler's extra-data store, where these tests find the last
// frame read.
QByteArray Store(const cls_VideoFile_handler& v, qsizetype n) {
  return QByteArray(reinterpret_cast<const char*>(v.Extra_Data_Addr()), n);
}

}  // namespace

class OpenFileTest : public qd3read::ReadTest {
 protected:
  QString Dv_File(const QString& name, bool lines525, int frames) {
    QByteArray bytes;
    // Frame n has flat luma 40*n, so the three frames of a clip differ (40, 80, 120).
    for (int n = 1; n <= frames; ++n) bytes += Dv_Frame(lines525, static_cast<uint8_t>(40 * n));
    Write(Path(name), bytes);
    return Path(name);
  }
};

TEST_F(OpenFileTest, KindIsToldBySuffixInAnyCase) {
  const QString heat = Write_Heat("heat.qd3", {});
  struct Case {
    const char* name;
    QByteArray bytes;  // empty: a copy of the heat
    bool result;
    bool open;
    QString message;  // the start of the one message, or none
  } cases[] = {
      {"a.QD3", {}, true, true, {}},
      {"b.Qd3", {}, true, true, {}},
      {"c.qd3", {}, true, true, {}},
      {"d.avi", QByteArray(500, 'x'), false, false, {}},
      {"e.AVI", QByteArray(500, 'x'), false, false, {}},
      {"f.mpg", QByteArray(500, 'x'), false, false, "cls_AVI_handler can't open this file type! "},
      {"g.qd3", QByteArray(99, 'x'), false, false, "Corrupt file, (Invalid file length)"},
      {"h.dv", QByteArray(100, 'x'), true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path(QString::fromLatin1(c.name));
    // An empty byte array means a copy of the written heat, to test suffix case on a real QD3
    // file.
    if (c.bytes.isEmpty())
      ASSERT_TRUE(QFile::copy(heat, path));
    else
      Write(path, c.bytes);
    dialogs_.messages.clear();
    cls_VideoFile_handler v;
    // The suffix picks the reader in any letter case. An .avi of junk fails without a message,
    // while .mpg gets the unsupported-type message. A 99-byte .qd3 is too short, yet a 100-byte
    // .dv of junk opens.
    EXPECT_EQ(v.Open_File(path), c.result);
    EXPECT_EQ(v.File_open(), c.open);
    if (c.message.isEmpty()) {
      EXPECT_TRUE(dialogs_.messages.empty()) << qPrintable(dialogs_.Last());
    } else {
      ASSERT_EQ(dialogs_.messages.size(), 1u);
      EXPECT_TRUE(dialogs_.Last().startsWith(c.message)) << qPrintable(dialogs_.Last());
    }
    if (c.bytes.isEmpty()) {
      // Opened exactly as the QD3 reader opens it.
      EXPECT_EQ(v.num_Frames(), 5);
      EXPECT_EQ(v.Width(), 48);
      // The suffix is reported with the case the path has, so "QD3" or "Qd3".
      EXPECT_EQ(v.Current_File_Suffix(), path.right(3));
    }
  }
  dialogs_.messages.clear();
  cls_VideoFile_handler v;
  // A missing file fails without any message.
  EXPECT_FALSE(v.Open_File(Path("missing.qd1")));
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(OpenFileTest, DvGeometryFollowsTheFramesOwnSystem) {
  for (bool lines525 : {true, false}) {
    SCOPED_TRACE(lines525 ? "525 lines" : "625 lines");
    const QString path = Dv_File("clip.dv", lines525, 3);
    cls_VideoFile_handler v;
    ASSERT_TRUE(v.Open_File(path));
    EXPECT_EQ(v.Width(), 720);
    EXPECT_EQ(v.Height(), lines525 ? 480 : 576);
    // 1001/30000 s is about 33.37 ms, truncated to 33, and half of that gives 16 per field. A
    // 625-line frame gives 40 and 20.
    EXPECT_EQ(v.Frame_mill(), lines525 ? 33 : 40);
    EXPECT_EQ(v.Field_mill(), lines525 ? 16 : 20);
    EXPECT_EQ(v.Frame_Rate(), lines525 ? 30 : 25);
    EXPECT_EQ(v.NTSC(), lines525);
    EXPECT_EQ(v.num_Frames(), 3);
    // Each frame holds two fields, so 3 frames give 6.
    EXPECT_EQ(v.Num_fields(), 6);
    EXPECT_EQ(v.Clip_length(), 3 * v.Frame_mill());
    // The play loop paces a raw DV clip by its frame duration.
    EXPECT_EQ(v.mill_per_Frame(), lines525 ? 33 : 40);
    // A 525-line DV frame is 120000 bytes and a 625-line frame 144000, so frame n sits at (n - 1)
    // * bytes.
    const qsizetype bytes = lines525 ? 120000 : 144000;
    const QByteArray file = Read(path);
    // Frame numbers outside the file read its first or last frame.
    for (auto [asked, got] : {std::pair{2, 2}, {3, 3}, {99, 3}, {0, 1}, {-5, 1}}) {
      v.Read_Frame(asked, 1);
      EXPECT_EQ(v.Frame_in_store(), got) << asked;
      // For 99 the store must match the third frame, bytes 288000 to 432000 of a 625-line file.
      EXPECT_EQ(Store(v, bytes), file.mid((got - 1) * bytes, bytes)) << asked;
    }
    const QStringList lines = v.Timecode_string().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 10);
    // The timecode text begins with a line break, so the first split line is empty.
    EXPECT_TRUE(lines[0].isEmpty());
    EXPECT_TRUE(lines[2].startsWith("Timecode: "));
    EXPECT_TRUE(lines[9].startsWith("Zoom = "));
    v.Close_File();
    EXPECT_EQ(v.mill_per_Frame(), 0);  // no file, no pace
  }
}

TEST_F(OpenFileTest, DvFileThatStartsWithZerosOpensAs625Lines) {
  // Zero bytes open with 625-line geometry, and 288000 bytes give two 144000-byte frames.
  QByteArray bytes(2 * 144000, '\0');
  Write(Path("zero.dv"), bytes);
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(Path("zero.dv")));
  EXPECT_EQ(v.Height(), 576);
  EXPECT_EQ(v.num_Frames(), 2);
}

TEST_F(OpenFileTest, QdxFramesLieStreamAfterStream) {
  const QByteArray file = Qdx_File(Qdx_Document(2, 3), 2, 3);
  // The first frame starts at 100005, just after the six bytes of "hdrend" at 99999. Six frames of
  // 144000 bring the size to 964005.
  ASSERT_EQ(file.size(), 964005);
  for (const char* name : {"a.qd1", "b.qd2", "c.QD1"}) {
    for (bool memory : {false, true}) {
      SCOPED_TRACE(
          QStringLiteral("%1 %2").arg(name).arg(memory ? "in memory" : "from file").toStdString());
      Write(Path(name), file);
      cls_VideoFile_handler v;
      int loads = 0;
      // EndPreread is counted; only the in-memory run is expected to load once during opening.
      QObject::connect(&v, &cls_VideoFile_handler::EndPreread, [&] { ++loads; });
      // The memory choice is set before Open_File, since loading is checked as part of opening.
      v.Read_to_Memory(memory);
      ASSERT_TRUE(v.Open_File(Path(name)));
      EXPECT_EQ(loads, memory ? 1 : 0);
      EXPECT_EQ(v.num_Frames(), 3);
      EXPECT_EQ(v.Num_Video_streams(), 2);
      // Three frame times of two streams give six frames in all.
      EXPECT_EQ(v.num_Calculated_frames(), 6);
      EXPECT_FALSE(v.NTSC());
      EXPECT_EQ(v.Width(), 720);
      v.Read_Frame(3, 2);
      // Frame time 3, stream 2 is the sixth frame: 100005 + 5 * 144000 = 820005.
      EXPECT_EQ(Store(v, 144000), file.mid(820005, 144000));
      EXPECT_EQ(Store(v, 144000), Marked_Frame(3, 2));
      v.Read_Frame(1, 1);
      EXPECT_EQ(Store(v, 144000), Marked_Frame(1, 1));
    }
  }
}

TEST_F(OpenFileTest, SdvReadsTheWholeFrameTimeWhateverTheStream) {
  // model=true writes -1 at offset 36, which the handler reports through Has_Model.
  Write(Path("a.sdv"), Sdv_File(2, 3, 0, true));
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(Path("a.sdv")));
  EXPECT_EQ(v.num_Frames(), 3);
  EXPECT_EQ(v.Num_Video_streams(), 2);
  EXPECT_TRUE(v.Has_Model());
  for (int16_t s : {1, 2}) {
    v.Read_Frame(2, s);
    // Either stream number gives both streams' frames of that time, 288000 bytes back to back.
    EXPECT_EQ(Store(v, 288000), Marked_Frame(2, 1) + Marked_Frame(2, 2)) << s;
  }
}

TEST_F(OpenFileTest, AbsurdLengthFieldsAreRefused) {
  const QByteArray doc = Qdx_Document(1, 2);
  const QByteArray qdx = Qdx_File(doc, 1, 2);
  struct Case {
    const char* name;
    QByteArray bytes;
    QString said;  // part of the message
  };
  // Takes the array by value and returns the changed copy. `wide` picks a 32-bit or a 16-bit
  // field.
  auto patched = [](QByteArray b, qsizetype at, int32_t v, bool wide = true) {
    if (wide)
      Put32(b, at, v);
    else
      Put16(b, at, static_cast<int16_t>(v));
    return b;
  };
  // A small QD4 keeps the patched field the only absurd value in the file.
  const QByteArray qd4 = Qd4_File({.width = 16, .height = 8, .frames = 2});
  const Case cases[] = {
      {"xml-negative.qd1", patched(qdx, 12, -1), "document of -1 bytes"},
      {"xml-huge.qd1", patched(qdx, 12, 0x7FFFFFFF), "document of 2147483647 bytes"},
      {"xml-past-end.qd1", patched(qdx, 12, static_cast<int32_t>(qdx.size())), "document of"},
      {"first-frame-past-end.qd1", patched(qdx, 4, 0x7FFFFFFF), "first frame at byte 2147483647"},
      {"first-frame-negative.qd1", patched(qdx, 4, -100005), "first frame at byte -100005"},
      {"first-frame-in-document.qd1", patched(qdx, 4, 30), "first frame at byte 30"},
      {"six-streams.qd1", Qdx_File(Qdx_Document(6, 1), 1, 1), "gives 6 streams"},
      {"no-document.qd2", Qdx_File("this is no XML <", 1, 1), "Open error!"},
      {"sdv-past-end.sdv", patched(Sdv_File(1, 1), 4, 0x7FFFFFFF),
       "first frame at byte 2147483647"},
      {"sdv-streams.sdv", patched(Sdv_File(1, 1), 28, 0x7FFFFFFF), "gives 2147483647 streams"},
      {"sdv-no-streams.sdv", patched(Sdv_File(1, 1), 28, 0), "gives 0 streams"},
      {"sdv-frames.sdv", patched(Sdv_File(1, 1), 32, -1), "gives -1 frames"},
      {"frame-bytes.qd4", patched(qd4, 34, 0x7FFFFFFF), "frames of 2147483647 bytes"},
      {"frame-bytes-negative.qd4", patched(qd4, 34, -1), "frames of -1 bytes"},
      {"picture.qd4", patched(patched(qd4, 26, 30000, false), 28, 30000, false),
       "picture of 30000 x 30000"},
      {"header.qd4", patched(qd4, 0, -1, false), "first frame at byte -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(Path(QString::fromLatin1(c.name)), c.bytes);
    dialogs_.messages.clear();
    cls_VideoFile_handler v;
    EXPECT_FALSE(v.Open_File(Path(QString::fromLatin1(c.name))));
    EXPECT_FALSE(v.File_open());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    // Each refusal yields exactly one message, "File: <path> Open error!" plus a line naming the
    // bad value.
    EXPECT_TRUE(dialogs_.Last().startsWith(QStringLiteral("File: ") +
                                           Path(QString::fromLatin1(c.name)) +
                                           QStringLiteral(" Open error! \r\n")))
        << qPrintable(dialogs_.Last());
    EXPECT_TRUE(dialogs_.Last().contains(c.said)) << qPrintable(dialogs_.Last());
  }
  // A header that names no stream opens nothing, without a message.
  Write(Path("no-streams.qd1"), Qdx_File(Qdx_Document(0, 1), 1, 1));
  dialogs_.messages.clear();
  cls_VideoFile_handler v;
  EXPECT_FALSE(v.Open_File(Path("no-streams.qd1")));
  EXPECT_FALSE(v.File_open());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(OpenFileTest, ReadOnlyFileOpensAndRefusesWrites) {
  const QString path = Path("ro.qd1");
  Write(path, Qdx_File(Qdx_Document(1, 2), 1, 2));
  // With read-only permissions the handler must detect it; root-like rights that still allow
  // writing skip the test.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  if (::access(path.toLocal8Bit().constData(), W_OK) == 0)
    GTEST_SKIP() << "running with rights that ignore file permissions";
  const QByteArray before = Read(path);
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(path));
  EXPECT_TRUE(v.Read_only());
  v.Read_Frame(2, 1);
  EXPECT_EQ(Store(v, 144000), Marked_Frame(2, 1));
  v.Event_name(QStringLiteral("changed"));
  v.Write_XML_Header();
  // Writing the header is refused with a message, and the file's bytes are unchanged.
  EXPECT_TRUE(dialogs_.Last().startsWith("File is Read Only!"));
  EXPECT_EQ(Read(path), before);
}

TEST_F(OpenFileTest, RenameTakesAPlainNameInTheSameFolder) {
  Write(Path("a.qd1"), Qdx_File(Qdx_Document(1, 2), 1, 2));
  Write(Path("taken.qd1"), "x");
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(Path("a.qd1")));
  // Parent references, subfolders with either separator, ".." and an empty name are all refused.
  for (const char* bad : {"../b.qd1", "sub/b.qd1", "sub\\b.qd1", "..", ""}) {
    dialogs_.messages.clear();
    EXPECT_FALSE(v.rename_file(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(dialogs_.Last().startsWith("Invalid new file name!")) << bad;
  }
  // An existing target is refused and left intact, and the file stays open under its old name.
  EXPECT_FALSE(v.rename_file(QStringLiteral("taken.qd1")));
  EXPECT_EQ(dialogs_.Last(), "New file already exists!");
  EXPECT_EQ(Read(Path("taken.qd1")), "x");
  EXPECT_TRUE(v.File_open());
  EXPECT_TRUE(QFile::exists(Path("a.qd1")));

  // After a rename the handler holds the new path and the file stays open with its frames.
  EXPECT_TRUE(v.rename_file(QStringLiteral("b.qd1")));
  EXPECT_FALSE(QFile::exists(Path("a.qd1")));
  EXPECT_EQ(v.File_name(), Path("b.qd1"));
  EXPECT_TRUE(v.File_open());
  EXPECT_EQ(v.num_Frames(), 2);
}

TEST_F(OpenFileTest, ReadAheadReportsItsProgress) {
  // 2.5 MiB read in 1 MiB steps gives reports at 40 and 80 percent, then 100, then a final -1.
  Write(Path("big.dv"), QByteArray(5 * 1048576 / 2, '\1'));
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(Path("big.dv")));
  std::vector<int> seen;
  QObject::connect(&v, &cls_VideoFile_handler::Prereadpct,
                   [&](int16_t& percent) { seen.push_back(percent); });
  v.Preread_File();
  EXPECT_EQ(seen, (std::vector<int>{40, 80, 100, -1}));
}
