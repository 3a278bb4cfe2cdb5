// Buffered appends: frames from the capture engine's RAM buffer are encoded
// here under the record's room, lowering the quality until they fit.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "qd3_test_support.h"
#include "videofile/jpeg_room.h"

using namespace qd3test;

namespace {

// The frame size used by the fixture's frame buffer and by JpegSize.
constexpr int32_t kW = 640, kH = 480;

// The size our own encoder gives buffered frame n at quality q.
int32_t JpegSize(const TestFrameBuffer& frames, int32_t n, int16_t q) {
  // Copies buffered frame n into a fresh DIB and encodes it into a 1,000,000-byte buffer; size
  // goes in as the buffer's room and comes out as the encoded length.
  cDIBSection dib;
  dib.Create(kW, kH);
  std::memcpy(dib.DIBSectionBitsPtr(), frames.Pixels(n), static_cast<size_t>(dib.SizeImage()));
  std::vector<uint8_t> out(1000000);
  int32_t size = static_cast<int32_t>(out.size());
  mIntelJPEGLibrary codec;
  codec.Save_JPG_To_Memory(dib, out.data(), size, q);
  return size;
}

class BufferedAppend : public HeatFileTest {
 protected:
  // The handler reads buffered frames through this global, so it must point at this fixture's
  // frames; TearDown clears it so no later test reads a destroyed buffer.
  void SetUp() override { g_Frame_Buffers = &frames_; }
  void TearDown() override { g_Frame_Buffers = nullptr; }
  TestFrameBuffer frames_{kW, kH};
};

}  // namespace

TEST_F(BufferedAppend, CapacityComesFromTheLargestSampleFrame) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.qd3", kW, kH));
  // Picks of five frames are 4, 2 and 2: frame 4 is the largest of them,
  // frame 5 (not picked) is larger still and must not count.
  for (int noise : {0, 4, 0, 16, 60}) frames_.Add(noise, frames_.Count() + 1);
  const int32_t expected = kv::qd3::Rounded_Capacity(JpegSize(frames_, 4, 80));
  ASSERT_LT(expected, kv::qd3::Rounded_Capacity(JpegSize(frames_, 5, 80)));

  // The handler returns the rounded capacity, keeps it for Rounded_Compressed_Size, and writes it
  // to the header as RGB_Image_size.
  EXPECT_EQ(v.Calculate_Compressed_Size(frames_), expected);
  EXPECT_EQ(v.Rounded_Compressed_Size(), expected);
  EXPECT_NE(v.File_num(), 0);  // the header write leaves it open
  v.Close_File();
  EXPECT_EQ(StoredHeader(Path("heat.qd3"))->RGB_Image_size(), expected);
}

TEST_F(BufferedAppend, FramesAreLoweredInQualityUntilTheyFit) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.qd3", kW, kH));
  // Flat frames give the room; frame 1 only fits at a lower quality and
  // frame 4 does not fit at all.
  for (int noise : {24, 0, 0, 127}) frames_.Add(noise, frames_.Count() + 1);
  const int32_t c = v.Calculate_Compressed_Size(frames_);
  ASSERT_EQ(c, kv::qd3::Rounded_Capacity(JpegSize(frames_, 3, 80)));
  v.Close_File();

  int16_t want_q = 80;
  while (JpegSize(frames_, 1, want_q) > c) want_q = kv::qd3::Next_Lower_Quality(want_q);
  ASSERT_LT(want_q, 80) << "frame 1 must need a lower quality";
  ASSERT_GT(JpegSize(frames_, 4, 3), c) << "frame 4 must not fit at any quality";

  v.Clear_before_compressing_RGB_collection();
  EXPECT_TRUE(v.Append_RGB_Frame(1));
  EXPECT_TRUE(v.Append_RGB_Frame(2));
  EXPECT_TRUE(v.Append_RGB_Frame(3));
  EXPECT_FALSE(v.Append_RGB_Frame(4));  // refused, the loop ends
  EXPECT_EQ(v.Refused_Frames_num(), 1);
  EXPECT_EQ(v.Reduced_Quality_Count(), 1);
  EXPECT_EQ(v.Lowest_Quality(), want_q);
  v.Close_File();

  const QByteArray b = ReadAll(Path("heat.qd3"));
  // Each record is the room plus 56 bytes, and records start after the 32016-byte header, so
  // record k begins at 32016 + k·s. Within a record, offset 22 holds the quality, 30 the JPEG
  // size, and the JPEG starts at 52.
  const int32_t s = c + 56;
  ASSERT_EQ(b.size(), 32016 + 3 * s);
  EXPECT_EQ(I32(b, 32016 + 22), want_q);
  EXPECT_EQ(I32(b, 32016 + 30), JpegSize(frames_, 1, want_q));
  EXPECT_EQ(I32(b, 32016 + 14), 36000001);
  EXPECT_EQ(I32(b, 32016 + s + 22), 80);
  // FF D8 is the JPEG start-of-image marker.
  EXPECT_EQ(b.mid(32016 + s + 52, 2), QByteArray("\xFF\xD8", 2));
  auto h = StoredHeader(Path("heat.qd3"));
  EXPECT_EQ(h->G_Frames_no(), 3);
  EXPECT_EQ(h->Segments_no(), 1);
  EXPECT_EQ(h->RGB_Sample_Size(), s);
}

TEST_F(BufferedAppend, AppendingKeepsWhatOthersStoredInTheHeader) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.qd3", kW, kH));
  for (int i = 0; i < 3; ++i) frames_.Add(0, i + 1);
  v.Calculate_Compressed_Size(frames_);
  v.Close_File();

  // Another object stamps the start while this one holds an older document.
  cls_VideoFile_handler stamp;
  stamp.File_name(Path("heat.qd3"));
  stamp.XML_Header().XML_bytes(StoredHeader(Path("heat.qd3"))->XML_bytes());
  stamp.Start_local_mill(1, 43200000);
  stamp.Write_XML_Header();
  stamp.Close_File();

  for (int n = 1; n <= 3; ++n) ASSERT_TRUE(v.Append_RGB_Frame(n));
  v.Close_File();
  auto h = StoredHeader(Path("heat.qd3"));
  EXPECT_EQ(h->Start_local_mill(1), 43200000);
  EXPECT_EQ(h->G_Frames_no(), 3);
}

TEST_F(BufferedAppend, DamagedHeatIsNotAppendedTo) {
  cls_VideoFile_handler v;
  ASSERT_TRUE(NewHeat(v, "heat.qd3", kW, kH));
  frames_.Add(0, 1);
  v.Calculate_Compressed_Size(frames_);
  v.Close_File();
  QByteArray b = ReadAll(Path("heat.qd3"));
  // Overwrites the four bytes just before the first record at 32016, so the file no longer passes
  // the heat check.
  b.replace(32012, 4, "XXXX");
  WriteAll(Path("heat.qd3"), b);

  EXPECT_FALSE(v.Append_RGB_Frame(1));
  EXPECT_TRUE(LastReport().contains("is not a QD3 heat file"));
  // The refusal closes the file and leaves its bytes untouched.
  EXPECT_EQ(v.File_num(), 0);
  EXPECT_EQ(ReadAll(Path("heat.qd3")), b);
}

TEST_F(BufferedAppend, RecordHoldsTheJpegOfTheBufferedPixelsWhateverTheRoom) {
  struct Case {
    int32_t w, h;
    // Whether the computed room reaches the codec's worst-case size: it does for 32x32 and does
    // not for 640x480. In both cases each record must hold the same JPEG as a direct encode at
    // quality 80.
    bool room_above_worst_case;  // encoded straight into the record
  };
  for (const Case& c : {Case{32, 32, true}, Case{640, 480, false}}) {
    SCOPED_TRACE(c.w);
    TestFrameBuffer frames(c.w, c.h);
    g_Frame_Buffers = &frames;
    frames.Add(60, 1);
    frames.Add(30, 2);
    const QString name = QStringLiteral("heat%1.qd3").arg(c.w);
    cls_VideoFile_handler v;
    ASSERT_TRUE(NewHeat(v, name, c.w, c.h));
    const int32_t room = v.Calculate_Compressed_Size(frames);
    ASSERT_EQ(room >= mIntelJPEGLibrary::Worst_Case_Size(c.w, c.h), c.room_above_worst_case);
    // Frames are appended as 2 then 1, so record k holds frame 2 − k.
    ASSERT_TRUE(v.Append_RGB_Frame(2));
    ASSERT_TRUE(v.Append_RGB_Frame(1));
    v.Close_File();
    const QByteArray b = ReadAll(Path(name));
    const int32_t s = room + 56;
    for (int k = 0; k < 2; ++k) {
      const int n = 2 - k;
      cDIBSection dib;
      dib.Create(c.w, c.h);
      std::memcpy(dib.DIBSectionBitsPtr(), frames.Pixels(n), size_t(dib.SizeImage()));
      std::vector<uint8_t> out(2000000);
      int32_t size = int32_t(out.size());
      mIntelJPEGLibrary codec;
      codec.Save_JPG_To_Memory(dib, out.data(), size, 80);
      EXPECT_EQ(I32(b, 32016 + k * s + 30), size) << n;
      EXPECT_EQ(b.mid(32016 + k * s + 52, size),
                QByteArray(reinterpret_cast<const char*>(out.data()), size))
          << n;
    }
  }
  // Points the global back at the fixture's frames, because each loop's local buffer no longer
  // exists.
  g_Frame_Buffers = &frames_;
}
