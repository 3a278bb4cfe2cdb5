// Trace records in DV frames: written at byte 48008 of the frame only when
// allowed, put back without touching anything else of the file, and read
// into the table of the first fifty frames.
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "older_files.h"
#include "support/qd3_read_fixture.h"

using namespace olderfiles;

namespace {

constexpr int kPlace = 48008;

// A trace record with one point set: channel c, field f.
QByteArray Record(int c, int f, int16_t x, int16_t y) {
  QByteArray r(88, '\0');
  r.replace(0, 4, "QDTD");
  Put16(r, 4, 87);
  Put16(r, 8 + 4 * (c - 1) + 2 * (f - 1), x);
  Put16(r, 48 + 4 * (c - 1) + 2 * (f - 1), y);
  return r;
}

int16_t Get16(const QByteArray& b, qsizetype at) {
  return kv::qd3::GetI16(reinterpret_cast<const uint8_t*>(b.constData()) + at);
}

qsizetype Frame_Offset(int n, int s = 1, int streams = 1) {
  return kv::older::kQdxFirstFrame +
         static_cast<qsizetype>(kv::older::kDvFrame625) * ((s - 1) + streams * (n - 1));
}

}  // namespace

class TraceRecordTest : public qd3read::ReadTest {
 protected:
  QString Qd1(const QString& name, int frames,
              const std::function<QByteArray(int, int)>& frame = Marked_Frame, int streams = 1) {
    Write(Path(name),
          Qdx_File(Qdx_Document(static_cast<int16_t>(streams), frames), streams, frames, frame));
    return Path(name);
  }
  // Shows field `field`, which reads its frame and makes it the current one.
  static void Show_Field(cls_VideoFile_handler& v, int field) {
    cDIBSection box;
    box.Create(72, 58);
    v.Draw_Field(field, *box.hDC(), false, 1);
  }
};

TEST_F(TraceRecordTest, PointIsWrittenIntoTheFrameOnlyWhenAllowed) {
  const QString path = Qd1("t.qd1", 3);
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(path));
  Show_Field(v, 4);  // frame 2, field 2
  ASSERT_EQ(v.Field_To_Show(), 2);
  const QByteArray before = Read(path);
  EXPECT_THROW(v.Update_Trace_Data(3, 100, 200), vb::Error);
  EXPECT_THROW(v.Clear_Trace_Data(), vb::Error);
  EXPECT_THROW(v.Clear_all_Traces(), vb::Error);
  EXPECT_EQ(Read(path), before) << "a refused write changed the file";

  v.Allow_Trace_Writes(true);
  v.Update_Trace_Data(3, 100, 200);
  const QByteArray after = Read(path);
  const qsizetype at = Frame_Offset(2) + kPlace;
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.mid(at, 4), "QDTD");
  EXPECT_EQ(Get16(after, at + 4), 87);
  EXPECT_EQ(Get16(after, at + 18), 100);
  EXPECT_EQ(Get16(after, at + 58), 200);
  EXPECT_EQ(after.mid(at, 88), Record(3, 2, 100, 200));
  EXPECT_EQ(after.left(at), before.left(at));
  EXPECT_EQ(after.mid(at + 88), before.mid(at + 88));
  EXPECT_EQ(v.Trace_X(3), 100);
  EXPECT_EQ(v.Trace_Y(3), 200);
  EXPECT_THROW(v.Update_Trace_Data(11, 1, 1), vb::Error);
  EXPECT_THROW(v.Trace_X(0), vb::Error);

  // A heat file holds no DV frames: nothing is written.
  const QString heat = Write_Heat("heat.qd3", {.interlaced = true});
  cls_VideoFile_handler q;
  q.File_name(heat);
  q.Open_RGB_File();
  cDIBSection box;
  box.Create(48, 64);
  q.Draw_RGB_Field(2, *box.hDC());
  q.Allow_Trace_Writes(true);
  const QByteArray heat_before = Read(heat);
  q.Update_Trace_Data(3, 100, 200);
  q.Rewrite_DV_frame();
  EXPECT_EQ(Read(heat), heat_before);
}

TEST_F(TraceRecordTest, ClearingPutsBackTheFrameAloneAndKeepsTheFileLength) {
  // The last frame of stream 2: the frame store also holds bytes past the
  // end of the file, which must not be written.
  const QString path = Qd1("two.qd2", 2, Marked_Frame, 2);
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(path));
  const QByteArray before = Read(path);
  v.Read_Frame(2, 2);
  v.Allow_Trace_Writes(true);
  v.Clear_Trace_Data();
  const QByteArray after = Read(path);
  ASSERT_EQ(after.size(), before.size());
  const qsizetype at = Frame_Offset(2, 2, 2) + kPlace;
  EXPECT_EQ(after.mid(at, 88), QByteArray(88, '\0'));
  EXPECT_EQ(after.left(at), before.left(at));
  EXPECT_EQ(after.mid(at + 88), before.mid(at + 88));
}

TEST_F(TraceRecordTest, TableHoldsTheRecordsOfTheFirstFiftyFrames) {
  auto frame = [](int n, int s) {
    QByteArray f = Marked_Frame(n, s);
    if (n == 3) f.replace(kPlace, 88, Record(2, 1, 7, 8));
    if (n == 4) f.replace(kPlace, 88, QByteArray(88, '\xAB'));  // picture data, no record
    if (n == 50) f.replace(kPlace, 88, Record(1, 2, 500, 600));
    if (n == 51 || n == 200) f.replace(kPlace, 88, Record(1, 1, 510, 610));
    return f;
  };
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(Qd1("long.qd1", 200, frame)));
  v.Read_Trace_Array();
  struct Case {
    int16_t channel;
    int32_t field;
    int16_t x, y;
  } cases[] = {
      {2, 5, 7, 8},        // frame 3, field 1
      {2, 6, 0, 0},        // frame 3, field 2
      {1, 7, 0, 0},        // frame 4 holds no record
      {1, 100, 500, 600},  // frame 50, field 2
      {1, 101, 0, 0},      // frame 51 is not read
      {1, 399, 0, 0},      // frame 200
  };
  for (const Case& c : cases) {
    int16_t x = -1, y = -1;
    v.Trace_Array_Coords(c.channel, c.field, x, y);
    EXPECT_EQ(x, c.x) << c.field;
    EXPECT_EQ(y, c.y) << c.field;
  }
  int16_t x = 0, y = 0;
  EXPECT_THROW(v.Trace_Array_Coords(1, 401, x, y), vb::Error);
  EXPECT_THROW(v.Trace_Array_Coords(11, 5, x, y), vb::Error);

  // Reading a frame makes its record the current one.
  Show_Field(v, 100);
  EXPECT_EQ(v.Trace_X(1), 500);
  EXPECT_EQ(v.Trace_Y(1), 600);

  // A file shorter than the table's fifty frames is read to its end.
  cls_VideoFile_handler s;
  ASSERT_TRUE(s.Open_File(Qd1("short.qd1", 4, frame)));
  s.Read_Trace_Array();
  s.Trace_Array_Coords(2, 5, x, y);
  EXPECT_EQ(x, 7);
  EXPECT_THROW(s.Trace_Array_Coords(2, 9, x, y), vb::Error);
}
