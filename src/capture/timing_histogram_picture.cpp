/*
 * Paints a histogram over an existing image: a white strip over the bottom 16 rows, a 2-pixel
 * black axis at h-19, blue 4-pixel bars standing on h-20, red dashed markers, and the largest
 * count at the top left.
 */
#include "capture/timing_histogram_picture.h"

#include <QPainter>

#include "core/vb.h"

namespace kv {

QImage New_Histogram_Picture(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(kHistogramGround);
  return picture;
}

int Histogram_Bar_Height(const Timing_Histogram& histogram, int bin, int height) {
  const int32_t largest = histogram.Largest();
  // An empty histogram gives no bars, and no division by zero.
  if (largest <= 0) return 0;
  // Scaled to h-20 pixels. With largest 50, a count of 25 and height 120: 25/50*100 = 50 px.
  return static_cast<int>(
      vb::RoundHalfEven(static_cast<double>(histogram.Count(bin)) / largest * (height - 20)));
}

void Draw_Timing_Histogram(QImage& picture, const Timing_Histogram& histogram) {
  const int w = picture.width();
  const int h = picture.height();
  QPainter p(&picture);
  p.fillRect(0, h - 16, w, 16, Qt::white);
  p.fillRect(0, h - 19, w, 2, Qt::black);
  for (int bin = 1; bin <= Timing_Histogram::kBins; ++bin) {
    if (histogram.Count(bin) <= 0) continue;
    const int length = Histogram_Bar_Height(histogram, bin, h);
    // A bar covers x-2 to x+1 around its centre, so neighbouring bins 4 px apart touch.
    p.fillRect(Histogram_Bar_X(bin) - 2, h - 20 - length, 4, length, Qt::blue);
  }
  QFont bold = p.font();
  bold.setBold(true);
  for (const int marker : Timing_Histogram::kMarkers) {
    const int x = Histogram_Bar_X(marker);
    p.setPen(QPen(Qt::red, 1, Qt::DashLine));
    p.drawLine(x, h - 1, x, h / 2);
    p.setFont(bold);
    // Marker numbers sit from 0.9 h down, in the white strip of a tall enough picture.
    p.drawText(QRect(x, static_cast<int>(0.9 * h), 40, h), Qt::AlignLeft | Qt::AlignTop,
               QString::number(marker));
  }
  p.setPen(Qt::black);
  p.setFont(QFont());
  p.drawText(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop, QString::number(histogram.Largest()));
}

}  // namespace kv
