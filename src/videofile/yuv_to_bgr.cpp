#include "videofile/yuv_to_bgr.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>

namespace kv {

#if defined(__x86_64__)

namespace {

// Fixed-point factors, 2^14 for 1.0; each colour is worked out in 1/64
// steps. Blue's 2.018 does not fit 16 bits: its whole 1 is added apart.
constexpr int kLuma = 19071;       // 255 / 219
constexpr int kRedV = 26149;       // 1.596
constexpr int kGreenU = -6406;     // -0.391
constexpr int kGreenV = -13320;    // -0.813
constexpr int kBlueUPart = 16679;  // 2.018 - 1

// Where the bytes of 64 interleaved pixels come from: the first pass takes
// blue (0-63) and green (64-127), the second keeps those (0-63) and brings
// red (64-127). Three tables each, one per 64 bytes written.
struct Interleave {
  uint8_t blue_green[3][64];
  uint8_t add_red[3][64];
};

constexpr Interleave Make_Interleave() {
  Interleave t{};
  for (int part = 0; part < 3; ++part)
    for (int i = 0; i < 64; ++i) {
      const int byte = 64 * part + i;
      const int pixel = byte / 3;
      const int colour = byte % 3;
      t.blue_green[part][i] = static_cast<uint8_t>(colour == 0   ? pixel
                                                   : colour == 1 ? 64 + pixel
                                                                 : 0);
      t.add_red[part][i] = static_cast<uint8_t>(colour == 2 ? 64 + pixel : i);
    }
  return t;
}

constexpr Interleave kInterleave = Make_Interleave();

#define KV_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

// One 16-bit colour for 64 pixels: luma (pixels 0-7 and 8-15 of each
// 128-bit lane) plus its pair's chroma term, to bytes in pixel order.
KV_WIDE inline __m512i Colour_Bytes(__m512i luma_lo, __m512i luma_hi, __m512i chroma) {
  const __m512i lo =
      _mm512_srai_epi16(_mm512_adds_epi16(luma_lo, _mm512_unpacklo_epi16(chroma, chroma)), 6);
  const __m512i hi =
      _mm512_srai_epi16(_mm512_adds_epi16(luma_hi, _mm512_unpackhi_epi16(chroma, chroma)), 6);
  return _mm512_packus_epi16(lo, hi);
}

KV_WIDE inline __m512i Luma(__m512i y16) {
  const __m512i scaled = _mm512_slli_epi16(_mm512_sub_epi16(y16, _mm512_set1_epi16(16)), 7);
  // + 32: the rounding of the final shift by 6
  return _mm512_adds_epi16(_mm512_mulhrs_epi16(scaled, _mm512_set1_epi16(kLuma)),
                           _mm512_set1_epi16(32));
}

// A line, 64 pixels a step; the last step loads and stores under masks, so
// no byte beyond the line is read or written.
KV_WIDE void Wide_Line(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width,
                       uint8_t* out) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i half = _mm512_set1_epi16(128);
  __m512i blue_green[3];
  __m512i add_red[3];
  for (int part = 0; part < 3; ++part) {
    blue_green[part] = _mm512_loadu_si512(kInterleave.blue_green[part]);
    add_red[part] = _mm512_loadu_si512(kInterleave.add_red[part]);
  }
  for (int x = 0; x < width; x += 64) {
    const int n = std::min(64, width - x);
    const __mmask64 luma_mask = n == 64 ? ~0ULL : (1ULL << n) - 1;
    const int pairs = (n + 1) / 2;
    const __mmask32 chroma_mask = pairs == 32 ? ~0U : (1U << pairs) - 1;
    const __m512i yy = _mm512_maskz_loadu_epi8(luma_mask, y + x);
    const __m512i uu = _mm512_sub_epi16(
        _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(chroma_mask, u + x / 2)), half);
    const __m512i vv = _mm512_sub_epi16(
        _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(chroma_mask, v + x / 2)), half);
    // Within each 128-bit lane the low unpack holds pixels 0-7 of the lane's
    // 16, the high one 8-15; the chroma pairs unpack to the same places.
    const __m512i luma_lo = Luma(_mm512_unpacklo_epi8(yy, zero));
    const __m512i luma_hi = Luma(_mm512_unpackhi_epi8(yy, zero));
    const __m512i us = _mm512_slli_epi16(uu, 7);
    const __m512i vs = _mm512_slli_epi16(vv, 7);
    const __m512i blue_term = _mm512_adds_epi16(
        _mm512_slli_epi16(uu, 6), _mm512_mulhrs_epi16(us, _mm512_set1_epi16(kBlueUPart)));
    const __m512i green_term =
        _mm512_adds_epi16(_mm512_mulhrs_epi16(us, _mm512_set1_epi16(kGreenU)),
                          _mm512_mulhrs_epi16(vs, _mm512_set1_epi16(kGreenV)));
    const __m512i red_term = _mm512_mulhrs_epi16(vs, _mm512_set1_epi16(kRedV));
    const __m512i blue = Colour_Bytes(luma_lo, luma_hi, blue_term);
    const __m512i green = Colour_Bytes(luma_lo, luma_hi, green_term);
    const __m512i red = Colour_Bytes(luma_lo, luma_hi, red_term);
    uint8_t* to = out + 3 * static_cast<ptrdiff_t>(x);
    for (int part = 0; part < 3; ++part) {
      const int left = 3 * n - 64 * part;
      if (left <= 0) break;
      const __m512i bytes = _mm512_permutex2var_epi8(
          _mm512_permutex2var_epi8(blue, blue_green[part], green), add_red[part], red);
      _mm512_mask_storeu_epi8(to + 64 * part, left >= 64 ? ~0ULL : (1ULL << left) - 1, bytes);
    }
  }
}

}  // namespace

#endif

bool Yuv420_To_Bgr24_Available() {
#if defined(__x86_64__)
  static const bool wide =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
  return wide;
#else
  return false;
#endif
}

bool Yuv420_To_Bgr24(const uint8_t* const planes[3], const int pitches[3], int width, int height,
                     uint8_t* top_line, ptrdiff_t stride) {
  if (!Yuv420_To_Bgr24_Available() || width <= 0 || height <= 0) return false;
#if defined(__x86_64__)
  for (int row = 0; row < height; ++row)
    Wide_Line(planes[0] + static_cast<ptrdiff_t>(row) * pitches[0],
              planes[1] + static_cast<ptrdiff_t>(row / 2) * pitches[1],
              planes[2] + static_cast<ptrdiff_t>(row / 2) * pitches[2], width,
              top_line + static_cast<ptrdiff_t>(row) * stride);
#endif
  return true;
}

}  // namespace kv
