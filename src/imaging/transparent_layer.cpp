/*
 * Build scans a picture once and records, for each row, the half-open column spans whose pixels
 * differ from the key colour. The spans for all rows sit in one flat list, and row_start_ holds
 * height + 1 offsets into it, so row y's runs are runs_[row_start_[y]] up to runs_[row_start_[y +
 * 1]]. Blit walks only those runs for each destination row. It maps destination columns to source
 * columns by rounding down, with the map cached in x_map_, and writes through scan lines when both
 * formats allow, otherwise through GetPixel and SetPixelV. Transparent_Blt is the one-off path
 * without runs.
 */
#include "imaging/transparent_layer.h"

#include <algorithm>
#include <cstring>

namespace kv {
namespace {

int Memory_Row(const DeviceContext& dc, int y) {
  return dc.BottomUp() ? dc.Height() - 1 - y : y;
}

bool Is_BGR888(const DeviceContext& dc) {
  return dc.Image()->format() == QImage::Format_BGR888;
}

bool Is_32Bit(const DeviceContext& dc) {
  const QImage::Format f = dc.Image()->format();
  return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
         f == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

void Transparent_Layer::Build(const DeviceContext& source, ColorRef key) {
  width_ = source.Width();
  height_ = source.Height();
  key_ = key;
  source_ = &source;
  runs_.clear();
  row_start_.assign(size_t(height_) + 1, 0);
  // The key's low byte is compared with the third stored byte and its third byte with the first,
  // matching the blue, green, red byte order of Format_BGR888.
  const uint8_t kb = (key >> 16) & 0xFF, kg = (key >> 8) & 0xFF, kr = key & 0xFF;
  for (int y = 0; y < height_; ++y) {
    // Set before the row's runs are appended, so a row that is all key gets equal first and last
    // offsets.
    row_start_[size_t(y)] = int32_t(runs_.size());
    int x = 0;
    if (Is_BGR888(source)) {
      const uchar* p = source.Image()->constScanLine(Memory_Row(source, y));
      // A pixel is opaque when any one of its three bytes differs from the key's.
      auto opaque = [&](int i) {
        const uchar* q = p + 3 * i;
        return q[0] != kb || q[1] != kg || q[2] != kr;
      };
      // Skips key pixels, then takes the opaque stretch [start, x); a row key, opaque, opaque,
      // key, opaque gives runs {1, 3} and {4, 5}.
      while (x < width_) {
        while (x < width_ && !opaque(x)) ++x;
        if (x == width_) break;
        const int start = x;
        while (x < width_ && opaque(x)) ++x;
        runs_.push_back({start, x});
      }
    } else {
      // Other formats compare whole GetPixel values with the key.
      while (x < width_) {
        while (x < width_ && source.GetPixel(x, y) == key) ++x;
        if (x == width_) break;
        const int start = x;
        while (x < width_ && source.GetPixel(x, y) != key) ++x;
        runs_.push_back({start, x});
      }
    }
  }
  // Closes the last row, so row_start_[y + 1] exists for every y < height.
  row_start_[size_t(height_)] = int32_t(runs_.size());
}

// Compares the stored pointer and the size, not the pixels. After Reset the stored size is 0 by 0,
// so this fails for any picture that has pixels.
bool Transparent_Layer::Built_For(const DeviceContext& source, ColorRef key) const {
  return source_ == &source && key_ == key && width_ == source.Width() &&
         height_ == source.Height() && !row_start_.empty();
}

int64_t Transparent_Layer::Opaque_Pixels() const {
  int64_t n = 0;
  for (const Run& r : runs_) n += r.x1 - r.x0;
  return n;
}

void Transparent_Layer::Blit(DeviceContext& dest, int dx, int dy, int dw, int dh,
                             const DeviceContext& source) const {
  const int sw = width_, sh = height_;
  // Nothing is drawn for an empty rectangle, or for a source whose size differs from the one Build
  // saw.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  if (source.Width() != sw || source.Height() != sh) return;
  if (x_map_dw_ != dw || x_map_sw_ != sw) {
    x_map_.resize(size_t(dw));
    // Rebuilt only when dw or sw change. Each entry is x * sw / dw rounded down; for sw 4 and dw 6
    // the map is 0, 0, 1, 2, 2, 3.
    for (int x = 0; x < dw; ++x) x_map_[size_t(x)] = int32_t(int64_t(x) * sw / dw);
    x_map_dw_ = dw;
    x_map_sw_ = sw;
  }
  // Destination columns inside both the rectangle and the picture.
  const int lo = std::max(0, -dx);
  const int hi = std::min(dw, dest.Width() - dx);  // exclusive
  if (lo >= hi) return;
  const bool src_fast = Is_BGR888(source);
  const bool dst_24 = Is_BGR888(dest);
  const bool dst_32 = Is_32Bit(dest);
  const bool same_size = sw == dw;

  for (int r = 0; r < dh; ++r) {
    const int ty = dy + r;
    if (ty < 0 || ty >= dest.Height()) continue;
    // Rows use the same rounding down as columns, so sy always lies in 0..sh-1.
    const int sy = int(int64_t(r) * sh / dh);
    const int32_t first = row_start_[size_t(sy)], last = row_start_[size_t(sy) + 1];
    // Rows with no opaque pixel cost nothing.
    if (first == last) continue;
    const uchar* srow = src_fast ? source.Image()->constScanLine(Memory_Row(source, sy)) : nullptr;
    // drow is null unless dest is 24- or 32-bit. Only the per-pixel branch runs without it, and
    // that branch reads neither pointer.
    uchar* drow = (dst_24 || dst_32) ? dest.Image()->scanLine(Memory_Row(dest, ty)) : nullptr;
    for (int32_t k = first; k < last; ++k) {
      const Run& run = runs_[size_t(k)];
      // Destination columns whose source column falls in the run.
      int xa = int((int64_t(run.x0) * dw + sw - 1) / sw);
      int xb = int((int64_t(run.x1) * dw + sw - 1) / sw);  // exclusive
      xa = std::max(xa, lo);
      xb = std::min(xb, hi);
      if (xa >= xb) continue;
      if (src_fast && dst_24) {
        uchar* d = drow + 3 * (dx + xa);
        // At equal widths a destination column is its own source column, so the whole run is one
        // block copy.
        if (same_size) {
          std::memcpy(d, srow + 3 * xa, size_t(xb - xa) * 3);
        } else {
          for (int x = xa; x < xb; ++x, d += 3) {
            const uchar* s = srow + 3 * x_map_[size_t(x)];
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
          }
        }
      } else if (src_fast && dst_32) {
        // The source's three bytes become the low 24 bits of each 32-bit pixel, with alpha 0xFF
        // above them.
        uint32_t* d = reinterpret_cast<uint32_t*>(drow) + (dx + xa);
        const int32_t* map = x_map_.data();
        // Four bytes read at once where the row surely holds them; the last
        // pixel of a row is read byte by byte.
        const int safe_end =
            run.x1 < sw ? xb : std::min(xb, int((int64_t(sw - 1) * dw + sw - 1) / sw));
        // A run ending before the last column never maps to the last source pixel, so every
        // four-byte read stays in the row. Otherwise the fast loop stops at the first column
        // mapping to sw - 1: for sw 4 and dw 6, that is column 5.
        int x = xa;
        for (; x < safe_end; ++x, ++d) {
          uint32_t v;
          std::memcpy(&v, srow + 3 * map[x], 4);
          *d = 0xFF000000u | (v & 0xFFFFFFu);
        }
        // The remaining columns build the value from single bytes, with the third byte in bits 16
        // to 23.
        for (; x < xb; ++x, ++d) {
          const uchar* s = srow + 3 * map[x];
          *d = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
        }
      } else {
        // Any other format pair goes pixel by pixel through the context.
        for (int x = xa; x < xb; ++x)
          dest.SetPixelV(dx + x, ty, source.GetPixel(x_map_[size_t(x)], sy));
      }
    }
  }
}

void Transparent_Blt(DeviceContext& dest, int dx, int dy, int dw, int dh,
                     const DeviceContext& source, int sx, int sy, int sw, int sh, ColorRef key) {
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // No runs are used here. Each destination pixel reads the source pixel its offset maps down to;
  // pixels GetPixel reports as kInvalidColor are skipped like key pixels.
  for (int r = 0; r < dh; ++r) {
    const int y = sy + int(int64_t(r) * sh / dh);
    for (int c = 0; c < dw; ++c) {
      const ColorRef p = source.GetPixel(sx + int(int64_t(c) * sw / dw), y);
      if (p != kInvalidColor && p != key) dest.SetPixelV(dx + c, dy + r, p);
    }
  }
}

}  // namespace kv
