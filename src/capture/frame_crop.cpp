#include "capture/frame_crop.h"

#include <algorithm>
#include <array>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/vb.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "imaging/jpeg_lines.h"

namespace kv {

int32_t Centred_Offset(int32_t source, int32_t crop) {
  return static_cast<int32_t>(vb::RoundHalfEven(source / 2.0 - crop / 2.0));
}

QString Crop_Fit_Error(int32_t crop_w, int32_t crop_h, int32_t source_w, int32_t source_h) {
  if (crop_w <= 0 || crop_h <= 0)
    return QStringLiteral("The crop %1 x %2 is no picture size").arg(crop_w).arg(crop_h);
  if (crop_w > source_w || crop_h > source_h)
    return QStringLiteral("The crop %1 x %2 is larger than the camera's picture of %3 x %4")
        .arg(crop_w)
        .arg(crop_h)
        .arg(source_w)
        .arg(source_h);
  return QString();
}

FrameCrop::FrameCrop() = default;
FrameCrop::~FrameCrop() = default;

void FrameCrop::Setup(int32_t source_w, int32_t source_h, int32_t crop_w, int32_t crop_h) {
  m_Source_W = source_w;
  m_Source_H = source_h;
  m_Crop_W = crop_w;
  m_Crop_H = crop_h;
  m_X0 = Centred_Offset(source_w, crop_w);
  m_Y0 = Centred_Offset(source_h, crop_h);
  m_Rows = nullptr;
  m_Packed = nullptr;
  m_Planes[0] = m_Planes[1] = m_Planes[2] = nullptr;
}

namespace {

// One row of a packed 4:2:2 crop: the brightness of every pixel (every second byte).
void Yuy2_Luma_Row(const uint8_t* in, uint8_t* out, int32_t n, int32_t x = 0) {
#ifdef __SSE2__
  const __m128i low_bytes = _mm_set1_epi16(0x00FF);
  for (; x + 16 <= n; x += 16) {
    const __m128i a =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * x)), low_bytes);
    const __m128i b = _mm_and_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * x + 16)), low_bytes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(a, b));
  }
#endif
  for (; x < n; ++x) out[x] = in[2 * x];
}

// The colour of a row pair: each pixel pair's U and V averaged over both rows.
void Yuy2_Chroma_Rows(const uint8_t* a, const uint8_t* b, uint8_t* u, uint8_t* v, int32_t n,
                      int32_t j = 0) {
#ifdef __SSE2__
  const __m128i low_words = _mm_set1_epi32(0x0000FFFF);
  for (; j + 8 <= n; j += 8) {
    // Eight pixel pairs, Y U Y V each; the rounding average is (a + b + 1) / 2.
    const __m128i* pa = reinterpret_cast<const __m128i*>(a + 4 * j);
    const __m128i* pb = reinterpret_cast<const __m128i*>(b + 4 * j);
    const __m128i c0 = _mm_srli_epi16(_mm_avg_epu8(_mm_loadu_si128(pa), _mm_loadu_si128(pb)), 8);
    const __m128i c1 =
        _mm_srli_epi16(_mm_avg_epu8(_mm_loadu_si128(pa + 1), _mm_loadu_si128(pb + 1)), 8);
    // 16-bit lanes U V U V ...: U in the low half of each 32-bit lane, V in the high.
    const __m128i cu = _mm_packs_epi32(_mm_and_si128(c0, low_words), _mm_and_si128(c1, low_words));
    const __m128i cv = _mm_packs_epi32(_mm_srli_epi32(c0, 16), _mm_srli_epi32(c1, 16));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u + j), _mm_packus_epi16(cu, cu));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v + j), _mm_packus_epi16(cv, cv));
  }
#endif
  for (; j < n; ++j) {
    u[j] = static_cast<uint8_t>((a[4 * j + 1] + b[4 * j + 1] + 1) >> 1);
    v[j] = static_cast<uint8_t>((a[4 * j + 3] + b[4 * j + 3] + 1) >> 1);
  }
}

#if defined(__x86_64__) || defined(__i386__)
// The same twice as wide, where the processor has AVX2; what is left over
// goes the narrower way.
__attribute__((target("avx2"))) void Yuy2_Luma_Row_Avx2(const uint8_t* in, uint8_t* out,
                                                        int32_t n) {
  const __m256i low_bytes = _mm256_set1_epi16(0x00FF);
  int32_t x = 0;
  for (; x + 32 <= n; x += 32) {
    const __m256i a = _mm256_and_si256(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * x)), low_bytes);
    const __m256i b = _mm256_and_si256(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * x + 32)), low_bytes);
    // Packing works within each half: put the quarters back in order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), packed);
  }
  Yuy2_Luma_Row(in, out, n, x);
}

// The colour of 16 pixel pairs, averaged over a row pair with the Y bytes
// shifted out (`c0`, `c1`: 16-bit U V U V ... words), split into 16 U and
// 16 V bytes.
__attribute__((target("avx2"))) inline void Store_Chroma_16(__m256i c0, __m256i c1, uint8_t* u,
                                                            uint8_t* v) {
  const __m256i low_words = _mm256_set1_epi32(0x0000FFFF);
  // Bytes 0-3 of U 0-3, 4-7, 8-11, 12-15, then of V likewise, from where
  // the in-half packing leaves them.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const __m256i cu =
      _mm256_packs_epi32(_mm256_and_si256(c0, low_words), _mm256_and_si256(c1, low_words));
  const __m256i cv = _mm256_packs_epi32(_mm256_srli_epi32(c0, 16), _mm256_srli_epi32(c1, 16));
  const __m256i uv = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(cu, cv), order);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(u), _mm256_castsi256_si128(uv));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(v), _mm256_extracti128_si256(uv, 1));
}

__attribute__((target("avx2"))) void Yuy2_Chroma_Rows_Avx2(const uint8_t* a, const uint8_t* b,
                                                           uint8_t* u, uint8_t* v, int32_t n) {
  int32_t j = 0;
  for (; j + 16 <= n; j += 16) {
    const __m256i* pa = reinterpret_cast<const __m256i*>(a + 4 * j);
    const __m256i* pb = reinterpret_cast<const __m256i*>(b + 4 * j);
    const __m256i c0 =
        _mm256_srli_epi16(_mm256_avg_epu8(_mm256_loadu_si256(pa), _mm256_loadu_si256(pb)), 8);
    const __m256i c1 = _mm256_srli_epi16(
        _mm256_avg_epu8(_mm256_loadu_si256(pa + 1), _mm256_loadu_si256(pb + 1)), 8);
    Store_Chroma_16(c0, c1, u + j, v + j);
  }
  Yuy2_Chroma_Rows(a, b, u, v, n, j);
}

// A row pair whose brightness and colour start at the same pixel pair (an
// even first column): each 64 bytes read once for both. `yb` null: the
// second row is the first again (a last odd line), its brightness not wanted.
__attribute__((target("avx2"))) void Yuy2_Row_Pair_Avx2(const uint8_t* a, const uint8_t* b,
                                                        uint8_t* ya, uint8_t* yb, uint8_t* u,
                                                        uint8_t* v, int32_t w) {
  const __m256i low_bytes = _mm256_set1_epi16(0x00FF);
  int32_t j = 0;  // pixel pairs done
  for (; 2 * j + 32 <= w; j += 16) {
    const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 4 * j));
    const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 4 * j + 32));
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 4 * j));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 4 * j + 32));
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(ya + 2 * j),
        _mm256_permute4x64_epi64(
            _mm256_packus_epi16(_mm256_and_si256(a0, low_bytes), _mm256_and_si256(a1, low_bytes)),
            0xD8));
    if (yb)
      _mm256_storeu_si256(
          reinterpret_cast<__m256i*>(yb + 2 * j),
          _mm256_permute4x64_epi64(
              _mm256_packus_epi16(_mm256_and_si256(b0, low_bytes), _mm256_and_si256(b1, low_bytes)),
              0xD8));
    const __m256i c0 = _mm256_srli_epi16(_mm256_avg_epu8(a0, b0), 8);
    const __m256i c1 = _mm256_srli_epi16(_mm256_avg_epu8(a1, b1), 8);
    Store_Chroma_16(c0, c1, u + j, v + j);
  }
  Yuy2_Luma_Row(a, ya, w, 2 * j);
  if (yb) Yuy2_Luma_Row(b, yb, w, 2 * j);
  Yuy2_Chroma_Rows(a, b, u, v, (w + 1) / 2, j);
}

// The same with AVX-512 byte permutes, 64 pixels a round: one permute
// picks a row's 64 brightness bytes out of its 128, one each the 32 U and
// the 32 V bytes out of the averaged pair; the rest goes the AVX2 way.
// Stores of half a register are masked stores of the whole one.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void Yuy2_Row_Pair_Vbmi(
    const uint8_t* a, const uint8_t* b, uint8_t* ya, uint8_t* yb, uint8_t* u, uint8_t* v,
    int32_t w) {
  // Byte k of each: the byte of the 128 (first register, then second) that goes there.
  static constexpr auto kPicks = [](int step, int first) {
    std::array<uint8_t, 64> i{};
    for (int k = 0; k < 64; ++k) i[size_t(k)] = uint8_t((first + step * k) & 127);
    return i;
  };
  alignas(64) static constexpr std::array<uint8_t, 64> kLuma = kPicks(2, 0);
  alignas(64) static constexpr std::array<uint8_t, 64> kU = kPicks(4, 1);
  alignas(64) static constexpr std::array<uint8_t, 64> kV = kPicks(4, 3);
  const __m512i luma = _mm512_load_si512(kLuma.data());
  const __m512i pick_u = _mm512_load_si512(kU.data());
  const __m512i pick_v = _mm512_load_si512(kV.data());
  constexpr __mmask64 kHalf = 0xFFFFFFFFull;
  int32_t j = 0;  // pixel pairs done
  for (; 2 * j + 64 <= w; j += 32) {
    const __m512i a0 = _mm512_loadu_si512(a + 4 * j);
    const __m512i a1 = _mm512_loadu_si512(a + 4 * j + 64);
    const __m512i b0 = _mm512_loadu_si512(b + 4 * j);
    const __m512i b1 = _mm512_loadu_si512(b + 4 * j + 64);
    _mm512_storeu_si512(ya + 2 * j, _mm512_permutex2var_epi8(a0, luma, a1));
    if (yb) _mm512_storeu_si512(yb + 2 * j, _mm512_permutex2var_epi8(b0, luma, b1));
    const __m512i c0 = _mm512_avg_epu8(a0, b0);
    const __m512i c1 = _mm512_avg_epu8(a1, b1);
    _mm512_mask_storeu_epi8(u + j, kHalf, _mm512_permutex2var_epi8(c0, pick_u, c1));
    _mm512_mask_storeu_epi8(v + j, kHalf, _mm512_permutex2var_epi8(c0, pick_v, c1));
  }
  if (2 * j < w)
    Yuy2_Row_Pair_Avx2(a + 4 * j, b + 4 * j, ya + 2 * j, yb ? yb + 2 * j : nullptr, u + j, v + j,
                       w - 2 * j);
}

const bool g_Avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
const bool g_Vbmi =
    g_Avx2 && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
#endif

void Luma_Row(const uint8_t* in, uint8_t* out, int32_t n) {
#if defined(__x86_64__) || defined(__i386__)
  if (g_Avx2) return Yuy2_Luma_Row_Avx2(in, out, n);
#endif
  Yuy2_Luma_Row(in, out, n);
}

void Chroma_Rows(const uint8_t* a, const uint8_t* b, uint8_t* u, uint8_t* v, int32_t n) {
#if defined(__x86_64__) || defined(__i386__)
  if (g_Avx2) return Yuy2_Chroma_Rows_Avx2(a, b, u, v, n);
#endif
  Yuy2_Chroma_Rows(a, b, u, v, n);
}

// Lines first .. first + lines - 1 of the crop of a packed 4:2:2 frame as
// 4:2:0 planes: the Y rows from line `first` on, the U and V rows from
// first / 2 on (first is even); each plane's rows its stride apart.
void Yuy2_Crop_To_I420(const uint8_t* packed, int32_t stride, int32_t x0, int32_t y0, int32_t w,
                       int32_t h, int32_t first, int32_t lines, uint8_t* const planes[3],
                       const int32_t strides[3]) {
  const int32_t cw = (w + 1) / 2;
  // A crop starting at an odd column takes the colour of the pair its first pixel is in.
  const size_t pair = static_cast<size_t>(x0 / 2) * 4;
  for (int32_t r = first; r < first + lines; r += 2) {
    const uint8_t* row0 = packed + static_cast<size_t>(y0 + r) * stride;
    const uint8_t* row1 = r + 1 < h ? row0 + stride : row0;
    uint8_t* py = planes[0] + static_cast<size_t>(r - first) * strides[0];
    const size_t c = static_cast<size_t>((r - first) / 2);
#if defined(__x86_64__) || defined(__i386__)
    if (g_Avx2 && x0 % 2 == 0) {
      (g_Vbmi ? Yuy2_Row_Pair_Vbmi : Yuy2_Row_Pair_Avx2)(
          row0 + 2 * x0, row1 + 2 * x0, py, r + 1 < first + lines ? py + strides[0] : nullptr,
          planes[1] + c * strides[1], planes[2] + c * strides[2], w);
      continue;
    }
#endif
    Luma_Row(row0 + 2 * x0, py, w);
    if (r + 1 < first + lines) Luma_Row(row1 + 2 * x0, py + strides[0], w);
    Chroma_Rows(row0 + pair, row1 + pair, planes[1] + c * strides[1], planes[2] + c * strides[2],
                cw);
  }
}

}  // namespace

void FrameCrop::Make_Own_Planes() {
  const int32_t cw = (m_Crop_W + 1) / 2;
  const int32_t ch = (m_Crop_H + 1) / 2;
  const size_t luma = static_cast<size_t>(m_Crop_W) * m_Crop_H;
  const size_t chroma = static_cast<size_t>(cw) * ch;
  m_Own_Planes.resize(luma + 2 * chroma);
  uint8_t* planes[3] = {m_Own_Planes.data(), m_Own_Planes.data() + luma,
                        m_Own_Planes.data() + luma + chroma};
  const int32_t strides[3] = {m_Crop_W, cw, cw};
  Yuy2_Crop_To_I420(m_Packed, m_Packed_Stride, m_X0, m_Y0, m_Crop_W, m_Crop_H, 0, m_Crop_H, planes,
                    strides);
  for (int i = 0; i < 3; ++i) {
    m_Planes[i] = planes[i];
    m_Strides[i] = strides[i];
  }
  m_Packed = nullptr;
}

void FrameCrop::Prepare(const CaptureFrame& f) {
  m_Packed = nullptr;
  switch (f.layout) {
    case PixelLayout::kBgr24:
      // Bottom-up rows: the crop's bottom line is source row (height - y0 - crop height).
      m_Planar = false;
      m_Pitch = f.stride;
      m_Rows = f.pixels + static_cast<size_t>(m_Source_H - m_Y0 - m_Crop_H) * f.stride +
               static_cast<size_t>(m_X0) * 3;
      break;
    case PixelLayout::kI420:
      // Read in place. An odd offset moves the colour planes by half a
      // sample; brightness is exact.
      m_Planar = true;
      m_Planes[0] = f.planes[0] + static_cast<size_t>(m_Y0) * f.plane_strides[0] + m_X0;
      for (int i = 1; i < 3; ++i)
        m_Planes[i] = f.planes[i] + static_cast<size_t>(m_Y0 / 2) * f.plane_strides[i] + m_X0 / 2;
      for (int i = 0; i < 3; ++i) m_Strides[i] = f.plane_strides[i];
      break;
    case PixelLayout::kYuy2:
      // Turned into 4:2:0 a strip at a time as it is encoded; whole planes
      // only for a picture of the crop.
      m_Planar = true;
      m_Packed = f.planes[0];
      m_Packed_Stride = f.plane_strides[0];
      break;
  }
}

int32_t FrameCrop::Encode(mIntelJPEGLibrary& codec, uint8_t* buffer, int32_t room,
                          int32_t quality) {
  int32_t size = room;
  if (m_Packed) {
    codec.Save_Strips_To_Memory(
        m_Crop_W, m_Crop_H,
        [&](const Plane_Strip& s) {
          Yuy2_Crop_To_I420(m_Packed, m_Packed_Stride, m_X0, m_Y0, m_Crop_W, m_Crop_H, s.first_line,
                            s.lines, s.planes, s.strides);
          // The camera's next lines are fetched while the encoder works on these.
          const int32_t next = s.first_line + s.lines;
          const int32_t end = std::min(next + s.lines, m_Crop_H);
          for (int32_t r = next; r < end; ++r) {
            const uint8_t* row = m_Packed + static_cast<size_t>(m_Y0 + r) * m_Packed_Stride +
                                 static_cast<size_t>(m_X0 / 2) * 4;
            for (int32_t b = 0; b < 2 * m_Crop_W + 4; b += 64) __builtin_prefetch(row + b);
          }
        },
        buffer, size, quality);
  } else if (m_Planar) {
    codec.Save_Planes_To_Memory(m_Planes, m_Strides, m_Crop_W, m_Crop_H, buffer, size, quality);
  } else {
    if (!m_Rows) vb::Raise(vb::kCodec, QStringLiteral("No frame to encode"));
    codec.Save_Rows_To_Memory(m_Rows, m_Crop_W, m_Crop_H, m_Pitch, true, buffer, size, quality);
  }
  return size;
}

void FrameCrop::To_Picture(mIntelJPEGLibrary& codec, cDIBSection& picture) {
  if (picture.Width() != m_Crop_W || picture.Height() != m_Crop_H || !picture.DIBSectionBitsPtr())
    vb::Raise(vb::kCodec, QStringLiteral("The crop picture has not the crop's size"));
  if (m_Packed) Make_Own_Planes();
  if (m_Planar) {
    codec.Planes_To_Picture(m_Planes, m_Strides, picture);
    return;
  }
  if (!m_Rows) vb::Raise(vb::kCodec, QStringLiteral("No frame to crop"));
  const size_t row_bytes = static_cast<size_t>(m_Crop_W) * 3;
  for (int32_t r = 0; r < m_Crop_H; ++r)
    std::memcpy(picture.DIBSectionBitsPtr() + static_cast<size_t>(r) * picture.BytesPerScanLine(),
                m_Rows + static_cast<size_t>(r) * m_Pitch, row_bytes);
}

}  // namespace kv
