// Properties of the dog-race section a sibling product writes: the heat's
// texts and start stamps, offsets, and the eight starting boxes.
#include <QCoreApplication>

#include "videoheader/cls_xml_header_access.h"

using kvhdr::Ignoring;
using kvhdr::Or;

namespace {
// Offsets are kept as typed; only a number counts.
QString NumericOrZero(const QString& t) {
  // A stored offset that vb::IsNumeric accepts, such as "12.5", comes back unchanged; text such as
  // "abc" becomes "0".
  return vb::IsNumeric(t) ? t : QStringLiteral("0");
}
}  // namespace

QString Cls_XML_header::Hova_Goal_Finish() const {
  return Text("//hova_goal_finish");
}
void Cls_XML_header::Hova_Goal_Finish(const QString& v) {
  // The finish, split, box delay and click-time setters go through Ignoring, unlike the other
  // setters in this group.
  Ignoring([&] { Let_Text("//hova_goal_finish", v); });
}
QString Cls_XML_header::Hova_Goal_Split() const {
  return Text("//hova_goal_split");
}
void Cls_XML_header::Hova_Goal_Split(const QString& v) {
  Ignoring([&] { Let_Text("//hova_goal_split", v); });
}

bool Cls_XML_header::Hova_dead_heat(int16_t box) const {
  // Or is handed false, and the box number is bound to $n to select the box by its id attribute.
  return Or(false, [&] { return TrueText("//box[@id=$n]/dog_dead_heat", {{"n", box}}); });
}
void Cls_XML_header::Hova_dead_heat(int16_t box, Truth v) {
  // Any exception from the write is swallowed; the handler then lets Qt process pending events,
  // checking instance() first so nothing is processed without an application object.
  try {
    Let_TrueText("//box[@id=$n]/dog_dead_heat", v, {{"n", box}});
  } catch (...) {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
  }
}

void Cls_XML_header::Hova_split_firewire_ID(const QString& v) {
  Let_Text("//hova_split_firewire_ID", v);
}
void Cls_XML_header::Hova_goal_firewire_ID(const QString& v) {
  Let_Text("//hova_goal_firewire_ID", v);
}
void Cls_XML_header::Hova_ph_serial(const QString& v) {
  Let_Text("//hova_ph_serial", v);
}

QString Cls_XML_header::Hova_start_DateTime() const {
  return Text("//hova_start_datetime");
}
void Cls_XML_header::Hova_start_DateTime(const QString& v) {
  Let_Text("//hova_start_datetime", v);
}
// The sister heat start keeps local milliseconds as a 32-bit number but PC milliseconds as text,
// unlike the per-heat Start_PC_mill.
int32_t Cls_XML_header::Hova_heat_start_Local_mill() const {
  return Long("//hova_start_local_mill");
}
void Cls_XML_header::Hova_heat_start_Local_mill(int32_t v) {
  Let_Number("//hova_start_local_mill", v);
}
QString Cls_XML_header::Hova_heat_start_PC_mill() const {
  return Text("//hova_start_PC_mill");
}
void Cls_XML_header::Hova_heat_start_PC_mill(const QString& v) {
  Let_Text("//hova_start_PC_mill", v);
}
int32_t Cls_XML_header::Hova_start_HDMI_events() const {
  return Long("//hova_start_HDMI_events");
}
void Cls_XML_header::Hova_start_HDMI_events(int32_t v) {
  Let_Number("//hova_start_HDMI_events", v);
}

QString Cls_XML_header::Goal_Compensation() const {
  // Two guards stack: Or is handed "0", and the text itself passes through NumericOrZero, so a
  // non-numeric offset also reads as "0".
  return Or(QStringLiteral("0"), [&] { return NumericOrZero(Text("//hova_goal_time_offset")); });
}
void Cls_XML_header::Goal_Compensation(const QString& v) {
  // The setter stores the text as given; only reads filter it, so the stored value can differ from
  // what the getter returns.
  Let_Text("//hova_goal_time_offset", v);
}
QString Cls_XML_header::Split_Compensation() const {
  return Or(QStringLiteral("0"), [&] { return NumericOrZero(Text("//hova_split_time_offset")); });
}
void Cls_XML_header::Split_Compensation(const QString& v) {
  Let_Text("//hova_split_time_offset", v);
}
QString Cls_XML_header::Hova_box_delay() const {
  // Box delay gets Or's "0" fallback but no numeric check, unlike the two compensation offsets.
  return Or(QStringLiteral("0"), [&] { return Text("//hova_box_delay"); });
}
void Cls_XML_header::Hova_box_delay(const QString& v) {
  Ignoring([&] { Let_Text("//hova_box_delay", v); });
}

namespace {
// Truth picks the element: split true gives dog_split_time, otherwise dog_heat_time, both under
// the box with id $n.
const char* HeatTimePath(Truth split) {
  return split.IsTrue() ? "//box[@id=$n]/dog_split_time" : "//box[@id=$n]/dog_heat_time";
}
}  // namespace

int32_t Cls_XML_header::Hova_Heat_time(int16_t box, Truth split) const {
  // Box 3 with split true reads dog_split_time of the box whose id is 3; the setter writes through
  // the same path choice.
  return Long(HeatTimePath(split), {{"n", box}});
}
void Cls_XML_header::Hova_Heat_time(int16_t box, Truth split, int32_t v) {
  Let_Number(HeatTimePath(split), v, {{"n", box}});
}
int32_t Cls_XML_header::Hova_Heat_Click_Time(int16_t box) const {
  // Click time hands 0 to Or; the heat and split times read through Long with no fallback.
  return Or(int32_t(0), [&] { return Long("//box[@id=$n]/dog_heat_click_time", {{"n", box}}); });
}
void Cls_XML_header::Hova_Heat_Click_Time(int16_t box, int32_t v) {
  Ignoring([&] { Let_Number("//box[@id=$n]/dog_heat_click_time", v, {{"n", box}}); });
}
int16_t Cls_XML_header::Hova_heat_frame(int16_t box) const {
  // Frame numbers are 16-bit through Int and Let_Number.
  return Int("//box[@id=$n]/dog_heat_frame", {{"n", box}});
}
void Cls_XML_header::Hova_heat_frame(int16_t box, int16_t v) {
  Let_Number("//box[@id=$n]/dog_heat_frame", v, {{"n", box}});
}
int16_t Cls_XML_header::Hova_split_frame(int16_t box) const {
  return Int("//box[@id=$n]/dog_split_frame", {{"n", box}});
}
void Cls_XML_header::Hova_split_frame(int16_t box, int16_t v) {
  Let_Number("//box[@id=$n]/dog_split_frame", v, {{"n", box}});
}

QString Cls_XML_header::Hova_event() const {
  return Text("//hova_event");
}
void Cls_XML_header::Hova_event(const QString& v) {
  Let_Text("//hova_event", v);
}
QString Cls_XML_header::Hova_Heat_ID() const {
  return Text("//hova_heat_ID");
}
void Cls_XML_header::Hova_Heat_ID(const QString& v) {
  Let_Text("//hova_heat_ID", v);
}
QString Cls_XML_header::Hova_Heat_Name() const {
  return Text("//hova_heat_name");
}
void Cls_XML_header::Hova_Heat_Name(const QString& v) {
  Let_Text("//hova_heat_name", v);
}
QString Cls_XML_header::Hova_Heat_Length() const {
  return Or(QString(), [&] { return Text("//hova_heat_length"); });
}
void Cls_XML_header::Hova_Heat_Length(const QString& v) {
  Let_Text("//hova_heat_length", v);
}
QString Cls_XML_header::Hova_Dog_name(int16_t box) const {
  return Text("//box[@id=$n]/dog_name", {{"n", box}});
}
void Cls_XML_header::Hova_Dog_name(int16_t box, const QString& v) {
  Let_Text("//box[@id=$n]/dog_name", v, {{"n", box}});
}
