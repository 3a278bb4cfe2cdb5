// Header values of the other uses of the file format (the dog-race and golf
// sections, stream selections, trims, grades, graph objects), the lane lock
// and the sample-size facts. Most pass straight through to the header
// record, whose errors reach the caller; the few that trap their own say so.
#include <QCoreApplication>
#include <QFile>

#include "core/text_utils.h"
#include "core/vb.h"
#include "videofile/handler_guard.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

// ---------------------------------------------------------------- dog-race section

int32_t cls_VideoFile_handler::Hova_start_PC_mill() {
  // The result stays 0 unless the guarded read sets it. Header text that is not numeric, such as
  // "abc", leaves it at 0. Text such as "1234" gives 1234.
  int32_t v = 0;
  kvvf::Guarded(kvvf::Of_Avi_Handler("Hova_start_PC_mill"), [&] {
    const QString t = XML_Header().Hova_heat_start_PC_mill();
    if (vb::IsNumeric(t)) v = vb::CLng(t);
  });
  return v;
}
void cls_VideoFile_handler::Hova_start_PC_mill(int32_t v) {
  // The value is stored as decimal text, so -5 is written as "-5".
  XML_Header().Hova_heat_start_PC_mill(QString::number(v));
}
QString cls_VideoFile_handler::Hova_box_delay() {
  QString v;
  // The result is an empty string unless the guarded read assigns the header's text.
  kvvf::Guarded(kvvf::Of_Avi_Handler("Hova_Box_delay"), [&] { v = XML_Header().Hova_box_delay(); });
  return v;
}
void cls_VideoFile_handler::Hova_box_delay(const QString& v) {
  XML_Header().Hova_box_delay(v);
}
QString cls_VideoFile_handler::Hova_Goal_compensation() {
  QString v;
  kvvf::Guarded(kvvf::Of_Avi_Handler("Hova_Goal_compensation"), [&] {
    // The header's value is replaced only when it reads as 0 and the DV value is above 0. With
    // header "0" and m_DV_Goal_Compensation 120 the result is "120". With header "35" the result
    // stays "35" whatever the DV value.
    v = XML_Header().Goal_Compensation();
    // A DV frame's own compensation stands in for a header that has none.
    if (m_DV_Goal_Compensation > 0 && vb::Val(v) == 0) v = QString::number(m_DV_Goal_Compensation);
  });
  return v;
}
void cls_VideoFile_handler::Hova_Goal_compensation(const QString& v) {
  // Only the header is written; m_DV_Goal_Compensation is left as it is. Setting "0" here
  // therefore still lets the getter return the DV frame's value when that value is above 0.
  XML_Header().Goal_Compensation(v);
}
QString cls_VideoFile_handler::Hova_Split_compensation() {
  // Unlike the goal compensation, the split value gets no DV substitute and no guard.
  return XML_Header().Split_Compensation();
}
void cls_VideoFile_handler::Hova_Split_compensation(const QString& v) {
  XML_Header().Split_Compensation(v);
}
bool cls_VideoFile_handler::Hova_dead_heat(int16_t box) {
  return XML_Header().Hova_dead_heat(box);
}
void cls_VideoFile_handler::Hova_dead_heat(int16_t box, Truth v) {
  XML_Header().Hova_dead_heat(box, v);
}
int32_t cls_VideoFile_handler::Hova_Heat_Click_Time(int16_t box) {
  int32_t v = 0;
  // v starts at 0, and the caller gets that value if the guarded read does not assign it.
  kvvf::Guarded(kvvf::Of_Avi_Handler("Hova_Heat_Click_Time"),
                [&] { v = XML_Header().Hova_Heat_Click_Time(box); });
  return v;
}
void cls_VideoFile_handler::Hova_Heat_Click_Time(int16_t box, int32_t v) {
  XML_Header().Hova_Heat_Click_Time(box, v);
}
int32_t cls_VideoFile_handler::Hova_Heat_time(int16_t box, Truth split) {
  int32_t v = 0;
  // The split flag picks between the heat's two stored times for the box. The guarded read leaves
  // 0 when it does not assign.
  kvvf::Guarded(kvvf::Of_Avi_Handler("Hova_Heat_time"),
                [&] { v = XML_Header().Hova_Heat_time(box, split); });
  return v;
}
void cls_VideoFile_handler::Hova_Heat_time(int16_t box, Truth split, int32_t v) {
  XML_Header().Hova_Heat_time(box, split, v);
}
int16_t cls_VideoFile_handler::Hova_heat_frame(int16_t box) {
  int16_t v = 0;
  // v starts at 0, as in the other guarded per-box reads.
  kvvf::Guarded(kvvf::Of_Avi_Handler("Hova_heat_frame"),
                [&] { v = XML_Header().Hova_heat_frame(box); });
  return v;
}
void cls_VideoFile_handler::Hova_heat_frame(int16_t box, int16_t v) {
  XML_Header().Hova_heat_frame(box, v);
}
int16_t cls_VideoFile_handler::Hova_split_frame(int16_t box) {
  // This read is not guarded, unlike Hova_heat_frame, so its errors go straight to the caller.
  return XML_Header().Hova_split_frame(box);
}
void cls_VideoFile_handler::Hova_split_frame(int16_t box, int16_t v) {
  XML_Header().Hova_split_frame(box, v);
}
QString cls_VideoFile_handler::Hova_Dog_name(int16_t box) {
  return XML_Header().Hova_Dog_name(box);
}
void cls_VideoFile_handler::Hova_Dog_name(int16_t box, const QString& v) {
  XML_Header().Hova_Dog_name(box, v);
}
QString cls_VideoFile_handler::Hova_event() {
  return XML_Header().Hova_event();
}
void cls_VideoFile_handler::Hova_event(const QString& v) {
  XML_Header().Hova_event(v);
}
QString cls_VideoFile_handler::Hova_Heat_ID() {
  return XML_Header().Hova_Heat_ID();
}
void cls_VideoFile_handler::Hova_Heat_ID(const QString& v) {
  XML_Header().Hova_Heat_ID(v);
}
QString cls_VideoFile_handler::Hova_Heat_Name() {
  return XML_Header().Hova_Heat_Name();
}
void cls_VideoFile_handler::Hova_Heat_Name(const QString& v) {
  XML_Header().Hova_Heat_Name(v);
}
QString cls_VideoFile_handler::Hova_Heat_Length() {
  return XML_Header().Hova_Heat_Length();
}
void cls_VideoFile_handler::Hova_Heat_Length(const QString& v) {
  XML_Header().Hova_Heat_Length(v);
}
void cls_VideoFile_handler::Hova_split_firewire_ID(const QString& v) {
  XML_Header().Hova_split_firewire_ID(v);
}
void cls_VideoFile_handler::Hova_goal_firewire_ID(const QString& v) {
  XML_Header().Hova_goal_firewire_ID(v);
}
QString cls_VideoFile_handler::Hova_Goal_Finish() {
  return XML_Header().Hova_Goal_Finish();
}
void cls_VideoFile_handler::Hova_Goal_Finish(const QString& v) {
  XML_Header().Hova_Goal_Finish(v);
}
QString cls_VideoFile_handler::Hova_Goal_Split() {
  return XML_Header().Hova_Goal_Split();
}
void cls_VideoFile_handler::Hova_Goal_Split(const QString& v) {
  // Every error from the header write is swallowed here. A caller cannot tell whether the goal
  // split value was stored.
  try {
    XML_Header().Hova_Goal_Split(v);
  } catch (...) {
  }
}

// ---------------------------------------------------------------- single values

QString cls_VideoFile_handler::Selection_box() {
  // A qd4 file keeps the selection box in a fixed text slot of kQd4SelectionSize characters at
  // kQd4SelectionOffset, not in the XML record. The suffix must match "qd4" exactly; "QD4" goes to
  // the XML record.
  if (m_file_suffix == QLatin1String("qd4"))
    return QD4_Text(kv::older::kQd4SelectionOffset, kv::older::kQd4SelectionSize);
  return XML_Header().Selection_box();
}
void cls_VideoFile_handler::Selection_box(const QString& v) {
  // For a qd4 file this writes the same fixed slot that the getter reads.
  if (m_file_suffix == QLatin1String("qd4"))
    Set_QD4_Text(v, kv::older::kQd4SelectionOffset, kv::older::kQd4SelectionSize, "selection box");
  else
    XML_Header().Selection_box(v);
}
void cls_VideoFile_handler::Phidget_serial(const QString& v) {
  XML_Header().Phidget_serial(v);
}
void cls_VideoFile_handler::Start_PC_Mill_time(int16_t heat, int32_t v) {
  // RGB_startmill and RGB_TimeStamp read back only heat 1 of the values written here.
  XML_Header().Start_PC_mill(heat, v);
}
QString cls_VideoFile_handler::Hdr_spare1() {
  return XML_Header().Hdr_spare1();
}
void cls_VideoFile_handler::Hdr_spare1(const QString& v) {
  XML_Header().Hdr_spare1(v);
}
bool cls_VideoFile_handler::Lanes_locked() {
  return XML_Header().Lanes_locked();
}
void cls_VideoFile_handler::Lanes_locked(Truth v) {
  // The record is changed first and then written to the file straight away. Most setters in this
  // file only change the record.
  XML_Header().Lanes_locked(v);
  Write_XML_Header();
}

// ---------------------------------------------------------------- time stamps

int32_t cls_VideoFile_handler::RGB_TimeStamp() {
  // Example: rounded capture time 10500, heat 1 start 10000 and m_Field_To_Show 2 give 10500 -
  // 10000 + 20 = 520. Any other field value adds nothing, giving 500.
  const double t = static_cast<double>(m_Rounded_Capture_Time) - XML_Header().Start_PC_mill(1) +
                   (m_Field_To_Show == 2 ? 20 : 0);
  return vb::CLng(t);
}
int32_t cls_VideoFile_handler::RGB_startmill() {
  // Only heat 1's start is used.
  return XML_Header().Start_PC_mill(1);
}
void cls_VideoFile_handler::RGB_Sample_Size(int32_t v) {
  XML_Header().L_RGB_Sample_Size(v);
}
int32_t cls_VideoFile_handler::Multi_TimeStamp(int16_t /*heat*/) {
  // The heat argument is ignored; the time is measured from m_DV_Old_Heat_Start. Example: capture
  // 10500, old start 10000, field 2 and compensation 120 give 500 + 20 - 120 = 400. With
  // compensation 600 the result is 520, because nothing is subtracted.
  double t = static_cast<double>(m_Rounded_Capture_Time) - m_DV_Old_Heat_Start;
  if (m_Field_To_Show == 2) t += 20;
  // 500 and more marks a compensation that was never measured.
  if (m_DV_Goal_Compensation < 500) t -= m_DV_Goal_Compensation;
  return vb::CLng(t);
}

// ---------------------------------------------------------------- impact, trims, selections

void cls_VideoFile_handler::Set_This_Impact_Frame() {
  const QString& k = m_file_suffix;
  // qd1 and qd2 files mark the current field, and avi/AVI files mark the current frame. Any other
  // suffix, such as qd3 or sdv, changes nothing, but the header is still written.
  if (k == QLatin1String("qd1") || k == QLatin1String("qd2"))
    XML_Header().Impact_field(vb::CInt(static_cast<double>(m_Current_Field)));
  else if (k == QLatin1String("avi") || k == QLatin1String("AVI"))
    XML_Header().Impact_field(vb::CInt(static_cast<double>(m_Current_Frame)));
  Write_XML_Header();
}
void cls_VideoFile_handler::Set_Specific_Impact_Field(int16_t field) {
  const QString& k = m_file_suffix;
  // Here qd3 also takes the given field. For avi/AVI the argument is ignored and the current frame
  // is stored instead.
  if (k == QLatin1String("qd1") || k == QLatin1String("qd2") || k == QLatin1String("qd3"))
    XML_Header().Impact_field(field);
  else if (k == QLatin1String("avi") || k == QLatin1String("AVI"))
    XML_Header().Impact_field(vb::CInt(static_cast<double>(m_Current_Frame)));
  Write_XML_Header();
}
void cls_VideoFile_handler::Set_Specific_Top_Frame(int16_t field) {
  const QString& k = m_file_suffix;
  // Other suffixes leave the top field unchanged, but the header is written regardless.
  if (k == QLatin1String("qd1") || k == QLatin1String("qd2") || k == QLatin1String("qd3") ||
      k == QLatin1String("avi") || k == QLatin1String("AVI"))
    XML_Header().Top_field(field);
  Write_XML_Header();
}
bool cls_VideoFile_handler::Has_DV_Header() {
  // An AVI file has one where its chunk walk met "OVHD".
  const QString& k = m_file_suffix;
  // sdv, qd1 and qd2 files always count as having one, and qd3 and qd4 files never do.
  return k == QLatin1String("sdv") || k == QLatin1String("qd1") || k == QLatin1String("qd2") ||
         ((k == QLatin1String("avi") || k == QLatin1String("AVI")) && Chunk_Positions().OVHD > 0);
}
bool cls_VideoFile_handler::is_Kavelund() {
  return XML_Header().is_Kavelund();
}
QString cls_VideoFile_handler::Marathon_mode() {
  return XML_Header().Marathon_mode();
}
QVariant cls_VideoFile_handler::Impact_field() {
  // The value is wrapped as int16_t, so callers must take an int16_t back out of the QVariant.
  return QVariant::fromValue<int16_t>(XML_Header().Impact_field());
}
QVariant cls_VideoFile_handler::Top_field() {
  return QVariant::fromValue<int16_t>(XML_Header().Top_field());
}
QString cls_VideoFile_handler::Must_Print() {
  // A qd4 file answers from its own stored print flag instead of the XML record.
  if (m_file_suffix == QLatin1String("qd4")) return QD4_Must_Print();
  return XML_Header().Must_Print();
}
void cls_VideoFile_handler::Must_Print(const QString& v) {
  XML_Header().Must_Print(v);
}
int16_t cls_VideoFile_handler::Trimmed_start() {
  // The trims only change the record. Unlike the selection setters below, they neither write the
  // header nor recount the fields.
  return XML_Header().trimmed_Start_Field();
}
void cls_VideoFile_handler::Trimmed_start(int16_t v) {
  XML_Header().trimmed_Start_Field(v);
}
int16_t cls_VideoFile_handler::Trimmed_end() {
  return XML_Header().trimmed_End_Field();
}
void cls_VideoFile_handler::Trimmed_end(int16_t v) {
  XML_Header().trimmed_End_Field(v);
}
void cls_VideoFile_handler::Set_Start_frame() {
  // The order matters: the selection for stream 1 is set from m_Current_Field, the header is
  // written, and only then is the field count recomputed.
  XML_Header().Selection_start(1, m_Current_Field);
  Write_XML_Header();
  Calculate_Number_of_Fields();
}
void cls_VideoFile_handler::Set_End_frame() {
  XML_Header().Selection_end(1, m_Current_Field);
  Write_XML_Header();
  Calculate_Number_of_Fields();
}
void cls_VideoFile_handler::Set_Frames_no(int32_t n) {
  XML_Header().Frames_no(n);
  Write_XML_Header();
}
void cls_VideoFile_handler::Clear_Start_Frame() {
  // Clearing sets the stream 1 selection start to 0 and then follows the same write-then-recount
  // order.
  XML_Header().Selection_start(1, 0);
  Write_XML_Header();
  Calculate_Number_of_Fields();
}
void cls_VideoFile_handler::Clear_End_Frame() {
  XML_Header().Selection_end(1, 0);
  Write_XML_Header();
  Calculate_Number_of_Fields();
}
void cls_VideoFile_handler::Calculate_Number_of_Fields() {
  // Example: 500 fields with m_First_Frame 0 stay 500. With m_First_Frame 20 the count becomes
  // 480.
  Read_Stream_Info();
  // The clip's first frame is 0 unless an SDV frame was read.
  m_Num_fields = vb::CLng(static_cast<double>(m_Num_fields) - m_First_Frame);
}
void cls_VideoFile_handler::Set_Selrect_stream1(int16_t bottom, int16_t left, int16_t right,
                                                int16_t top) {
  // All four edges of stream 1's rectangle are set under the keys b, t, l and r before the single
  // header write. Note that the parameters arrive in the order bottom, left, right, top.
  Cls_XML_header& h = XML_Header();
  h.Selection_Rectangle(1, QStringLiteral("b"), bottom);
  h.Selection_Rectangle(1, QStringLiteral("t"), top);
  h.Selection_Rectangle(1, QStringLiteral("l"), left);
  h.Selection_Rectangle(1, QStringLiteral("r"), right);
  Write_XML_Header();
}

// ---------------------------------------------------------------- grades, comments, venue

QString cls_VideoFile_handler::Graded_at() {
  // None of the grade, comment and venue accessors below calls Write_XML_Header itself; they only
  // read or change the record.
  return XML_Header().Graded_at();
}
void cls_VideoFile_handler::Graded_at(const QString& v) {
  XML_Header().Graded_at(v);
}
bool cls_VideoFile_handler::Graded_active() {
  return XML_Header().Graded_active();
}
void cls_VideoFile_handler::Graded_active(Truth v) {
  XML_Header().Graded_active(v);
}
QString cls_VideoFile_handler::Grade_slice() {
  return XML_Header().Grade_slice();
}
void cls_VideoFile_handler::Grade_slice(const QString& v) {
  XML_Header().Grade_slice(v);
}
QString cls_VideoFile_handler::Grade_direction() {
  return XML_Header().Grade_direction();
}
void cls_VideoFile_handler::Grade_direction(const QString& v) {
  XML_Header().Grade_direction(v);
}
QString cls_VideoFile_handler::Grade_top() {
  return XML_Header().Grade_top();
}
void cls_VideoFile_handler::Grade_top(const QString& v) {
  XML_Header().Grade_top(v);
}
QString cls_VideoFile_handler::Grade_toe() {
  return XML_Header().Grade_toe();
}
void cls_VideoFile_handler::Grade_toe(const QString& v) {
  XML_Header().Grade_toe(v);
}
QString cls_VideoFile_handler::Grade_club() {
  return XML_Header().Grade_club();
}
void cls_VideoFile_handler::Grade_club(const QString& v) {
  XML_Header().Grade_club(v);
}
QString cls_VideoFile_handler::Grade_comment() {
  return XML_Header().Grade_comment();
}
void cls_VideoFile_handler::Grade_comment(const QString& v) {
  XML_Header().Grade_comment(v);
}
QString cls_VideoFile_handler::File_comment1() {
  return XML_Header().File_comment1();
}
void cls_VideoFile_handler::File_comment1(const QString& v) {
  XML_Header().File_comment1(v);
}
QString cls_VideoFile_handler::Venue() {
  return XML_Header().Venue();
}
void cls_VideoFile_handler::Venue(const QString& v) {
  XML_Header().Venue(v);
}

// ---------------------------------------------------------------- dumps, graphs, texts

void cls_VideoFile_handler::Dump_XML_Header(const QString& file_name) {
  // The whole header record is written out by the record itself under the given file name.
  XML_Header().Dump_XML_to_File(file_name);
}
void cls_VideoFile_handler::Dump_XML_String(const QString& text) {
  // The dump always goes to dumpxml.xml in the program's own folder, whatever the caller wants.
  const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/dumpxml.xml");
  QFile f(path);
  // Written from the first byte; what lay behind a longer earlier text stays.
  if (!f.open(QIODevice::ReadWrite))
    vb::Raise(vb::kFileAccess, vb::Describe(vb::kFileAccess) + u' ' + path);
  // toLatin1 turns each character outside Latin-1 into '?', so the text written may differ from
  // the text given.
  if (f.write(text.toLatin1()) < 0)
    vb::Raise(vb::kFileAccess, vb::Describe(vb::kFileAccess) + u' ' + path);
}
void cls_VideoFile_handler::Save_Graph_object(int16_t number, int16_t obj_type, int16_t layer,
                                              int32_t color, int16_t linetype, int16_t linewidth,
                                              Truth filled, int16_t x1, int16_t y1, int16_t x2,
                                              int16_t y2, int16_t x3, int16_t y3, int16_t x4,
                                              int16_t y4) {
  // The object goes into the record slot chosen by number, with up to four corner points.
  XML_Header().Graph_object(number, obj_type, layer, color, linetype, linewidth, filled, x1, y1, x2,
                            y2, x3, y3, x4, y4);
}
void cls_VideoFile_handler::Load_Graph_object(int16_t number, int16_t& obj_type, int16_t& layer,
                                              int32_t& color, int16_t& linetype, int16_t& linewidth,
                                              bool& filled, int16_t& x1, int16_t& y1, int16_t& x2,
                                              int16_t& y2, int16_t& x3, int16_t& y3, int16_t& x4,
                                              int16_t& y4) {
  // Every output is filled through its reference from the record's slot for that number.
  XML_Header().get_Graph_object(number, obj_type, layer, color, linetype, linewidth, filled, x1, y1,
                                x2, y2, x3, y3, x4, y4);
}
QString cls_VideoFile_handler::comment(int16_t n) {
  return XML_Header().comment(n);
}
void cls_VideoFile_handler::comment(int16_t n, const QString& v) {
  XML_Header().comment(n, v);
}
QString cls_VideoFile_handler::Subject_name() {
  return XML_Header().Subject_name();
}
void cls_VideoFile_handler::Subject_name(const QString& v) {
  XML_Header().Subject_name(v);
}
QString cls_VideoFile_handler::anp_line(int16_t n) {
  return XML_Header().anp_line(n);
}
void cls_VideoFile_handler::anp_line(int16_t n, const QString& v) {
  XML_Header().anp_line(n, v);
}
// The line count is kept under the record's anp_numlines value.
int16_t cls_VideoFile_handler::anp_file_lines() {
  return XML_Header().anp_numlines();
}
void cls_VideoFile_handler::anp_file_lines(int16_t v) {
  XML_Header().anp_numlines(v);
}
QString cls_VideoFile_handler::anp_filename() {
  return XML_Header().anp_filename();
}
void cls_VideoFile_handler::anp_filename(const QString& v) {
  XML_Header().anp_filename(v);
}
QString cls_VideoFile_handler::SpecApp() {
  return XML_Header().SpecApp();
}
void cls_VideoFile_handler::SpecApp(const QString& v) {
  XML_Header().SpecApp(v);
}
// Camera IDs are kept per stream number.
QString cls_VideoFile_handler::Camera_ID(int16_t stream) {
  return XML_Header().Camera_ID(stream);
}
void cls_VideoFile_handler::Camera_ID(int16_t stream, const QString& v) {
  XML_Header().Camera_ID(stream, v);
}
