// Frames decoded ahead on a second thread: taken only for the very JPEG the
// reader holds, never decoded into pixels the reader keeps, damaged records
// left to the reader; and a reader stepping quickly forward, back and in
// jumps with frames decoded ahead shows what a reader without them shows.
#include "videofile/decode_ahead.h"

#include <QImage>
#include <random>

#include "support/qd3_read_fixture.h"

using namespace qd3read;

namespace {

constexpr int32_t kRoom = 4000;

kvvf::Decode_Ahead::Heat Heat_Of(const QString& path, int frames) {
  kvvf::Decode_Ahead::Heat h;
  h.path = path;
  h.first_record = kv::qd3::kHeaderSize;
  h.record_size = kRoom + kv::qd3::kRecordOverhead;
  h.frames = frames;
  h.width = 48;
  h.height = 64;
  return h;
}

// Frame n's picture as Load_JPG_From_Memory decodes it.
QByteArray Decoded(int n) {
  cDIBSection pic;
  mIntelJPEGLibrary codec;
  const QByteArray j = Frame_Jpeg(n, 48, 64);
  codec.Load_JPG_From_Memory(pic, reinterpret_cast<const uint8_t*>(j.constData()),
                             static_cast<int32_t>(j.size()));
  return QByteArray(reinterpret_cast<const char*>(pic.DIBSectionBitsPtr()), pic.SizeImage());
}

QByteArray Pixels(const cDIBSection& pic) {
  return QByteArray(reinterpret_cast<const char*>(pic.DIBSectionBitsPtr()), pic.SizeImage());
}

const uint8_t* Bytes(const QByteArray& b) {
  return reinterpret_cast<const uint8_t*>(b.constData());
}

}  // namespace

class DecodeAheadTest : public ReadTest {
 protected:
  // An interlaced heat of `frames` frames opened by each reader.
  void Open_Interlaced(const char* name, int frames,
                       std::initializer_list<cls_VideoFile_handler*> readers) {
    kvheat::Heat plan = Read_Heat();
    plan.frames = frames;
    plan.interlaced = true;
    const QString path = Write_Heat(name, plan);
    for (cls_VideoFile_handler* v : readers) {
      v->File_name(path);
      v->Open_RGB_File();
      ASSERT_TRUE(v->File_open());
    }
  }
};

TEST_F(DecodeAheadTest, AFrameIsTakenOnlyForTheJpegItWasDecodedFrom) {
  const QString path = Write_Heat("h.qd3");
  kvvf::Decode_Ahead ahead(true);
  ahead.Use(Heat_Of(path, 5));
  ahead.Want({2, 3});
  ahead.Settle();
  cDIBSection picture;
  picture.Create(48, 64);
  const QByteArray two = Frame_Jpeg(2, 48, 64);
  // Frame 3's picture is not given for other bytes (a record written anew).
  EXPECT_FALSE(ahead.Take(3, Bytes(two), static_cast<int32_t>(two.size()), picture));
  EXPECT_FALSE(ahead.Take(4, Bytes(two), static_cast<int32_t>(two.size()), picture));
  EXPECT_EQ(ahead.Taken(), 0);
  EXPECT_EQ(Pixels(picture), QByteArray(picture.SizeImage(), '\0'));
  ASSERT_TRUE(ahead.Take(2, Bytes(two), static_cast<int32_t>(two.size()), picture));
  EXPECT_EQ(Pixels(picture), Decoded(2));
  EXPECT_EQ(ahead.Taken(), 1);
  // Taken once: the next ask decodes afresh.
  EXPECT_FALSE(ahead.Take(2, Bytes(two), static_cast<int32_t>(two.size()), picture));
}

TEST_F(DecodeAheadTest, PixelsTheReaderKeepsAreNeverDecodedInto) {
  const QString path = Write_Heat("h.qd3");
  kvvf::Decode_Ahead ahead(true);
  ahead.Use(Heat_Of(path, 5));
  cDIBSection picture;
  picture.Create(48, 64);
  picture.Fill_with_RGB(0x123456);
  const QByteArray kept = Pixels(picture);
  const uint8_t* old_bits = picture.DIBSectionBitsPtr();
  // The reader still makes a field from these pixels when they leave.
  ahead.Keep({old_bits, nullptr});
  const QByteArray one = Frame_Jpeg(1, 48, 64);
  ASSERT_TRUE(ahead.Decode_Into_Spare(1, Bytes(one), static_cast<int32_t>(one.size()), picture));
  EXPECT_EQ(Pixels(picture), Decoded(1));
  EXPECT_NE(picture.DIBSectionBitsPtr(), old_bits);
  for (int round = 0; round < 3; ++round) {
    ahead.Want({2, 3, 4, 5});
    ahead.Settle();
    ahead.Want({5, 4, 3, 2});
    ahead.Settle();
  }
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(old_bits), kept.size()), kept);
  // Bytes that are no JPEG of the size leave the picture as it was.
  const QByteArray other = Frame_Jpeg(1, 40, 64);
  EXPECT_FALSE(
      ahead.Decode_Into_Spare(1, Bytes(other), static_cast<int32_t>(other.size()), picture));
  EXPECT_FALSE(ahead.Decode_Into_Spare(1, Bytes(kept), 500, picture));
  EXPECT_EQ(Pixels(picture), Decoded(1));
}

TEST_F(DecodeAheadTest, DamagedRecordsAndFramesPastTheEndAreLeftToTheReader) {
  const QString path = Write_Heat("h.qd3");
  // Record 2's JPEG size passes its area; record 3's picture is cut short.
  QByteArray size(4, '\0');
  kv::qd3::PutI32(reinterpret_cast<uint8_t*>(size.data()), kRoom + 1);
  Patch(path, Record_Offset(2, kRoom) + 30, size);
  const QByteArray three = Frame_Jpeg(3, 48, 64);
  Patch(path, Record_Offset(3, kRoom) + kv::qd3::kAreaOffset + 200,
        QByteArray(three.size() - 200, '\0'));
  kvvf::Decode_Ahead ahead(true);
  ahead.Use(Heat_Of(path, 6));
  ahead.Want({2, 3, 6});
  ahead.Settle();
  cDIBSection picture;
  picture.Create(48, 64);
  const QByteArray record =
      Read(path).mid(Record_Offset(3, kRoom) + kv::qd3::kAreaOffset, three.size());
  EXPECT_FALSE(ahead.Take(2, Bytes(three), static_cast<int32_t>(three.size()), picture));
  EXPECT_FALSE(ahead.Take(3, Bytes(record), static_cast<int32_t>(record.size()), picture));
  EXPECT_FALSE(ahead.Take(6, Bytes(three), static_cast<int32_t>(three.size()), picture));
  EXPECT_EQ(ahead.Taken(), 0);
}

// Two readers of the same heat, one stepping with frames decoded ahead
// (without waiting for them), one without: every picture, every kept
// picture and every time stamp must be the same.
TEST_F(DecodeAheadTest, QuickStepsWithFramesDecodedAheadShowWhatAPlainReaderShows) {
  cls_VideoFile_handler plain, ahead;
  ASSERT_NO_FATAL_FAILURE(Open_Interlaced("walk.qd3", 40, {&plain, &ahead}));
  // Forward, back, jumps, and a random walk with runs both ways.
  std::vector<int> walk;
  for (int f = 1; f <= 30; ++f) walk.push_back(f);
  for (int f = 30; f >= 10; --f) walk.push_back(f);
  for (int f : {70, 3, 80, 79, 78, 77, 41, 42, 1, 2, 3, 4}) walk.push_back(f);
  std::mt19937 rng(5);
  int at = 40, way = 1;
  for (int i = 0; i < 400; ++i) {
    if (rng() % 9 == 0) way = -way;
    if (rng() % 23 == 0) at = 1 + int(rng() % 80);
    at = std::clamp(at + way, 0, 81);
    walk.push_back(at);
  }
  QImage a(45, 60, QImage::Format_BGR888), b(45, 60, QImage::Format_BGR888);
  a.fill(Qt::black);
  b.fill(Qt::black);
  kv::DeviceContext box_a(&a, false), box_b(&b, false);
  cDIBSection same_a, same_b;  // one to one
  same_a.Create(48, 64);
  same_b.Create(48, 64);
  int last = 0;
  for (size_t i = 0; i < walk.size(); ++i) {
    const int position = walk[i];
    const bool fields = (i / 37) % 3 != 2;  // now and then whole frames
    const bool stretched = i % 5 != 0;
    auto draw = [&](cls_VideoFile_handler& v, kv::DeviceContext& box) {
      if (fields && stretched) v.Draw_RGB_Field_Stretched(position, box, 48, 64);
      if (fields && !stretched) v.Draw_RGB_Field(position, box);
      if (!fields && stretched) v.Draw_RGB_frame_Stretched(position, box, 48, 64);
      if (!fields && !stretched) v.Draw_RGB_frame(position, box);
    };
    draw(plain, stretched ? box_a : *same_a.hDC());
    draw(ahead, stretched ? box_b : *same_b.hDC());
    const int frame = fields ? (position + 1) / 2 : position;
    const int way_now = position >= last ? 1 : -1;
    last = position;
    ahead.Decode_Next({frame + way_now, frame + 2 * way_now});
    ASSERT_EQ(a, b) << "step " << i << " position " << position;
    ASSERT_EQ(Pixels(same_a), Pixels(same_b)) << "step " << i;
    ASSERT_EQ(plain.QD3_Capture_mill(), ahead.QD3_Capture_mill()) << "step " << i;
    if (i % 50 == 0) {
      ASSERT_EQ(Pixels(*plain.Field_Picture()), Pixels(*ahead.Field_Picture())) << i;
      ASSERT_EQ(Pixels(*plain.Frame_Picture()), Pixels(*ahead.Frame_Picture())) << i;
    }
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

// A field left to be made from a frame's pixels while frames are then shown
// whole: the pixels move into a spare when the next frame is decoded, and
// every later decode must pass over them, also when the spares came into
// being only with that decode.
TEST_F(DecodeAheadTest, AFieldStillToBeMadeKeepsItsPixelsWhileFramesFollow) {
  cls_VideoFile_handler reader, reference;
  ASSERT_NO_FATAL_FAILURE(Open_Interlaced("kept.qd3", 12, {&reader, &reference}));
  QImage image(45, 60, QImage::Format_BGR888);
  kv::DeviceContext box(&image, false);
  for (int field : {3, 4}) {
    reader.Draw_RGB_Field_Stretched(field, box, 48, 64);
    for (int frame : {5, 6, 7, 9, 2}) reader.Draw_RGB_frame_Stretched(frame, box, 48, 64);
    reference.Draw_RGB_Field_Stretched(field, box, 48, 64);
    ASSERT_EQ(Pixels(*reader.Field_Picture()), Pixels(*reference.Field_Picture()))
        << "field " << field;
  }
}
