// Form_Auto_detect: the colour wheel with the trigger limits on it, and the
// pixel under the replay window's pointer shown on it.
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include "imaging/device_context.h"
#include "imaging/finish_detection.h"
#include "imaging/hsl_wheel.h"
#include "replay/form_auto_detect.h"

namespace {

void Paint_On(kvdetect::Wheel_Box* box, const std::function<void(QPainter&)>& paint) {
  {
    QPainter p(&box->Drawing());
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
  }
  box->update();
}

}  // namespace

void Form_Auto_detect::load_HSL() {
  Picture_HSL->Drawing() = Hsl_Wheel::Picture().convertToFormat(QImage::Format_RGB32);
  Picture_HSL->update();
}

void Form_Auto_detect::Draw_HSL_Circle() {
  Picture_HSL->Cls();
  load_HSL();
  wheel_centre_ = Hsl_Wheel::Centre();
  draw_HSL_Limits();
}

void Form_Auto_detect::draw_HSL_Limits() {
  const Trigger_Levels& levels = detection_.Levels();
  Draw_Color_Circle_Line(float(levels.hue_min));
  Draw_Color_Circle_Line(float(levels.hue_max));
  Draw_Hue_Segment();
}

void Form_Auto_detect::Draw_Color_Circle_Line(float angle) {
  const QPoint end = wheel_centre_ + Hsl_Wheel::Limit_Line_End(angle);
  Paint_On(Picture_HSL, [&](QPainter& p) {
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(wheel_centre_, end);
  });
}

void Form_Auto_detect::Draw_Hue_Segment() {
  const Trigger_Levels& levels = detection_.Levels();
  const float a1 = Hsl_Wheel::HSL_to_Polar(float(levels.hue_min));
  const float a2 = Hsl_Wheel::HSL_to_Polar(float(levels.hue_max));
  // Counter-clockwise from a2 round to a1.
  float span = a1 - a2;
  if (span < 0) span += 360;
  Paint_On(Picture_HSL, [&](QPainter& p) {
    p.setPen(QPen(Qt::black, 4));
    // Arcs ever closer to the centre shade the sector of accepted hues
    // inside the saturation minimum.
    double r = levels.sat_min;
    do {
      const QRectF box(wheel_centre_.x() - r, wheel_centre_.y() - r, 2 * r, 2 * r);
      p.drawArc(box, int(a2 * 16), int(span * 16));
      r *= 0.9;
    } while (r >= 0.1);
  });
}

void Form_Auto_detect::Draw_Color_Circle(int32_t angle, int16_t radius) {
  QWidget* marker = Picture_HSL->Shape_color;
  const int half = marker->width() / 2;
  const QPoint at = wheel_centre_ + Hsl_Wheel::Marker_Offset(angle, radius);
  marker->move(at.x() - half, at.y() - half);
  Picture_HSL->update();
}

void Form_Auto_detect::Draw_HSL_picture() {
  Picture_HSL->Cls();
  // The wheel comes back after a short blank, which shows the click took.
  QTimer::singleShot(200, this, [this] { Draw_HSL_Circle(); });
}

void Form_Auto_detect::Picture_HSL_Click() {
  Draw_HSL_picture();
}

void Form_Auto_detect::ITEM_HSL90_Click() {
  Draw_Color_Circle(90, 40);
}

void Form_Auto_detect::item_hsl240_Click() {
  Draw_Color_Circle(240, 70);
}

void Form_Auto_detect::item_line_Click() {
  Paint_On(Picture_HSL, [](QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(5, 5, 150, 150);
  });
}

bool Form_Auto_detect::Test_pixel_for_Trigger(uint32_t colour, QPointF mouse) {
  const bool hit = detection_.Test_Pixel(colour);
  Show_Trigger_Result();
  // Black and the invalid colour leave the swatch as it is.
  if (colour > 1 && colour != kv::kInvalidColor)
    Picture_test->setPalette(QPalette(kv::ToQColor(colour)));
  const HslColor& c = detection_.Last_Pixel();
  Label_hsl[0]->setText(QStringLiteral("H= ") + QString::number(c.hue));
  Label_hsl[1]->setText(QStringLiteral("S= ") + QString::number(c.saturation));
  Label_hsl[2]->setText(QStringLiteral("L= ") + QString::number(c.lightness));
  Draw_Color_Circle(c.hue, static_cast<int16_t>(c.saturation));
  Label_XY->setText(QString::number(mouse.x()) + u',' + QString::number(mouse.y()));
  return hit;
}
