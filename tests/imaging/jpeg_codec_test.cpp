#include "imaging/jpeg_codec.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/event_log.h"
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "imaging/image_ops.h"
#include "imaging/jpeg_lines.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"
#include "support/yuv_frames.h"

namespace {

// A picture with a gradient and a distinct colour in each corner, so a
// picture turned upside down or mirrored is caught.
void Make_Test_Picture(cDIBSection& dib, int w, int h) {
  ASSERT_TRUE(dib.Create(w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      dib.hDC()->SetPixelV(x, y, kv::ColorRef((x * 255 / w) | (y * 255 / h) << 8 | 128 << 16));
  auto block = [&](int x0, int y0, kv::ColorRef c) {
    for (int y = y0; y < y0 + 8; ++y)
      for (int x = x0; x < x0 + 8; ++x) dib.hDC()->SetPixelV(x, y, c);
  };
  block(0, 0, 0x0000FF);          // red top left
  block(w - 8, 0, 0x00FF00);      // green top right
  block(0, h - 8, 0xFF0000);      // blue bottom left
  block(w - 8, h - 8, 0xFFFFFF);  // white bottom right
}

int Channel_Error(kv::ColorRef a, kv::ColorRef b) {
  int e = 0;
  for (int s = 0; s < 24; s += 8)
    e = std::max(e, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
  return e;
}

QByteArray Encode(mIntelJPEGLibrary& codec, const cDIBSection& dib, int quality = 90) {
  QByteArray buf(1 << 20, 0);
  int32_t size = buf.size();
  EXPECT_TRUE(codec.Save_JPG_To_Memory(dib, reinterpret_cast<uint8_t*>(buf.data()), size, quality));
  buf.resize(size);
  return buf;
}

}  // namespace

TEST(JpegCodec, RoundTripKeepsSizeAndOrientation) {
  mIntelJPEGLibrary codec;
  cDIBSection src, out;
  Make_Test_Picture(src, 37, 29);  // odd width: rows carry padding
  const QByteArray jpg = Encode(codec, src);
  ASSERT_GT(jpg.size(), 100);
  EXPECT_EQ(uint8_t(jpg[0]), 0xFF);
  EXPECT_EQ(uint8_t(jpg[1]), 0xD8);
  ASSERT_TRUE(codec.Load_JPG_From_Memory(out, reinterpret_cast<const uint8_t*>(jpg.constData()),
                                         jpg.size()));
  ASSERT_EQ(out.Width(), 37);
  ASSERT_EQ(out.Height(), 29);
  for (auto [x, y] : {std::pair{3, 3}, {33, 3}, {3, 25}, {33, 25}, {18, 14}})
    EXPECT_LE(Channel_Error(out.hDC()->GetPixel(x, y), src.hDC()->GetPixel(x, y)), 24)
        << x << "," << y;
}

TEST(JpegCodec, DecodingReusesATargetOfTheSameSize) {
  mIntelJPEGLibrary codec;
  cDIBSection src, out;
  Make_Test_Picture(src, 64, 48);
  const QByteArray jpg = Encode(codec, src);
  ASSERT_TRUE(out.Create(64, 48));
  const uint8_t* before = out.DIBSectionBitsPtr();
  ASSERT_TRUE(codec.Load_JPG_From_Memory(out, reinterpret_cast<const uint8_t*>(jpg.constData()),
                                         jpg.size()));
  EXPECT_EQ(out.DIBSectionBitsPtr(), before);
  EXPECT_LE(Channel_Error(out.hDC()->GetPixel(2, 2), 0x0000FF), 24);
}

TEST(JpegCodec, GreyJpegDecodesToThreeEqualChannels) {
  const int w = 21, h = 9;
  std::vector<uint8_t> grey(w * h);
  for (int i = 0; i < w * h; ++i) grey[i] = uint8_t(i * 7);
  tjhandle enc = tjInitCompress();
  unsigned char* jpg = nullptr;
  unsigned long size = 0;
  ASSERT_EQ(tjCompress2(enc, grey.data(), w, w, h, TJPF_GRAY, &jpg, &size, TJSAMP_GRAY, 90, 0), 0);
  mIntelJPEGLibrary codec;
  cDIBSection out;
  ASSERT_TRUE(codec.Load_JPG_From_Memory(out, jpg, int32_t(size)));
  tjFree(jpg);
  tjDestroy(enc);
  EXPECT_EQ(out.Width(), w);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = out.DIBSectionBitsPtr() + y * out.BytesPerScanLine();
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(row[3 * x], row[3 * x + 1]);
      EXPECT_EQ(row[3 * x], row[3 * x + 2]);
    }
  }
}

TEST(JpegCodec, UnreadableBytesAreToldOnceThenLogged) {
  kvtest::TempDataFolder data;
  kvtest::FakeDialogs dialogs;
  mIntelJPEGLibrary codec;
  cDIBSection target;
  ASSERT_TRUE(target.Create(5, 5));
  target.Fill_with_RGB(0x123456);
  const QByteArray junk("this is not a jpeg at all");
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(codec.Load_JPG_From_Memory(
        target, reinterpret_cast<const uint8_t*>(junk.constData()), junk.size()));
  EXPECT_FALSE(codec.Load_JPG_From_Memory(target, nullptr, 0));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Failed to read JPG");
  EXPECT_EQ(dialogs.messages[0].style & kv::vbExclamation, kv::vbExclamation);
  // The target is left as it was.
  EXPECT_EQ(target.Width(), 5);
  EXPECT_EQ(target.hDC()->GetPixel(4, 4), 0x123456u);
  EXPECT_EQ(data.Read(QString::fromLatin1(kv::kEventLogName)).count("Failed to read JPG"), 4);
}

TEST(JpegCodec, HugePictureHeaderIsRefused) {
  kvtest::TempDataFolder data;
  kvtest::FakeDialogs dialogs;
  mIntelJPEGLibrary codec;
  cDIBSection src, target;
  Make_Test_Picture(src, 16, 16);
  QByteArray jpg = Encode(codec, src);
  const int sof = jpg.indexOf(QByteArray("\xFF\xC0", 2));
  ASSERT_GT(sof, 0);
  // Height and width fields of the frame header: 9000 x 9000.
  jpg[sof + 5] = char(0x23), jpg[sof + 6] = char(0x28);
  jpg[sof + 7] = char(0x23), jpg[sof + 8] = char(0x28);
  EXPECT_FALSE(codec.Load_JPG_From_Memory(target, reinterpret_cast<const uint8_t*>(jpg.constData()),
                                          jpg.size()));
  EXPECT_EQ(target.Width(), 0);
  EXPECT_TRUE(dialogs.Shown("Failed to read JPG"));
}

// The test picture as a JPEG, and an adapter whose failures are told to fakes.
class JpegDecoding : public ::testing::Test {
 protected:
  void SetUp() override {
    cDIBSection src;
    Make_Test_Picture(src, 64, 48);
    jpg = Encode(codec, src);
  }
  kvtest::TempDataFolder data;
  kvtest::FakeDialogs dialogs;
  mIntelJPEGLibrary codec;
  QByteArray jpg;
};

TEST_F(JpegDecoding, PictureAboveTheCallersPixelCapIsRefused) {
  struct Case {
    int64_t cap;
    bool decodes;
  } cases[] = {{0, true}, {64 * 48, true}, {64 * 48 - 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    cDIBSection target;
    ASSERT_TRUE(target.Create(5, 5));
    EXPECT_EQ(codec.Load_JPG_From_Memory(target, reinterpret_cast<const uint8_t*>(jpg.constData()),
                                         jpg.size(), c.cap),
              c.decodes);
    EXPECT_EQ(target.Width(), c.decodes ? 64 : 5);
  }
}

// Files are refused for picture sizes their JPEG room could not hold; no
// JPEG of ours may beat that bound, however plain the picture.
TEST(JpegCodec, OurSmallestJpegsStayWithinThePixelBound) {
  mIntelJPEGLibrary codec;
  for (auto [w, h] : {std::pair{8, 8}, {1920, 1080}, {4096, 2048}}) {
    SCOPED_TRACE(w);
    cDIBSection flat;
    ASSERT_TRUE(flat.Create(w, h));
    flat.Fill_with_RGB(0x808080);
    const QByteArray jpg = Encode(codec, flat, 1);
    EXPECT_GE(mIntelJPEGLibrary::Most_Pixels(jpg.size()), int64_t(w) * h) << jpg.size();
  }
}

// A JPEG the codec fails on must not fail the good ones after it.
TEST_F(JpegDecoding, AFailedJpegLeavesTheNextOneReadable) {
  const QByteArray good = jpg;
  const int dht = good.indexOf(QByteArray("\xFF\xC4", 2));
  const int sos = good.indexOf(QByteArray("\xFF\xDA", 2));
  ASSERT_GT(dht, 0);
  ASSERT_GT(sos, dht);
  struct Case {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      // Code counts adding up to more codes than a table may hold.
      {"bogus Huffman table", QByteArray(good).replace(dht + 5, 16, QByteArray(16, '\xFF'))},
      {"scan cut short", good.left(sos + 40)},
      {"scan of junk", good.left(sos + 14) + QByteArray(400, '\xFF') + good.right(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cDIBSection out;
    codec.Load_JPG_From_Memory(out, reinterpret_cast<const uint8_t*>(c.bytes.constData()),
                               c.bytes.size());
    ASSERT_TRUE(codec.Load_JPG_From_Memory(out, reinterpret_cast<const uint8_t*>(good.constData()),
                                           good.size()));
    EXPECT_EQ(out.Width(), 64);
    EXPECT_LE(Channel_Error(out.hDC()->GetPixel(2, 2), 0x0000FF), 24);
  }
}

TEST(JpegCodec, TooLittleRoomRaises26001AndWritesNothingPastIt) {
  mIntelJPEGLibrary codec;
  cDIBSection src;
  Make_Test_Picture(src, 200, 120);
  const QByteArray full = Encode(codec, src, 95);
  const int room = full.size() / 2;
  std::vector<uint8_t> buf(room + 4096, 0xAB);
  int32_t size = room;
  try {
    codec.Save_JPG_To_Memory(src, buf.data(), size, 95);
    FAIL() << "no error raised";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.number, 26001);
    EXPECT_TRUE(e.description.startsWith("Failed to save to JPG "));
    EXPECT_TRUE(e.source.endsWith(".mIntelJPEGLibrary"));
  }
  EXPECT_EQ(size, room);
  for (size_t i = room; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xAB) << i;

  // Room for exactly the JPEG is enough, and the count is exact.
  std::vector<uint8_t> exact(full.size());
  size = int32_t(exact.size());
  EXPECT_TRUE(codec.Save_JPG_To_Memory(src, exact.data(), size, 95));
  EXPECT_EQ(size, full.size());
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(exact.data()), size), full);
}

TEST(JpegCodec, EncodingAnEmptyPictureRaises26001) {
  mIntelJPEGLibrary codec;
  cDIBSection empty;
  std::vector<uint8_t> buf(1000);
  int32_t size = 1000;
  EXPECT_THROW(codec.Save_JPG_To_Memory(empty, buf.data(), size, 80), vb::Error);
  cDIBSection src;
  Make_Test_Picture(src, 16, 16);
  EXPECT_THROW(codec.Save_JPG_To_Memory(src, buf.data(), size, 101), vb::Error);  // bad quality
  EXPECT_EQ(size, 1000);
}

namespace {

// Used bytes of every row, top row first.
std::vector<uint8_t> Rows_Of(const uint8_t* pixels, int w, int h, int pitch, bool bottom_up) {
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = pixels + int64_t(bottom_up ? h - 1 - y : y) * pitch;
    out.insert(out.end(), row, row + 3 * w);
  }
  return out;
}

std::vector<uint8_t> Grey_Jpeg(int w, int h) {
  std::vector<uint8_t> grey(size_t(w) * h);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i * 7);
  tjhandle enc = tjInitCompress();
  unsigned char* jpg = nullptr;
  unsigned long size = 0;
  tjCompress2(enc, grey.data(), w, w, h, TJPF_GRAY, &jpg, &size, TJSAMP_GRAY, 90, 0);
  std::vector<uint8_t> out(jpg, jpg + size);
  tjFree(jpg);
  tjDestroy(enc);
  return out;
}

}  // namespace

// A field decoded line by line is the field rebuilt from the decoded frame,
// to the byte: both parities, odd and even heights, grey pictures, and
// pictures held either way up.
TEST(JpegCodec, FieldDecodeIsTheFieldOfTheDecodedFrame) {
  mIntelJPEGLibrary codec;
  for (const auto& [w, h] : {std::pair{64, 48}, std::pair{37, 29}, std::pair{40, 1}}) {
    cDIBSection src;
    Make_Test_Picture(src, w, std::max(h, 8));
    QByteArray colour = Encode(codec, src);
    if (h == 1) {
      // A picture one line high.
      cDIBSection line;
      ASSERT_TRUE(line.Create(w, 1));
      colour = Encode(codec, line);
    }
    const int hh = h == 1 ? 1 : std::max(h, 8);
    const std::vector<uint8_t> grey = Grey_Jpeg(w, hh);
    struct Jpeg {
      const char* what;
      const uint8_t* bytes;
      int32_t size;
    } jpegs[] = {
        {"colour", reinterpret_cast<const uint8_t*>(colour.constData()), int32_t(colour.size())},
        {"grey", grey.data(), int32_t(grey.size())}};
    for (const Jpeg& j : jpegs) {
      cDIBSection frame, field, want;
      ASSERT_TRUE(frame.Create(w, hh));
      ASSERT_TRUE(field.Create(w, hh));
      ASSERT_TRUE(want.Create(w, hh));
      ASSERT_TRUE(codec.Decode_Quietly(j.bytes, j.size, frame.Bits().data(), w, hh,
                                       frame.BytesPerScanLine(), true));
      for (int parity : {1, 2}) {
        for (bool bottom_up : {true, false}) {
          SCOPED_TRACE(testing::Message() << j.what << " " << w << "x" << hh << " parity " << parity
                                          << (bottom_up ? " bottom-up" : " top-down"));
          ASSERT_TRUE(image_ops::deinterlaceFrame2(frame.Bits(), want.Bits(), w, hh, parity));
          std::vector<uint8_t> out(size_t(field.BytesPerScanLine()) * hh, 0x5A);
          ASSERT_TRUE(codec.Decode_Field_Quietly(j.bytes, j.size, out.data(), w, hh,
                                                 field.BytesPerScanLine(), bottom_up, parity));
          EXPECT_EQ(Rows_Of(out.data(), w, hh, field.BytesPerScanLine(), bottom_up),
                    Rows_Of(want.Bits().data(), w, hh, want.BytesPerScanLine(), true));
        }
      }
    }
  }
}

// What the frame decode refuses, the field decode refuses too; the decoder
// reads the next good JPEG afterwards.
TEST(JpegCodec, FieldDecodeRefusesDamagedOrMismatchedJpegs) {
  mIntelJPEGLibrary codec;
  cDIBSection src;
  Make_Test_Picture(src, 64, 48);
  const QByteArray good = Encode(codec, src);
  const int sos = good.indexOf(QByteArray("\xFF\xDA", 2));
  ASSERT_GT(sos, 0);
  const QByteArray cut = good.left(sos + 40);
  std::vector<uint8_t> out(size_t(src.BytesPerScanLine()) * 48);
  const int pitch = src.BytesPerScanLine();
  auto field = [&](const QByteArray& b, int w, int h, int parity) {
    return codec.Decode_Field_Quietly(reinterpret_cast<const uint8_t*>(b.constData()), b.size(),
                                      out.data(), w, h, pitch, true, parity);
  };
  auto frame = [&](const QByteArray& b) {
    return codec.Decode_Quietly(reinterpret_cast<const uint8_t*>(b.constData()), b.size(),
                                out.data(), 64, 48, pitch, true);
  };
  EXPECT_FALSE(frame(cut));
  EXPECT_FALSE(field(cut, 64, 48, 1));
  EXPECT_FALSE(field(QByteArray("\xFF\xD8 not a JPEG"), 64, 48, 1));
  EXPECT_FALSE(field(good, 64, 40, 1));  // not the size asked for
  EXPECT_FALSE(field(good, 64, 48, 0));  // no such field
  EXPECT_TRUE(field(good, 64, 48, 2));
}

namespace {

// 4:2:0 planes of a w x h picture with detail in every plane.
struct Planes {
  int w, h, cw, ch;
  std::vector<uint8_t> y, u, v;
  Planes(int w_, int h_) : w(w_), h(h_), cw((w_ + 1) / 2), ch((h_ + 1) / 2) {
    y.resize(kvtest::Luma_Plane_Bytes(w, h));
    u.resize(size_t(cw) * ch);
    v.resize(u.size());
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) y[size_t(r) * w + c] = uint8_t(c * 3 + r * 5 + ((c ^ r) & 15));
    for (int r = 0; r < ch; ++r)
      for (int c = 0; c < cw; ++c) {
        u[size_t(r) * cw + c] = uint8_t(128 + c - r);
        v[size_t(r) * cw + c] = uint8_t(90 + 2 * r + (c & 7));
      }
  }
  // What the strip road's fill does: copy the strip's rows.
  void Fill(const kv::Plane_Strip& s) const {
    for (int r = 0; r < s.lines; ++r)
      std::memcpy(s.planes[0] + size_t(r) * s.strides[0], y.data() + size_t(s.first_line + r) * w,
                  size_t(w));
    for (int r = 0; r < (s.lines + 1) / 2; ++r)
      for (int p = 1; p < 3; ++p)
        std::memcpy(s.planes[p] + size_t(r) * s.strides[p],
                    (p == 1 ? u : v).data() + size_t(s.first_line / 2 + r) * cw, size_t(cw));
  }
};

}  // namespace

// Strips handed over one at a time make the JPEG that whole planes make, to
// the byte, whatever the padding to whole blocks and on both DCT roads.
TEST(JpegCodec, StripEncodeGivesTheJpegOfWholePlanes) {
  mIntelJPEGLibrary codec;
  for (const auto& [w, h] :
       {std::pair{64, 48}, std::pair{440, 70}, std::pair{30, 18}, std::pair{2, 2}}) {
    const Planes p(w, h);
    for (int quality : {80, 97}) {
      SCOPED_TRACE(testing::Message() << w << "x" << h << " quality " << quality);
      const uint8_t* planes[3] = {p.y.data(), p.u.data(), p.v.data()};
      const int32_t strides[3] = {w, p.cw, p.cw};
      std::vector<uint8_t> whole(size_t(w) * h * 3 + 2048), strips(whole.size());
      int32_t whole_size = int32_t(whole.size()), strip_size = whole_size;
      codec.Save_Planes_To_Memory(planes, strides, w, h, whole.data(), whole_size, quality);
      codec.Save_Strips_To_Memory(
          w, h, [&](const kv::Plane_Strip& s) { p.Fill(s); }, strips.data(), strip_size, quality);
      ASSERT_EQ(strip_size, whole_size);
      EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + whole_size, strips.begin()));
    }
  }
}

// Odd sizes: the strip road repeats the last column and line into the
// padding, so the picture decodes at its size and close to the planes.
TEST(JpegCodec, StripEncodeOfAnOddSizeDecodesToThePicture) {
  mIntelJPEGLibrary codec;
  const Planes p(37, 29);
  std::vector<uint8_t> jpeg(37 * 29 * 3 + 2048);
  int32_t size = int32_t(jpeg.size());
  codec.Save_Strips_To_Memory(
      37, 29, [&](const kv::Plane_Strip& s) { p.Fill(s); }, jpeg.data(), size, 95);
  cDIBSection out, want;
  ASSERT_TRUE(codec.Load_JPG_From_Memory(out, jpeg.data(), size));
  ASSERT_EQ(out.Width(), 37);
  ASSERT_EQ(out.Height(), 29);
  ASSERT_TRUE(want.Create(37, 29));
  const uint8_t* planes[3] = {p.y.data(), p.u.data(), p.v.data()};
  const int32_t strides[3] = {37, p.cw, p.cw};
  codec.Planes_To_Picture(planes, strides, want);
  double diff = 0;
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 37; ++x)
      diff += Channel_Error(out.hDC()->GetPixel(x, y), want.hDC()->GetPixel(x, y));
  EXPECT_LT(diff / (37 * 29), 4.0);
}

TEST(JpegCodec, StripEncodeWithTooLittleRoomRaises26001AndWritesNothingPastIt) {
  mIntelJPEGLibrary codec;
  const Planes p(200, 120);
  auto fill = [&](const kv::Plane_Strip& s) { p.Fill(s); };
  std::vector<uint8_t> buf(200 * 120 * 3, 0xAB);
  int32_t size = int32_t(buf.size());
  codec.Save_Strips_To_Memory(200, 120, fill, buf.data(), size, 95);
  const int32_t full = size;
  const int32_t room = full / 2;
  std::fill(buf.begin(), buf.end(), 0xAB);
  size = room;
  try {
    codec.Save_Strips_To_Memory(200, 120, fill, buf.data(), size, 95);
    FAIL() << "no error raised";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.number, 26001);
  }
  EXPECT_EQ(size, room);
  for (size_t i = size_t(room); i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xAB) << i;
  EXPECT_THROW(codec.Save_Strips_To_Memory(200, 120, fill, buf.data(), size, 101), vb::Error);
  // The encoder is whole again for the next picture, with room exactly enough.
  size = full;
  codec.Save_Strips_To_Memory(200, 120, fill, buf.data(), size, 95);
  EXPECT_EQ(size, full);
}

// The quiet decodes (frames decoded ahead, frames decoded in place, fields
// decoded straight into the window) give to the byte what the full
// TurboJPEG decode (Load_JPG_From_Memory) gives, for every subsampling a
// camera or an older file may have used, progressive files, odd sizes, and
// either way up; a field is the full decode's field. The lines of the other
// field are skipped, so the heights run over several rows of blocks and end
// inside one.
TEST(JpegCodec, QuietDecodeGivesTheFullDecodesPixels) {
  mIntelJPEGLibrary codec;
  for (const auto& [w, h] :
       {std::pair{64, 48}, std::pair{37, 29}, std::pair{17, 1}, std::pair{61, 83}}) {
    cDIBSection src;
    Make_Test_Picture(src, w, std::max(h, 8));
    for (int subsamp : {TJSAMP_420, TJSAMP_422, TJSAMP_444, TJSAMP_440, TJSAMP_411, TJSAMP_GRAY})
      for (int flags : {0, TJFLAG_PROGRESSIVE}) {
        SCOPED_TRACE(testing::Message()
                     << w << "x" << h << " subsampling " << subsamp << " flags " << flags);
        // A handle of its own for each: one that made a progressive file
        // does not make a sound baseline one afterwards.
        tjhandle enc = tjInitCompress();
        unsigned char* jpg = nullptr;
        unsigned long size = 0;
        ASSERT_EQ(tjCompress2(enc, src.DIBSectionBitsPtr(), w, src.BytesPerScanLine(), h, TJPF_BGR,
                              &jpg, &size, subsamp, 85, flags | TJFLAG_BOTTOMUP),
                  0);
        const std::vector<uint8_t> bytes(jpg, jpg + size);
        tjFree(jpg);
        tjDestroy(enc);
        cDIBSection full, quiet;
        ASSERT_TRUE(codec.Load_JPG_From_Memory(full, bytes.data(), int32_t(bytes.size())));
        ASSERT_TRUE(quiet.Create(w, h));
        for (bool bottom_up : {true, false}) {
          std::vector<uint8_t> out(size_t(quiet.BytesPerScanLine()) * h, 0x5A);
          ASSERT_TRUE(codec.Decode_Quietly(bytes.data(), int32_t(bytes.size()), out.data(), w, h,
                                           quiet.BytesPerScanLine(), bottom_up));
          EXPECT_EQ(Rows_Of(out.data(), w, h, quiet.BytesPerScanLine(), bottom_up),
                    Rows_Of(full.DIBSectionBitsPtr(), w, h, full.BytesPerScanLine(), true))
              << (bottom_up ? "bottom-up" : "top-down");
          for (int parity : {1, 2}) {
            cDIBSection want;
            ASSERT_TRUE(want.Create(w, h));
            ASSERT_TRUE(image_ops::deinterlaceFrame2(full.Bits(), want.Bits(), w, h, parity));
            std::fill(out.begin(), out.end(), 0x5A);
            ASSERT_TRUE(codec.Decode_Field_Quietly(bytes.data(), int32_t(bytes.size()), out.data(),
                                                   w, h, quiet.BytesPerScanLine(), bottom_up,
                                                   parity));
            EXPECT_EQ(Rows_Of(out.data(), w, h, quiet.BytesPerScanLine(), bottom_up),
                      Rows_Of(want.DIBSectionBitsPtr(), w, h, want.BytesPerScanLine(), true))
                << "field " << parity << (bottom_up ? " bottom-up" : " top-down");
          }
        }
      }
  }
}
