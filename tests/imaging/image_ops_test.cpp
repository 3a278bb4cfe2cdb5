/*
 * Checks the pixel operations of image_ops on cDIBSection pictures: quarter turns in both
 * directions, doubling the lines of one field, left-right mirroring, two blends, and the version
 * string and cycle counter. Results are read back pixel by pixel through the picture's device
 * context or compared as raw bytes. A refused call must return false and leave the target's bytes
 * as they were.
 */
#include "imaging/image_ops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/dib_section.h"

using namespace image_ops;

namespace {

// Every pixel a different colour, so any misplaced pixel shows.
void Fill_Distinct(cDIBSection& dib, int w, int h) {
  // Colours differ only while both sides stay below 256; the 721-wide picture below wraps, and its
  // pixels are never compared.
  ASSERT_TRUE(dib.Create(w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      dib.hDC()->SetPixelV(x, y, kv::ColorRef(x | y << 8 | (x ^ y) << 16));
}

QByteArray Bytes(const cDIBSection& dib) {
  // Takes SizeImage bytes of the pixel memory, so byte comparisons cover whole rows, including any
  // padding after the last pixel.
  return QByteArray(reinterpret_cast<const char*>(dib.DIBSectionBitsPtr()), dib.SizeImage());
}

}  // namespace

TEST(ImageOps, RotateTurnsClockwiseIntoSwappedSize) {
  cDIBSection src, dst;
  Fill_Distinct(src, 5, 3);
  ASSERT_TRUE(dst.Create(3, 5));
  // Mode 0 on the 5x3 picture sends source (0, 0) to (2, 0) and source (4, 2) to (0, 4).
  ASSERT_TRUE(Rotate90(src.Bits(), dst.Bits(), 5, 3, 0));
  // Upright: source (x, y) lands at (height - 1 - y, x).
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(dst.hDC()->GetPixel(2 - y, x), src.hDC()->GetPixel(x, y)) << x << "," << y;
  // Mode 1 turns the other way, to (y, width - 1 - x), so source (0, 0) lands at (0, 4).
  ASSERT_TRUE(Rotate90(src.Bits(), dst.Bits(), 5, 3, 1));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.hDC()->GetPixel(y, 4 - x), src.hDC()->GetPixel(x, y));
}

TEST(ImageOps, FourTurnsGiveTheOriginal) {
  for (auto [w, h] : {std::pair{5, 3}, {7, 70}, {66, 33}, {1, 9}}) {
    for (int mode : {0, 1}) {
      cDIBSection a, b;
      Fill_Distinct(a, w, h);
      const QByteArray original = Bytes(a);
      ASSERT_TRUE(b.Create(h, w));
      // Two rounds of two rotations make four quarter turns in one direction, which brings a back
      // to its first size and pixels.
      for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Rotate90(a.Bits(), b.Bits(), w, h, mode));
        ASSERT_TRUE(Rotate90(b.Bits(), a.Bits(), h, w, mode));
      }
      EXPECT_EQ(Bytes(a), original) << w << "x" << h << " mode " << mode;
    }
  }
}

TEST(ImageOps, RotateRefusesBuffersTooSmall) {
  cDIBSection src, dst;
  Fill_Distinct(src, 721, 1280 / 8);
  // Rotating 721x160 needs 721 lines in the target, and this one has 720.
  ASSERT_TRUE(dst.Create(1280 / 8, 720));  // one line short
  const QByteArray before = Bytes(dst);
  EXPECT_FALSE(Rotate90(src.Bits(), dst.Bits(), 721, 160, 0));
  EXPECT_EQ(Bytes(dst), before);
  EXPECT_FALSE(Rotate90(src.Bits(), dst.Bits(), 0, 160, 0));
}

TEST(ImageOps, DeinterlaceDoublesTheLinesOfOneField) {
  const int w = 3;
  for (int h : {6, 7}) {
    cDIBSection frame, field;
    ASSERT_TRUE(frame.Create(w, h));
    for (int y = 0; y < h; ++y) frame.hDC()->FillSpan(y, 0, w - 1, kv::ColorRef(10 * (y + 1)));
    ASSERT_TRUE(field.Create(w, h));
    // Parity 1 keeps lines 0, 2, 4 ... and repeats each below itself.
    ASSERT_TRUE(deinterlaceFrame2(frame.Bits(), field.Bits(), w, h, 1));
    for (int y = 0; y < h; ++y)
      EXPECT_EQ(field.hDC()->GetPixel(w - 1, y), kv::ColorRef(10 * ((y & ~1) + 1)))
          << h << "/" << y;
    // Parity 2 keeps lines 1, 3, 5 ... and repeats each above itself.
    ASSERT_TRUE(deinterlaceFrame2(frame.Bits(), field.Bits(), w, h, 2));
    for (int y = 0; y < h; ++y) {
      const int kept = (y | 1) < h ? (y | 1) : h - 2;
      EXPECT_EQ(field.hDC()->GetPixel(0, y), kv::ColorRef(10 * (kept + 1))) << h << "/" << y;
    }
  }
}

TEST(ImageOps, DeinterlaceRefusesMoreLinesThanThePictureHolds) {
  cDIBSection small, large;
  ASSERT_TRUE(small.Create(500, 500));
  ASSERT_TRUE(large.Create(500, 1000));
  const QByteArray before = Bytes(large);
  // The 500x500 source cannot supply 1000 lines, so the call fails and the target stays unchanged;
  // parity 3 is refused as well.
  EXPECT_FALSE(deinterlaceFrame2(small.Bits(), large.Bits(), 500, 1000, 1));
  EXPECT_EQ(Bytes(large), before);
  EXPECT_FALSE(deinterlaceFrame2(large.Bits(), large.Bits(), 500, 1000, 3));
}

TEST(ImageOps, FlipMirrorsLeftToRight) {
  cDIBSection pic, orig;
  Fill_Distinct(pic, 5, 2);
  Fill_Distinct(orig, 5, 2);
  ASSERT_TRUE(FlipImageRGB24(pic.Bits(), 5, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(pic.hDC()->GetPixel(x, y), orig.hDC()->GetPixel(4 - x, y));
}

TEST(ImageOps, BlendsCombineSourceAndTarget) {
  cDIBSection src, dst, ref;
  for (auto* d : {&src, &dst, &ref}) ASSERT_TRUE(d->Create(2, 1));
  src.hDC()->SetPixelV(0, 0, 0x10F010);
  dst.hDC()->SetPixelV(0, 0, 0x801080);
  // Mode 1 keeps the larger value of each channel: 0x10F010 and 0x801080 give 0x80F080.
  ASSERT_TRUE(LBlend(src.Bits(), dst.Bits(), 2, 1, 1));
  EXPECT_EQ(dst.hDC()->GetPixel(0, 0), 0x80F080u);
  // Mode 2 keeps the smaller value of each channel, so 0x80F080 and 0x10F010 give 0x10F010.
  ASSERT_TRUE(LBlend(src.Bits(), dst.Bits(), 2, 1, 2));
  EXPECT_EQ(dst.hDC()->GetPixel(0, 0), 0x10F010u);
  EXPECT_FALSE(LBlend(src.Bits(), dst.Bits(), 2, 1, 7));

  // Only where the source differs from the reference is it mixed in.
  src.hDC()->SetPixelV(0, 0, 0xC8C8C8);
  src.hDC()->SetPixelV(1, 0, 0x050505);
  ref.hDC()->SetPixelV(1, 0, 0x050505);
  dst.hDC()->SetPixelV(0, 0, 0x000000);
  dst.hDC()->SetPixelV(1, 0, 0x646464);
  // Pixel 0 differs from the reference, so weight 50 mixes half of its 200 into 0 and gives 100
  // (0x64); pixel 1 equals the reference, so the target keeps 0x646464.
  ASSERT_TRUE(ABlend(src.Bits(), dst.Bits(), ref.Bits(), 2, 1, 50));
  EXPECT_EQ(dst.hDC()->GetPixel(0, 0), 0x646464u);
  EXPECT_EQ(dst.hDC()->GetPixel(1, 0), 0x646464u);
}

TEST(ImageOps, VersionAndCycleCount) {
  EXPECT_LT(std::strlen(BlendVersion()), 64u);
  const int64_t a = GetCycleCount();
  EXPECT_GT(GetCycleCount(), a);
}
