#pragma once
// A surface that writes down every drawing in page twips before passing it
// on, so the layout of a printout can be read back without looking at
// pixels. Without a surface to pass on to, texts are measured at 1440 dots an
// inch and nothing is drawn.
#include <vector>

#include "results/print_surface.h"

namespace kvprint {

struct Print_Op {
  enum Kind { kText, kBox, kPicture, kClear, kNewPage } kind = kText;
  QRectF where;  // text: top-left and measured size; box and picture: as drawn
  QString text;
  Print_Font font;
  QColor colour;
  int line_width = 0;
  QSize picture_size;  // pixels of a picture
  int page = 1;
};

class Recording_Surface final : public Print_Surface {
 public:
  // `inner` is not owned and may be nullptr.
  explicit Recording_Surface(Print_Surface* inner = nullptr,
                             QSizeF size = {kNoPrinterPageWidth, kNoPrinterPageHeight});

  QSizeF Size() override;
  QSizeF Measure(const QString& line, const Print_Font& font) override;
  void Text_Out(double x, double y, const QString& line, const Print_Font& font,
                const QColor& colour) override;
  void Box(const QRectF& box, int line_width, const QColor& colour) override;
  void Picture(const QImage& picture, const QRectF& where) override;
  void Clear() override;
  bool New_Page() override;

  std::vector<Print_Op> ops;
  // The first text op that starts with `prefix`, or nullptr.
  const Print_Op* Text(const QString& prefix) const;
  std::vector<const Print_Op*> Of_Kind(Print_Op::Kind kind) const;

 private:
  // A new op of the kind on the current page.
  Print_Op& Add(Print_Op::Kind kind);

  Print_Surface* inner_;
  QSizeF size_;
  int page_ = 1;
};

}  // namespace kvprint
