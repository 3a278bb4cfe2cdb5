/*
 * Builds the diagnostics widgets: value and field labels in sunken panels with a set text colour,
 * bold caption labels, named push buttons, and Circle, a fixed-size widget that paints an outlined
 * disc in a colour that can be changed. The value labels, field labels and buttons get their
 * object names through kv::Named.
 */
#include "capture/diagnostics_controls.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "coreui/named_controls.h"

namespace kvdiag {

namespace {

void Colour(QLabel* label, const QColor& colour) {
  // WindowText is the palette role QLabel draws its text with; the palette is copied, changed and
  // set back.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

QLabel* Value_Label(QWidget* parent, const char* name, const QColor& colour) {
  // Right-aligned, bold, 9.75-point text.
  auto* label = kv::Named(new QLabel(parent), name);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont font = label->font();
  font.setPointSizeF(9.75);
  font.setBold(true);
  label->setFont(font);
  Colour(label, colour);
  return label;
}

QLabel* Field_Label(QWidget* parent, const char* name, const QString& text) {
  auto* label = kv::Named(new QLabel(text, parent), name);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // Word wrap lets longer field text break over several lines inside the label.
  label->setWordWrap(true);
  Colour(label, kBlue);
  return label;
}

QLabel* Caption_Label(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  return kv::Named(new QPushButton(caption, parent), name);
}

Circle::Circle(QWidget* parent, const char* name, int diameter, const QColor& colour)
    : QWidget(parent), colour_(colour) {
  setObjectName(QString::fromLatin1(name));
  // Fixed at diameter pixels square, so layouts cannot stretch the widget.
  setFixedSize(diameter, diameter);
}

void Circle::Set_Colour(const QColor& colour) {
  colour_ = colour;
  // update() schedules a repaint, and the new colour shows at the next paintEvent.
  update();
}

void Circle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::black);
  p.setBrush(colour_);
  // Inset by one pixel on each side so the black outline is not cut off at the widget's edge.
  p.drawEllipse(rect().adjusted(1, 1, -1, -1));
}

}  // namespace kvdiag
