#pragma once
// A small drawing context over a picture held in memory: a current pen and
// brush, pixel reads and writes, lines, rectangles, ellipses and block
// transfers with raster operations, under the names of the device-context
// drawing calls (SelectObject, LineTo, BitBlt, ...). Coordinates are picture
// pixels from the top left, y downwards, also when the pixels are stored
// bottom-up.
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <functional>

namespace kv {

// A colour value: red + 256 * green + 65536 * blue.
using ColorRef = uint32_t;
// What a read outside the picture returns.
inline constexpr ColorRef kInvalidColor = 0xFFFFFFFFu;

// Pen styles and brush styles the callers use.
enum PenStyle : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5 };
enum BrushStyle : int { BS_SOLID = 0, BS_HOLLOW = 1 };

// Raster operations of the block transfers.
enum RasterOp : uint32_t {
  SRCCOPY = 0x00CC0020,
  SRCPAINT = 0x00EE0086,
  SRCAND = 0x008800C6,
  SRCINVERT = 0x00660046,
  NOTSRCCOPY = 0x00330008,
};

// A pen or a brush. Objects are plain values: "deleting" one frees nothing.
struct GdiObject {
  enum Kind { kNone, kPen, kBrush } kind = kNone;
  int style = 0;
  int width = 1;  // pens only
  ColorRef color = 0;
  int hatch = 0;  // brushes only
};

class DeviceContext {
 public:
  // `image` is not owned and must outlive the context. With `bottom_up` the
  // image's first row is the bottom line of the picture. When `bits` is given
  // the image is a view over those bytes, and pixel writes go straight to
  // them even if someone holds a copy of the view.
  DeviceContext(QImage* image, bool bottom_up, uint8_t* bits = nullptr);
  // Drops the text settings kept for this context, so a later context at the
  // same address starts fresh.
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = default;
  DeviceContext& operator=(const DeviceContext&) = default;

  int Width() const { return image_->width(); }
  int Height() const { return image_->height(); }
  bool BottomUp() const { return bottom_up_; }
  QImage* Image() const { return image_; }
  // The pixel bytes a view context writes to (rows of Image()'s stride and
  // format, bottom line first when BottomUp()); nullptr for other contexts.
  uint8_t* Bits() const { return bits_; }

  // kInvalidColor outside the picture.
  ColorRef GetPixel(int x, int y) const;
  // Outside the picture nothing happens and the result is false.
  bool SetPixelV(int x, int y, ColorRef color);

  // Makes the object current and returns the one of the same kind it replaces.
  GdiObject SelectObject(const GdiObject& object);
  const GdiObject& CurrentPen() const { return pen_; }
  const GdiObject& CurrentBrush() const { return brush_; }

  // The current position; LineTo draws up to, not including, the end point.
  bool MoveToEx(int x, int y);
  bool LineTo(int x, int y);
  // Outline in the current pen, inside filled with the current brush; the
  // right and bottom coordinates are exclusive as with a pen of width 1.
  bool Rectangle(int left, int top, int right, int bottom);
  bool Ellipse(int left, int top, int right, int bottom);

  // Copies w x h pixels from `src` at (sx, sy) to (dx, dy); clipped to both.
  bool BitBlt(int dx, int dy, int w, int h, const DeviceContext& src, int sx, int sy,
              uint32_t rop = SRCCOPY);
  // Stretches the source rectangle over the destination rectangle.
  bool StretchBlt(int dx, int dy, int dw, int dh, const DeviceContext& src, int sx, int sy, int sw,
                  int sh, uint32_t rop = SRCCOPY);

  // Runs `paint` with a painter whose coordinates are upright picture pixels.
  void Paint(const std::function<void(QPainter&)>& paint);

  // Fills the pixels x0..x1 (inclusive) of picture line y, clipped.
  void FillSpan(int y, int x0, int x1, ColorRef color);

  // Where picture line 0 lies in memory and the step to the next line
  // (negative for bottom-up pictures), for routines that fill a whole
  // picture in one pass. Writes through it reach the same bytes as SetPixelV.
  uchar* Line0() { return RowPtr(0); }
  qsizetype Line_Step() const {
    return bottom_up_ ? -image_->bytesPerLine() : image_->bytesPerLine();
  }
  // The context goes on over other bytes of the same size (pen, brush and
  // position stay).
  void Use_Bits(uint8_t* bits) { bits_ = bits; }

 private:
  int Row(int y) const { return bottom_up_ ? image_->height() - 1 - y : y; }
  uchar* RowPtr(int y) {
    return bits_ ? bits_ + qsizetype(Row(y)) * image_->bytesPerLine() : image_->scanLine(Row(y));
  }
  const uchar* RowPtr(int y) const {
    return bits_ ? bits_ + qsizetype(Row(y)) * image_->bytesPerLine()
                 : image_->constScanLine(Row(y));
  }
  bool Fast() const { return image_->format() == QImage::Format_BGR888; }
  void DrawThinLine(int x0, int y0, int x1, int y1);
  void DrawWideLine(int x0, int y0, int x1, int y1);

  QImage* image_;
  bool bottom_up_;
  uint8_t* bits_;
  GdiObject pen_{GdiObject::kPen, PS_SOLID, 1, 0, 0};
  GdiObject brush_{GdiObject::kBrush, BS_SOLID, 0, 0xFFFFFF, 0};
  int pos_x_ = 0;
  int pos_y_ = 0;
};

inline QColor ToQColor(ColorRef c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace kv
