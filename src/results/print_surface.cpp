/*
 * Implements line-by-line cursor printing on Print_Surface and three painter-based surfaces.
 * Painter_Surface draws through the subclass's Painter() and Scale(), multiplying twips by Scale
 * to get device pixels and dividing to measure. Image_Surface keeps one QImage and one drawing
 * list per page, records each drawing before painting it, and ends its painter before any page is
 * replaced, added or read. Printer_Surface opens the default printer at the first Painter() call
 * and throws Printer_Error when it cannot; End sends the job, Cancel aborts it, and both release
 * printer and painter.
 */
#include "results/print_surface.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>
#include <QStringList>
#include <cmath>

#include "coreui/printers.h"

namespace kvprint {

// ---- Print_Surface ----

void Print_Surface::Print(const QString& text) {
  QString lines = text;
  // CR LF becomes LF so the split leaves no stray CR; "\r\n" alone splits into two empty lines and
  // moves the cursor down two line heights.
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (const QString& line : lines.split(u'\n')) {
    // An empty line is measured as a space so it still moves down a full line.
    const QSizeF size = Measure(line.isEmpty() ? QStringLiteral(" ") : line, Font);
    if (!line.isEmpty()) Text_Out(CurrentX, CurrentY, line, Font, ForeColor);
    // Every line sends the cursor to x 0, not back to where it began, so callers set CurrentX
    // before each Print.
    CurrentX = 0;
    CurrentY += size.height();
  }
}

void Print_Surface::Line_Box(double x1, double y1, double x2, double y2) {
  Box(QRectF(QPointF(x1, y1), QPointF(x2, y2)), DrawWidth, ForeColor);
}

void Print_Surface::PaintPicture(const QImage& picture, double x, double y) {
  // A 640 by 480 picture covers 9600 by 7200 twips.
  PaintPicture(picture, x, y, picture.width() * kTwipsPerPixel, picture.height() * kTwipsPerPixel);
}

void Print_Surface::PaintPicture(const QImage& picture, double x, double y, double width,
                                 double height) {
  Picture(picture, QRectF(x, y, width, height));
}

void Draw_Again(const Page_Drawings& page, Print_Surface& target) {
  for (const Drawing& d : page) {
    switch (d.kind) {
      case Drawing::kText:
        // Only the top-left corner of a text's rectangle is used.
        target.Text_Out(d.where.left(), d.where.top(), d.text, d.font, d.colour);
        break;
      case Drawing::kBox:
        target.Box(d.where, d.line_width, d.colour);
        break;
      case Drawing::kPicture:
        target.Picture(d.picture, d.where);
        break;
    }
  }
}

// ---- Painter_Surface ----

QFont Qt_Font(const Print_Font& font) {
  QFont f(font.name);
  f.setPointSizeF(font.size);
  f.setBold(font.bold);
  f.setUnderline(font.underline);
  return f;
}

QSizeF Painter_Surface::Size() {
  return Idle_Size();
}

QSizeF Painter_Surface::Measure(const QString& line, const Print_Font& font) {
  QPainter* p = Painter();
  // Metrics are taken on the painter's device and divided by Scale; on a 600-dpi printer Scale is
  // 600/1440, so a 250-pixel advance measures 600 twips.
  const QFontMetricsF fm(Qt_Font(font), p->device());
  const double s = Scale();
  return {fm.horizontalAdvance(line) / s, fm.height() / s};
}

void Painter_Surface::Text_Out(double x, double y, const QString& line, const Print_Font& font,
                               const QColor& colour) {
  QPainter* p = Painter();
  const QFont f = Qt_Font(font);
  // Tying the font to the device makes its point size follow the device's resolution.
  p->setFont(QFont(f, p->device()));
  p->setPen(colour);
  const QFontMetricsF fm(p->font(), p->device());
  const double s = Scale();
  // drawText puts the baseline at the point, so the ascent is added to make y the text's top.
  p->drawText(QPointF(x * s, y * s + fm.ascent()), line);
}

void Painter_Surface::Box(const QRectF& box, int line_width, const QColor& colour) {
  QPainter* p = Painter();
  const double s = Scale();
  // A line width of 0 or less still draws a one-pixel pen.
  p->setPen(QPen(colour, std::max(1, line_width)));
  p->setBrush(Qt::NoBrush);
  p->drawRect(QRectF(box.topLeft() * s, box.bottomRight() * s));
}

void Painter_Surface::Picture(const QImage& picture, const QRectF& where) {
  QPainter* p = Painter();
  const double s = Scale();
  // The hint stays set on the painter for the drawings that follow.
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  p->drawImage(QRectF(where.topLeft() * s, where.size() * s), picture);
}

// ---- Image_Surface ----

Image_Surface::Image_Surface(QSizeF size_twips, double twips_per_pixel, QColor background)
    : size_(size_twips), twips_per_pixel_(twips_per_pixel), background_(background) {
  // pages_ and drawings_ always have the same length; each change to one is made to the other.
  pages_.push_back(Blank());
  drawings_.emplace_back();
}

void Image_Surface::Text_Out(double x, double y, const QString& line, const Print_Font& font,
                             const QColor& colour) {
  Drawing d;
  d.kind = Drawing::kText;
  d.where = QRectF(x, y, 0, 0);
  d.text = line;
  d.font = font;
  d.colour = colour;
  drawings_.back().push_back(std::move(d));
  Painter_Surface::Text_Out(x, y, line, font, colour);
}

void Image_Surface::Box(const QRectF& box, int line_width, const QColor& colour) {
  Drawing d;
  d.kind = Drawing::kBox;
  d.where = box;
  d.line_width = line_width;
  d.colour = colour;
  drawings_.back().push_back(std::move(d));
  Painter_Surface::Box(box, line_width, colour);
}

void Image_Surface::Picture(const QImage& picture, const QRectF& where) {
  Drawing d;
  d.kind = Drawing::kPicture;
  d.where = where;
  d.picture = picture;
  drawings_.back().push_back(std::move(d));
  Painter_Surface::Picture(picture, where);
}

Image_Surface::~Image_Surface() {
  Finish_Painting();
}

QImage Image_Surface::Blank() const {
  // Twips over twips_per_pixel, rounded, at least 1: 11904 by 16834 twips at 15 a pixel give 794
  // by 1122 pixels.
  const int w = std::max(1, int(std::lround(size_.width() / twips_per_pixel_)));
  const int h = std::max(1, int(std::lround(size_.height() / twips_per_pixel_)));
  QImage image(w, h, QImage::Format_RGB32);
  // At 15 twips a pixel this is 96 dpi, 3780 dots a metre, so point-sized fonts paint at the size
  // Measure reports.
  const int dots_per_metre = int(std::lround(kTwipsPerInch / twips_per_pixel_ / 0.0254));
  image.setDotsPerMeterX(dots_per_metre);
  image.setDotsPerMeterY(dots_per_metre);
  image.fill(background_);
  return image;
}

void Image_Surface::Finish_Painting() {
  if (painter_) painter_->end();
  painter_.reset();
}

QPainter* Image_Surface::Painter() {
  if (!painter_) {
    // Begun on the last page when first needed; every method that replaces or appends to pages_
    // ends it first.
    painter_ = std::make_unique<QPainter>(&pages_.back());
    painter_->setRenderHint(QPainter::Antialiasing);
    painter_->setRenderHint(QPainter::TextAntialiasing);
  }
  return painter_.get();
}

void Image_Surface::Resize(QSizeF size_twips) {
  Finish_Painting();
  size_ = size_twips;
  pages_.assign(1, Blank());
  drawings_.assign(1, {});
}

void Image_Surface::Clear() {
  Finish_Painting();
  // Only the current page is blanked; earlier pages and their drawings stay.
  pages_.back() = Blank();
  drawings_.back().clear();
}

bool Image_Surface::New_Page() {
  Finish_Painting();
  pages_.push_back(Blank());
  drawings_.emplace_back();
  return true;
}

void Image_Surface::Empty() {
  Finish_Painting();
  pages_.assign(1, Blank());
  drawings_.assign(1, {});
}

void Image_Surface::Load(const QImage& picture) {
  Finish_Painting();
  size_ = QSizeF(picture.width() * kTwipsPerPixel, picture.height() * kTwipsPerPixel);
  pages_.assign(1, Blank());
  drawings_.assign(1, {});
  // This goes through the recording Picture, so the loaded image becomes the page's one drawing.
  Picture(picture, QRectF(QPointF(0, 0), size_));
}

const std::vector<QImage>& Image_Surface::Pages() {
  // Ending the painter first lets the returned pages hold everything drawn so far.
  Finish_Painting();
  return pages_;
}

QImage Image_Surface::Image() {
  Finish_Painting();
  return pages_.back();
}

// ---- Printer_Surface ----

QSizeF Page_Size_Twips(QPrinter& printer) {
  const QSizeF points = printer.pageLayout().fullRect(QPageLayout::Point).size();
  // A point is 20 twips: 72 points, an inch, give 1440.
  return points * 20.0;
}

Printer_Surface::Printer_Surface() = default;

Printer_Surface::~Printer_Surface() {
  // Destroying the surface drops a job in progress unsent.
  Cancel();
}

bool Printer_Surface::Job_Running() const {
  return painter_ && painter_->isActive();
}

QPainter* Printer_Surface::Painter() {
  // A running job reuses its painter; otherwise a new job starts on the default printer fetched
  // again.
  if (Job_Running()) return painter_.get();
  printer_ = kv::SystemPrinters().Default_Printer();
  if (!printer_) throw Printer_Error{};
  // Page positions count from the paper's corner, not the printable area's.
  printer_->setFullPage(true);
  printer_->setDuplex(QPrinter::DuplexNone);
  printer_->setDocName(job_name_);
  painter_ = std::make_unique<QPainter>();
  // When begin fails both are released, so the next drawing tries again from the start.
  if (!painter_->begin(printer_.get())) {
    painter_.reset();
    printer_.reset();
    throw Printer_Error{};
  }
  painter_->setRenderHint(QPainter::Antialiasing);
  return painter_.get();
}

double Printer_Surface::Scale() {
  // Asking for the scale starts the job, so measuring a text opens the printer too.
  return Painter()->device()->logicalDpiX() / kTwipsPerInch;
}

QSizeF Printer_Surface::Idle_Size() {
  // Reuses the printer of a running job or one fetched earlier, without starting a painter.
  if (!printer_) printer_ = kv::SystemPrinters().Default_Printer();
  if (!printer_) throw Printer_Error{};
  return Page_Size_Twips(*printer_);
}

bool Printer_Surface::New_Page() {
  return Painter()->device() && printer_->newPage();
}

bool Printer_Surface::End() {
  // With no job started there is nothing to send, which counts as success.
  if (!Job_Running()) return true;
  const bool ended = painter_->end();
  painter_.reset();
  printer_.reset();
  return ended;
}

void Printer_Surface::Cancel() {
  if (Job_Running()) {
    // Only a running job is aborted; printer and painter are released in every case.
    printer_->abort();
    painter_->end();
  }
  painter_.reset();
  printer_.reset();
}

}  // namespace kvprint
