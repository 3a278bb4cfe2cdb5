/*
 * Draws the start window's pictures with QPainter into 900 x 600 RGB images. Picture paints the
 * lake scenery for a horizon and a water colour, then a scene function on top. Scenes are built
 * from shared pieces (hull, paddler, arm with paddle, splash, buoys) placed by a centre and a size
 * s. Paddler returns the shoulder point that the paddle is drawn from. Startup_Picture and
 * Startup_Picture_Name use the same numbers.
 */
#include "marathon/startup_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace kvmar {
namespace {

constexpr int W = kStartPictureWidth;
constexpr int H = kStartPictureHeight;

// Sky, far shore with trees, and water down to the bottom; the water line at
// `horizon`.
void Scenery(QPainter& p, int horizon, const QColor& water) {
  // The sky gradient runs from the top of the image down to the water line, deep blue fading to
  // pale.
  QLinearGradient sky(0, 0, 0, horizon);
  sky.setColorAt(0, QColor(86, 146, 214));
  sky.setColorAt(1, QColor(206, 228, 244));
  p.fillRect(0, 0, W, horizon, sky);
  QPainterPath shore;
  shore.moveTo(0, horizon);
  for (int x = 0; x <= W; x += 30)
    shore.lineTo(x, horizon - 26 - 14 * std::sin(x * 0.021) - 10 * std::sin(x * 0.057 + 1));
  shore.lineTo(W, horizon);
  shore.closeSubpath();
  p.fillPath(shore, QColor(44, 92, 52));
  QLinearGradient lake(0, horizon, 0, H);
  lake.setColorAt(0, water.lighter(130));
  lake.setColorAt(1, water.darker(140));
  p.fillRect(0, horizon, W, H - horizon, lake);
  // Ripples, closer together towards the horizon.
  p.setPen(QPen(QColor(255, 255, 255, 70), 2));
  for (int row = 0; row < 26; ++row) {
    const double t = row / 25.0;
    // Rows are spread by t squared: row 5 (t = 0.2) lies 4% of the water's depth below the
    // horizon, plus 4 pixels.
    const int y = horizon + static_cast<int>((H - horizon) * t * t) + 4;
    // Each row starts at its own offset, between 60 pixels left of the edge and 29 in. Its dashes
    // lengthen and spread with the row, so the marks do not line up in columns.
    for (int x = (row * 53) % 90 - 60; x < W; x += 90 + row * 3)
      p.drawLine(x, y, x + 20 + row * 2, y);
  }
}

QPointF Along(QPointF from, double degrees, double length) {
  // Angles run counter-clockwise from the right, in degrees. y is negated because image y grows
  // downwards, so 90 degrees points straight up.
  const double r = degrees * M_PI / 180.0;
  return from + QPointF(std::cos(r) * length, -std::sin(r) * length);
}

// A narrow hull from x0 to x1 with its deck line at y.
void Hull(QPainter& p, double x0, double x1, double y, double depth, const QColor& colour) {
  QPainterPath hull;
  hull.moveTo(x0, y);
  // With both control points at depth, the keel dips 3/4 of depth below the deck line at
  // mid-length. The upper curve rises about a quarter of depth above it.
  hull.cubicTo(x0 + (x1 - x0) * 0.25, y + depth, x0 + (x1 - x0) * 0.75, y + depth, x1, y);
  hull.cubicTo(x0 + (x1 - x0) * 0.7, y - depth * 0.35, x0 + (x1 - x0) * 0.3, y - depth * 0.35, x0,
               y);
  p.setPen(QPen(colour.darker(160), 2));
  p.setBrush(colour);
  p.drawPath(hull);
}

void Splash(QPainter& p, QPointF at, double size) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 170));
  // Seven droplets spread around `at`, all at or above it, since the vertical offset is a negated
  // absolute sine.
  for (int i = 0; i < 7; ++i)
    p.drawEllipse(at + QPointF(std::cos(i * 0.9) * size, -std::fabs(std::sin(i * 1.3)) * size),
                  size * 0.28, size * 0.22);
}

// A paddler sitting at `seat` (hips) leaning forward, of height `s`.
QPointF Paddler(QPainter& p, QPointF seat, double s, const QColor& shirt, double lean = 70) {
  // The torso runs `lean` degrees from the hips: 70 leans forward to the right, 95 just past
  // upright.
  const QPointF shoulder = Along(seat, lean, s * 0.55);
  p.setPen(QPen(shirt, s * 0.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(seat, shoulder);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(232, 190, 150));
  const QPointF head = Along(shoulder, lean + 5, s * 0.2);
  p.drawEllipse(head, s * 0.11, s * 0.12);
  p.setBrush(QColor(30, 30, 30));
  // The hair is the upper half of an ellipse over the head. Qt angles are in sixteenths of a
  // degree, so 180 * 16 is a half turn.
  p.drawChord(QRectF(head.x() - s * 0.12, head.y() - s * 0.14, s * 0.24, s * 0.2), 0, 180 * 16);
  return shoulder;
}

void Arm_And_Paddle(QPainter& p, QPointF shoulder, double s, double angle, bool double_blade,
                    const QColor& blade) {
  // The hand lies 40 degrees above the paddle's angle, 0.35 s from the shoulder.
  const QPointF hand = Along(shoulder, angle + 40, s * 0.35);
  p.setPen(QPen(QColor(232, 190, 150), s * 0.07, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(shoulder, hand);
  // A double paddle reaches 0.6 s each way from the hand, with blades at both ends. A single one
  // reaches 0.25 s one way and 0.75 s the other, to its one blade at b.
  const QPointF a = Along(hand, angle, s * (double_blade ? 0.6 : 0.25));
  const QPointF b = Along(hand, angle + 180, s * (double_blade ? 0.6 : 0.75));
  p.setPen(QPen(QColor(40, 40, 40), s * 0.04, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(a, b);
  p.setPen(Qt::NoPen);
  p.setBrush(blade);
  p.drawEllipse(b, s * 0.07, s * 0.16);
  if (double_blade) p.drawEllipse(a, s * 0.07, s * 0.16);
}

// A kayak racing towards the right: hull, paddler, double paddle, splash.
void Kayak(QPainter& p, double x, double y, double s, const QColor& hull, const QColor& shirt) {
  Hull(p, x - s * 1.6, x + s * 1.6, y, s * 0.16, hull);
  const QPointF shoulder = Paddler(p, QPointF(x, y - s * 0.05), s, shirt);
  // At -35 degrees the shaft slopes down to the right.
  Arm_And_Paddle(p, shoulder, s, -35, true, QColor(220, 40, 40));
  Splash(p, QPointF(x + s * 0.55, y + s * 0.12), s * 0.18);
}

// A sprint canoe: the paddler kneels high and paddles on one side.
void Canoe(QPainter& p, double x, double y, double s, const QColor& hull, const QColor& shirt) {
  Hull(p, x - s * 1.7, x + s * 1.7, y, s * 0.14, hull);
  // The seat is raised 0.2 s and the torso leans at 78 degrees, more upright than the kayak's
  // default 70.
  const QPointF shoulder = Paddler(p, QPointF(x - s * 0.05, y - s * 0.2), s, shirt, 78);
  Arm_And_Paddle(p, shoulder, s, -60, false, QColor(250, 200, 30));
  Splash(p, QPointF(x + s * 0.35, y + s * 0.1), s * 0.14);
}

// A row of lane buoys from the left edge to the right at `y`.
void Buoys(QPainter& p, double y, double size) {
  p.setPen(Qt::NoPen);
  for (double x = 10; x < W; x += size * 4) {
    // With a spacing of size * 4 (at least 12 here), x / spacing counts the buoys from 0, so
    // orange and white alternate. Size 12 puts orange at 10 and white at 58.
    p.setBrush((static_cast<int>(x / (size * 4)) % 2) ? QColor(250, 250, 250)
                                                      : QColor(240, 120, 20));
    p.drawEllipse(QPointF(x, y), size, size * 0.6);
  }
}

// A picture of the start size: the scenery, then the scene over it.
template <typename Scene>
QImage Picture(int horizon, const QColor& water, Scene scene) {
  // RGB32 has no alpha; the sky and lake fill every pixel before the scene is drawn.
  QImage img(W, H, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  Scenery(p, horizon, water);
  scene(p);
  return img;
}

QImage Kayak_Picture(bool colour) {
  const QImage img = Picture(210, QColor(40, 110, 170), [](QPainter& p) {
    Kayak(p, 430, 420, 230, QColor(250, 210, 40), QColor(200, 30, 40));
    Buoys(p, 560, 12);
  });
  if (colour) return img;
  // The grey version passes through an 8-bit grayscale copy, then goes back to RGB32 so it matches
  // the format of the other pictures.
  return img.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
}

void Lanes_Scene(QPainter& p) {
  const QColor shirts[] = {QColor(20, 60, 170), QColor(220, 220, 220), QColor(200, 30, 40),
                           QColor(20, 140, 60), QColor(240, 180, 20)};
  double y = 205;
  for (int lane = 0; lane < 5; ++lane) {
    // Lanes grow from size 38 to 118 towards the viewer. Each next lane lies 1.15 times the size
    // lower: the second starts at 205 + 43.7.
    const double s = 38 + lane * 20;
    Buoys(p, y + s * 0.45, 3 + lane * 1.5);
    // Odd lanes are shifted a further 60 pixels right, so the boats do not stand in one column.
    Canoe(p, 180 + lane * 95 + (lane % 2) * 60, y, s, QColor(245, 245, 240), shirts[lane]);
    y += s * 1.15;
  }
}

void Sprint_Scene(QPainter& p) {
  // The finish line's post and its line across the water.
  p.setPen(QPen(QColor(230, 30, 30), 6));
  p.drawLine(760, 120, 760, 590);
  p.setPen(QPen(QColor(255, 255, 255, 160), 2, Qt::DashLine));
  p.drawLine(760, 250, 760, 600);
  Canoe(p, 560, 330, 120, QColor(230, 40, 40), QColor(20, 60, 170));
  Canoe(p, 480, 500, 150, QColor(245, 245, 240), QColor(250, 200, 30));
}

void Dragon_Scene(QPainter& p) {
  // The hull runs from x 90 to 800 with its deck at 400; the head and tail are drawn past its
  // ends.
  const double y = 400, x0 = 90, x1 = 800;
  Hull(p, x0, x1, y, 60, QColor(200, 30, 30));
  // The dragon's head at the bow and its tail at the stern.
  QPainterPath head;
  head.moveTo(x1 - 10, y - 5);
  head.lineTo(x1 + 70, y - 90);
  head.lineTo(x1 + 40, y - 40);
  head.lineTo(x1 + 85, y - 30);
  head.closeSubpath();
  p.setPen(QPen(QColor(120, 20, 10), 2));
  p.setBrush(QColor(240, 180, 30));
  p.drawPath(head);
  p.setBrush(Qt::black);
  p.drawEllipse(QPointF(x1 + 52, y - 62), 5, 5);
  p.setBrush(QColor(240, 180, 30));
  p.drawPolygon(
      QPolygonF({QPointF(x0 + 10, y - 5), QPointF(x0 - 50, y - 70), QPointF(x0 - 20, y - 10)}));
  for (int i = 0; i < 10; ++i) {
    // Ten paddlers 55 pixels apart, from x 200 to 695, with yellow shirts on even places and white
    // on odd ones.
    const double x = x0 + 110 + i * 55;
    const QPointF shoulder =
        Paddler(p, QPointF(x, y - 22), 70, i % 2 ? QColor(240, 240, 240) : QColor(250, 200, 30));
    Arm_And_Paddle(p, shoulder, 70, -65, false, QColor(120, 60, 20));
  }
  // The drummer at the bow.
  const QPointF drummer = Paddler(p, QPointF(x1 - 60, y - 25), 64, QColor(20, 60, 170), 95);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 90, 40));
  // The drum lies 40 pixels from the drummer's shoulder at -20 degrees, a little below and ahead.
  p.drawEllipse(Along(drummer, -20, 40), 22, 16);
}

}  // namespace

// Case 5 is the grey kayak, and any number outside 2..5 gives the colour one.
QImage Startup_Picture(int number) {
  switch (number) {
    case 2:
      return Picture(170, QColor(34, 98, 160), Lanes_Scene);
    case 3:
      return Picture(190, QColor(46, 120, 150), Sprint_Scene);
    case 4:
      return Picture(200, QColor(30, 100, 150), Dragon_Scene);
    case 5:
      return Kayak_Picture(false);
    default:
      return Kayak_Picture(true);
  }
}

// Uses the same numbering as Startup_Picture, so a trace line names the picture that was drawn.
QString Startup_Picture_Name(int number) {
  switch (number) {
    case 2:
      return QStringLiteral("c1_european_jpg");
    case 3:
      return QStringLiteral("canoe_sprint_jpg");
    case 4:
      return QStringLiteral("dragonboat_jpg");
    case 5:
      return QStringLiteral("kayak_bw_jpg");
    default:
      return QStringLiteral("kayak_racing_jpg");
  }
}

}  // namespace kvmar
