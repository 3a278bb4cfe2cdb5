// Drawing frames and fields of DV-based files: frames made by libavcodec's DV
// encoder come back as their source pictures, upright, turned and mirrored;
// fields are line-doubled; overlays blend; a frame that cannot be read or
// decoded shows the corrupted-frame picture.
#include <algorithm>
#include <cmath>

#include "core/vb.h"
#include "imaging/dib_section.h"
#include "older_files.h"
#include "riff_files.h"
#include "support/qd3_read_fixture.h"
#include "videofile/cls_avi_info.h"

using namespace olderfiles;
using qd3read::Grey;

namespace {

// A white square in the top-left corner on a smooth grey slope.
uint8_t Luma(int x, int y) {
  if (x < 64 && y < 64) return 235;
  return static_cast<uint8_t>(60 + x / 8 + y / 16);
}

// The grey a luma value decodes to (video range, neutral colour).
int Grey_Of(int luma) {
  return std::clamp(static_cast<int>(std::lround((luma - 16) * 255.0 / 219.0)), 0, 255);
}

// Points away from the square's edges, where DV's error is small.
const std::pair<int, int> kPoints[] = {{20, 20},  {40, 30},   {100, 100}, {300, 50},  {600, 120},
                                       {50, 400}, {360, 288}, {700, 560}, {200, 500}, {650, 300}};

constexpr int kTolerance = 10;

bool Is_Corrupted_Picture(const kv::DeviceContext* dc) {
  // Blue all over, the red text on white in its middle.
  return dc->GetPixel(2, 2) == 0xFF0000u &&
         dc->GetPixel(dc->Width() - 3, dc->Height() - 3) == 0xFF0000u;
}

}  // namespace

class OlderDrawTest : public qd3read::ReadTest {
 protected:
  QString Dv_File(const QString& name, const std::vector<QByteArray>& frames) {
    QByteArray bytes;
    for (const QByteArray& f : frames) bytes += f;
    Write(Path(name), bytes);
    return Path(name);
  }
  static cDIBSection& Box(cDIBSection& box, int w, int h) {
    box.Create(w, h);
    box.Fill_with_RGB(255);  // red: nothing drawn yet
    return box;
  }
};

TEST_F(OlderDrawTest, DecodedFrameIsItsSourceUprightTurnedAndMirrored) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(Dv_File("p.dv", {Dv_Frame_Of(false, Luma), Dv_Frame(false, 128)})));
  cDIBSection box, turned, mirrored;
  v.Draw_Frame(1, *Box(box, 720, 576).hDC());
  v.Draw_Frame(1, *Box(turned, 576, 720).hDC(), false, 1, nullptr, true);
  v.Draw_Frame(1, *Box(mirrored, 720, 576).hDC(), true);
  for (const auto& [x, y] : kPoints) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    const int want = Grey_Of(Luma(x, y));
    EXPECT_NEAR(Grey(box.hDC(), x, y), want, kTolerance);
    // Turned clockwise: the top-left corner goes to the top right.
    EXPECT_NEAR(Grey(turned.hDC(), 575 - y, x), want, kTolerance);
    EXPECT_NEAR(Grey(mirrored.hDC(), 719 - x, y), want, kTolerance);
  }
  EXPECT_EQ(v.Field_To_Show(), 99);
  v.Draw_Frame(2, *box.hDC());
  EXPECT_NEAR(Grey(box.hDC(), 20, 20), Grey_Of(128), kTolerance);
  EXPECT_EQ(v.Effective_time(), 40);

  // 525-line frames are 480 lines high; a box of another size is stretched over.
  cls_VideoFile_handler ntsc;
  ASSERT_TRUE(ntsc.Open_File(Dv_File("n.dv", {Dv_Frame_Of(true, Luma)})));
  cDIBSection half;
  ntsc.Draw_Frame(1, *Box(half, 360, 240).hDC());
  for (const auto& [x, y] : kPoints) {
    if (y >= 480) continue;
    EXPECT_NEAR(Grey(half.hDC(), x / 2, y / 2), Grey_Of(Luma(x, y)), kTolerance) << x << "," << y;
  }
}

TEST_F(OlderDrawTest, FrameThatCannotBeDecodedOrReadShowsTheCorruptedPicture) {
  // A header that names no DV system, and a frame of zeros (the bytes a read
  // past the end of a file gives).
  QByteArray unknown_system(kv::older::kDvFrame625, '\0');
  unknown_system[0] = 0x1F;
  unknown_system[3] = static_cast<char>(0x80);
  unknown_system[80 * 5 + 48 + 3] = 0x1F;
  const QByteArray zeros(kv::older::kDvFrame625, '\0');
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(Dv_File("c.dv", {Dv_Frame_Of(false, Luma), unknown_system, zeros})));
  for (int frame : {2, 3}) {
    SCOPED_TRACE(frame);
    cDIBSection box;
    v.Draw_Frame(1, *Box(box, 720, 576).hDC());
    ASSERT_FALSE(Is_Corrupted_Picture(box.hDC()));
    v.Draw_Frame(frame, *box.hDC());
    EXPECT_TRUE(Is_Corrupted_Picture(box.hDC())) << "the frame before it is shown";
  }

  // An AVI frame chunk the file no longer holds.
  const QString path = Path("cut.avi");
  const riff::DvAvi avi = riff::Dv_Avi({Dv_Frame_Of(false, Luma)});
  Write(path, avi.bytes);
  cls_VideoFile_handler a;
  a.File_name(path);
  a.Open_File_Clean();
  a.Parse_Chunks();
  ASSERT_TRUE(a.AVI_Info().ReadFile(path));
  ASSERT_TRUE(a.Get_AVI_indexes(path));
  cDIBSection abox;
  a.Draw_Frame(1, *Box(abox, 720, 576).hDC());
  EXPECT_NEAR(Grey(abox.hDC(), 20, 20), Grey_Of(235), kTolerance);
  ASSERT_TRUE(QFile::resize(path, avi.frame_chunks[0] + 1000));
  a.Draw_Frame(1, *abox.hDC());
  EXPECT_TRUE(Is_Corrupted_Picture(abox.hDC()));
}

TEST_F(OlderDrawTest, FieldsAreLineDoubledAndARepeatedFieldIsNotReadAgain) {
  // Even lines dark, odd lines light: each field is one grey.
  auto lines = [](int, int y) { return static_cast<uint8_t>(y % 2 == 0 ? 50 : 200); };
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(Dv_File("f.dv", {Dv_Frame(false, 128), Dv_Frame_Of(false, lines)})));
  cDIBSection box;
  v.Draw_Field(3, *Box(box, 720, 576).hDC(), false, 1);
  EXPECT_EQ(v.Field_To_Show(), 1);
  EXPECT_EQ(v.xCurrent(), 3);
  EXPECT_EQ(v.Frame_in_store(), 2);
  for (int y : {100, 101, 300, 301}) EXPECT_NEAR(Grey(box.hDC(), 200, y), Grey_Of(50), 24) << y;

  v.Read_Frame(1);
  Box(box, 720, 576);
  v.Draw_Field(3, *box.hDC(), false, 1);
  EXPECT_EQ(v.Frame_in_store(), 1) << "the field was read again";
  EXPECT_NEAR(Grey(box.hDC(), 200, 101), Grey_Of(50), 24);

  // Field 4, reversed, is the first field of frame 2 as well.
  v.Draw_Field(4, *box.hDC(), true, 1);
  EXPECT_EQ(v.Field_To_Show(), 1);
  v.Draw_Field(4, *box.hDC(), false, 1);
  EXPECT_EQ(v.Field_To_Show(), 1) << "the same field again is repainted as it was";
  v.Draw_Field(5, *box.hDC(), false, 1);
  v.Draw_Field(4, *box.hDC(), false, 1);
  EXPECT_EQ(v.Field_To_Show(), 2);
  for (int y : {100, 101, 300, 301}) EXPECT_NEAR(Grey(box.hDC(), 200, y), Grey_Of(200), 24) << y;
}

TEST_F(OlderDrawTest, TwoTurnedStreamsShareTheBoxSideBySide) {
  auto frame = [](int, int s) { return Dv_Frame(false, s == 1 ? 50 : 200); };
  const QString path = Path("two.qd1");
  Write(path, Qdx_File(Qdx_Document(2, 2), 2, 2, frame));
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(path));
  ASSERT_EQ(v.Num_Video_streams(), 2);
  cDIBSection box;
  Box(box, 576, 720);
  v.Draw_field_3(1, *box.hDC(), false, 2, true);
  EXPECT_EQ(box.hDC()->GetPixel(100, 360), 255u) << "the left half is stream 1's";
  EXPECT_NEAR(Grey(box.hDC(), 400, 360), Grey_Of(200), kTolerance);
  v.Draw_field_3(1, *box.hDC(), false, 1, true);
  EXPECT_NEAR(Grey(box.hDC(), 100, 360), Grey_Of(50), kTolerance);
  EXPECT_NEAR(Grey(box.hDC(), 400, 360), Grey_Of(200), kTolerance);

  v.Show_Single_Stream(-1);
  v.Draw_field_3(4, *box.hDC(), false, 2, false);
  EXPECT_NEAR(Grey(box.hDC(), 100, 360), Grey_Of(200), kTolerance);
  EXPECT_EQ(v.Field_To_Show(), 2);
  EXPECT_FLOAT_EQ(v.Player_Effective_Time(), 60);
}

TEST_F(OlderDrawTest, OverlayBlendsEachFrameIntoTheFirst) {
  struct Case {
    int16_t mode;
    int want;  // grey after frames 1 (luma 60) and 2 (luma 180)
  } cases[] = {
      {2, Grey_Of(180)},
      {3, Grey_Of(60)},
      {4, (Grey_Of(60) + Grey_Of(180) + 1) / 2},
  };
  const QString path = Dv_File("o.dv", {Dv_Frame(false, 60), Dv_Frame(false, 180)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    cls_VideoFile_handler v;
    ASSERT_TRUE(v.Open_File(path));
    v.Overlay(c.mode);
    v.Blend_faktor(50);
    cDIBSection box;
    v.Draw_Frame(1, *Box(box, 720, 576).hDC());
    EXPECT_NEAR(Grey(box.hDC(), 300, 300), Grey_Of(60), kTolerance);
    v.Draw_Frame(2, *box.hDC());
    EXPECT_NEAR(Grey(box.hDC(), 300, 300), c.want, kTolerance);
  }
}

TEST_F(OlderDrawTest, BenchmarkStepsDecodeTheirOwnTestFrame) {
  cls_VideoFile_handler v;
  v.Benchmark_Decomp_Once();
  const cDIBSection* frame = v.Frame_Picture();
  ASSERT_EQ(frame->Width(), 720);
  ASSERT_EQ(frame->Height(), 576);
  EXPECT_FALSE(Is_Corrupted_Picture(frame->hDC()));
  EXPECT_NE(frame->hDC()->GetPixel(10, 10), frame->hDC()->GetPixel(60, 10));
  v.Benchmark_Deint_Once();
  v.Benchmark_Rotate_Once();
  EXPECT_EQ(v.Rotated_Picture()->Width(), 576);

  EXPECT_THROW(v.benchmark_getfile(), vb::Error) << "no file open";
  ASSERT_TRUE(v.Open_File(Dv_File("b.dv", {Dv_Frame(false, 60)})));
  dialogs_.messages.clear();
  v.benchmark_getfile();
  EXPECT_TRUE(dialogs_.Last().startsWith("Get time = ")) << qPrintable(dialogs_.Last());
}
