/*
 * A framed widget that keeps its own memory image of what was drawn on it, so drawn text survives
 * repaints, and paints any picture set on it with that image on top. Ensure_Drawing keeps the
 * image the size of the inner area and copies the old content to its top left; Cls, Print and
 * resizeEvent all call it first, so drawing always has a target of the right size. Print moves
 * CurrentX and CurrentY down a line for each line it draws and adds the text to printed_, which
 * Cls empties.
 */
#include "coreui/picture_box.h"

#include <QFontMetricsF>
#include <QPainter>

namespace kv {

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setAutoFillBackground(true);
}

double PictureBox::TextWidth(const QString& text) const {
  const QFontMetricsF fm(font());
  double widest = 0;
  // Carriage returns are dropped so CR LF and LF both split lines; the width is that of the widest
  // line, so "ab\r\ncdef" measures as "cdef".
  for (const QString& line : QString(text).remove(u'\r').split(u'\n'))
    widest = std::max(widest, fm.horizontalAdvance(line));
  return widest;
}

double PictureBox::TextHeight(const QString& text) const {
  const QFontMetricsF fm(font());
  // One font height for each line: a text with two line breaks counts three lines, even when the
  // last one is empty.
  return fm.height() * (QString(text).remove(u'\r').count(u'\n') + 1);
}

void PictureBox::Ensure_Drawing() {
  // At least 1 x 1 pixel, so a box with no inner area still gets a usable image.
  const QSize size = contentsRect().size().expandedTo(QSize(1, 1));
  if (drawing_.size() == size) return;
  QImage grown(size, QImage::Format_ARGB32_Premultiplied);
  grown.fill(Qt::transparent);
  // The old drawing is copied to the top left; when the box shrinks, whatever lies outside the new
  // size is lost.
  if (!drawing_.isNull()) {
    QPainter p(&grown);
    p.drawImage(0, 0, drawing_);
  }
  drawing_ = grown;
}

void PictureBox::Cls() {
  Ensure_Drawing();
  drawing_.fill(Qt::transparent);
  printed_.clear();
  CurrentX = 0;
  CurrentY = 0;
  update();
}

void PictureBox::Print(const QString& text) {
  Ensure_Drawing();
  QPainter p(&drawing_);
  p.setFont(font());
  p.setPen(palette().color(QPalette::WindowText));
  const QFontMetricsF fm(font());
  const QStringList lines = QString(text).remove(u'\r').split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // A trailing line break leaves an empty last piece: nothing more to draw.
    if (i == lines.size() - 1 && lines[i].isEmpty() && i > 0) break;
    p.drawText(QPointF(CurrentX, CurrentY + fm.ascent()), lines[i]);
    // Each piece that is drawn, the last one too, moves the position to the left edge of the next
    // line, so the next Print starts below.
    CurrentX = 0;
    CurrentY += fm.height();
  }
  printed_ += text;
  // Every print ends with a line break in printed_: CR LF is added unless the text already ends
  // with LF.
  if (!text.endsWith(u'\n')) printed_ += QStringLiteral("\r\n");
  update();
}

void PictureBox::Set_Picture(const QImage& picture) {
  picture_ = picture;
  update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  const QPoint origin = contentsRect().topLeft();
  if (!picture_.isNull()) p.drawImage(origin, picture_);
  // The drawing is painted after the picture, so printed text stays visible over it.
  if (!drawing_.isNull()) p.drawImage(origin, drawing_);
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  Ensure_Drawing();
}

}  // namespace kv
