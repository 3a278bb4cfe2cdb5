#pragma once
// Camera frames in the layouts HDMI grabbers deliver, made from a 24-bit
// picture (bottom row first, as the synthetic camera draws it): planar 4:2:0
// (I420) and packed 4:2:2 (YUY2), in the full range the camera layer hands
// them over in.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/frame_delivery.h"

namespace kvtest {

// A frame with the memory it points into (a move keeps the memory in place).
struct HeldFrame {
  std::vector<uint8_t> data;
  kv::CaptureFrame frame;

  HeldFrame() = default;
  HeldFrame(HeldFrame&&) = default;
  HeldFrame& operator=(HeldFrame&&) = default;
};

// Bytes a w x h luma plane of stride w takes in a 4:2:0 picture that
// TurboJPEG decodes: it reads whole pairs of lines and columns.
inline size_t Luma_Plane_Bytes(int w, int h) {
  return static_cast<size_t>(w) * ((h + 1) / 2 * 2) + static_cast<size_t>(w % 2);
}

namespace detail {

struct Ycc {
  double y, cb, cr;
};

// The JPEG colour space (BT.601, full range) of pixel (x, y), y from the top.
inline Ycc PixelYcc(const uint8_t* bgr, int height, int stride, int x, int y) {
  const uint8_t* p = bgr + static_cast<size_t>(height - 1 - y) * stride + x * 3;
  const double b = p[0], g = p[1], r = p[2];
  return {0.299 * r + 0.587 * g + 0.114 * b, 128 - 0.168736 * r - 0.331264 * g + 0.5 * b,
          128 + 0.5 * r - 0.418688 * g - 0.081312 * b};
}

inline uint8_t Byte(double v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

inline void Describe(HeldFrame& f, kv::PixelLayout layout, int width, int height) {
  const kv::FramePlanes planes = kv::PlanesOf(layout, width, height);
  f.data.assign(planes.size, 0);
  f.frame = kv::CaptureFrame();
  f.frame.layout = layout;
  f.frame.width = width;
  f.frame.height = height;
  f.frame.stride = planes.strides[0];
  f.frame.length = static_cast<int>(planes.size);
  f.frame.pixels = f.data.data();
  for (int i = 0; i < planes.count; ++i) {
    f.frame.planes[i] = f.data.data() + planes.offsets[i];
    f.frame.plane_strides[i] = planes.strides[i];
  }
}

}  // namespace detail

// Fills `out` with the picture as a frame of `layout` (BGR is copied as is).
inline void MakeFrame(HeldFrame& out, kv::PixelLayout layout, const uint8_t* bgr, int width,
                      int height, int stride) {
  using detail::Byte;
  using detail::PixelYcc;
  detail::Describe(out, layout, width, height);
  uint8_t* base = out.data.data();
  const kv::CaptureFrame& f = out.frame;
  switch (layout) {
    case kv::PixelLayout::kBgr24:
      for (int y = 0; y < height; ++y)
        std::copy_n(bgr + static_cast<size_t>(y) * stride, width * 3,
                    base + static_cast<size_t>(y) * f.stride);
      break;
    case kv::PixelLayout::kI420: {
      uint8_t* py = base;
      uint8_t* pu = base + (f.planes[1] - f.planes[0]);
      uint8_t* pv = base + (f.planes[2] - f.planes[0]);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          py[static_cast<size_t>(y) * f.plane_strides[0] + x] =
              Byte(PixelYcc(bgr, height, stride, x, y).y);
      for (int y = 0; y < height; y += 2) {
        for (int x = 0; x < width; x += 2) {
          double cb = 0, cr = 0;
          int n = 0;
          for (int dy = 0; dy < 2 && y + dy < height; ++dy) {
            for (int dx = 0; dx < 2 && x + dx < width; ++dx) {
              const detail::Ycc c = PixelYcc(bgr, height, stride, x + dx, y + dy);
              cb += c.cb;
              cr += c.cr;
              ++n;
            }
          }
          const size_t at = static_cast<size_t>(y / 2) * f.plane_strides[1] + x / 2;
          pu[at] = Byte(cb / n);
          pv[at] = Byte(cr / n);
        }
      }
      break;
    }
    case kv::PixelLayout::kYuy2:
      for (int y = 0; y < height; ++y) {
        uint8_t* row = base + static_cast<size_t>(y) * f.stride;
        for (int x = 0; x < width; x += 2) {
          const detail::Ycc a = PixelYcc(bgr, height, stride, x, y);
          const detail::Ycc b = x + 1 < width ? PixelYcc(bgr, height, stride, x + 1, y) : a;
          uint8_t* pair = row + x * 2;
          pair[0] = Byte(a.y);
          pair[1] = Byte((a.cb + b.cb) / 2);
          pair[2] = Byte(b.y);
          pair[3] = Byte((a.cr + b.cr) / 2);
        }
      }
      break;
  }
}

}  // namespace kvtest
