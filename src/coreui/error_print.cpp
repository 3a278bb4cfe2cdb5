/*
 * Prints the error report through Qt's painter. Page_Writer keeps a fixed left and top margin and
 * a running vertical position. It word-wraps each line to the page width and moves to a new page
 * when a line no longer fits. Print_Report writes the title, the report lines, the operator's
 * comment and the support contact in fixed order. Any failure of begin, newPage or end raises a
 * vb::Error.
 */
#include "coreui/error_print.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "core/vb.h"

namespace QDX_error_form {

namespace {

// Prints line after line from a left margin, like a printer's own Print
// statement, wrapping at the page edge and starting a new page when full.
class Page_Writer {
 public:
  Page_Writer(QPrinter& printer, QPainter& painter) : printer_(printer), painter_(painter) {
    const double dpi = printer.resolution();
    // A 100-twip margin (1440 per inch) in printer pixels: at 600 dpi, 100 * 600 / 1440 = 41
    // pixels.
    x_ = static_cast<int>(100.0 * dpi / 1440.0);
    y_ = x_;
    top_ = y_;
  }
  void Font(int points, bool italic) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(points);
    f.setItalic(italic);
    painter_.setFont(f);
  }
  void Line(const QString& text = {}) {
    const QRect page = painter_.viewport();
    const int width = std::max(1, page.width() - 2 * x_);
    const QFontMetrics fm(painter_.font(), &printer_);
    // The huge height keeps wrapping from being clipped, so needed.height() covers all wrapped
    // rows.
    QRect needed = fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
    // At least one line's spacing, so an empty text still moves down as a blank line.
    const int height = std::max(needed.height(), fm.lineSpacing());
    // A line taller than a whole page is drawn from the top anyway rather than starting new pages
    // without end.
    if (y_ + height > page.height() && y_ > top_) {
      if (!printer_.newPage()) vb::Raise(vb::kInvalidCall, QStringLiteral("Printer error"));
      y_ = top_;
    }
    if (!text.isEmpty())
      painter_.drawText(QRect(x_, y_, width, height), Qt::TextWordWrap | Qt::AlignLeft, text);
    y_ += height;
  }

 private:
  QPrinter& printer_;
  QPainter& painter_;
  int x_ = 0, y_ = 0, top_ = 0;
};

}  // namespace

void Print_Report(QPrinter& printer, const QStringList& lines, const QString& comment,
                  const Support_Contact& contact) {
  QPainter painter;
  if (!painter.begin(&printer)) vb::Raise(vb::kInvalidCall, QStringLiteral("Printer error"));
  Page_Writer w(printer, painter);
  w.Font(24, false);
  w.Line();
  w.Line(Product_Name() + QStringLiteral(" Error report"));
  w.Line();
  w.Font(10, false);
  for (const QString& l : Report_Part(lines)) w.Line(l);
  // Each comment line is printed separately, with carriage returns from Windows line ends removed.
  for (const QString& l : comment.split(u'\n')) w.Line(QString(l).remove(u'\r'));
  w.Font(10, true);
  w.Line(QStringLiteral("What to do with this error report?"));
  w.Font(10, false);
  w.Line(QStringLiteral(
      "To help fix the error, please report it by using any of the methods listed below!"));
  w.Line();
  w.Line(QStringLiteral("1 Send by normal mail to:"));
  // Exactly four postal lines; value() gives an empty string for a missing one, which prints as a
  // blank line.
  for (int i = 0; i < 4; ++i) w.Line(contact.postal.value(i));
  w.Line();
  w.Line(QStringLiteral("2 E-mail to:"));
  w.Line(contact.email);
  w.Line();
  w.Line(QStringLiteral("3 Call"));
  w.Line(contact.telephone);
  if (!painter.end()) vb::Raise(vb::kInvalidCall, QStringLiteral("Printer error"));
}

}  // namespace QDX_error_form
