/*
 * Owns a 24-bit picture stored bottom-up, described by an info block laid out as a .bmp info
 * header, with a QImage view over the same bytes and a DeviceContext over that view. The Create
 * paths allocate either touched, page-aligned memory or lazily mapped pages. ClearUp frees the
 * buffer the matching way, chosen by m_Mapped_Bytes. Width, Height and SizeImage are read back
 * from the info block, so the block is filled whenever a buffer exists and zeroed when creation
 * fails. The rest copies pictures to and from other contexts, samples brightness, resamples and
 * writes .bmp files.
 */
#include "imaging/dib_section.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "core/vb.h"
#include "platform/dialog_provider.h"

namespace {

// Writes little-endian, as the .bmp layout expects; Get32 reads the same order back.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
int32_t Get32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                 uint32_t(p[3]) << 24);
}

// Rounds to the nearest integer, ties to even (the default rounding mode).
inline double Rne(double v) {
  return std::nearbyint(v);
}

}  // namespace

cDIBSection::cDIBSection() = default;

cDIBSection::~cDIBSection() {
  ClearUp();
}

// Reports 0 without a buffer; otherwise reads the dimension stored by Fill_Info.
int32_t cDIBSection::Width() const {
  return m_Bits ? Get32(&m_Info[4]) : 0;
}
int32_t cDIBSection::Height() const {
  return m_Bits ? Get32(&m_Info[8]) : 0;
}
int32_t cDIBSection::SizeImage() const {
  return m_Bits ? Get32(&m_Info[20]) : 0;
}

void cDIBSection::Fill_Info(int32_t width, int32_t height) {
  m_Info.fill(0);
  Put32(&m_Info[0], 40);
  Put32(&m_Info[4], uint32_t(width));
  Put32(&m_Info[8], uint32_t(height));
  Put16(&m_Info[12], 1);
  Put16(&m_Info[14], 24);
  // Each row is rounded up to a multiple of 4 bytes; a width of 5 gives 15 bytes, rounded to 16.
  const int64_t row = (int64_t(width) * 3 + 3) & ~int64_t(3);
  Put32(&m_Info[20], uint32_t(row * height));
}

bool cDIBSection::CreateDIB(int32_t width, int32_t height) {
  return Make_Bits(width, height, true);
}

// Creates an untouched buffer, whose pages are zero but not mapped until used.
bool cDIBSection::Create_Untouched(int32_t width, int32_t height) {
  const bool had_drawdib = m_DrawDib_Open;
  ClearUp();
  if (!Make_Bits(width, height, false)) return false;
  m_DrawDib_Open = had_drawdib;
  return true;
}

bool cDIBSection::Make_Bits(int32_t width, int32_t height, bool touched) {
  const int64_t row = (int64_t(width) * 3 + 3) & ~int64_t(3);
  // The image size must fit the 32-bit size field of the info block.
  if (width <= 0 || height <= 0 || row * height > INT32_MAX) {
    m_Info.fill(0);
    return false;
  }
  // Page-aligned and touched at once: a decode straight into a large picture
  // measured several per cent slower into lazily mapped memory.
  const size_t bytes = size_t(row * height);
  // aligned_alloc needs a size that is a whole multiple of the alignment, so the request is
  // rounded up to full pages; only the picture bytes are cleared.
  const size_t pages = (bytes + 4095) & ~size_t(4095);
  uint8_t* bits = nullptr;
  if (touched) {
    bits = static_cast<uint8_t*>(std::aligned_alloc(4096, pages));
    if (bits) std::memset(bits, 0, bytes);
  } else {
    // Zero pages the system gives as they are first used.
    void* mapped = mmap(nullptr, pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) {
      bits = static_cast<uint8_t*>(mapped);
      // A nonzero m_Mapped_Bytes is what tells ClearUp to unmap rather than free.
      m_Mapped_Bytes = pages;
    }
  }
  if (!bits) {
    m_Info.fill(0);
    return false;
  }
  Fill_Info(width, height);
  m_Bits = bits;
  m_View = QImage(m_Bits, width, height, qsizetype(row), QImage::Format_BGR888);
  // The context is given the bytes directly and told the picture is bottom-up, so its drawing
  // reaches m_Bits even if the view is shared.
  m_DC = std::make_unique<kv::DeviceContext>(&m_View, true, m_Bits);
  m_Source_Width = width;
  m_Source_Height = height;
  return true;
}

// Runs after m_Bits has changed, so both the view and the context point at the new bytes; pen,
// brush and position stay.
void cDIBSection::View_Bits() {
  m_View = QImage(m_Bits, Width(), Height(), qsizetype(BytesPerScanLine()), QImage::Format_BGR888);
  m_DC->Use_Bits(m_Bits);
}

bool cDIBSection::Swap_Pixels(cDIBSection& other) {
  // Sizes must match because only the bytes are exchanged; each info block stays with its own
  // object.
  if (!m_Bits || !other.m_Bits || Width() != other.Width() || Height() != other.Height())
    return false;
  std::swap(m_Bits, other.m_Bits);
  std::swap(m_Mapped_Bytes, other.m_Mapped_Bytes);
  View_Bits();
  other.View_Bits();
  return true;
}

bool cDIBSection::Create(int32_t width, int32_t height) {
  // ClearUp resets the DrawDib flag, so its value is carried across the rebuild.
  const bool had_drawdib = m_DrawDib_Open;
  ClearUp();
  if (!CreateDIB(width, height)) return false;
  m_DrawDib_Open = had_drawdib;
  return true;
}

bool cDIBSection::Create_For_Overwrite(int32_t width, int32_t height) {
  // Reuses the buffer at the same size without clearing it, so old pixels remain until
  // overwritten.
  if (m_Bits && width == Width() && height == Height()) return true;
  return Create(width, height);
}

bool cDIBSection::CreateFromPicture(const QImage& picture) {
  if (picture.isNull() || !Create(picture.width(), picture.height())) return false;
  // A local copy gives the context the non-const image it needs. The copy is top-down, and -1
  // sizes copy the whole picture.
  QImage image = picture;
  kv::DeviceContext source(&image, false);
  LoadPictureBlt(source, 0, 0, -1, -1, kv::SRCCOPY);
  return true;
}

void cDIBSection::ClearUp() {
  m_DC.reset();
  m_View = QImage();
  if (m_Mapped_Bytes > 0)
    munmap(m_Bits, m_Mapped_Bytes);
  else
    std::free(m_Bits);
  m_Bits = nullptr;
  m_Mapped_Bytes = 0;
  m_DrawDib_Open = false;
}

QImage cDIBSection::ToUprightImage() const {
  if (!m_Bits) return {};
  // Memory rows are bottom-up, so a vertical mirror gives the picture upright.
  return m_View.mirrored(false, true);
}

int16_t cDIBSection::Image_Brightness() const {
  if (!m_Bits) return 0;
  const int32_t bpl = BytesPerScanLine(), h = Height(), used = Width() * 3;
  int64_t sum = 0, count = 0;
  // Samples every fifth memory row, and within it three consecutive bytes starting at every fifth
  // byte. Samples can therefore straddle pixels, and each sample lies between 0 and 765. A width
  // of 4 gives 12 used bytes and samples at bytes 0 and 5.
  for (int32_t r = 0; r < h; r += 5) {
    const uint8_t* row = m_Bits + int64_t(r) * bpl;
    for (int32_t k = 0; k + 2 < used; k += 5, ++count) sum += row[k] + row[k + 1] + row[k + 2];
  }
  return count ? int16_t(Rne(double(sum) / double(count))) : 0;
}

int16_t cDIBSection::Image_Contrast() const {
  if (!m_Bits) return 0;
  const int32_t bpl = BytesPerScanLine(), h = Height(), used = Width() * 3;
  // Gives the mean absolute deviation over the same samples, measured from the rounded mean.
  const int32_t mean = Image_Brightness();
  int64_t dev = 0, count = 0;
  for (int32_t r = 0; r < h; r += 5) {
    const uint8_t* row = m_Bits + int64_t(r) * bpl;
    for (int32_t k = 0; k + 2 < used; k += 5, ++count)
      dev += std::abs(mean - (row[k] + row[k + 1] + row[k + 2]));
  }
  return count ? int16_t(Rne(double(dev) / double(count))) : 0;
}

float cDIBSection::Pixel_Luminance(int16_t x, int16_t y) const {
  // y counts from the top of the picture, so it is turned into a memory row using the source
  // height. The weights apply to red, green and blue, which are stored in bytes 2, 1 and 0.
  if (!m_Bits || x < 0 || y < 0 || x >= Width() || y >= m_Source_Height) return 0.0f;
  const uint8_t* p =
      m_Bits + int64_t(m_Source_Height - y - 1) * BytesPerScanLine() + 3 * int64_t(x);
  return float(0.3 * p[2] + 0.59 * p[1] + 0.11 * p[0]);
}

void cDIBSection::LoadPictureBlt(const kv::DeviceContext& source, int32_t left, int32_t top,
                                 int32_t width, int32_t height, uint32_t rop) {
  if (!m_DC) return;
  // A negative width or height means the whole picture.
  if (width < 0) width = Width();
  if (height < 0) height = Height();
  m_DC->BitBlt(0, 0, width, height, source, left, top, rop);
}

void cDIBSection::DIB_DrawDib(kv::DeviceContext& box) {
  if (!m_DC) return;
  m_DrawDib_Open = true;
  box.StretchBlt(0, 0, box.Width(), box.Height(), *m_DC, 0, 0, Width(), Height());
}

void cDIBSection::DIB_DrawDib2(kv::DeviceContext& box, int16_t src_top, int16_t src_left,
                               int16_t src_width, int16_t src_height) {
  // A call made while a draw is already running returns at once. Note that the source top comes
  // before the source left.
  if (m_Drawing) return;
  m_Drawing = true;
  m_DrawDib_Open = true;
  if (m_DC)
    box.StretchBlt(0, 0, box.Width(), box.Height(), *m_DC, src_left, src_top, src_width,
                   src_height);
  m_Drawing = false;
}

void cDIBSection::DIB_PaintPicture(kv::DeviceContext& dest, int32_t left, int32_t top,
                                   int32_t width, int32_t height, int32_t src_left, int32_t src_top,
                                   uint32_t rop) {
  m_DrawDib_Open = true;
  if (!m_DC) {
    kv::MsgBox(QStringLiteral("DIB_paintpicture error"), kv::vbOKOnly);
    return;
  }
  if (width < 0) width = Width();
  if (height < 0) height = Height();
  // The source size is always the full stored picture. A StretchBlt that returns false, for
  // example with a raster code other than SRCCOPY when the sizes differ, is reported in a message
  // box.
  if (!dest.StretchBlt(left, top, width, height, *m_DC, src_left, src_top, m_Source_Width,
                       m_Source_Height, rop))
    kv::MsgBox(QStringLiteral("DIB_paintpicture error"), kv::vbOKOnly);
}

void cDIBSection::PaintPicture(kv::DeviceContext& dest, int32_t left, int32_t top, int32_t width,
                               int32_t height, int32_t src_left, int32_t src_top, uint32_t rop) {
  // Copies without scaling and reports no error, unlike DIB_PaintPicture.
  if (!m_DC) return;
  if (width < 0) width = Width();
  if (height < 0) height = Height();
  dest.BitBlt(left, top, width, height, *m_DC, src_left, src_top, rop);
}

void cDIBSection::StretchPicture(kv::DeviceContext& box) {
  if (!m_DC) return;
  box.StretchBlt(0, 0, box.Width(), box.Height(), *m_DC, 0, 0, Width(), Height(), kv::SRCCOPY);
}

void cDIBSection::RandomiseBits(bool grey) {
  if (!m_Bits) return;
  // The seed changes once a second, so calls within the same second give the same pattern.
  std::mt19937 gen(uint32_t(QTime::currentTime().msecsSinceStartOfDay() / 1000));
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  auto next = [&] { return uint8_t(Rne(uni(gen) * 255.0)); };
  const int32_t bpl = BytesPerScanLine(), w = Width(), h = Height();
  for (int32_t r = 0; r < h; ++r) {
    uint8_t* p = m_Bits + int64_t(r) * bpl;
    for (int32_t x = 0; x < w; ++x, p += 3) {
      if (grey) {
        p[0] = p[1] = p[2] = next();
      } else {
        // Without grey, blue stays 0 and only green and red are random.
        p[0] = 0;
        p[1] = next();
        p[2] = next();
      }
    }
  }
}

void cDIBSection::Fill_with_RGB(int32_t colour) {
  // An out-of-range colour raises an overflow error even when there is no buffer.
  if (colour < 0 || colour > 0xFFFFFF) vb::Raise(vb::kOverflow);
  if (!m_Bits) return;
  const uint8_t b = uint8_t(colour >> 16), g = uint8_t(colour >> 8), r = uint8_t(colour);
  const int32_t bpl = BytesPerScanLine(), w = Width(), h = Height();
  // Build one row, then copy it: rows are the unit the cache likes.
  uint8_t* first = m_Bits;
  for (int32_t x = 0; x < w; ++x) {
    first[3 * x] = b;
    first[3 * x + 1] = g;
    first[3 * x + 2] = r;
  }
  // Only the used bytes of each row are copied; any padding bytes are left unchanged.
  for (int32_t row = 1; row < h; ++row)
    std::memcpy(m_Bits + int64_t(row) * bpl, first, size_t(w) * 3);
}

// Returns null when there is no picture or the new one cannot be created; note that height comes
// before width.
std::unique_ptr<cDIBSection> cDIBSection::Resample(int32_t new_height, int32_t new_width) const {
  if (!m_Bits) return nullptr;
  return Resample_Bilinear(new_height, new_width);
}

std::unique_ptr<cDIBSection> cDIBSection::Resample_Bilinear(int32_t new_height,
                                                            int32_t new_width) const {
  auto out = std::make_unique<cDIBSection>();
  if (!out->Create(new_width, new_height)) return nullptr;
  const int32_t w = Width(), h = Height();
  if (new_width == w && new_height == h) {
    out->LoadPictureBlt(*m_DC, 0, 0, -1, -1, kv::SRCCOPY);
    return out;
  }
  const int32_t sbpl = BytesPerScanLine(), dbpl = out->BytesPerScanLine();
  // The scale is (w - 1) / new_width. With w of 5 and a new width of 2 it is 2, so output columns
  // read source positions 0 and 2.
  const float xs = float(double(w - 1) / double(new_width));
  const float ys = float(double(h - 1) / double(new_height));
  // A picture one pixel wide or high has no second neighbour: reuse the last.
  auto col = [&](int32_t i) { return std::min(i, w - 1); };
  auto row = [&](int32_t i) { return std::min(i, h - 1); };
  for (int32_t y = 0; y < new_height; ++y) {
    const float sy = float(y) * ys;
    const int32_t iy = int32_t(std::floor(sy));
    const float fy = sy - float(iy);
    const uint8_t* r0 = m_Bits + int64_t(row(iy)) * sbpl;
    const uint8_t* r1 = m_Bits + int64_t(row(iy + 1)) * sbpl;
    uint8_t* d = out->m_Bits + int64_t(y) * dbpl;
    for (int32_t x = 0; x < new_width; ++x, d += 3) {
      const float sx = float(x) * xs;
      const int32_t ix = int32_t(std::floor(sx));
      const float fx = sx - float(ix);
      const int32_t c0 = 3 * col(ix), c1 = 3 * col(ix + 1);
      for (int c = 0; c < 3; ++c) {
        // Each column is blended vertically and rounded, then the two results are blended
        // horizontally and rounded again.
        const long double l = Rne((1.0L - fy) * r0[c0 + c] + (long double)fy * r1[c0 + c]);
        const long double r = Rne((1.0L - fy) * r0[c1 + c] + (long double)fy * r1[c1 + c]);
        const double v = Rne(double((1.0L - fx) * l + (long double)fx * r));
        d[c] = uint8_t(std::clamp(v, 0.0, 255.0));
      }
    }
  }
  return out;
}

bool cDIBSection::SavePicture(const QString& file_name) {
  return Write_Bitmap_File(file_name);
}

bool cDIBSection::Write_Bitmap_File(const QString& file_name) {
  // An empty picture has nothing a .bmp could hold.
  if (!m_Bits) return false;
  const int fd = ::open(QFile::encodeName(file_name).constData(),
                        O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // A file that cannot be opened raises error 17, with the system's message and a source made from
  // the program name.
  if (fd < 0) {
    const int err = errno;
    QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (program.isEmpty()) program = QStringLiteral("Kavelund");
    vb::Raise(17, QString::fromLocal8Bit(std::strerror(err)),
              program + QStringLiteral(".cDIBSection"));
  }
  // A write is good only when every byte asked for was written.
  auto write_all = [fd](const uint8_t* p, size_t n) {
    while (n > 0) {
      const ssize_t k = ::write(fd, p, n);
      if (k <= 0) {
        if (k < 0 && errno == EINTR) continue;
        return false;
      }
      p += k;
      n -= size_t(k);
    }
    return true;
  };
  const uint32_t size_image = uint32_t(SizeImage());
  uint8_t header[14] = {'B', 'M'};
  // The size and pixel-offset fields are both based on 58 header bytes.
  Put32(header + 2, size_image + 58);
  Put32(header + 10, 58);
  bool ok = write_all(header, sizeof header) && write_all(m_Info.data(), m_Info.size()) &&
            (size_image == 0 || write_all(m_Bits, size_image));
  // A failing close also fails the save, since buffered data may not have reached the file.
  if (::close(fd) != 0) ok = false;
  return ok;
}
