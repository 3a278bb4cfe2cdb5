#include "replay/picture_scaler.h"

#include <cstring>

namespace Replay_Scale {

namespace {

// Source index whose pixel centre lies nearest the destination pixel's centre.
inline int32_t Nearest(int64_t d, int64_t dn, int64_t sn) {
  return static_cast<int32_t>(((2 * d + 1) * sn) / (2 * dn));
}

}  // namespace

void Picture_Scaler::Stretch(const kv::DeviceContext& source, kv::DeviceContext& dest) {
  const int sw = source.Width(), sh = source.Height();
  const int dw = dest.Width(), dh = dest.Height();
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const QImage* from = source.Image();
  QImage* to = dest.Image();
  if (from->format() != QImage::Format_BGR888 || to->format() != QImage::Format_BGR888 ||
      from == to) {
    dest.StretchBlt(0, 0, dw, dh, source, 0, 0, sw, sh);
    return;
  }
  if (map_sw_ != sw || map_dw_ != dw) {
    x_offsets_.resize(static_cast<size_t>(dw));
    for (int x = 0; x < dw; ++x) x_offsets_[static_cast<size_t>(x)] = 3 * Nearest(x, dw, sw);
    map_sw_ = sw;
    map_dw_ = dw;
    // Columns that may be read four bytes wide without passing the row's
    // last pixel (the map rises, so they are a prefix), and never the last
    // column, whose fourth byte would land past the destination row.
    fast_columns_ = 0;
    while (fast_columns_ + 1 < dw && x_offsets_[static_cast<size_t>(fast_columns_)] + 4 <= 3 * sw)
      ++fast_columns_;
  }
  const uchar* src_bits = from->constBits();
  const qsizetype src_stride = from->bytesPerLine();
  uchar* dst_bits = to->bits();
  const qsizetype dst_stride = to->bytesPerLine();
  const int32_t* xo = x_offsets_.data();
  int last_sy = -1;
  const uchar* last_row = nullptr;
  for (int y = 0; y < dh; ++y) {
    const int sy = Nearest(y, dh, sh);
    const int src_row = source.BottomUp() ? sh - 1 - sy : sy;
    const int dst_row = dest.BottomUp() ? dh - 1 - y : y;
    uchar* out = dst_bits + dst_row * dst_stride;
    if (sy == last_sy) {
      std::memcpy(out, last_row, static_cast<size_t>(dw) * 3);
      continue;
    }
    const uchar* in = src_bits + src_row * src_stride;
    // Four bytes at a time, each store overlapping the next pixel.
    int x = 0;
    for (; x < fast_columns_; ++x) {
      uint32_t px;
      std::memcpy(&px, in + xo[x], 4);
      std::memcpy(out + 3 * x, &px, 4);
    }
    for (; x < dw; ++x) std::memcpy(out + 3 * x, in + xo[x], 3);
    last_sy = sy;
    last_row = out;
  }
}

}  // namespace Replay_Scale
