#pragma once
// The picture of a file timing histogram: a bar per millisecond bin over a
// light green ground, the axis, the 20, 40 and 80 ms markers and the largest
// count. Drawn over what the picture holds, so a second histogram drawn
// without clearing lies over the first.
#include <QColor>
#include <QImage>

#include "videofile/file_timing_histogram.h"

namespace kv {

inline const QColor kHistogramGround(192, 255, 192);

// A picture of the histogram window's size on the light green ground.
QImage New_Histogram_Picture(int width, int height);
// x of the bar of a bin, its centre.
constexpr int Histogram_Bar_X(int bin) {
  return 4 * bin;
}
// The bar's height in a picture `height` pixels high, rounded half to even.
int Histogram_Bar_Height(const Timing_Histogram& histogram, int bin, int height);
void Draw_Timing_Histogram(QImage& picture, const Timing_Histogram& histogram);

}  // namespace kv
