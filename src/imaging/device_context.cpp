/*
 * Implements a small drawing context over a QImage, either owned elsewhere or a view over caller
 * bytes. Pixel access has two paths: for BGR888 pictures it writes bytes directly through RowPtr,
 * which also maps upright picture lines to memory rows when the picture is stored bottom-up; for
 * any other format it goes through QImage's pixel calls. The current pen and brush, set by
 * SelectObject, are read by LineTo, Rectangle and Ellipse. Wide lines and stretched copies go
 * through Paint, which gives a QPainter the same upright coordinates.
 */
#include "imaging/device_context.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "imaging/overlay_text.h"

namespace kv {

DeviceContext::DeviceContext(QImage* image, bool bottom_up, uint8_t* bits)
    : image_(image), bottom_up_(bottom_up), bits_(bits) {}

DeviceContext::~DeviceContext() {
  Forget_Text_Attributes(this);
}

// Memory holds blue, green, red in that order, while ColorRef keeps red in the low byte, so the
// bytes are reversed here. For example, stored bytes 0, 0, 255 give 0x0000FF.
ColorRef DeviceContext::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return kInvalidColor;
  if (Fast()) {
    const uchar* p = RowPtr(y) + 3 * x;
    return p[2] | (p[1] << 8) | (uint32_t(p[0]) << 16);
  }
  const QRgb c = image_->pixel(x, Row(y));
  return qRed(c) | (qGreen(c) << 8) | (uint32_t(qBlue(c)) << 16);
}

bool DeviceContext::SetPixelV(int x, int y, ColorRef color) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
  if (Fast()) {
    uchar* p = RowPtr(y) + 3 * x;
    p[0] = (color >> 16) & 0xFF;
    p[1] = (color >> 8) & 0xFF;
    p[2] = color & 0xFF;
  } else {
    image_->setPixel(x, Row(y), qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
  }
  return true;
}

// With a format other than BGR888, the span is drawn pixel by pixel through SetPixelV, which is
// slower but gives the same result.
void DeviceContext::FillSpan(int y, int x0, int x1, ColorRef color) {
  if (y < 0 || y >= Height()) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, Width() - 1);
  if (x0 > x1) return;
  if (!Fast()) {
    for (int x = x0; x <= x1; ++x) SetPixelV(x, y, color);
    return;
  }
  const uchar b = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, r = color & 0xFF;
  uchar* p = RowPtr(y) + 3 * x0;
  for (int x = x0; x <= x1; ++x, p += 3) {
    p[0] = b;
    p[1] = g;
    p[2] = r;
  }
}

// An object of kind kNone changes nothing and returns a default GdiObject.
GdiObject DeviceContext::SelectObject(const GdiObject& object) {
  GdiObject previous;
  if (object.kind == GdiObject::kPen) {
    previous = pen_;
    pen_ = object;
  } else if (object.kind == GdiObject::kBrush) {
    previous = brush_;
    brush_ = object;
  }
  return previous;
}

bool DeviceContext::MoveToEx(int x, int y) {
  pos_x_ = x;
  pos_y_ = y;
  return true;
}

bool DeviceContext::LineTo(int x, int y) {
  if (pen_.style != PS_NULL) {
    if (pen_.width <= 1)
      DrawThinLine(pos_x_, pos_y_, x, y);
    else
      DrawWideLine(pos_x_, pos_y_, x, y);
  }
  // The position moves even with a null pen, so the next LineTo continues from here.
  pos_x_ = x;
  pos_y_ = y;
  return true;
}

// Bresenham, end point excluded; dotted and dashed pens skip pixels by a
// fixed on/off pattern and leave the gaps as they were.
void DeviceContext::DrawThinLine(int x0, int y0, int x1, int y1) {
  // The pattern counts pixels along the line: a dotted pen draws steps 0 to 2 and 6 to 8 of a
  // ten-pixel line. A line whose ends coincide draws nothing.
  int on = 0, off = 0;
  if (pen_.style == PS_DOT) on = off = 3;
  if (pen_.style == PS_DASH) on = 18, off = 6;
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int step = 0;
  while (x0 != x1 || y0 != y1) {
    if (on == 0 || step % (on + off) < on) SetPixelV(x0, y0, pen_.color);
    ++step;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void DeviceContext::DrawWideLine(int x0, int y0, int x1, int y1) {
  // Unlike the thin line, a painter line includes its end point, and the round caps reach half a
  // pen width past both ends.
  Paint([&](QPainter& p) {
    QPen pen(ToQColor(pen_.color));
    pen.setWidth(pen_.width);
    pen.setCapStyle(Qt::RoundCap);
    if (pen_.style == PS_DOT) pen.setStyle(Qt::DotLine);
    if (pen_.style == PS_DASH) pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.drawLine(x0, y0, x1, y1);
  });
}

bool DeviceContext::Rectangle(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // A box under one pixel wide or high draws neither fill nor outline, yet still reports success.
  if (right - left < 1 || bottom - top < 1) return true;
  if (brush_.style == BS_SOLID)
    for (int y = top; y < bottom; ++y) FillSpan(y, left, right - 1, brush_.color);
  if (pen_.style == PS_NULL) return true;
  // A wide pen's band is centred on the outline of the thin pen.
  const int w = std::max(pen_.width, 1);
  const int lo = w / 2;
  // With a width of 3 and left 10, right 20: lo is 1, so the horizontal bands cover columns 9 to
  // 20, and the side bands cover columns 9 to 11 and 18 to 20.
  const int x0 = left - lo, x1 = right - 1 - lo + w - 1;
  for (int i = 0; i < w; ++i) {
    FillSpan(top - lo + i, x0, x1, pen_.color);
    FillSpan(bottom - 1 - lo + i, x0, x1, pen_.color);
  }
  for (int y = top - lo; y <= bottom - 1 - lo + w - 1; ++y) {
    FillSpan(y, left - lo, left - lo + w - 1, pen_.color);
    FillSpan(y, right - 1 - lo, right - 1 - lo + w - 1, pen_.color);
  }
  return true;
}

bool DeviceContext::Ellipse(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right - left < 2 || bottom - top < 2) return true;
  // Rasterised here rather than by a painter, so the figure lies exactly in
  // the box (right and bottom exclusive, as with Rectangle) and comes out
  // the same on bottom-up and top-down pictures. The pen's band runs along
  // the inside of the edge; a pixel belongs to an ellipse when its centre does.
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  // Worked example: left 0 and right 4 give cx 2 and a 2. On the middle row the half-width is
  // about 2, so span gives ceil(-0.5) = 0 to floor(3.5) = 3, which is exactly the box's columns.
  const double a = (right - left) / 2.0, b = (bottom - top) / 2.0;
  const int w = pen_.style == PS_NULL ? 0 : std::max(pen_.width, 1);
  // The inner ellipse, which holds the brush fill, is the outer one shrunk by the pen width on
  // each side.
  const double ai = a - w, bi = b - w;
  constexpr double kEps = 1e-9;
  // Columns whose centres lie within `half` of the middle, or {1, 0}.
  auto span = [&](double half) {
    return std::pair<int, int>{int(std::ceil(cx - half - 0.5 - kEps)),
                               int(std::floor(cx + half - 0.5 + kEps))};
  };
  // Rows are clipped to the picture here; columns are clipped later by FillSpan.
  const int y0 = std::max(top, 0), y1 = std::min(bottom, Height());
  for (int y = y0; y < y1; ++y) {
    const double dy = y + 0.5 - cy;
    const double t = 1.0 - (dy / b) * (dy / b);
    if (t < -kEps) continue;
    const auto [x0, x1] = span(a * std::sqrt(std::max(t, 0.0)));
    if (x0 > x1) continue;
    int in0 = 1, in1 = 0;  // the inside, empty on the band's top and bottom rows
    if (ai > 0 && bi > 0) {
      const double ti = 1.0 - (dy / bi) * (dy / bi);
      if (ti > kEps) std::tie(in0, in1) = span(ai * std::sqrt(ti));
    }
    // When the inner ellipse misses this row, the whole row is pen band. With a null pen the brush
    // fills it instead, and with a hollow brush as well, nothing is drawn.
    if (in0 > in1) {
      if (w > 0)
        FillSpan(y, x0, x1, pen_.color);
      else if (brush_.style == BS_SOLID)
        FillSpan(y, x0, x1, brush_.color);
      continue;
    }
    if (brush_.style == BS_SOLID) FillSpan(y, in0, in1, brush_.color);
    if (w > 0) {
      FillSpan(y, x0, in0 - 1, pen_.color);
      FillSpan(y, in1 + 1, x1, pen_.color);
    }
  }
  return true;
}

namespace {
// BitBlt rejects any other raster code by returning false.
bool KnownRop(uint32_t rop) {
  return rop == SRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT ||
         rop == NOTSRCCOPY;
}
uint32_t ApplyRop(uint32_t rop, uint32_t d, uint32_t s) {
  switch (rop) {
    case SRCPAINT:
      return d | s;
    case SRCAND:
      return d & s;
    case SRCINVERT:
      return d ^ s;
    case NOTSRCCOPY:
      // The mask keeps the result within 24 bits, so an inverted colour never carries a top byte.
      return ~s & 0xFFFFFF;
    default:
      return s;
  }
}
}  // namespace

bool DeviceContext::BitBlt(int dx, int dy, int w, int h, const DeviceContext& src, int sx, int sy,
                           uint32_t rop) {
  if (!KnownRop(rop) || w <= 0 || h <= 0) return false;
  // Clip to the source, then to the destination, moving both origins alike.
  auto clip = [](int& d, int& s, int& n, int dlim, int slim) {
    // For example, dx of -3 with sx of 0 and n of 10 becomes dx 0, sx 3 and n 7. The count is then
    // cut so that neither rectangle runs past its picture.
    if (s < 0) {
      d -= s;
      n += s;
      s = 0;
    }
    if (d < 0) {
      s -= d;
      n += d;
      d = 0;
    }
    n = std::min({n, dlim - d, slim - s});
  };
  clip(dx, sx, w, Width(), src.Width());
  clip(dy, sy, h, Height(), src.Height());
  // Clipping everything away still counts as success.
  if (w <= 0 || h <= 0) return true;
  const bool same = src.image_ == image_;
  if (Fast() && src.Fast()) {
    // Rows in an order that survives overlap within one picture.
    const bool reverse = same && dy > sy;
    for (int k = 0; k < h; ++k) {
      const int i = reverse ? h - 1 - k : k;
      const uchar* s = src.RowPtr(sy + i) + 3 * sx;
      uchar* d = RowPtr(dy + i) + 3 * dx;
      const size_t n = size_t(w) * 3;
      switch (rop) {
        case SRCCOPY:
          std::memmove(d, s, n);
          break;
        case SRCPAINT:
          for (size_t j = 0; j < n; ++j) d[j] |= s[j];
          break;
        case SRCAND:
          for (size_t j = 0; j < n; ++j) d[j] &= s[j];
          break;
        case SRCINVERT:
          for (size_t j = 0; j < n; ++j) d[j] ^= s[j];
          break;
        case NOTSRCCOPY:
          for (size_t j = 0; j < n; ++j) d[j] = uchar(~s[j]);
          break;
      }
    }
    return true;
  }
  // Each source row is read in full before any pixel of the destination row is written, so overlap
  // within a row does not change the result.
  std::vector<ColorRef> row(w);
  const bool reverse = same && dy > sy;
  for (int k = 0; k < h; ++k) {
    const int i = reverse ? h - 1 - k : k;
    for (int j = 0; j < w; ++j) row[j] = src.GetPixel(sx + j, sy + i);
    for (int j = 0; j < w; ++j)
      SetPixelV(dx + j, dy + i, ApplyRop(rop, GetPixel(dx + j, dy + i), row[j]));
  }
  return true;
}

bool DeviceContext::StretchBlt(int dx, int dy, int dw, int dh, const DeviceContext& src, int sx,
                               int sy, int sw, int sh, uint32_t rop) {
  // Equal sizes go to BitBlt, so only there are raster codes other than SRCCOPY accepted;
  // differing sizes with another code return false.
  if (dw == sw && dh == sh) return BitBlt(dx, dy, dw, dh, src, sx, sy, rop);
  if (rop != SRCCOPY || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return false;
  // The source rectangle as it lies in the source's memory.
  QRect mem(sx, src.bottom_up_ ? src.Height() - sy - sh : sy, sw, sh);
  QImage copy;
  const QImage* from = src.image_;
  // A painter cannot read from the image it paints into, so the source rectangle is copied first.
  if (src.image_ == image_) {
    copy = src.image_->copy(mem);
    mem.moveTo(0, 0);
    from = &copy;
  }
  Paint([&](QPainter& p) {
    if (src.bottom_up_) {
      p.translate(dx, dy + dh);
      p.scale(1, -1);
      p.drawImage(QRect(0, 0, dw, dh), *from, mem);
    } else {
      p.drawImage(QRect(dx, dy, dw, dh), *from, mem);
    }
  });
  return true;
}

void DeviceContext::Paint(const std::function<void(QPainter&)>& paint) {
  // A painter on a shared view would paint into a private copy: give the
  // view back its sole hold on our bytes first.
  if (bits_ && !image_->isDetached())
    *image_ =
        QImage(bits_, image_->width(), image_->height(), image_->bytesPerLine(), image_->format());
  QPainter p(image_);
  // This maps picture line y to memory rows H - y - 1 to H - y, so callers keep upright
  // coordinates.
  if (bottom_up_) p.setTransform(QTransform(1, 0, 0, -1, 0, Height()));
  paint(p);
}

}  // namespace kv
