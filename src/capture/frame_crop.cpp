#include "capture/frame_crop.h"

#include <cstring>

#include "core/vb.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"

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
  m_Planes[0] = m_Planes[1] = m_Planes[2] = nullptr;
}

namespace {

// Video range to the full range a JPEG holds: Y 16..235 and colour 16..240
// stretched to 0..255 (x 255/219 and x 255/224 in 10-bit fixed point),
// written so the compiler can do many bytes at once.
inline uint8_t Clamp255(int v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}
void Expand_Luma(const uint8_t* in, uint8_t* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) out[i] = Clamp255(((in[i] - 16) * 1192 + 512) >> 10);
}
void Expand_Chroma(const uint8_t* in, uint8_t* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) out[i] = Clamp255((((in[i] - 128) * 1166 + 512) >> 10) + 128);
}

struct RangeTables {
  uint8_t luma[256];
  uint8_t chroma[256];
  RangeTables(bool limited) {
    for (int v = 0; v < 256; ++v) {
      const uint8_t b = static_cast<uint8_t>(v);
      if (limited) {
        Expand_Luma(&b, &luma[v], 1);
        Expand_Chroma(&b, &chroma[v], 1);
      } else {
        luma[v] = chroma[v] = b;
      }
    }
  }
};

// The crop of a packed 4:2:2 frame as 4:2:0 planes: brightness pixel by
// pixel, colour of each pixel pair averaged over two rows.
void Yuy2_Crop_To_I420(const CaptureFrame& f, int32_t x0, int32_t y0, int32_t w, int32_t h,
                       uint8_t* py, uint8_t* pu, uint8_t* pv, int32_t cw) {
  static const RangeTables full(false), limited(true);
  const RangeTables& t = f.limited_range ? limited : full;
  const int32_t stride = f.plane_strides[0];
  for (int32_t r = 0; r < h; r += 2) {
    const uint8_t* row0 = f.planes[0] + static_cast<size_t>(y0 + r) * stride;
    const uint8_t* row1 = r + 1 < h ? row0 + stride : row0;
    uint8_t* out0 = py + static_cast<size_t>(r) * w;
    for (int32_t x = 0; x < w; ++x) out0[x] = t.luma[row0[2 * (x0 + x)]];
    if (r + 1 < h) {
      uint8_t* out1 = out0 + w;
      for (int32_t x = 0; x < w; ++x) out1[x] = t.luma[row1[2 * (x0 + x)]];
    }
    uint8_t* u = pu + static_cast<size_t>(r / 2) * cw;
    uint8_t* v = pv + static_cast<size_t>(r / 2) * cw;
    for (int32_t j = 0; j < cw; ++j) {
      const int32_t pair = (x0 + 2 * j) / 2 * 4;
      u[j] = t.chroma[(row0[pair + 1] + row1[pair + 1] + 1) >> 1];
      v[j] = t.chroma[(row0[pair + 3] + row1[pair + 3] + 1) >> 1];
    }
  }
}

}  // namespace

std::array<uint8_t*, 3> FrameCrop::Own_Planes(int32_t cw, int32_t ch) {
  const size_t luma = static_cast<size_t>(m_Crop_W) * m_Crop_H;
  const size_t chroma = static_cast<size_t>(cw) * ch;
  m_Own_Planes.resize(luma + 2 * chroma);
  uint8_t* base = m_Own_Planes.data();
  m_Planes[0] = base;
  m_Planes[1] = base + luma;
  m_Planes[2] = base + luma + chroma;
  m_Strides[0] = m_Crop_W;
  m_Strides[1] = m_Strides[2] = cw;
  return {base, base + luma, base + luma + chroma};
}

void FrameCrop::Prepare(const CaptureFrame& f) {
  const int32_t cw = (m_Crop_W + 1) / 2;
  const int32_t ch = (m_Crop_H + 1) / 2;
  switch (f.layout) {
    case PixelLayout::kBgr24:
      // Bottom-up rows: the crop's bottom line is source row (height - y0 - crop height).
      m_Planar = false;
      m_Pitch = f.stride;
      m_Rows = f.pixels + static_cast<size_t>(m_Source_H - m_Y0 - m_Crop_H) * f.stride +
               static_cast<size_t>(m_X0) * 3;
      break;
    case PixelLayout::kI420: {
      // Read in place. An odd offset moves the colour planes by half a
      // sample; brightness is exact.
      m_Planar = true;
      const uint8_t* src[3];
      src[0] = f.planes[0] + static_cast<size_t>(m_Y0) * f.plane_strides[0] + m_X0;
      for (int i = 1; i < 3; ++i)
        src[i] = f.planes[i] + static_cast<size_t>(m_Y0 / 2) * f.plane_strides[i] + m_X0 / 2;
      if (!f.limited_range) {
        for (int i = 0; i < 3; ++i) {
          m_Planes[i] = src[i];
          m_Strides[i] = f.plane_strides[i];
        }
        break;
      }
      const std::array<uint8_t*, 3> own = Own_Planes(cw, ch);
      for (int32_t r = 0; r < m_Crop_H; ++r)
        Expand_Luma(src[0] + static_cast<size_t>(r) * f.plane_strides[0],
                    own[0] + static_cast<size_t>(r) * m_Crop_W, m_Crop_W);
      for (int i = 1; i < 3; ++i) {
        uint8_t* out = own[i];
        for (int32_t r = 0; r < ch; ++r)
          Expand_Chroma(src[i] + static_cast<size_t>(r) * f.plane_strides[i],
                        out + static_cast<size_t>(r) * cw, cw);
      }
      break;
    }
    case PixelLayout::kYuy2: {
      m_Planar = true;
      const std::array<uint8_t*, 3> own = Own_Planes(cw, ch);
      Yuy2_Crop_To_I420(f, m_X0, m_Y0, m_Crop_W, m_Crop_H, own[0], own[1], own[2], cw);
      break;
    }
  }
}

int32_t FrameCrop::Encode(mIntelJPEGLibrary& codec, uint8_t* buffer, int32_t room,
                          int32_t quality) {
  int32_t size = room;
  if (m_Planar) {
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
