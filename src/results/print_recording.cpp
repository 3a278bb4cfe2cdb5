/*
 * Records each drawing call as a Print_Op tagged with the current page, then passes it on to the
 * inner surface when there is one. Size and Measure come from the inner surface if given, else
 * from the fixed size and a 1440-dpi scratch image, so texts get twips extents without any device.
 * New_Page raises the page count before adding its op, so the kNewPage op and everything after it
 * carry the new number. Text and Of_Kind search in recorded order and return pointers into ops,
 * which hold only until ops grows again.
 */
#include "results/print_recording.h"

#include <QFontMetricsF>

namespace kvprint {

Recording_Surface::Recording_Surface(Print_Surface* inner, QSizeF size)
    : inner_(inner), size_(size) {}

QSizeF Recording_Surface::Size() {
  return inner_ ? inner_->Size() : size_;
}

QSizeF Recording_Surface::Measure(const QString& line, const Print_Font& font) {
  if (inner_) return inner_->Measure(line, font);
  // A device of 1440 dots an inch measures in twips.
  static QImage twips_device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(int(kTwipsPerInch / 0.0254));
    image.setDotsPerMeterY(int(kTwipsPerInch / 0.0254));
    return image;
  }();
  const QFontMetricsF fm(Qt_Font(font), &twips_device);
  // The height is the font's line height, not this line's ink, so every line in one font measures
  // the same.
  return {fm.horizontalAdvance(line), fm.height()};
}

Print_Op& Recording_Surface::Add(Print_Op::Kind kind) {
  Print_Op& op = ops.emplace_back();
  op.kind = kind;
  op.page = page_;
  return op;
}

void Recording_Surface::Text_Out(double x, double y, const QString& line, const Print_Font& font,
                                 const QColor& colour) {
  Print_Op& op = Add(Print_Op::kText);
  // The rectangle is measured before the inner surface draws, from the inner surface's metrics
  // when there is one.
  op.where = QRectF(QPointF(x, y), Measure(line, font));
  op.text = line;
  op.font = font;
  op.colour = colour;
  if (inner_) inner_->Text_Out(x, y, line, font, colour);
}

void Recording_Surface::Box(const QRectF& box, int line_width, const QColor& colour) {
  Print_Op& op = Add(Print_Op::kBox);
  op.where = box;
  op.colour = colour;
  op.line_width = line_width;
  if (inner_) inner_->Box(box, line_width, colour);
}

void Recording_Surface::Picture(const QImage& picture, const QRectF& where) {
  Print_Op& op = Add(Print_Op::kPicture);
  op.where = where;
  op.picture_size = picture.size();
  if (inner_) inner_->Picture(picture, where);
}

void Recording_Surface::Clear() {
  // Earlier ops stay; the kClear op only marks where the page was emptied.
  Add(Print_Op::kClear);
  if (inner_) inner_->Clear();
}

bool Recording_Surface::New_Page() {
  ++page_;
  Add(Print_Op::kNewPage);
  // Without an inner surface a new page always succeeds.
  return inner_ ? inner_->New_Page() : true;
}

const Print_Op* Recording_Surface::Text(const QString& prefix) const {
  for (const Print_Op& op : ops)
    if (op.kind == Print_Op::kText && op.text.startsWith(prefix)) return &op;
  return nullptr;
}

std::vector<const Print_Op*> Recording_Surface::Of_Kind(Print_Op::Kind kind) const {
  std::vector<const Print_Op*> found;
  for (const Print_Op& op : ops)
    if (op.kind == kind) found.push_back(&op);
  return found;
}

}  // namespace kvprint
