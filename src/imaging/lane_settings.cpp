/*
 * Reads and writes the canoe preview's lane markers, goal line, top delimiter and display options
 * in the settings store, and answers hit tests and result lookups for a View_State. Each loader
 * parses its whole entry before it touches the view; a bad field is logged and either defaulted or
 * the old value kept. Most loaders and lookups run inside kv::Trap under the Frm_kanot form. The
 * savers write the texts the loaders parse: lanes as 8-character entries, the goal line and top
 * delimiter as comma-separated numbers. Lane_To_Place and Go_to_Goal_field read g_Results by
 * place, 1 to 16.
 */
#include "imaging/lane_settings.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/vb.h"
#include "imaging/lane_result.h"

// Positions are 1-based as in the collection's other calls; anything outside 1..Count() raises
// vb::kSubscript rather than reading past items_.
Cls_lane& Lane_Collection::Item(int position) {
  if (position < 1 || position > Count()) vb::Raise(vb::kSubscript);
  return items_[size_t(position - 1)];
}

const Cls_lane& Lane_Collection::Item(int position) const {
  if (position < 1 || position > Count()) vb::Raise(vb::kSubscript);
  return items_[size_t(position - 1)];
}

void Lane_Collection::Remove(int position) {
  if (position < 1 || position > Count()) vb::Raise(vb::kSubscript);
  items_.erase(items_.begin() + (position - 1));
}

namespace Module_Kavelund {
namespace {

using Non_dependant::Read_Setting;
using Non_dependant::Write_Setting;

// The Lanes entry holds kMarkers entries of kEntryLength characters each: X in the first four, Y
// in the next four.
constexpr int kMarkers = 16;
constexpr int kEntryLength = 8;
constexpr int32_t kDefaultX = 20;
constexpr int32_t kDefaultY = 30;
constexpr int16_t kDefaultLaneNum = 5;

const QString kFrm = QStringLiteral("Frm_kanot");

// vb::CLng reports text it cannot read by throwing vb::Error; that becomes an empty optional so
// callers can log and default instead of unwinding.
std::optional<int32_t> Parse_Long(const QString& text) {
  try {
    return vb::CLng(text);
  } catch (const vb::Error&) {
    return std::nullopt;
  }
}

std::optional<int16_t> Parse_Int(const QString& text) {
  try {
    return vb::CInt(text);
  } catch (const vb::Error&) {
    return std::nullopt;
  }
}

// One field of an entry: its default when nothing is left of the text; a
// field that does not read as a number is logged and defaulted too.
int32_t Lane_Field(const QString& text, int start, int32_t default_value, int lane,
                   const char* which) {
  // A start past the end of the text gives an empty field, so a short entry defaults its later
  // lanes: "00200030" fills lane 0 with 20,30, and lane 1's field at offset 8 is empty and gets
  // 20,30 too.
  const QString field = text.mid(start, 4);
  if (field.isEmpty()) return default_value;
  if (const auto v = Parse_Long(field)) return *v;
  Module_eventlog::Log_Event(
      QStringLiteral("Load_Lanes_from_ini: lane %1 %2 \"%3\" is not a number, %4 used")
          .arg(lane)
          .arg(QLatin1String(which))
          .arg(field)
          .arg(default_value));
  return default_value;
}

}  // namespace

// The three loaders each change part of the view; it is announced once, after all of them.
void Load_Lane_Settings(View_State& view) {
  Load_Lanes(view);
  Load_Goalline(view);
  Load_Top_Delimiter(view);
  view.Announce_Change();
}

void Load_Lanes(View_State& view) {
  kv::Trap(kv::OfForm(QStringLiteral("Load_Lanes"), kFrm), [&view] {
    const QString value =
        Read_Setting(QStringLiteral("Canoe"), QStringLiteral("Lanes"), QStringLiteral("None"));
    Module_eventlog::Log_Event(QStringLiteral("Load_Lanes_from_ini: ") + value);

    // Everything is read before the collection changes, so a bad entry never
    // leaves it short of markers.
    std::vector<Cls_lane> lanes(kMarkers);
    // Stays empty when the Lanes entry is "None", so Lane_Num then keeps its current value.
    std::optional<int16_t> lane_num;
    for (int i = 0; i < kMarkers; ++i) {
      Cls_lane& lane = lanes[size_t(i)];
      lane.Lane_number(int16_t(i));
      // With no stored entry the sixteen markers are spread over the crop size shown now.
      if (value == QLatin1String("None")) {
        const Point_Position at = Default_Lane_Position(i, kv::Station().Shown_Crop_Width(),
                                                        kv::Station().Shown_Crop_Height());
        lane.Lane_pos_X(at.x);
        lane.Lane_pos_Y(at.y);
      } else {
        lane.Lane_pos_X(Lane_Field(value, kEntryLength * i, kDefaultX, i, "X"));
        lane.Lane_pos_Y(Lane_Field(value, kEntryLength * i + 4, kDefaultY, i, "Y"));
      }
    }
    if (value != QLatin1String("None")) {
      const QString text =
          Read_Setting(QStringLiteral("Canoe"), QStringLiteral("Lane_num"), QStringLiteral("5"));
      // Only 0 to 16 is kept; a count that does not parse or is out of range becomes 5 and is
      // logged.
      lane_num = Parse_Int(text);
      // More lanes than markers would send the drawing past the collection.
      if (!lane_num || *lane_num < 0 || *lane_num > kMarkers) {
        Module_eventlog::Log_Event(QStringLiteral("Load_Lanes_from_ini: Lane_num \"") + text +
                                   QStringLiteral("\" is not a lane count, 5 used"));
        lane_num = kDefaultLaneNum;
      }
    }

    // Replaced only after every entry has been read, so a failure inside the trap leaves the old
    // markers whole.
    view.Lane_Objects.Clear();
    for (const Cls_lane& lane : lanes) view.Lane_Objects.Add(lane);
    if (lane_num) view.Lane_Num = *lane_num;
  });
}

// y = m + (height − 2m)(index + 0.5) / 16 with m the rounded-up half box; for m = 10 and height
// 480, index 0 gives 10 + 460 · 0.5 / 16 = 24.375, so 24. Every marker shares one x, a quarter of
// the width but never inside the margin.
Point_Position Default_Lane_Position(int index, int32_t width, int32_t height) {
  // Half a marker box from every edge; the sixteen spread evenly between.
  const double margin = std::ceil(Cls_lane::kHalfBox);
  const double x = std::max(width / 4.0, margin);
  const double y = margin + (height - 2 * margin) * (index + 0.5) / kMarkers;
  return {vb::CLng(x), vb::CLng(y)};
}

void Load_Goalline(View_State& view) {
  kv::Trap(kv::OfForm(QStringLiteral("Load_Goalline"), kFrm), [&view] {
    const QString value =
        Read_Setting(QStringLiteral("Canoe"), Goal_Line_Key(), QStringLiteral("None"));
    Module_eventlog::Log_Event(QStringLiteral("Load_Goalline_from_ini: ") + value);
    if (value == QLatin1String("None")) return;

    // At least four parts are needed and any after the fourth are ignored: "010,020,300,400" gives
    // 10,20,300,400.
    const QStringList parts = value.split(u',');
    std::array<int32_t, 4> v{};
    bool ok = parts.size() >= 4;
    for (int i = 0; ok && i < 4; ++i) {
      const auto n = Parse_Long(parts[i]);
      ok = n.has_value();
      if (ok) v[size_t(i)] = *n;
    }
    // The goal line changes whole or not at all.
    if (!ok) {
      Module_eventlog::Log_Event(QStringLiteral("Load_Goalline_from_ini: \"") + value +
                                 QStringLiteral("\" is not four numbers, goal line kept"));
      return;
    }
    view.Preview_Goal_Line = {v[0], v[1], v[2], v[3]};
  });
}

// Not trapped: a missing entry ("N/A") or one that is not two numbers sets 0,0; a third part is
// ignored.
void Load_Top_Delimiter(View_State& view) {
  const QString value =
      Read_Setting(QStringLiteral("settings"), QStringLiteral("topdelim"), QStringLiteral("N/A"));
  if (value == QLatin1String("N/A")) {
    view.Top_Delimiter = {0, 0};
    return;
  }
  const QStringList parts = value.split(u',');
  std::optional<int16_t> first, second;
  if (parts.size() >= 2) {
    first = Parse_Int(parts[0]);
    second = Parse_Int(parts[1]);
  }
  if (!first || !second) {
    Module_eventlog::Log_Event(QStringLiteral("Load_Top_Delimiter: \"") + value +
                               QStringLiteral("\" is not two numbers, 0,0 used"));
    view.Top_Delimiter = {0, 0};
    return;
  }
  view.Top_Delimiter = {*first, *second};
}

void Load_options(View_State& view) {
  // read is false only when the trap caught a failure; the options assigned before it stay in the
  // view.
  const bool read = kv::Trap(kv::OfForm(QStringLiteral("Load_options"), kFrm), [&view] {
    // Cleared however the load ends, so the check boxes never stay deaf.
    struct Loading {
      View_State& view;
      explicit Loading(View_State& v) : view(v) { view.Options_Loading = true; }
      ~Loading() { view.Options_Loading = false; }
    } loading(view);
    const QString canoe = QStringLiteral("Canoe");
    view.Preview_Show_Lanes = Non_dependant::Text_To_Bool(
        Read_Setting(canoe, QStringLiteral("ShowLanes"), QStringLiteral("True")));
    view.Preview_Flip_Lanes = Non_dependant::Text_To_Bool(
        Read_Setting(canoe, QStringLiteral("FlipLanes"), QStringLiteral("False")));
    view.Preview_Show_Goal_Line = Non_dependant::Text_To_Bool(
        Read_Setting(canoe, QStringLiteral("ShowGoalline"), QStringLiteral("True")));
    view.Preview_Rotate = Non_dependant::Text_To_Bool(
        Read_Setting(canoe, QStringLiteral("Rotate"), QStringLiteral("True")));
    view.Preview_Lane_Zero = Non_dependant::Text_To_Bool(
        Read_Setting(canoe, QStringLiteral("Lane_Zero"), QStringLiteral("1")));
    using Non_dependant::Bool_To_Text;
    Module_eventlog::Log_Event(
        QStringLiteral("Load_Options_from_ini ") + Bool_To_Text(view.Preview_Show_Lanes) +
        Bool_To_Text(view.Preview_Flip_Lanes) + Bool_To_Text(view.Preview_Show_Goal_Line) +
        Bool_To_Text(view.Preview_Rotate) + Bool_To_Text(view.Preview_Lane_Zero));
  });
  if (!read)
    Module_eventlog::Log_Event(
        QStringLiteral("Load_Options_from_ini failed; the options that were read are in use"));
  view.Announce_Change();
}

// Only the first `drawn` markers can be hit, and the first one in collection order wins. When
// nothing is hit Selected_Lane is -1 and Selected_Lane_Index keeps its old value.
void Check_within_lanes(View_State& view, float x, float y, int drawn) {
  kv::Trap(kv::OfForm(QStringLiteral("Check_within_lanes"), kFrm), [&] {
    view.Selected_Lane = -1;
    for (int i = 1; i <= std::min(drawn, view.Lane_Objects.Count()); ++i) {
      Cls_lane& lane = view.Lane_Objects.Item(i);
      if (lane.Within(x, y)) {
        view.Selected_Lane = lane.Lane_number();
        view.Selected_Lane_Index = int16_t(i);
        return;
      }
    }
  });
}

// 0 means no handle, 1 the first end, 2 the second. The first end is tested first, so it wins
// where the two boxes overlap.
void Check_Within_Selection_Boxes(View_State& view, float x, float y) {
  kv::Trap(kv::OfForm(QStringLiteral("Check_Within_Selection_Boxes"), kFrm), [&] {
    view.Selected_Goal_Handle = 0;
    // The hit area is exactly the 12 x 12 box drawn around each end.
    auto inside = [&](int32_t ex, int32_t ey) {
      // Half-open on each side, so a point exactly 6 to the right of or below an end is outside.
      return double(ex) - 6 <= x && x < double(ex) + 6 && double(ey) - 6 <= y && y < double(ey) + 6;
    };
    const Goal_Line_Coords& g = view.Preview_Goal_Line;
    if (inside(g.x1, g.y1))
      view.Selected_Goal_Handle = 1;
    else if (inside(g.x2, g.y2))
      view.Selected_Goal_Handle = 2;
  });
}

namespace {

// A whole number as at least `digits` digits with leading zeros, the sign
// in front ("0000" and "000" formats).
QString Padded(int32_t v, int digits) {
  // Widened to 64 bits before abs, so the most negative int32 has a magnitude too. Longer numbers
  // are not cut: Padded(-5, 3) gives "-005", and Padded(12345, 4) gives "12345".
  const QString text = QString::number(std::abs(int64_t(v))).rightJustified(digits, u'0');
  return v < 0 ? QStringLiteral("-") + text : text;
}

}  // namespace

QString Lanes_Text(const View_State& view) {
  QString text;
  // Each lane takes exactly 8 characters only while both coordinates are 0 to 9999; a negative or
  // larger one lengthens its entry and moves the fixed offsets Load_Lanes reads for every later
  // lane.
  for (const Cls_lane& lane : view.Lane_Objects) text += Padded(lane.X(), 4) + Padded(lane.Y(), 4);
  return text;
}

QString Goal_Line_Text(const Goal_Line_Coords& line) {
  return Padded(line.x1, 3) + u',' + Padded(line.y1, 3) + u',' + Padded(line.x2, 3) + u',' +
         Padded(line.y2, 3);
}

// Marathon and sprint keep separate goal lines under their own keys, chosen by the station's
// current mode.
QString Goal_Line_Key() {
  return QStringLiteral("Goalline_") +
         (kv::Station().Marathon_Mode ? QStringLiteral("mara") : QStringLiteral("spri"));
}

QString Lane_Num_Text(int16_t count) {
  // Non-negative counts get a leading space: 5 is written " 5", and -1 as "-1".
  return (count < 0 ? QString() : QStringLiteral(" ")) + QString::number(count);
}

QString Top_Delimiter_Text(float x, float y) {
  // Whole pixels: a fraction would carry the locale's decimal separator,
  // which may be the field separator itself.
  return QString::number(vb::CLng(double(x))) + u',' + QString::number(vb::CLng(double(y)));
}

void Save_Options(const View_State& view) {
  // While Load_options is filling the check boxes their changes write nothing back, so half-loaded
  // options never overwrite the stored ones.
  if (view.Options_Loading) return;
  using Non_dependant::Bool_To_Text;
  const QString canoe = QStringLiteral("Canoe");
  Write_Setting(canoe, QStringLiteral("ShowLanes"), Bool_To_Text(view.Preview_Show_Lanes));
  Write_Setting(canoe, QStringLiteral("FlipLanes"), Bool_To_Text(view.Preview_Flip_Lanes));
  Write_Setting(canoe, QStringLiteral("ShowGoalline"), Bool_To_Text(view.Preview_Show_Goal_Line));
  Write_Setting(canoe, QStringLiteral("Rotate"), Bool_To_Text(view.Preview_Rotate));
  Module_eventlog::Log_Event(
      QStringLiteral("Save_Options : ShowLanes ") + Bool_To_Text(view.Preview_Show_Lanes) +
      QStringLiteral(" FlipLanes ") + Bool_To_Text(view.Preview_Flip_Lanes) +
      QStringLiteral(" ShowGoalline ") + Bool_To_Text(view.Preview_Show_Goal_Line) +
      QStringLiteral(" Rotate ") + Bool_To_Text(view.Preview_Rotate));
}

void Save_GoalLine(const View_State& view) {
  const QString value = Goal_Line_Text(view.Preview_Goal_Line);
  Write_Setting(QStringLiteral("Canoe"), Goal_Line_Key(), value);
  Module_eventlog::Log_Event(QStringLiteral("Save_Goalline: ") + value);
}

void Save_Lanes(const View_State& view) {
  // An empty collection would save an empty entry, which Load_Lanes would then read as all
  // defaults; nothing is written instead.
  if (view.Lane_Objects.Empty()) return;
  const QString value = Lanes_Text(view);
  Write_Setting(QStringLiteral("Canoe"), QStringLiteral("Lanes"), value);
  Module_eventlog::Log_Event(QStringLiteral("Save_Lanes: ") + value);
}

void Save_Lane_Num(int16_t count) {
  Write_Setting(QStringLiteral("Canoe"), QStringLiteral("Lane_num"), Lane_Num_Text(count));
}

// Gives what the store holds after the write, read back with default "1", not the argument itself.
bool Save_Lane_Zero(bool zero) {
  const QString text = Non_dependant::Bool_To_Text(zero);
  Write_Setting(QStringLiteral("Canoe"), QStringLiteral("Lane_Zero"), text);
  Module_eventlog::Log_Event(QStringLiteral("Lane_Zero ") + text);
  return Read_Setting(QStringLiteral("Canoe"), QStringLiteral("Lane_Zero"), QStringLiteral("1")) ==
         QLatin1String("True");
}

void Save_Top_Delimiter(View_State& view, float x, float y) {
  Write_Setting(QStringLiteral("settings"), QStringLiteral("topdelim"), Top_Delimiter_Text(x, y));
  // Reloaded so the view holds the whole-pixel values as they were stored.
  Load_Top_Delimiter(view);
  view.Announce_Change();
}

// lane_x and lane_y are asked for with 1-based indexes; the lanes are numbered start_lane onward.
// A count of 0 or less leaves the collection empty.
void Load_Lanes_From_Header(View_State& view, int16_t count, int16_t start_lane,
                            const std::function<int32_t(int16_t)>& lane_x,
                            const std::function<int32_t(int16_t)>& lane_y) {
  std::vector<Cls_lane> lanes;
  for (int16_t i = 1; i <= count; ++i) {
    Cls_lane lane;
    lane.Lane_number(vb::CInt(double(start_lane) + i - 1));
    lane.Lane_pos_X(lane_x(i));
    lane.Lane_pos_Y(lane_y(i));
    lanes.push_back(lane);
  }
  view.Lane_Objects.Clear();
  for (const Cls_lane& lane : lanes) view.Lane_Objects.Add(lane);
  view.Announce_Change();
}

void Take_File_Goal_Line(View_State& view, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // A first end at x or y of 0 or less means the file has no goal line, and the coordinates are
  // all zeroed.
  view.File_Goal_Line = x1 > 0 && y1 > 0 ? Goal_Line_Coords{x1, y1, x2, y2} : Goal_Line_Coords{};
}

// Gives 0 when no results are loaded, when the lane has no place, or when its time is a code
// (disqualified, did not start, did not finish, no time). The search stops at the first place that
// holds the lane.
int16_t Lane_To_Place(int16_t lane) {
  int16_t place = 0;
  kv::Trap(kv::OfForm(QStringLiteral("Lane_To_Place"), kFrm), [&] {
    if (g_Results.Lane_All_Heats_Array.empty()) return;
    for (int p = 1; p <= 16; ++p) {
      const LaneResult& r = g_Results.Lane_Active_Heat_Array[size_t(p)];
      if (r.lane != lane) continue;
      if (r.time < Lane_Result_Code::kFirstCode) place = int16_t(p);
      return;
    }
  });
  return place;
}

int32_t Go_to_Goal_field(int place) {
  int32_t field = 0;
  kv::Trap(kv::OfForm(QStringLiteral("Go_to_Goal_field"), kFrm), [&] {
    // Places outside 1 to 16 give field 0 instead of reading past the array.
    if (place < 1 || place > 16) return;
    field = g_Results.Lane_Active_Heat_Array[size_t(place)].goal_field;
  });
  return field;
}

}  // namespace Module_Kavelund
