#pragma once
// The capture performance figures: frames received since the counters were
// restarted against the frames a steady 25 fps source would have sent, and
// the scrolling plot of the time between frames. The plot keeps no history
// of its own: the scrolled pixels are the history, so a frame costs the same
// however long the window has been open.
#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

namespace kv {

class Capture_Performance {
 public:
  // The expected frame interval.
  static constexpr int32_t kFrameMs = 40;

  void Reset_Counters(uint32_t now_tick);
  void Frame() { ++received_; }
  int32_t Received() const { return received_; }
  // Elapsed ms / 40, rounded half to even.
  int32_t Calculated(uint32_t now_tick) const;
  // Received minus calculated: missing frames show negative.
  int32_t Lost(uint32_t now_tick) const { return received_ - Calculated(now_tick); }

 private:
  uint32_t start_tick_ = 0;
  int32_t received_ = 0;
};

// The plot: one column per frame at the right edge, one pixel per ms, with
// yellow reference lines at 20, 40 and 80 ms.
class Delta_Plot {
 public:
  Delta_Plot(int width, int height);
  // Where the reference lines begin: right of the scale text.
  void Set_Scale_Text_Width(int width) { scale_text_width_ = width; }
  // Scrolls one pixel left and draws the new column; a delta larger than the
  // plot runs off the top.
  void Plot_Delta(int32_t delta);
  void Draw_lines();
  const QImage& Picture() const { return picture_; }

 private:
  QImage picture_;
  int scale_text_width_ = 0;
};

// What the performance window shows of the source when it is opened.
struct Performance_Source {
  QString properties;  // "<friendly name> / <format>"
  QString dimensions;  // "<w*h>, <fps> fps"
  QString min_max;     // "min max fps: <slowest>/<fastest>", empty when unknown
};

// The frame rate of a frame interval in units of 100 ns, rounded to one
// decimal (half to even); nothing for a text that is no interval above 0.
std::optional<double> Interval_Rate(const QString& interval);
QString Rate_Text(double rate);
// "min max fps: 25/50" from the longest and the shortest interval; empty
// when either rate is unknown.
QString Min_Max_Text(const QString& max_interval, const QString& min_interval);
// The rate over ten frame intervals taking `ms`, rounded down; 0 for none.
int32_t Ten_Interval_Rate(int32_t ms);

// The scale beside the plot: "20", "40" and "80", each centred on its line.
QImage Delta_Scale_Picture(int width, int plot_height, const QColor& ground);

}  // namespace kv
