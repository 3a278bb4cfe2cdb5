// Drawing frames and fields of DV-based files: frames made by libavcodec's DV
// encoder come back as their source pictures, upright, turned and mirrored;
// fields are line-doubled; overlays blend; a frame that cannot be read or
// decoded shows the corrupted-frame picture.
#include <algorithm>
#include <cmath>

#include "core/vb.h"
#include "imaging/dib_section.h"
#include "imaging/image_ops.h"
#include "older_files.h"
#include "riff_files.h"
#include "support/qd3_read_fixture.h"
#include "videofile/cls_avi_info.h"
#include "videofile/dv_decoder.h"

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

  // AVI frames through the index, each its own picture; then a frame chunk
  // the file no longer holds.
  const QString path = Path("cut.avi");
  const riff::DvAvi avi = riff::Dv_Avi({Dv_Frame_Of(false, Luma), Dv_Frame(false, 128)});
  Write(path, avi.bytes);
  cls_VideoFile_handler a;
  a.File_name(path);
  a.Open_File_Clean();
  a.Parse_Chunks();
  ASSERT_TRUE(a.AVI_Info().ReadFile(path));
  ASSERT_TRUE(a.Get_AVI_indexes(path));
  cDIBSection abox;
  a.Draw_Frame(2, *Box(abox, 720, 576).hDC());
  EXPECT_NEAR(Grey(abox.hDC(), 20, 20), Grey_Of(128), kTolerance);
  a.Draw_Frame(1, *abox.hDC());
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

// The drawing road decodes each frame where it was read and may split it over
// threads; its pictures are exactly those of a plain one-thread decode of a
// copy of the same bytes, upright, turned, mirrored and as fields.
TEST_F(OlderDrawTest, DrawnPicturesEqualAPlainDecodeOfTheSameBytes) {
  cDIBSection colours;
  colours.Create(720, 576);
  const auto bits = colours.Bits();
  const int stride = colours.BytesPerScanLine();
  for (int y = 0; y < 576; ++y)
    for (int x = 0; x < 720; ++x) {
      uint8_t* p = bits.data() + static_cast<ptrdiff_t>(y) * stride + 3 * x;
      p[0] = static_cast<uint8_t>(x / 3);
      p[1] = static_cast<uint8_t>((x + y) / 5);
      p[2] = static_cast<uint8_t>(y % 256);
    }
  const std::vector<uint8_t> coloured = kv::DvDecoder::Encode(colours);
  ASSERT_FALSE(coloured.empty());
  const std::vector<QByteArray> frames = {QByteArray(reinterpret_cast<const char*>(coloured.data()),
                                                     static_cast<qsizetype>(coloured.size())),
                                          Dv_Frame_Of(false, Luma),
                                          Dv_Frame_Of(false, [](int x, int y) {
                                            return static_cast<uint8_t>(16 + (x * 7 + y * 3) % 220);
                                          })};
  cls_VideoFile_handler v;
  ASSERT_TRUE(v.Open_File(Dv_File("same.dv", frames)));

  auto same = [](const cDIBSection& drawn, const cDIBSection& want, auto where) {
    int wrong = 0;
    for (int y = 0; y < want.Height(); ++y)
      for (int x = 0; x < want.Width(); ++x) {
        const auto [dx, dy] = where(x, y);
        if (drawn.hDC()->GetPixel(dx, dy) != want.hDC()->GetPixel(x, y)) ++wrong;
      }
    return wrong;
  };
  auto upright = [](int x, int y) { return std::pair{x, y}; };
  for (int frame : {3, 1, 2, 1}) {
    SCOPED_TRACE(frame);
    const QByteArray& bytes = frames[static_cast<size_t>(frame - 1)];
    kv::DvDecoder plain;
    cDIBSection want;
    ASSERT_TRUE(plain.Decode(
        {reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())},
        want));

    cDIBSection box, turned, mirrored;
    v.Draw_Frame(frame, *Box(box, 720, 576).hDC());
    EXPECT_EQ(same(box, want, upright), 0);
    v.Draw_Frame(frame, *Box(turned, 576, 720).hDC(), false, 1, nullptr, true);
    EXPECT_EQ(same(turned, want, [](int x, int y) { return std::pair{575 - y, x}; }), 0);
    v.Draw_Frame(frame, *Box(mirrored, 720, 576).hDC(), true);
    EXPECT_EQ(same(mirrored, want, [](int x, int y) { return std::pair{719 - x, y}; }), 0);

    for (int parity : {1, 2}) {
      SCOPED_TRACE(parity);
      cDIBSection field, drawn;
      field.Create(720, 576);
      ASSERT_TRUE(image_ops::deinterlaceFrame2(want.Bits(), field.Bits(), 720, 576, parity));
      v.Draw_field_3(2 * frame - 2 + parity, *Box(drawn, 720, 576).hDC(), false, 1, false);
      EXPECT_EQ(same(drawn, field, upright), 0);
    }
  }
}

TEST(DvDecoderTest, ThreadsAndDecodingInPlaceGiveThePlainPicture) {
  const QByteArray frame = olderfiles::Dv_Frame_Of(false, Luma);
  kv::Dv_Frame_Bytes store;
  store.assign(static_cast<size_t>(frame.size()), 0);
  std::copy(frame.begin(), frame.end(), store.begin());
  ASSERT_TRUE(store.Padded(store));
  EXPECT_FALSE(store.Padded(std::span<const uint8_t>(store).first(store.size() - 1)));

  kv::DvDecoder plain, threaded;
  threaded.Threads(2);
  cDIBSection want, got;
  ASSERT_TRUE(plain.Decode(store, want));
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(threaded.Decode(store, true));
    got.Create(720, 576);
    ASSERT_TRUE(
        threaded.Put_Rows(got.Bits().data() + static_cast<ptrdiff_t>(575) * got.BytesPerScanLine(),
                          -got.BytesPerScanLine()));
    EXPECT_TRUE(std::ranges::equal(got.Bits(), want.Bits()));
    threaded.Threads(1);  // opened afresh on one thread, the same picture
  }
}
