/*
 * Finds lanes crossing the finish by colour on the goal line of the picture given to Set_Picture.
 * Setup_Lanes cuts the goal line into one row band per lane marker. Test_Lanes walks each band row
 * by row through Test_Pixel and, once every band is done, announces counts, beeps and time
 * attachments by signal. Calculate_Goal_HSL, Draw_Goal_HSL and Mark_Goal_Line measure, draw and
 * mark the goal line's colours for choosing the trigger levels.
 */
#include "imaging/finish_detection.h"

#include <algorithm>
#include <cmath>

#include "core/vb.h"
#include "imaging/device_context.h"

namespace {

// Colours are red + 256 green + 65536 blue, so 0x00FFFF is yellow and 0xFF0000 is blue.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kCyan = 0xFFFF00;
constexpr uint32_t kBlue = 0xFF0000;

int32_t Rounded(double v) {
  return static_cast<int32_t>(vb::RoundHalfEven(v));
}

void Line(kv::DeviceContext& dc, int x0, int y0, int x1, int y1) {
  dc.MoveToEx(x0, y0);
  dc.LineTo(x1, y1);
}

void Pen(kv::DeviceContext& dc, int width, uint32_t colour) {
  dc.SelectObject(kv::GdiObject{kv::GdiObject::kPen, kv::PS_SOLID, width, colour, 0});
}

}  // namespace

Finish_Detection::Finish_Detection(View_State& view, QObject* parent)
    : QObject(parent), view_(view) {}

// The HSL values go into last_pixel_ first, so Passes and Last_Pixel() see the same ones.
bool Finish_Detection::Test_Pixel(uint32_t colour) {
  Non_dependant::RGB_To_HSL(last_pixel_, static_cast<int32_t>(colour));
  last_result_ = Passes(levels_, last_pixel_);
  return last_result_;
}

std::optional<Class_line> Finish_Detection::Goal_Line() const {
  const Goal_Line_Coords& g = view_.File_Goal_Line;
  // Equal end rows cross no rows; an all-zero goal line falls here too.
  if (g.y1 == g.y2) return std::nullopt;
  Class_line line;
  line.Start_Point(vb::CInt(g.x1), vb::CInt(g.y1));
  line.End_Point(vb::CInt(g.x2), vb::CInt(g.y2));
  line.Line_Length();
  return line;
}

void Finish_Detection::Tell(const QString& text) {
  emit Problem_Found(text);
}

void Finish_Detection::Setup_Lanes() {
  lanes_.clear();
  // Set even when a step below fails, so a view that cannot be used is reported once and not
  // rebuilt until Forget_Lanes.
  built_ = true;
  const int n = view_.Lane_Objects.Count();
  if (n == 0) return Tell(kNo_Markers_Text);
  if (!Goal_Line()) return Tell(kNo_Goal_Line_Text);
  lanes_.resize(size_t(n));
  // Band i-1 runs from marker i-1's row (or the top delimiter for the first band) down to marker
  // i's row. With the delimiter at 20 and markers at 100, 200 and 300, the bands are 20..100,
  // 100..200 and 200..300, so neighbouring bands share their boundary rows.
  for (int i = n; i >= 1; --i) {
    Auto_Detect_Lane& band = lanes_[size_t(i - 1)];
    const Cls_lane& marker = view_.Lane_Objects.Item(i);
    band.bottom_y = vb::CInt(marker.Y());
    band.top_y = i > 1 ? vb::CInt(view_.Lane_Objects.Item(i - 1).Y()) : view_.Top_Delimiter.second;
    band.lane = marker.Lane_number();
  }
  emit Counts_Changed();
}

void Finish_Detection::Forget_Lanes() {
  lanes_.clear();
  built_ = false;
  new_detections_ = 0;
}

bool Finish_Detection::Hit_At(const Class_line& goal, int16_t y, int16_t dx) {
  const int16_t x = goal.X_Coord_by_Y(y);
  return Test_Pixel(picture_->Pixel(static_cast<int16_t>(x + dx), y));
}

bool Finish_Detection::Test_Lanes(bool all) {
  // A call is refused while a test is running and before Set_Picture.
  if (testing_ || !picture_) return false;
  testing_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{testing_};
  if (!built_) Setup_Lanes();
  new_detections_ = 0;
  const std::optional<Class_line> goal = Goal_Line();
  if (lanes_.empty() || !goal) return false;
  bool hit = false;
  std::vector<int16_t> attach;
  for (Auto_Detect_Lane& band : lanes_) {
    // Without `all`, a band that is already detected keeps its old counts.
    if (band.detected && !all) continue;
    band.hits = band.left_hits = band.right_hits = 0;
    for (int32_t y = band.top_y; y <= band.bottom_y; ++y) {
      const auto row = static_cast<int16_t>(y);
      // Neighbours are tested only where the goal pixel hits, so the side counts never exceed
      // hits.
      if (!Hit_At(*goal, row, 0)) continue;
      ++band.hits;
      // The neighbours say whether the colour is wider than the line.
      if (Hit_At(*goal, row, -1)) ++band.left_hits;
      if (Hit_At(*goal, row, 1)) ++band.right_hits;
    }
    if (band.hits < kHits_For_Detection) continue;
    // A re-test with `all` counts nothing as new, so it asks for no beep.
    if (!all && !band.detected) ++new_detections_;
    band.detected = true;
    hit = true;
    // Lanes are collected rather than emitted here, so every band is tested before any attach
    // runs.
    if (Set_Times && !Test_Only) attach.push_back(band.lane);
  }
  // testing_ stays set while these signals run, so any test they set off returns false.
  emit Counts_Changed();
  for (int16_t i = 0; i < new_detections_; ++i) emit Hit_Beep_Wanted();
  // After the counts: an attach redraws the picture, which may test again.
  for (int16_t lane : attach) emit Attach_Wanted(lane);
  return hit;
}

bool Finish_Detection::Calculate_Goal_HSL() {
  if (view_.Lane_Objects.Empty()) {
    Tell(kNo_Markers_Text);
    return false;
  }
  const std::optional<Class_line> goal = Goal_Line();
  if (!goal || !picture_) {
    Tell(kNo_Goal_Line_Text);
    return false;
  }
  const int32_t bottom = view_.Lane_Objects.Item(view_.Lane_Objects.Count()).Y();
  // When the top delimiter is unset, the default of 10 is written back into the view.
  if (view_.Top_Delimiter.second == 0) view_.Top_Delimiter.second = 10;
  const int32_t top = view_.Top_Delimiter.second;
  if (top > bottom) {
    Tell(kNo_Goal_Rows_Text);
    return false;
  }
  HslColor min{999, 999, 999}, max{0, 0, 0};
  int64_t sum[3] = {0, 0, 0};
  for (int32_t y = top; y <= bottom; ++y) {
    const auto row = static_cast<int16_t>(y);
    HslColor c;
    Non_dependant::RGB_To_HSL(c,
                              static_cast<int32_t>(picture_->Pixel(goal->X_Coord_by_Y(row), row)));
    sum[0] += c.hue;
    sum[1] += c.saturation;
    sum[2] += c.lightness;
    min = {std::min(min.hue, c.hue), std::min(min.saturation, c.saturation),
           std::min(min.lightness, c.lightness)};
    max = {std::max(max.hue, c.hue), std::max(max.saturation, c.saturation),
           std::max(max.lightness, c.lightness)};
  }
  // Averages are taken over every row and rounded: hues 10, 20 and 40 on rows 10..12 give 70 / 3,
  // stored as 23.
  const double count = double(bottom - top + 1);
  statistics_.min = min;
  statistics_.max = max;
  statistics_.avg = {Rounded(sum[0] / count), Rounded(sum[1] / count), Rounded(sum[2] / count)};
  emit Statistics_Changed();
  return true;
}

void Finish_Detection::Draw_Goal_HSL(kv::DeviceContext& picture, double scale) {
  const std::optional<Class_line> goal = Goal_Line();
  if (!goal || !picture_) return;
  Class_line line = *goal;
  const int16_t length = line.Line_Length();
  const int x0 = picture.Width();
  // Each point goes through Test_Pixel, which leaves the last point's values in Last_Pixel and
  // Last_Result.
  for (int32_t d = 1; d <= length; ++d) {
    const auto dd = static_cast<int16_t>(d);
    const int16_t x = line.X_coord(dd), y = line.Y_coord(dd);
    const uint32_t colour = picture_->Pixel(x, y);
    Test_Pixel(colour);
    const HslColor& c = last_pixel_;
    const int row = Rounded(y * scale);
    Pen(picture, 2, kBlue);
    // Bars grow leftwards from three columns 60 pixels apart. Hue is divided by 5, so hue 300
    // spans 60 pixels and reaches the saturation column. Row y is drawn at y * scale, so at scale
    // 1.5 row 100 lands on row 150.
    Line(picture, x0, row, x0 - Rounded(c.hue / 5.0), row);
    Pen(picture, 2, kYellow);
    Line(picture, x0 - 60, row, x0 - 60 - c.saturation, row);
    Pen(picture, 2, kCyan);
    Line(picture, x0 - 120, row, x0 - 120 - c.lightness, row);
  }
  const Goal_HSL_Statistics& s = statistics_;
  const int h = picture.Height();
  const struct {
    int x;
    uint32_t colour;
  } limits[] = {{x0 - Rounded(s.min.hue / 5.0), kWhite}, {x0 - Rounded(s.max.hue / 5.0), kYellow},
                {x0 - 60 - s.min.saturation, kWhite},    {x0 - 60 - s.max.saturation, kYellow},
                {x0 - 120 - s.min.lightness, kWhite},    {x0 - 120 - s.max.lightness, kYellow}};
  // White lines mark the minimums and yellow lines the maximums.
  for (const auto& l : limits) {
    Pen(picture, 1, l.colour);
    Line(picture, l.x, 0, l.x, h);
  }
}

void Finish_Detection::Mark_Goal_Line() {
  if (!picture_) return;
  const Goal_Line_Coords& g = view_.File_Goal_Line;
  Class_line line;
  line.Start_Point(vb::CInt(g.x1), vb::CInt(g.y1));
  line.End_Point(vb::CInt(g.x2), vb::CInt(g.y2));
  const int16_t length = line.Line_Length();
  // Marks points 1, 11, 21 and so on. The marks change only the picture in memory.
  for (int32_t d = 1; d <= length; d += 10) {
    const auto dd = static_cast<int16_t>(d);
    picture_->Mark(line.X_coord(dd), line.Y_coord(dd), kYellow);
  }
}
