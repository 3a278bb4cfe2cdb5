/*
 * Counts received frames against the frames a steady source with a 40 ms interval would have sent,
 * draws the scrolling plot of frame deltas, and turns frame intervals in 100 ns units into rates
 * for the performance window. Capture_Performance counts from Reset_Counters and works out the
 * expected count from the ticks elapsed since then. Each Plot_Delta scrolls the picture, draws the
 * new column and then lays the reference lines on top again. Delta_Scale_Picture labels the same
 * levels that Draw_lines marks, so each label lines up with its line.
 */
#include "capture/capture_performance.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "core/vb.h"
#include "platform/clock.h"

namespace kv {

namespace {

// Shared by Draw_lines and Delta_Scale_Picture, so a change here moves both the lines and their
// labels.
constexpr int kLevels[3] = {20, 40, 80};
const QColor kPlotGround(240, 240, 240);

QFont Scale_Font() {
  QFont font(QStringLiteral("Times"));
  font.setPointSize(10);
  return font;
}

}  // namespace

void Capture_Performance::Reset_Counters(uint32_t now_tick) {
  start_tick_ = now_tick;
  received_ = 0;
}

int32_t Capture_Performance::Calculated(uint32_t now_tick) const {
  const int32_t elapsed = TickDiff(now_tick, start_tick_);
  // For example, 1020 ms / 40 = 25.5 rounds to 26 and 1060 ms / 40 = 26.5 also rounds to 26, since
  // ties go to the even number.
  return static_cast<int32_t>(vb::RoundHalfEven(static_cast<double>(elapsed) / kFrameMs));
}

Delta_Plot::Delta_Plot(int width, int height) : picture_(width, height, QImage::Format_RGB32) {
  picture_.fill(kPlotGround);
}

void Delta_Plot::Plot_Delta(int32_t delta) {
  const int w = picture_.width();
  const int h = picture_.height();
  if (w <= 0 || h <= 0) return;
  // The picture copied onto itself one pixel to the left, row by row.
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture_.scanLine(y));
    // memmove is needed because source and destination overlap; the freed rightmost pixel then
    // gets the ground colour.
    std::memmove(row, row + 1, sizeof(QRgb) * static_cast<size_t>(w - 1));
    row[w - 1] = kPlotGround.rgb();
  }
  if (delta > 0) {
    // From the bottom row up, delta pixels.
    const int top = std::max(0, h - delta);
    for (int y = top; y <= h - 1; ++y)
      reinterpret_cast<QRgb*>(picture_.scanLine(y))[w - 1] = qRgb(0, 0, 255);
  }
  // The scroll moves the lines left with everything else and the new column may cover them, so
  // they are drawn again after each frame.
  Draw_lines();
}

void Delta_Plot::Draw_lines() {
  QPainter p(&picture_);
  const int h = picture_.height();
  for (const int level : kLevels)
    p.fillRect(scale_text_width_ + 2, h - level - 1, picture_.width() - scale_text_width_ - 2, 2,
               Qt::yellow);
}

std::optional<double> Interval_Rate(const QString& interval) {
  bool number = false;
  const double units = interval.trimmed().toDouble(&number);
  if (!number || !(units > 0)) return std::nullopt;
  // 400000 units (40 ms) gives 1e8 / 400000 = 250, then 25.0; NaN also fails the test above.
  return vb::RoundHalfEven(100000000.0 / units) / 10.0;
}

QString Rate_Text(double rate) {
  return vb::Str(rate);
}

QString Min_Max_Text(const QString& max_interval, const QString& min_interval) {
  const std::optional<double> slowest = Interval_Rate(max_interval);
  const std::optional<double> fastest = Interval_Rate(min_interval);
  if (!slowest || !fastest) return {};
  return QStringLiteral("min max fps: ") + Rate_Text(*slowest) + u'/' + Rate_Text(*fastest);
}

int32_t Ten_Interval_Rate(int32_t ms) {
  // For example, 400 ms gives 25; integer division drops any fraction.
  return ms > 0 ? 10000 / ms : 0;
}

QImage Delta_Scale_Picture(int width, int plot_height, const QColor& ground) {
  QImage picture(width, plot_height, QImage::Format_RGB32);
  picture.fill(ground);
  QPainter p(&picture);
  p.setFont(Scale_Font());
  p.setPen(QColor(0, 255, 255));
  const QFontMetrics metrics(p.font());
  const int half = metrics.height() / 2;
  for (const int level : kLevels)
    p.drawText(1, plot_height - level - half + metrics.ascent(), QString::number(level));
  return picture;
}

}  // namespace kv
