// Typed access to the race data and file information in the header
// document. Each member passes one element through the header record; only
// the members that say so store the document into the file at once, the
// others leave it to the caller's single header write.
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/vb.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

// ---- Lanes and goal line

bool cls_VideoFile_handler::Show_goalline() {
  return XML_Header().Show_goalline();
}
void cls_VideoFile_handler::Show_goalline(Truth v) {
  XML_Header().Show_goalline(v);
}
bool cls_VideoFile_handler::Lanes_flipped() {
  return XML_Header().Lanes_flipped();
}
void cls_VideoFile_handler::Lanes_flipped(Truth v) {
  XML_Header().Lanes_flipped(v);
}
bool cls_VideoFile_handler::Lanes_reversed() {
  return XML_Header().Lanes_reversed();
}
void cls_VideoFile_handler::Lanes_reversed(Truth v) {
  XML_Header().Lanes_reversed(v);
}
bool cls_VideoFile_handler::Lanes_Visible() {
  return XML_Header().Lanes_Visible();
}
void cls_VideoFile_handler::Lanes_Visible(Truth v) {
  XML_Header().Lanes_Visible(v);
}

void cls_VideoFile_handler::Get_Goalline(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) {
  XML_Header().Get_Goalline(x1, y1, x2, y2);
}
void cls_VideoFile_handler::Set_Goal_Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  XML_Header().Set_Goalline(x1, y1, x2, y2);
}
void cls_VideoFile_handler::Fix_Goal_Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Sets the same goal line element as Set_Goal_Line, but stores the header into the file at once;
  // Set_Goal_Line leaves the store to the caller's header write. Both take 32-bit coordinates,
  // while Get_Goalline hands them back as 16-bit ones.
  XML_Header().Set_Goalline(x1, y1, x2, y2);
  Write_XML_Header();
}

void cls_VideoFile_handler::Num_Lanes(int16_t n) {
  // Sets the same element as Lane_count(int16_t) does, but without storing the header, so a caller
  // batching header changes uses this one.
  XML_Header().Num_Lanes(n);
}
bool cls_VideoFile_handler::Start_Lane_Zero() {
  // True only when the stored start lane is exactly 0; a start lane of 1 or any other value gives
  // false.
  return XML_Header().Start_lane() == 0;
}
void cls_VideoFile_handler::Start_Lane_Zero(Truth v) {
  // The setter can store only 0 or 1: true gives 0, false gives 1.
  XML_Header().Start_lane(v.IsTrue() ? int16_t(0) : int16_t(1));
}
int16_t cls_VideoFile_handler::Start_lane() {
  return XML_Header().Start_lane();
}
int16_t cls_VideoFile_handler::Lane_count() {
  return XML_Header().Num_Lanes();
}
void cls_VideoFile_handler::Lane_count(int16_t n) {
  // Unlike Num_Lanes, this setter stores the header right away, so a lane count changed here
  // reaches the file even if no later header write follows.
  XML_Header().Num_Lanes(n);
  Write_XML_Header();
}
void cls_VideoFile_handler::File_Lane_Pos(int16_t lane, int32_t x, int32_t y) {
  XML_Header().Lane_pos(lane, x, y);
}
int16_t cls_VideoFile_handler::LaneX(int16_t lane) {
  // The header's x coordinate is narrowed to int16_t through vb::CInt, and the y coordinate below
  // is narrowed the same way.
  return vb::CInt(static_cast<double>(XML_Header().Lane_pos_X(lane)));
}
int16_t cls_VideoFile_handler::LaneY(int16_t lane) {
  return vb::CInt(static_cast<double>(XML_Header().Lane_pos_Y(lane)));
}

// ---- Event name and marathon classes

QString cls_VideoFile_handler::Event_name() {
  return XML_Header().Event_name();
}
void cls_VideoFile_handler::Event_name(const QString& name) {
  XML_Header().Event_name(name);
  // The event name is one of the few text elements that is stored at once. The marathon class
  // names and starts below are not, and need a later Write_XML_Header to reach the file.
  Write_XML_Header();
}
QString cls_VideoFile_handler::Kavelund_Marathon_Class_Name(int16_t number) {
  return XML_Header().Kavelund_Marathon_Class_Name(number);
}
void cls_VideoFile_handler::Kavelund_Marathon_Class_Name(int16_t number, const QString& v) {
  XML_Header().Kavelund_Marathon_Class_Name(number, v);
}
QString cls_VideoFile_handler::Kavelund_Marathon_Class_Start(int16_t number) {
  return XML_Header().Kavelund_Marathon_Class_Start(number);
}
void cls_VideoFile_handler::Kavelund_Marathon_Class_Start(int16_t number, const QString& v) {
  XML_Header().Kavelund_Marathon_Class_Start(number, v);
}

// ---- Heats

void cls_VideoFile_handler::Heat_ID(int16_t heat, const QString& id) {
  XML_Header().Heat_ID(heat, id);
}
void cls_VideoFile_handler::Update_Heat_ID(int16_t heat, const QString& id) {
  // Same element as Heat_ID(heat, id), plus an immediate store of the header into the file.
  XML_Header().Heat_ID(heat, id);
  Write_XML_Header();
}
QString cls_VideoFile_handler::Heat_ID(int16_t heat) {
  const QString id = XML_Header().Heat_ID(heat);
  // A single blank is how an empty identifier is kept.
  return id == QLatin1String(" ") ? QString() : id;
}
QString cls_VideoFile_handler::Heat_comment(int16_t heat) {
  return XML_Header().Heat_comment(heat);
}
void cls_VideoFile_handler::Heat_comment(int16_t heat, const QString& v) {
  XML_Header().Heat_comment(heat, v);
}
void cls_VideoFile_handler::Heat_result(int16_t heat, int16_t lane, int32_t time) {
  // Heat_result and Heat_time address the same header element, so a time set through either one is
  // read back by both.
  XML_Header().Heat_result(heat, lane, time);
}
int32_t cls_VideoFile_handler::Heat_result(int16_t heat, int16_t lane) {
  return XML_Header().Heat_result(heat, lane);
}
void cls_VideoFile_handler::Heat_Clicktime(int16_t heat, int16_t lane, int32_t click) {
  XML_Header().Heat_Click_time(heat, lane, click);
}
int32_t cls_VideoFile_handler::Heat_Clicktime(int16_t heat, int16_t lane) {
  return XML_Header().Heat_Click_time(heat, lane);
}
void cls_VideoFile_handler::Heat_Goalfield(int16_t heat, int16_t lane, int32_t field) {
  XML_Header().Heat_Goal_Field(heat, lane, field);
}
int32_t cls_VideoFile_handler::Heat_Goalfield(int16_t heat, int16_t lane) {
  return XML_Header().Heat_Goal_Field(heat, lane);
}
void cls_VideoFile_handler::Heat_time(int16_t heat, int16_t lane, int32_t time) {
  XML_Header().Heat_result(heat, lane, time);
}
int32_t cls_VideoFile_handler::Heat_time(int16_t heat, int16_t lane) {
  // Without a file name this returns 0 without touching the header, whereas Heat_result reads the
  // header in every case.
  if (m_File_Name.isEmpty()) return 0;
  return XML_Header().Heat_result(heat, lane);
}
void cls_VideoFile_handler::Heat_Start_Correction(int16_t heat, int32_t time) {
  // The start correction of a heat is stored into the file as soon as it is set.
  XML_Header().Heat_Correction_mill(heat, time);
  Write_XML_Header();
}
int32_t cls_VideoFile_handler::Heat_Start_Correction(int16_t heat) {
  return XML_Header().Heat_Correction_mill(heat);
}
void cls_VideoFile_handler::Clear_Heats() {
  Cls_XML_header& h = XML_Header();
  const int16_t heats = h.heats_num();
  // Only the local start ms of heats 1 to heats_num are set to 0. PC start ms, results,
  // identifiers and comments are left as they are, and nothing is stored. With a heat count of 0
  // the loop does not run.
  for (int16_t heat = 1; heat <= heats; ++heat) h.Start_local_mill(heat, 0);
}

// ---- Heat start times

void cls_VideoFile_handler::Start_local_mill(int16_t heat, int32_t mill) {
  XML_Header().Start_local_mill(heat, mill);
}
void cls_VideoFile_handler::Start_PC_mill(int16_t heat, int32_t mill) {
  XML_Header().Start_PC_mill(heat, mill);
}
void cls_VideoFile_handler::Start_HDMI_events(int16_t heat, int32_t events) {
  XML_Header().Start_HDMI_events(heat, events);
}
int32_t cls_VideoFile_handler::Start_HDMI_events(int16_t heat) {
  return XML_Header().Start_HDMI_events(heat);
}
void cls_VideoFile_handler::Set_Multi_Start(int16_t heat) {
  Cls_XML_header& h = XML_Header();
  // The local and PC clocks are read one after the other, so both stamps mark the same start
  // within the time of two calls. The header is then stored once for both.
  h.Start_local_mill(heat, Non_dependant::Local_Mill_Time());
  h.Start_PC_mill(heat, Non_dependant::Get_Time_ms());
  Write_XML_Header();
}
void cls_VideoFile_handler::Clear_Multi_Start(int16_t heat) {
  Cls_XML_header& h = XML_Header();
  // Clears both starts to 0, the same value Clear_Heats leaves in the local start, and stores the
  // header at once.
  h.Start_local_mill(heat, 0);
  h.Start_PC_mill(heat, 0);
  Write_XML_Header();
}
int32_t cls_VideoFile_handler::Hova_heat_start_local() {
  return XML_Header().Hova_heat_start_Local_mill();
}
void cls_VideoFile_handler::Hova_heat_start_local(int32_t v) {
  XML_Header().Hova_heat_start_Local_mill(v);
}
QString cls_VideoFile_handler::Hova_start_DateTime() {
  return XML_Header().Hova_start_DateTime();
}
void cls_VideoFile_handler::Hova_start_DateTime(const QString& v) {
  XML_Header().Hova_start_DateTime(v);
}
int32_t cls_VideoFile_handler::Start_local_Mill_Time(int16_t heat) {
  // Like Heat_time, this returns 0 with no file name instead of reading whatever the header holds;
  // the PC start below does the same.
  if (m_File_Name.isEmpty()) return 0;
  return XML_Header().Start_local_mill(heat);
}
int32_t cls_VideoFile_handler::Start_PC_Mill_time(int16_t heat) {
  if (m_File_Name.isEmpty()) return 0;
  return XML_Header().Start_PC_mill(heat);
}
int32_t cls_VideoFile_handler::Hova_start_HDMI_events() {
  return XML_Header().Hova_start_HDMI_events();
}
void cls_VideoFile_handler::Hova_start_HDMI_events(int32_t v) {
  XML_Header().Hova_start_HDMI_events(v);
}

// ---- Frames, capture and computer information

int32_t cls_VideoFile_handler::QD3_Num_Frames() {
  return XML_Header().G_Frames_no();
}
void cls_VideoFile_handler::Running_Fps(int16_t fps) {
  // The rate is stored as decimal text of the whole number, for example 25 becomes "25". Nothing
  // is stored into the file here.
  XML_Header().RGB_fps(QString::number(fps));
}
QString cls_VideoFile_handler::Creation_date() {
  return XML_Header().Creation_date();
}
void cls_VideoFile_handler::Creation_date(const QString& v) {
  XML_Header().Creation_date(v);
}
QString cls_VideoFile_handler::Last_Capture_time() {
  return XML_Header().Last_Capture_time();
}
void cls_VideoFile_handler::Last_Capture_time(const QString& v) {
  XML_Header().Last_Capture_time(v);
}
QString cls_VideoFile_handler::Computer_name() {
  return XML_Header().Comp_Name();
}
QString cls_VideoFile_handler::Computer_CPUInfo() {
  return XML_Header().Comp_CPUInfo();
}
QString cls_VideoFile_handler::OS_version() {
  return XML_Header().OS_version();
}
QString cls_VideoFile_handler::OS_bitness() {
  return XML_Header().Comp_OSbitness();
}
QString cls_VideoFile_handler::CPU_bitness() {
  return XML_Header().Comp_CPUbitness();
}
QString cls_VideoFile_handler::Capture_Info() {
  return XML_Header().Comp_CaptureInfo();
}
void cls_VideoFile_handler::Capture_Info(const QString& v) {
  XML_Header().Comp_CaptureInfo(v);
}
QString cls_VideoFile_handler::Phidget_serial() {
  return XML_Header().Phidget_serial();
}
QString cls_VideoFile_handler::Program_ID() {
  return XML_Header().prog_id();
}
QString cls_VideoFile_handler::Program_Major() {
  return XML_Header().Prog_Major();
}
QString cls_VideoFile_handler::Program_Minor() {
  return XML_Header().Prog_Minor();
}
QString cls_VideoFile_handler::Program_Revision() {
  return XML_Header().Prog_Revision();
}
void cls_VideoFile_handler::Capture_source(const QString& v) {
  XML_Header().Capture_source(v);
}
QString cls_VideoFile_handler::Capture_source() {
  return XML_Header().Capture_source();
}
void cls_VideoFile_handler::Capture_property(const QString& v) {
  XML_Header().Capture_property(v);
}
QString cls_VideoFile_handler::Capture_property() {
  return XML_Header().Capture_property();
}
void cls_VideoFile_handler::Selected_crop(const QString& v) {
  XML_Header().Selected_crop(v);
}
void cls_VideoFile_handler::Capture_sample_size(const QString& v) {
  XML_Header().Capture_sample_size(v);
}
QString cls_VideoFile_handler::Capture_sample_size() {
  return XML_Header().Capture_sample_size();
}
QString cls_VideoFile_handler::Actual_sample() {
  return XML_Header().Actual_sample();
}

// ---- Rotation and streams

void cls_VideoFile_handler::Stream_Offset(int16_t stream, int16_t offset) {
  // A stream number outside 1 to 3 is ignored without an error. The getter below passes any stream
  // number to the header unchecked.
  if (stream >= 1 && stream <= 3) XML_Header().Offset_fields(stream, offset);
}
int16_t cls_VideoFile_handler::Stream_Offset(int16_t stream) {
  return XML_Header().Offset_fields(stream);
}
bool cls_VideoFile_handler::rotated() {
  // The suffix must equal "avi" exactly. For such a file the answer is false whatever the header
  // says.
  if (m_file_suffix == QLatin1String("avi")) return false;
  // The answer comes from the member array m_Stream_Rotated, not from the header element that the
  // setter below writes.
  return m_Stream_Rotated[0];
}
void cls_VideoFile_handler::rotated(int32_t rot) {
  // Only the low 16 bits of rot are kept, as int16_t. For example 0x10001 gives 1 and 0xFFFF gives
  // -1. The value always goes to stream 1, and the header is stored at once.
  XML_Header().Stream_rotated(1, static_cast<int16_t>(rot & 0xFFFF));
  Write_XML_Header();
}
bool cls_VideoFile_handler::RGB_Rotated() {
  return XML_Header().RGB_Rotated();
}
void cls_VideoFile_handler::Stream_rotated(int16_t stream, Truth v) {
  XML_Header().Stream_rotated(stream, v);
  Write_XML_Header();
}
bool cls_VideoFile_handler::Stream_rotated(int16_t stream) {
  return XML_Header().Stream_rotated(stream);
}
int16_t cls_VideoFile_handler::Active_Streams() {
  Cls_XML_header& h = XML_Header();
  const int16_t streams = h.Streams_no();
  int16_t count = 0;
  // Counts the active streams among 1 to Streams_no, so the result lies between 0 and the stream
  // count. Each step goes through vb::CInt, which keeps the count an int16_t.
  for (int16_t s = 1; s <= streams; ++s)
    if (h.Stream_Active(s)) count = vb::CInt(static_cast<double>(count) + 1);
  return count;
}
int16_t cls_VideoFile_handler::Camera_pos(int16_t stream) {
  return XML_Header().Stream_CameraPos(stream);
}
void cls_VideoFile_handler::Camera_pos(int16_t stream, int16_t pos) {
  // The camera position is only set in the header document; storing it into the file is left to
  // the caller's header write.
  XML_Header().Stream_CameraPos(stream, pos);
}
