/*
 * Shows as much of the label's text as fits its room, cut at the end; when nothing is cut, QLabel
 * paints as usual.
 */
#include "replay/end_cut_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {

// The room the text gets: the contents rectangle inset by the label's margin on each side.
QRect Text_Room(const QLabel& label) {
  const int m = label.margin();
  return label.contentsRect().adjusted(m, m, -m, -m);
}

}  // namespace

QString End_Cut_Label::Shown_Text() const {
  return QFontMetrics(font()).elidedText(text(), Qt::ElideRight, Text_Room(*this).width());
}

void End_Cut_Label::paintEvent(QPaintEvent* event) {
  const QString shown = Shown_Text();
  // Cut text is drawn left-aligned, whatever the horizontal alignment, so its start stays in view.
  if (shown == text()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
  style()->drawItemText(&painter, Text_Room(*this), int(Qt::AlignLeft | vertical), palette(),
                        isEnabled(), shown, foregroundRole());
}
