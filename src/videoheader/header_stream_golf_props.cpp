// Properties of multi-stream and golf-swing recordings: stream records, the
// golf section with its grade, animation lines and drawing objects, and trace
// records. Only documents parsed from such files hold these elements.
#include "platform/dialog_provider.h"
#include "videoheader/cls_xml_header_access.h"

using kvhdr::Ignoring;
using kvhdr::Or;

namespace {

// Maps a side code to its selrect element: only the exact lowercase letters t, b, l and r match,
// so "T" or "top" reach vb::Raise with kInvalidCall and the side in the message.
const char* SelectionPath(const QString& side) {
  if (side == QLatin1String("t")) return "//stream_header[@id=$n]/selrect_top";
  if (side == QLatin1String("b")) return "//stream_header[@id=$n]/selrect_bottom";
  if (side == QLatin1String("l")) return "//stream_header[@id=$n]/selrect_left";
  if (side == QLatin1String("r")) return "//stream_header[@id=$n]/selrect_right";
  vb::Raise(vb::kInvalidCall, {}, QStringLiteral("Selection_Rectangle side ") + side);
}

// A text read as a truth value: the words True and False in any case, or a
// number (true when not 0).
bool TextToTruth(const QString& text) {
  // Trimmed first, so " TRUE " counts as True; the word comparisons ignore case.
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  // Any other text goes to vb::CDbl and is true when the number is not 0, so "-1" gives true and
  // "0" gives false.
  return vb::CDbl(t) != 0;
}

}  // namespace

// Returns the raw camera_pos text; Stream_CameraPos reads the same element as a number.
QString Cls_XML_header::Camera_pos(int16_t stream) const {
  return Text("//stream_header[@id=$n]/camera_pos", {{"n", stream}});
}
void Cls_XML_header::Camera_pos(int16_t stream, const QString& v) {
  Let_Text("//stream_header[@id=$n]/camera_pos", v, {{"n", stream}});
}

int16_t Cls_XML_header::Selection_Rectangle(int16_t stream, const QString& side) const {
  // The side picks the element and the stream number is bound to $n, so stream 2 with side "l"
  // reads selrect_left of stream_header id 2 as a 16-bit value.
  return Int(SelectionPath(side), {{"n", stream}});
}
void Cls_XML_header::Selection_Rectangle(int16_t stream, const QString& side, int16_t v) {
  Let_Number(SelectionPath(side), v, {{"n", stream}});
}
void Cls_XML_header::Let_Selection_rectangle(int16_t stream, const QString& side, int16_t v) {
  // Forwards to the Selection_Rectangle setter with the same arguments.
  Selection_Rectangle(stream, side, v);
}

bool Cls_XML_header::Stream_Active(int16_t stream) const {
  // Stream flags go through the XML_string_to_Bool and Bool_to_XML_string pair rather than
  // TrueText and Let_TrueText, so reads and writes of these elements need to keep using that pair.
  return XML_string_to_Bool(Text("//stream_header[@id=$n]/b_stream_active", {{"n", stream}}));
}
void Cls_XML_header::Stream_Active(int16_t stream, Truth v) {
  Let_Text("//stream_header[@id=$n]/b_stream_active", Bool_to_XML_string(v), {{"n", stream}});
}
bool Cls_XML_header::Stream_rotated(int16_t stream) const {
  return XML_string_to_Bool(Text("//stream_header[@id=$n]/b_stream_rotated", {{"n", stream}}));
}
void Cls_XML_header::Stream_rotated(int16_t stream, Truth v) {
  Let_Text("//stream_header[@id=$n]/b_stream_rotated", Bool_to_XML_string(v), {{"n", stream}});
}
int16_t Cls_XML_header::Stream_CameraPos(int16_t stream) const {
  // vb::Val turns the text into a number and vb::CInt narrows it to 16 bits; the setter below
  // writes the same element with Let_Number.
  return vb::CInt(vb::Val(Text("//stream_header[@id=$n]/camera_pos", {{"n", stream}})));
}
void Cls_XML_header::Stream_CameraPos(int16_t stream, int16_t v) {
  Let_Number("//stream_header[@id=$n]/camera_pos", v, {{"n", stream}});
}

int16_t Cls_XML_header::Impact_field() const {
  // Without XML data the result is 0 and the document is not read; the setter has no such check.
  if (!m_Has_XML) return 0;
  return Or(int16_t(0), [&] { return Int("//golf/impact_field"); });
}
void Cls_XML_header::Impact_field(int16_t v) {
  Let_Number("//golf/impact_field", v);
}
int16_t Cls_XML_header::Top_field() const {
  if (!m_Has_XML) return 0;
  return Or(int16_t(0), [&] { return Int("//golf/top_field"); });
}
void Cls_XML_header::Top_field(int16_t v) {
  Let_Number("//golf/top_field", v);
}

QString Cls_XML_header::Must_Print() const {
  // Unlike Impact_field and Top_field, a header without XML shows an OK-only message box before
  // returning an empty string, so this getter can open a dialog.
  if (!m_Has_XML) {
    kv::MsgBox(QStringLiteral("File has no XML data!"), kv::vbOKOnly);
    return {};
  }
  return Or(QString(), [&] { return Text("//golf/must_print"); });
}
void Cls_XML_header::Must_Print(const QString& v) {
  // The write goes through Ignoring and does not check m_Has_XML.
  Ignoring([&] { Let_Text("//golf/must_print", v); });
}

bool Cls_XML_header::Has_weight_data() const {
  // The // path reads b_has_weightdata anywhere in the document, not only under golf.
  return TrueText("//b_has_weightdata");
}
void Cls_XML_header::Has_weight_data(Truth v) {
  Let_TrueText("//b_has_weightdata", v);
}
int16_t Cls_XML_header::trimmed_Start_Field() const {
  // Trimmed start and end are 16-bit field numbers under golf, read with no fallback.
  return Int("//golf/trimmed_start_field");
}
void Cls_XML_header::trimmed_Start_Field(int16_t v) {
  Let_Number("//golf/trimmed_start_field", v);
}
int16_t Cls_XML_header::trimmed_End_Field() const {
  return Int("//golf/trimmed_end_field");
}
void Cls_XML_header::trimmed_End_Field(int16_t v) {
  Let_Number("//golf/trimmed_end_field", v);
}

QString Cls_XML_header::Trace_Name(int16_t trace) const {
  // Trace getters hand Or a fallback (empty text, false or 0), and each trace is chosen by the id
  // bound to $n.
  return Or(QString(), [&] { return Text("//trace[@id=$n]/trace_name", {{"n", trace}}); });
}
void Cls_XML_header::Trace_Name(int16_t trace, const QString& v) {
  Let_Text("//trace[@id=$n]/trace_name", v, {{"n", trace}});
}
QString Cls_XML_header::Trace_Color(int16_t trace) const {
  return Or(QString(), [&] { return Text("//trace[@id=$n]/trace_color", {{"n", trace}}); });
}
void Cls_XML_header::Trace_Color(int16_t trace, const QString& v) {
  // Color and thickness writes go through Ignoring; the name and Bezier writes do not.
  Ignoring([&] { Let_Text("//trace[@id=$n]/trace_color", v, {{"n", trace}}); });
}
bool Cls_XML_header::Trace_Bezier(int16_t trace) const {
  return Or(false, [&] { return TrueText("//trace[@id=$n]/trace_bezier", {{"n", trace}}); });
}
void Cls_XML_header::Trace_Bezier(int16_t trace, Truth v) {
  Let_TrueText("//trace[@id=$n]/trace_bezier", v, {{"n", trace}});
}
int16_t Cls_XML_header::Trace_Thickness(int16_t trace) const {
  return Or(int16_t(0), [&] { return Int("//trace[@id=$n]/trace_thickness", {{"n", trace}}); });
}
void Cls_XML_header::Trace_Thickness(int16_t trace, int16_t v) {
  Ignoring([&] { Let_Number("//trace[@id=$n]/trace_thickness", v, {{"n", trace}}); });
}

QString Cls_XML_header::Graded_at() const {
  return Text("//graded_at");
}
void Cls_XML_header::Graded_at(const QString& v) {
  Let_Text("//graded_at", v);
}
// The grade flag uses TrueText, not the XML_string_to_Bool pair used for the stream flags.
bool Cls_XML_header::Graded_active() const {
  return TrueText("//b_grade_active");
}
void Cls_XML_header::Graded_active(Truth v) {
  Let_TrueText("//b_grade_active", v);
}
// Slice and direction grades hand Or an empty fallback; top, toe, club, comment and venue are read
// with none.
QString Cls_XML_header::Grade_slice() const {
  return Or(QString(), [&] { return Text("//slice_grade"); });
}
void Cls_XML_header::Grade_slice(const QString& v) {
  Let_Text("//slice_grade", v);
}
QString Cls_XML_header::Grade_direction() const {
  return Or(QString(), [&] { return Text("//direction_grade"); });
}
void Cls_XML_header::Grade_direction(const QString& v) {
  Let_Text("//direction_grade", v);
}
QString Cls_XML_header::Grade_top() const {
  return Text("//top_grade");
}
void Cls_XML_header::Grade_top(const QString& v) {
  Let_Text("//top_grade", v);
}
QString Cls_XML_header::Grade_toe() const {
  return Text("//toe_grade");
}
void Cls_XML_header::Grade_toe(const QString& v) {
  Let_Text("//toe_grade", v);
}
QString Cls_XML_header::Grade_club() const {
  return Text("//club_used");
}
void Cls_XML_header::Grade_club(const QString& v) {
  Let_Text("//club_used", v);
}
QString Cls_XML_header::Grade_comment() const {
  return Text("//grade_comment");
}
void Cls_XML_header::Grade_comment(const QString& v) {
  Let_Text("//grade_comment", v);
}
QString Cls_XML_header::Venue() const {
  return Text("//venue_name");
}
void Cls_XML_header::Venue(const QString& v) {
  Let_Text("//venue_name", v);
}

int32_t Cls_XML_header::Selection_start(int16_t stream) const {
  // Selection start and end hand Or 0 and select the stream record by its id.
  return Or(int32_t(0), [&] { return Long("//stream_header[@id=$n]/sel_start", {{"n", stream}}); });
}
void Cls_XML_header::Selection_start(int16_t stream, int32_t v) {
  Let_Number("//stream_header[@id=$n]/sel_start", v, {{"n", stream}});
}
int32_t Cls_XML_header::Selection_end(int16_t stream) const {
  return Or(int32_t(0), [&] { return Long("//stream_header[@id=$n]/sel_end", {{"n", stream}}); });
}
void Cls_XML_header::Selection_end(int16_t stream, int32_t v) {
  Let_Number("//stream_header[@id=$n]/sel_end", v, {{"n", stream}});
}

// Model settings per stream are read through Int and Text with no fallback.
int16_t Cls_XML_header::model_size_factor(int16_t stream) const {
  return Int("//stream_header[@id=$n]/model_size_factor", {{"n", stream}});
}
void Cls_XML_header::model_size_factor(int16_t stream, int16_t v) {
  Let_Number("//stream_header[@id=$n]/model_size_factor", v, {{"n", stream}});
}
QString Cls_XML_header::Model_FileName(int16_t stream) const {
  return Text("//stream_header[@id=$n]/model_filename", {{"n", stream}});
}
void Cls_XML_header::Model_FileName(int16_t stream, const QString& v) {
  Let_Text("//stream_header[@id=$n]/model_filename", v, {{"n", stream}});
}
int16_t Cls_XML_header::model_X_offset(int16_t stream) const {
  return Int("//stream_header[@id=$n]/model_x_offset", {{"n", stream}});
}
void Cls_XML_header::model_X_offset(int16_t stream, int16_t v) {
  Let_Number("//stream_header[@id=$n]/model_x_offset", v, {{"n", stream}});
}
int16_t Cls_XML_header::model_Y_offset(int16_t stream) const {
  return Int("//stream_header[@id=$n]/model_y_offset", {{"n", stream}});
}
void Cls_XML_header::model_Y_offset(int16_t stream, int16_t v) {
  Let_Number("//stream_header[@id=$n]/model_y_offset", v, {{"n", stream}});
}
int16_t Cls_XML_header::Offset_fields(int16_t stream) const {
  return Int("//stream_header[@id=$n]/offset_fields", {{"n", stream}});
}
void Cls_XML_header::Offset_fields(int16_t stream, int16_t v) {
  Let_Number("//stream_header[@id=$n]/offset_fields", v, {{"n", stream}});
}

void Cls_XML_header::Graph_object(int16_t number, int16_t obj_type, int16_t layer, int32_t color,
                                  int16_t linetype, int16_t linewidth, Truth filled, int16_t x1,
                                  int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                                  int16_t x4, int16_t y4) {
  // One binding list, built once, serves all fourteen element writes for this object number.
  const std::initializer_list<Binding> id = {{"n", number}};
  Let_Number("//graph_object[@id=$n]/obj_type", obj_type, id);
  Let_Number("//graph_object[@id=$n]/layer", layer, id);
  // Filled is stored as the word True or False, with any nonzero Truth value counting as True;
  // get_Graph_object reads these words back through TextToTruth.
  Let_Text("//graph_object[@id=$n]/filled",
           filled.value != 0 ? QStringLiteral("True") : QStringLiteral("False"), id);
  Let_Number("//graph_object[@id=$n]/color", color, id);
  Let_Number("//graph_object[@id=$n]/linetype", linetype, id);
  Let_Number("//graph_object[@id=$n]/linewidth", linewidth, id);
  Let_Number("//graph_object[@id=$n]/x1", x1, id);
  Let_Number("//graph_object[@id=$n]/y1", y1, id);
  Let_Number("//graph_object[@id=$n]/x2", x2, id);
  Let_Number("//graph_object[@id=$n]/y2", y2, id);
  Let_Number("//graph_object[@id=$n]/x3", x3, id);
  Let_Number("//graph_object[@id=$n]/y3", y3, id);
  Let_Number("//graph_object[@id=$n]/x4", x4, id);
  Let_Number("//graph_object[@id=$n]/y4", y4, id);
}

void Cls_XML_header::get_Graph_object(int16_t number, int16_t& obj_type, int16_t& layer,
                                      int32_t& color, int16_t& linetype, int16_t& linewidth,
                                      bool& filled, int16_t& x1, int16_t& y1, int16_t& x2,
                                      int16_t& y2, int16_t& x3, int16_t& y3, int16_t& x4,
                                      int16_t& y4) const {
  const std::initializer_list<Binding> id = {{"n", number}};
  // Reads the elements in a different order from the writer, but each output comes from its own
  // element, so the order does not change the results.
  obj_type = Int("//graph_object[@id=$n]/obj_type", id);
  layer = Int("//graph_object[@id=$n]/layer", id);
  QString f = Text("//graph_object[@id=$n]/filled", id);
  // A bare "f" is rewritten to "False" first, because TextToTruth would otherwise hand it to
  // vb::CDbl as a number.
  if (f == QLatin1String("f")) f = QStringLiteral("False");
  filled = TextToTruth(f);
  // Color is read as 32-bit through Long, matching the int32_t the writer accepts; every other
  // field is 16-bit.
  color = Long("//graph_object[@id=$n]/color", id);
  linetype = Int("//graph_object[@id=$n]/linetype", id);
  linewidth = Int("//graph_object[@id=$n]/linewidth", id);
  x1 = Int("//graph_object[@id=$n]/x1", id);
  y1 = Int("//graph_object[@id=$n]/y1", id);
  x2 = Int("//graph_object[@id=$n]/x2", id);
  y2 = Int("//graph_object[@id=$n]/y2", id);
  x3 = Int("//graph_object[@id=$n]/x3", id);
  y3 = Int("//graph_object[@id=$n]/y3", id);
  x4 = Int("//graph_object[@id=$n]/x4", id);
  y4 = Int("//graph_object[@id=$n]/y4", id);
}

QString Cls_XML_header::anp_filename() const {
  return Text("//anp_file_name");
}
void Cls_XML_header::anp_filename(const QString& v) {
  Let_Text("//anp_file_name", v);
}
int16_t Cls_XML_header::anp_numlines() const {
  // The line count is kept in its own element, written separately from the lines themselves.
  return Int("//anp_file_lines");
}
void Cls_XML_header::anp_numlines(int16_t v) {
  Let_Number("//anp_file_lines", v);
}
QString Cls_XML_header::anp_line(int16_t line) const {
  // Each anp line is the text of an anp_line element itself, selected by its id attribute.
  return Text("//anp_line[@id=$n]", {{"n", line}});
}
void Cls_XML_header::anp_line(int16_t line, const QString& v) {
  Let_Text("//anp_line[@id=$n]", v, {{"n", line}});
}

QString Cls_XML_header::Camera_ID(int16_t stream) const {
  // Only streams 1 to 3 are looked up; stream 0 or 4 returns an empty string without touching the
  // document, while the setter accepts any stream number.
  if (stream < 1 || stream > 3) return {};
  return Text("//stream_header[@id=$n]/camera_ID", {{"n", stream}});
}
void Cls_XML_header::Camera_ID(int16_t stream, const QString& v) {
  Let_Text("//stream_header[@id=$n]/camera_ID", v, {{"n", stream}});
}
