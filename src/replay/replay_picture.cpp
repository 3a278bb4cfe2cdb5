/*
 * Replay_Picture keeps a 24-bit image sized to its inner area and a drawing context over that
 * image. Drawing calls write into the image, and each paint event copies the image inside the
 * 2-pixel box frame. Every size, context or picture query first regrows the image, so callers
 * always get the current inner size. Draw_Place_Number sizes its text to a corner of any picture
 * it is given.
 */
#include "replay/replay_picture.h"

#include <QFontMetricsF>
#include <QPainter>

#include "core/vb.h"

namespace {
const QColor kBackground(0, 0, 0);
}

void Draw_Place_Number(QPainter& painter, QSize size, const QString& text) {
  const int w = size.width(), h = size.height();
  // On a 1000 by 600 picture, the corner runs from (800, 480) to (969, 569), which is 170 by 90
  // pixels.
  const QRect corner(QPoint(vb::CLng(0.80 * w), vb::CLng(0.80 * h)),
                     QPoint(vb::CLng(0.97 * w) - 1, vb::CLng(0.95 * h) - 1));
  // 120 pixels where the corner has room for it; on a smaller picture the
  // number shrinks until its digits fit, rather than being cut.
  QFont font(QStringLiteral("Arial"));
  for (int pixels = 120;; --pixels) {
    font.setPixelSize(pixels);
    const QFontMetricsF fm(font, painter.device());
    // The loop stops at 4 pixels even if the text still does not fit; the clip below then cuts it.
    if (pixels <= 4 ||
        (fm.height() <= corner.height() && fm.horizontalAdvance(text) <= corner.width()))
      break;
  }
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.setClipRect(corner);
  painter.drawText(corner, Qt::AlignHCenter | Qt::AlignTop, text);
}

Replay_Picture::Replay_Picture(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(2);
  Fit_To_Inner();
}

void Replay_Picture::Fit_To_Inner() {
  // The size is never below 1 by 1, so the image is never null. An unchanged size that already has
  // a context keeps everything.
  const QSize size = contentsRect().size().expandedTo(QSize(1, 1));
  if (image_.size() == size && dc_) return;
  QImage grown(size, QImage::Format_BGR888);
  grown.fill(kBackground);
  // Earlier drawing is kept at the top-left, so shrinking crops its right and bottom.
  if (!image_.isNull()) {
    QPainter p(&grown);
    p.drawImage(0, 0, image_);
  }
  image_ = grown;
  dc_ = std::make_unique<kv::DeviceContext>(&image_, false);
}

void Replay_Picture::Cls() {
  image_.fill(kBackground);
}

void Replay_Picture::Paint_Stretched(const QImage& source) {
  if (source.isNull()) return;
  QPainter p(&image_);
  p.drawImage(image_.rect(), source);
}

void Replay_Picture::Print_At(const QString& text, const QFont& font, const QColor& colour,
                              double x, double y) {
  QPainter p(&image_);
  p.setFont(font);
  p.setPen(colour);
  const QFontMetricsF fm(font, &image_);
  double line_y = y;
  // Carriage returns are dropped. Each line feed starts a new line one font height lower, with the
  // baseline at the line's top plus the ascent.
  for (const QString& line : QString(text).remove(u'\r').split(u'\n')) {
    p.drawText(QPointF(x, line_y + fm.ascent()), line);
    line_y += fm.height();
  }
}

void Replay_Picture::Refresh() {
  repaint();
}

void Replay_Picture::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  p.drawImage(contentsRect().topLeft(), image_);
}

void Replay_Picture::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  Fit_To_Inner();
}
