// Properties over the kavelund section: lane markers and their flags, the goal
// line, the heat record's start times and correction, and the lane results.
#include <limits>

#include "videoheader/cls_xml_header_access.h"

using kvhdr::Or;

namespace {
// Builds a lane coordinate path: axis "x" and lane 4 give "//lane_x_4"; the first arg fills %1 and
// the second fills %2, so the call order decides the name.
QString LanePath(const char* axis, int16_t lane) {
  return QStringLiteral("//lane_%1_%2").arg(QLatin1String(axis)).arg(lane);
}
}  // namespace

int16_t Cls_XML_header::Start_lane() const {
  return Int("//start_lane");
}
void Cls_XML_header::Start_lane(int16_t v) {
  Let_Number("//start_lane", v);
}

// The heat number is bound to $h, so heat 2 reads start_local_mill inside the heat_record whose id
// attribute is 2; every per-heat property below selects its record the same way.
int32_t Cls_XML_header::Start_local_mill(int16_t heat) const {
  return Long("//heat_record[@id=$h]/start_local_mill", {{"h", heat}});
}
void Cls_XML_header::Start_local_mill(int16_t heat, int32_t v) {
  Let_Number("//heat_record[@id=$h]/start_local_mill", v, {{"h", heat}});
}
int32_t Cls_XML_header::Start_PC_mill(int16_t heat) const {
  return Long("//heat_record[@id=$h]/start_pc_mill", {{"h", heat}});
}
void Cls_XML_header::Start_PC_mill(int16_t heat, int32_t v) {
  Let_Number("//heat_record[@id=$h]/start_pc_mill", v, {{"h", heat}});
}
// Unlike the other per-heat start values, this one is read through Or with 0 as the fallback.
int32_t Cls_XML_header::Start_HDMI_events(int16_t heat) const {
  return Or(int32_t(0), [&] {
    return Long("//heat_record[@id=$h]/start_hdmi_events", {{"h", heat}});
  });
}
void Cls_XML_header::Start_HDMI_events(int16_t heat, int32_t v) {
  Let_Number("//heat_record[@id=$h]/start_hdmi_events", v, {{"h", heat}});
}
int32_t Cls_XML_header::Heat_Correction_mill(int16_t heat) const {
  return Long("//heat_record[@id=$h]/heat_correction_mill", {{"h", heat}});
}
void Cls_XML_header::Heat_Correction_mill(int16_t heat, int32_t v) {
  Let_Number("//heat_record[@id=$h]/heat_correction_mill", v, {{"h", heat}});
}

// Or is handed true here, while the other lane flags below read TrueText with no fallback at all.
bool Cls_XML_header::Lanes_Visible() const {
  return Or(true, [&] { return TrueText("//b_lanes_visible"); });
}
void Cls_XML_header::Lanes_Visible(Truth v) {
  Let_TrueText("//b_lanes_visible", v);
}
bool Cls_XML_header::Lanes_flipped() const {
  return TrueText("//b_lanes_flipped");
}
void Cls_XML_header::Lanes_flipped(Truth v) {
  Let_TrueText("//b_lanes_flipped", v);
}
QString Cls_XML_header::Selection_box() const {
  return Text("//selection_box");
}
void Cls_XML_header::Selection_box(const QString& v) {
  Let_Text("//selection_box", v);
}
bool Cls_XML_header::Lanes_locked() const {
  return TrueText("//b_lanes_locked");
}
void Cls_XML_header::Lanes_locked(Truth v) {
  Let_TrueText("//b_lanes_locked", v);
}
bool Cls_XML_header::Lanes_reversed() const {
  return TrueText("//b_lanes_reversed");
}
void Cls_XML_header::Lanes_reversed(Truth v) {
  Let_TrueText("//b_lanes_reversed", v);
}

// Lane counts are 16-bit through Int and Let_Number.
int16_t Cls_XML_header::Num_Lanes() const {
  return Int("//num_lanes");
}
void Cls_XML_header::Num_Lanes(int16_t v) {
  Let_Number("//num_lanes", v);
}

// X and Y live in two separate elements, lane_x_N and lane_y_N, written one after the other;
// Lane_pos_X and Lane_pos_Y read them back separately.
void Cls_XML_header::Lane_pos(int16_t lane, int32_t x, int32_t y) {
  Let_Number(LanePath("x", lane), x);
  Let_Number(LanePath("y", lane), y);
}
int32_t Cls_XML_header::Lane_pos_X(int16_t lane) const {
  return Long(LanePath("x", lane));
}
int32_t Cls_XML_header::Lane_pos_Y(int16_t lane) const {
  return Long(LanePath("y", lane));
}

void Cls_XML_header::Lane_result(int16_t, int16_t, int32_t, int32_t, int32_t) {}

int16_t Cls_XML_header::heats_num() const {
  return Int("//num_heats");
}
void Cls_XML_header::heats_num(int16_t v) {
  Let_Number("//num_heats", v);
}

// Marathon classes are picked by the id attribute of marathonclass, with the number bound to $n.
QString Cls_XML_header::Kavelund_Marathon_Class_Name(int16_t number) const {
  return Text("//marathonclass[@id=$n]/class_name", {{"n", number}});
}
void Cls_XML_header::Kavelund_Marathon_Class_Name(int16_t number, const QString& v) {
  Let_Text("//marathonclass[@id=$n]/class_name", v, {{"n", number}});
}
QString Cls_XML_header::Kavelund_Marathon_Class_Start(int16_t number) const {
  return Text("//marathonclass[@id=$n]/class_start", {{"n", number}});
}
void Cls_XML_header::Kavelund_Marathon_Class_Start(int16_t number, const QString& v) {
  Let_Text("//marathonclass[@id=$n]/class_start", v, {{"n", number}});
}

QString Cls_XML_header::Heat_ID(int16_t heat) const {
  return Text("//heat_record[@id=$h]/heat_ID", {{"h", heat}});
}
void Cls_XML_header::Heat_ID(int16_t heat, const QString& v) {
  Let_Text("//heat_record[@id=$h]/heat_ID", v, {{"h", heat}});
}
QString Cls_XML_header::Heat_comment(int16_t heat) const {
  return Text("//heat_record[@id=$h]/heat_comment", {{"h", heat}});
}
void Cls_XML_header::Heat_comment(int16_t heat, const QString& v) {
  Let_Text("//heat_record[@id=$h]/heat_comment", v, {{"h", heat}});
}

// The // between the two steps finds a lane_record at any depth below the heat_record, so heat 2,
// lane 5 reads heat_time_mill from the lane_record with id 5 somewhere inside heat_record id 2.
int32_t Cls_XML_header::Heat_result(int16_t heat, int16_t lane) const {
  return Long("//heat_record[@id=$h]//lane_record[@id=$l]/heat_time_mill",
              {{"h", heat}, {"l", lane}});
}
void Cls_XML_header::Heat_result(int16_t heat, int16_t lane, int32_t v) {
  Let_Number("//heat_record[@id=$h]//lane_record[@id=$l]/heat_time_mill", v,
             {{"h", heat}, {"l", lane}});
}
int32_t Cls_XML_header::Heat_Click_time(int16_t heat, int16_t lane) const {
  return Long("//heat_record[@id=$h]//lane_record[@id=$l]/click_time_mill",
              {{"h", heat}, {"l", lane}});
}
void Cls_XML_header::Heat_Click_time(int16_t heat, int16_t lane, int32_t v) {
  Let_Number("//heat_record[@id=$h]//lane_record[@id=$l]/click_time_mill", v,
             {{"h", heat}, {"l", lane}});
}
// Same heat and lane lookup as Heat_result and Heat_Click_time, ending at goal_field.
int32_t Cls_XML_header::Heat_Goal_Field(int16_t heat, int16_t lane) const {
  return Long("//heat_record[@id=$h]//lane_record[@id=$l]/goal_field", {{"h", heat}, {"l", lane}});
}
void Cls_XML_header::Heat_Goal_Field(int16_t heat, int16_t lane, int32_t v) {
  Let_Number("//heat_record[@id=$h]//lane_record[@id=$l]/goal_field", v,
             {{"h", heat}, {"l", lane}});
}

bool Cls_XML_header::Show_goalline() const {
  return TrueText("//b_show_goalline");
}
void Cls_XML_header::Show_goalline(Truth v) {
  Let_TrueText("//b_show_goalline", v);
}

// Each coordinate is read as 16-bit through Int, which is why Set_Goalline checks its 32-bit
// inputs against the int16_t range.
void Cls_XML_header::Get_Goalline(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) const {
  x1 = Int("//goal_x_1");
  y1 = Int("//goal_y_1");
  x2 = Int("//goal_x_2");
  y2 = Int("//goal_y_2");
}

void Cls_XML_header::Set_Goalline(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The reader takes 16-bit values: a coordinate it could not read back
  // would make every later load of the goal line fail.
  for (int32_t v : {x1, y1, x2, y2})
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
      vb::Raise(vb::kOverflow, {}, QStringLiteral("Set_Goalline"));
  // Writes only start once the loop has passed all four values; for example x2 = 40000, above
  // 32767, triggers vb::Raise in the loop, ahead of any of these writes.
  Let_Number("//goal_x_1", x1);
  Let_Number("//goal_y_1", y1);
  Let_Number("//goal_x_2", x2);
  Let_Number("//goal_y_2", y2);
}

// The mode is a text code, with "n" handed to Or as the fallback.
QString Cls_XML_header::Marathon_mode() const {
  return Or(QStringLiteral("n"), [&] { return Text("//marathon_mode"); });
}
