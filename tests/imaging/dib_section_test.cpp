/*
 * Tests cDIBSection, a 24-bit bottom-up bitmap whose pixel bytes, bitmap info and drawing context
 * are made together by Create, and emptied by ClearUp or by a failed Create. Drawing goes through
 * hDC(): SetPixelV, GetPixel and Paint take upright coordinates with y from the top, and they
 * write into memory rows stored bottom first, so raw-byte checks flip the row. Further tests cover
 * BMP saving, bilinear Resample, fill and brightness statistics, and painting into another
 * DeviceContext. Failures are reported by a vb::Error or by a dialog.
 */
#include "imaging/dib_section.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "core/vb.h"
#include "support/fakes.h"

namespace {

// Packs the channels with red in the low byte, so Rgb(10, 20, 30) is 0x1E140A; memory stores each
// pixel in the order blue, green, red.
kv::ColorRef Rgb(int r, int g, int b) {
  return kv::ColorRef(r | g << 8 | b << 16);
}

// Reads a little-endian 32-bit value at byte offset at; the top byte is widened to uint32_t so
// shifting it by 24 stays unsigned.
int32_t Le32(const QByteArray& d, int at) {
  return int32_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8 | uint8_t(d[at + 2]) << 16 |
                 uint32_t(uint8_t(d[at + 3])) << 24);
}

}  // namespace

TEST(DibSection, RowsArePaddedToFourBytes) {
  // Each row holds 3 bytes per pixel, rounded up to a multiple of 4: width 3 needs 9 bytes and is
  // padded to 12, width 5 needs 15 and is padded to 16.
  struct Case {
    int width, row;
  } cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}};
  for (const auto& c : cases) {
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(c.width, 3));
    EXPECT_EQ(dib.BytesPerScanLine(), c.row) << c.width;
    EXPECT_EQ(dib.SizeImage(), c.row * 3);
    const uint8_t* info = dib.pBitmapInfo();
    // The offsets follow the BITMAPINFOHEADER layout: byte 0 is the header size, byte 8 the low
    // byte of the height, byte 14 the bits per pixel.
    EXPECT_EQ(info[0], 40);
    EXPECT_EQ(info[14], 24);
    EXPECT_EQ(info[8], 3);  // positive height: bottom-up
  }
}

TEST(DibSection, FirstBytesAreTheBottomLeftPixelAndDrawingLandsUpright) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(6, 4));
  dib.hDC()->SetPixelV(0, 3, Rgb(10, 20, 30));  // bottom left, y from the top
  const uint8_t* bits = dib.DIBSectionBitsPtr();
  // Memory begins with the bottom row, and each pixel is stored blue first, so the bytes read 30,
  // 20, 10.
  EXPECT_EQ(bits[0], 30);
  EXPECT_EQ(bits[1], 20);
  EXPECT_EQ(bits[2], 10);

  // Painting through QPainter uses the same upright coordinates.
  dib.hDC()->Paint([](QPainter& p) { p.fillRect(QRect(0, 0, 6, 1), QColor(255, 0, 0)); });
  // Screen row 0 is the last memory row, which starts at 3 * BytesPerScanLine for a height of 4;
  // red is the third byte of a pixel.
  const uint8_t* top_row = bits + 3 * dib.BytesPerScanLine();
  EXPECT_EQ(top_row[2], 255);
  EXPECT_EQ(top_row[0], 0);
  EXPECT_EQ(bits[2 * dib.BytesPerScanLine() + 2], 0);  // the line below the top is untouched
  EXPECT_EQ(dib.ToUprightImage().pixel(5, 0), qRgb(255, 0, 0));
}

TEST(DibSection, ACopyOfTheViewDoesNotDivertDrawing) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(4, 4));
  // The copied QImage shares the view's data; the drawing below must still reach the DIB's own
  // bits, not a detached buffer.
  const QImage held = *dib.Image();
  dib.hDC()->SetPixelV(0, 0, 0x0000FF);
  dib.hDC()->Paint([](QPainter& p) { p.fillRect(QRect(3, 3, 1, 1), Qt::white); });
  EXPECT_EQ(dib.DIBSectionBitsPtr()[3 * dib.BytesPerScanLine() + 2], 0xFF);
  EXPECT_EQ(dib.DIBSectionBitsPtr()[9], 0xFF);  // bottom right, first memory row
  EXPECT_EQ(held.width(), 4);
}

TEST(DibSection, PixelAccessOutsideThePictureIsClipped) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(4, 4));
  dib.Fill_with_RGB(0x102030);
  const QByteArray before(reinterpret_cast<char*>(dib.DIBSectionBitsPtr()), dib.SizeImage());
  // Each point lies just past one edge or at the int16 extremes; reads give kInvalidColor, writes
  // give false, and the byte comparison shows nothing was written.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 4}, {-32768, 32767}}) {
    EXPECT_EQ(dib.hDC()->GetPixel(x, y), kv::kInvalidColor);
    EXPECT_FALSE(dib.hDC()->SetPixelV(x, y, 0xFFFFFF));
  }
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(dib.DIBSectionBitsPtr()), dib.SizeImage()), before);
  EXPECT_EQ(dib.hDC()->GetPixel(3, 3), 0x102030u);
}

TEST(DibSection, FailedCreateLeavesAnEmptyPictureWithoutStaleSizes) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(10, 10));
  // A failing Create after a good one must drop the earlier 10 x 10 sizes, bits and context.
  EXPECT_FALSE(dib.Create(0, 10));
  EXPECT_EQ(dib.Width(), 0);
  EXPECT_EQ(dib.Height(), 0);
  EXPECT_EQ(dib.SizeImage(), 0);
  EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
  EXPECT_EQ(dib.hDC(), nullptr);
  EXPECT_FALSE(dib.Create(100000, 100000));  // over 2 GB of pixels
  EXPECT_EQ(dib.Bits().size(), 0u);
}

TEST(DibSection, RecreateKeepsAnOpenPainterAndClearsThePixels) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(3, 3));
  dib.Fill_with_RGB(0xFFFFFF);
  dib.UseDrawDib(true);
  // Recreating at the same size keeps UseDrawDib set but zeroes the pixels filled white above;
  // only ClearUp resets the flag.
  ASSERT_TRUE(dib.Create(3, 3));
  EXPECT_TRUE(dib.UseDrawDib());
  EXPECT_EQ(dib.hDC()->GetPixel(1, 1), 0u);
  dib.ClearUp();
  EXPECT_FALSE(dib.UseDrawDib());
}

TEST(DibSection, SavePictureWritesABmpThatReadsBackUpright) {
  QTemporaryDir dir;
  const QString path = dir.filePath("p.bmp");
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(2, 2));
  dib.hDC()->SetPixelV(0, 0, Rgb(255, 0, 0));
  dib.hDC()->SetPixelV(1, 0, Rgb(0, 255, 0));
  dib.hDC()->SetPixelV(0, 1, Rgb(0, 0, 255));
  dib.hDC()->SetPixelV(1, 1, Rgb(255, 255, 255));
  ASSERT_TRUE(dib.SavePicture(path));

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray d = f.readAll();
  // 74 bytes = a 14-byte file header + 44 bytes of bitmap info + 2 rows of 8 bytes (6 pixel bytes
  // padded to 8); the pixels start at 58 = 14 + 44, and offset 34 holds the image size of 16.
  ASSERT_EQ(d.size(), 74);
  EXPECT_EQ(d.left(2), QByteArray("BM"));
  EXPECT_EQ(Le32(d, 2), 74);
  EXPECT_EQ(Le32(d, 6), 0);
  EXPECT_EQ(Le32(d, 10), 58);
  EXPECT_EQ(Le32(d, 14), 40);
  EXPECT_EQ(Le32(d, 34), 16);
  EXPECT_EQ(d.mid(14, 44), QByteArray(reinterpret_cast<const char*>(dib.pBitmapInfo()), 44));

  QImage read(path);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(read.pixel(1, 0), qRgb(0, 255, 0));
  EXPECT_EQ(read.pixel(0, 1), qRgb(0, 0, 255));
  EXPECT_EQ(read.pixel(1, 1), qRgb(255, 255, 255));
}

TEST(DibSection, SavePictureFailures) {
  cDIBSection dib;
  QTemporaryDir dir;
  EXPECT_FALSE(dib.SavePicture(dir.filePath("empty.bmp")));  // nothing to write
  ASSERT_TRUE(dib.Create(2, 2));
  // A missing folder raises a vb::Error from the cDIBSection source, while an empty picture only
  // returns false.
  try {
    dib.SavePicture(dir.filePath("no/such/folder/p.bmp"));
    FAIL() << "no error raised";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.number, 17);
    EXPECT_TRUE(e.source.endsWith(".cDIBSection"));
    EXPECT_FALSE(e.description.isEmpty());
  }
}

TEST(DibSection, ResampleToTheSameSizeIsAnExactCopy) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(7, 5));
  dib.RandomiseBits(false);
  // Resample takes the height first, so (5, 7) is the same 7 wide by 5 high size.
  auto copy = dib.Resample(5, 7);
  ASSERT_TRUE(copy);
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(copy->DIBSectionBitsPtr()), copy->SizeImage()),
            QByteArray(reinterpret_cast<char*>(dib.DIBSectionBitsPtr()), dib.SizeImage()));
}

TEST(DibSection, ResampleInterpolatesBilinearly) {
  // Memory rows: row 0 is (0, 100), row 1 is (200, 40) in the blue channel.
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(2, 2));
  uint8_t* b = dib.DIBSectionBitsPtr();
  const int bpl = dib.BytesPerScanLine();
  b[0] = 0, b[3] = 100, b[bpl] = 200, b[bpl + 3] = 40;
  // Traced for output row 1 (fraction 0.25): the left edge is 0 + 0.25 * 200 = 50 and the right
  // edge is 100 + 0.25 * (40 - 100) = 85; column 2 is 50 + 0.5 * 35 = 67.5, which rounds to even,
  // 68.
  auto out = dib.Resample(4, 4);
  ASSERT_TRUE(out);
  // Fractions 0, .25, .5, .75 along each axis; each step rounds half to even.
  const int expected[4][4] = {{0, 25, 50, 75},
                              {50, 59, 68, 76},      // left 50, right 85
                              {100, 92, 85, 78},     // left 100, right 70
                              {150, 126, 102, 79}};  // left 150, right 55
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(out->DIBSectionBitsPtr()[y * out->BytesPerScanLine() + 3 * x], expected[y][x])
          << x << "," << y;
}

TEST(DibSection, ResampleOfAOnePixelWidePictureStaysInside) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(1, 1));
  dib.Fill_with_RGB(0x0A0B0C);
  auto out = dib.Resample(3, 5);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->Width(), 5);
  // Every output pixel samples the single source pixel, so (4, 2) keeps its colour.
  EXPECT_EQ(out->hDC()->GetPixel(4, 2), 0x0A0B0Cu);
  // A zero height, or a source with no pixels, gives no picture.
  EXPECT_FALSE(dib.Resample(0, 5));
  cDIBSection empty;
  EXPECT_FALSE(empty.Resample(2, 2));
}

TEST(DibSection, FillAndStatistics) {
  cDIBSection dib;
  EXPECT_EQ(dib.Image_Brightness(), 0);
  EXPECT_EQ(dib.Image_Contrast(), 0);
  EXPECT_EQ(dib.Pixel_Luminance(0, 0), 0.0f);
  ASSERT_TRUE(dib.Create(10, 10));
  dib.Fill_with_RGB(0xFF0000);  // blue
  EXPECT_EQ(dib.hDC()->GetPixel(9, 9), 0xFF0000u);
  EXPECT_EQ(dib.Image_Brightness(), 255);
  EXPECT_EQ(dib.Image_Contrast(), 0);
  dib.hDC()->SetPixelV(0, 0, 0xFFFFFF);
  dib.hDC()->SetPixelV(1, 0, 0x0000FF);
  EXPECT_FLOAT_EQ(dib.Pixel_Luminance(0, 0), 255.0f);
  // Red alone gives 0.3 * 255 = 76.5, and white sums to 255.
  EXPECT_FLOAT_EQ(dib.Pixel_Luminance(1, 0), 76.5f);
  EXPECT_EQ(dib.Pixel_Luminance(10, 0), 0.0f);
  // Values beyond 24 bits and negative values raise vb::Error; they are not masked.
  EXPECT_THROW(dib.Fill_with_RGB(0x1000000), vb::Error);
  EXPECT_THROW(dib.Fill_with_RGB(-1), vb::Error);

  dib.RandomiseBits(true);
  const uint8_t* p = dib.DIBSectionBitsPtr();
  // With true, the first pixel's blue, green and red bytes are equal, a grey.
  EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
  EXPECT_GT(dib.Image_Contrast(), 0);
}

TEST(DibSection, PaintingIntoAnotherContextStaysUpright) {
  cDIBSection src;
  ASSERT_TRUE(src.Create(4, 2));
  src.hDC()->SetPixelV(0, 0, Rgb(255, 0, 0));
  // A top-down picture box twice the size.
  QImage box_image(8, 4, QImage::Format_RGB32);
  box_image.fill(Qt::black);
  kv::DeviceContext box(&box_image, false);
  src.StretchPicture(box);
  EXPECT_EQ(box.GetPixel(0, 0), Rgb(255, 0, 0));
  EXPECT_EQ(box.GetPixel(1, 1), Rgb(255, 0, 0));
  EXPECT_EQ(box.GetPixel(0, 2), 0u);

  box_image.fill(Qt::black);
  // A width and height of -1 draw at the bitmap's own size, so the red pixel covers only box pixel
  // (3, 1).
  src.PaintPicture(box, 3, 1, -1, -1, 0, 0);
  EXPECT_EQ(box.GetPixel(3, 1), Rgb(255, 0, 0));
  EXPECT_EQ(box.GetPixel(4, 1), 0u);

  cDIBSection copy;
  // Built from the upright image, the copy keeps red at the top-left and not in row 1.
  ASSERT_TRUE(copy.CreateFromPicture(src.ToUprightImage()));
  EXPECT_EQ(copy.hDC()->GetPixel(0, 0), Rgb(255, 0, 0));
  EXPECT_EQ(copy.hDC()->GetPixel(0, 1), 0u);
}

// The picture-box painters stretch the bitmap over the box's whole area
// (DIB_DrawDib2 only the given source rectangle, top before left) and open
// the painter on the way; painting nothing is reported, not ignored.
TEST(DibSection, PictureBoxPaintersStretchAndReportFailure) {
  cDIBSection src;
  ASSERT_TRUE(src.Create(4, 2));
  src.hDC()->SetPixelV(0, 0, Rgb(255, 0, 0));
  src.hDC()->SetPixelV(3, 1, Rgb(0, 0, 255));
  QImage box_image(8, 4, QImage::Format_RGB32);
  kv::DeviceContext box(&box_image, false);

  box_image.fill(Qt::black);
  // The 4 x 2 bitmap is stretched over the 8 x 4 box, so source (3, 1) covers box columns 6 to 7
  // and rows 2 to 3.
  src.DIB_DrawDib(box);
  EXPECT_TRUE(src.UseDrawDib());
  EXPECT_EQ(box.GetPixel(1, 1), Rgb(255, 0, 0));
  EXPECT_EQ(box.GetPixel(7, 3), Rgb(0, 0, 255));

  // Source rectangle: top 1, left 2, 2 x 1 pixels, over the whole box.
  box_image.fill(Qt::black);
  // Each of the 2 x 1 source pixels spreads over 4 x 4 box pixels: source (3, 1) fills columns 4
  // to 7, and source (2, 1), which is black, fills columns 0 to 3.
  src.DIB_DrawDib2(box, 1, 2, 2, 1);
  EXPECT_EQ(box.GetPixel(7, 3), Rgb(0, 0, 255));
  EXPECT_EQ(box.GetPixel(4, 0), Rgb(0, 0, 255));
  EXPECT_EQ(box.GetPixel(3, 0), 0u);

  // Destination (2, 0) at the bitmap's own size; source from (0, 0).
  kvtest::FakeDialogs dialogs;
  box_image.fill(Qt::black);
  src.DIB_PaintPicture(box, 2, 0, -1, -1, 0, 0);
  EXPECT_EQ(box.GetPixel(2, 0), Rgb(255, 0, 0));
  EXPECT_EQ(box.GetPixel(5, 1), Rgb(0, 0, 255));
  EXPECT_EQ(box.GetPixel(1, 0), 0u);
  EXPECT_TRUE(dialogs.messages.empty());

  cDIBSection empty;
  // This empty bitmap has nothing to paint, so exactly one dialog must appear.
  empty.DIB_PaintPicture(box, 0, 0, -1, -1, 0, 0);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "DIB_paintpicture error");
}
