#pragma once
// Colour-based finish detection: the goal line of the picture on screen is
// cut into one band per lane marker, and a lane is detected when three or
// more of its goal-line pixels pass the trigger test in the same picture.
// It also measures the colours of the goal line and draws them as bars, for
// choosing the trigger levels. It reads no control: the window passes the
// levels and options in and shows what the signals announce.
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/text_utils.h"
#include "imaging/class_line.h"
#include "imaging/trigger_levels.h"
#include "imaging/view_state.h"

namespace kv {
class DeviceContext;
}

// The picture on screen, in video pixels: the field or frame shown.
class Detection_Picture {
 public:
  virtual ~Detection_Picture() = default;
  // Colour red + 256 green + 65536 blue; 0xFFFFFFFF outside the picture.
  virtual uint32_t Pixel(int16_t x, int16_t y) = 0;
  // Changes a pixel of the picture in memory (the file keeps its own).
  virtual void Mark(int16_t x, int16_t y, uint32_t colour) = 0;
};

// One band of the goal line: the rows from the marker before (or the top
// delimiter) down to this lane's marker, and the hits of the last test.
struct Auto_Detect_Lane {
  int16_t bottom_y = 0;
  int16_t top_y = 0;
  int16_t left_hits = 0;
  int16_t right_hits = 0;
  int16_t hits = 0;
  bool detected = false;
  // The marker's lane number: the row its counts are shown in and the lane
  // a detected time goes to (lane-0 and lane-1 files alike).
  int16_t lane = 0;
};

// Smallest, largest and average hue, saturation and lightness on the goal
// line; zeros until the first calculation.
struct Goal_HSL_Statistics {
  HslColor min;
  HslColor max;
  HslColor avg;
};

class Finish_Detection : public QObject {
  Q_OBJECT
 public:
  // A band is detected with this many hits in one picture.
  static constexpr int16_t kHits_For_Detection = 3;

  explicit Finish_Detection(View_State& view, QObject* parent = nullptr);

  // The picture searched; nothing is searched without one.
  void Set_Picture(Detection_Picture* picture) { picture_ = picture; }
  Trigger_Levels& Levels() { return levels_; }
  const Trigger_Levels& Levels() const { return levels_; }

  // The trigger test of one colour; the colour's hue, saturation and
  // lightness and the result are kept as those of the last pixel tested.
  bool Test_Pixel(uint32_t colour);
  const HslColor& Last_Pixel() const { return last_pixel_; }
  bool Last_Result() const { return last_result_; }

  // "Set times on auto hit": a detected lane asks for its time.
  bool Set_Times = false;
  // True while "Test auto lanes" runs: detections then attach no times.
  bool Test_Only = false;

  // Builds one band per lane marker of the view (detections cleared). A
  // view without markers or without a goal line from top to bottom gives no
  // bands and says why once.
  void Setup_Lanes();
  // The next test builds the bands anew (a file was opened or closed).
  void Forget_Lanes();
  bool Lanes_Built() const { return built_; }
  const std::vector<Auto_Detect_Lane>& Lanes() const { return lanes_; }

  // The band test of the picture on screen: every band with `all`, else
  // the bands not detected yet. True when a band was detected. Bands found
  // anew (not with `all`) ask for a beep each. A test asked for while one
  // runs (a redraw inside an attach) is not made.
  bool Test_Lanes(bool all);
  // Bands found anew by the last test.
  int16_t New_Detections() const { return new_detections_; }

  // The goal-line statistics from the top delimiter (10 when it is 0) down
  // to the last marker. False, with the old values kept, when there is no
  // such row or no goal line to walk.
  bool Calculate_Goal_HSL();
  const Goal_HSL_Statistics& Statistics() const { return statistics_; }

  // Bars of hue / 5, saturation and lightness for every goal-line point at
  // the right edge of `picture`, which shows the video `scale` times its
  // size, and the statistics' limits as vertical lines.
  void Draw_Goal_HSL(kv::DeviceContext& picture, double scale);
  // Every tenth goal-line point of the picture turned yellow.
  void Mark_Goal_Line();

 signals:
  void Counts_Changed();
  void Statistics_Changed();
  void Hit_Beep_Wanted();
  // The time of the picture shown is to be attached to the lane.
  void Attach_Wanted(int16_t lane);
  void Problem_Found(const QString& text);

 private:
  // The view's goal line with its length worked out; none when it does not
  // cross the rows (horizontal, or no goal line at all).
  std::optional<Class_line> Goal_Line() const;
  bool Hit_At(const Class_line& goal, int16_t y, int16_t dx);
  void Tell(const QString& text);

  View_State& view_;
  Detection_Picture* picture_ = nullptr;
  Trigger_Levels levels_;
  HslColor last_pixel_;
  bool last_result_ = false;
  std::vector<Auto_Detect_Lane> lanes_;
  bool built_ = false;
  bool testing_ = false;
  int16_t new_detections_ = 0;
  Goal_HSL_Statistics statistics_;
};

inline const QString kNo_Markers_Text = QStringLiteral(
    "There are no lane markers: automatic detection searches the goal line lane by lane.");
inline const QString kNo_Goal_Line_Text =
    QStringLiteral("This heat has no goal line from top to bottom for automatic detection.");
inline const QString kNo_Goal_Rows_Text =
    QStringLiteral("The goal line has no rows between the top delimiter and the last lane marker.");
