// Properties over file_data: update stamp, counts, times, the recording
// computer and program, capture settings, comments; and the event and player
// names kept in other sections.
#include "videoheader/cls_xml_header_access.h"

using kvhdr::Ignoring;
using kvhdr::Or;

// Returned as stored, with no fallback: unlike the getters wrapped in Or, a failed read reaches
// the caller, since Text raises vb::Error when the element is missing, as the catch in
// Last_Capture_time shows.
QString Cls_XML_header::Update_Time() const {
  return Text("//update_date");
}
void Cls_XML_header::Update_Time(const QString& v) {
  Let_Text("//update_date", v);
}
void Cls_XML_header::Update_Program(const QString& v) {
  Let_Text("//update_program", v);
}

// Int yields a 16-bit value, so the stream count travels as int16_t both ways and cannot go above
// 32767.
int16_t Cls_XML_header::Streams_no() const {
  return Int("//num_streams");
}
void Cls_XML_header::Streams_no(int16_t v) {
  Let_Number("//num_streams", v);
}

// Adds a specapp1 element at the end of file_data, holding the current SpecApp value; nothing
// stops a second call from adding a second specapp1.
void Cls_XML_header::Insert_Specapp() {
  // Read before the append, so the new element copies any existing specapp1 text, or "None" from
  // SpecApp's own handling.
  const QString value = SpecApp();
  pugi::xml_node fd = Find("//file_data");
  pugi::xml_node n = fd.append_child("specapp1");
  kv::SetNodeText(n, value);
  // A pcdata node holding CR LF goes after the new element, so in the saved document the next
  // sibling starts on its own line.
  fd.append_child(pugi::node_pcdata).set_value("\r\n");
}

QString Cls_XML_header::SpecApp() const {
  // The lambda turns an empty text into "None", the same value handed to Or, so an empty element
  // and the fallback give one answer.
  return Or(QStringLiteral("None"), [&] {
    const QString t = Text("//specapp1");
    return t.isEmpty() ? QStringLiteral("None") : t;
  });
}
void Cls_XML_header::SpecApp(const QString& v) {
  Let_Text("//specapp1", v);
}

QString Cls_XML_header::Comp_Name() const {
  // Each Comp_ getter hands Or a readable placeholder such as "Not known!" rather than an empty
  // string.
  return Or(QStringLiteral("Unknown computer name"), [&] { return Text("//comp_name"); });
}
QString Cls_XML_header::Comp_CaptureInfo() const {
  return Or(QStringLiteral("Unknown Capture Info!"), [&] { return Text("//comp_captureinfo"); });
}
void Cls_XML_header::Comp_CaptureInfo(const QString& v) {
  Let_Text("//comp_captureinfo", v);
}
QString Cls_XML_header::Comp_CPUInfo() const {
  return Or(QStringLiteral("Not known!"), [&] { return Text("//comp_cpuinfo"); });
}
QString Cls_XML_header::Comp_CPUbitness() const {
  return Or(QStringLiteral("Not known!"), [&] { return Text("//comp_cpubitness"); });
}
QString Cls_XML_header::Comp_OSbitness() const {
  return Or(QStringLiteral("Not known!"), [&] { return Text("//comp_osbitness"); });
}
QString Cls_XML_header::Phidget_serial() const {
  return Or(QStringLiteral("Not known!"), [&] { return Text("//phidget_serial"); });
}
void Cls_XML_header::Phidget_serial(const QString& v) {
  // The only setter in this group wrapped in Ignoring; the other setters call Let_Text directly.
  Ignoring([&] { Let_Text("//phidget_serial", v); });
}

QString Cls_XML_header::prog_id() const {
  return Text("//prog_id");
}

QString Cls_XML_header::Timing_Bias() const {
  // The fallback is the text "0", not a number, so callers get the bias as text either way.
  return Or(QStringLiteral("0"), [&] { return Text("//timing_bias"); });
}
void Cls_XML_header::Timing_Bias(const QString& v) {
  Let_Text("//timing_bias", v);
}

QString Cls_XML_header::Exe_Name() const {
  // The fallback handed to Or is an empty QString(), the same value an empty element reads as.
  return Or(QString(), [&] { return Text("//exe_name"); });
}

QString Cls_XML_header::Capture_sample_size() const {
  return Text("//capture_sample_size");
}
void Cls_XML_header::Capture_sample_size(const QString& v) {
  Let_Text("//capture_sample_size", v);
}
QString Cls_XML_header::Capture_property() const {
  return Or(QString(), [&] { return Text("//capture_property"); });
}
void Cls_XML_header::Capture_property(const QString& v) {
  Let_Text("//capture_property", v);
}
QString Cls_XML_header::Actual_sample() const {
  return Or(QString(), [&] { return Text("//actual_sample"); });
}
void Cls_XML_header::Selected_crop(const QString& v) {
  Let_Text("//selected_crop", v);
}
QString Cls_XML_header::Capture_source() const {
  return Or(QString(), [&] { return Text("//capture_source"); });
}
void Cls_XML_header::Capture_source(const QString& v) {
  Let_Text("//capture_source", v);
}

// Version parts come back as text with no fallback, so a header lacking one of them raises from
// Text.
QString Cls_XML_header::Prog_Major() const {
  return Text("//prog_major");
}
QString Cls_XML_header::Prog_Minor() const {
  return Text("//prog_minor");
}
QString Cls_XML_header::Prog_Revision() const {
  return Text("//prog_revision");
}
QString Cls_XML_header::OS_version() const {
  return Or(QString(), [&] { return Text("//os_version"); });
}

QString Cls_XML_header::Creation_date() const {
  return Text("//creation_date");
}
void Cls_XML_header::Creation_date(const QString& v) {
  Let_Text("//creation_date", v);
}
QString Cls_XML_header::Computer_Uptime() const {
  return Or(QString(), [&] { return Text("//computer_uptime"); });
}
QString Cls_XML_header::Program_Uptime() const {
  return Or(QString(), [&] { return Text("//program_uptime"); });
}

QString Cls_XML_header::Hdr_spare1() const {
  return Text("//hdr_spare1");
}
void Cls_XML_header::Hdr_spare1(const QString& v) {
  Let_Text("//hdr_spare1", v);
}

// Three outcomes: an element with text returns that text, an empty element returns "0", and a
// vb::Error from the read returns the creation_date text; <last_capture_time/> gives "0", while a
// header without the element gives its creation date.
QString Cls_XML_header::Last_Capture_time() const {
  QString t;
  // The creation_date read sits outside the try, so if it fails too, that error reaches the
  // caller; exception types other than vb::Error are not caught here at all.
  try {
    t = Text("//last_capture_time");
  } catch (const vb::Error&) {
    // Files without the element count from their creation.
    return Text("//creation_date");
  }
  return t.isEmpty() ? QStringLiteral("0") : t;
}
void Cls_XML_header::Last_Capture_time(const QString& v) {
  Let_Text("//last_capture_time", v);
}

// The read only matches an event_name directly inside a kavelund element, while the setter's path
// has no parent step.
QString Cls_XML_header::Event_name() const {
  return Or(QStringLiteral("Unknown"), [&] { return Text("//kavelund/event_name"); });
}
void Cls_XML_header::Event_name(const QString& v) {
  Let_Text("//event_name", v);
}

QString Cls_XML_header::Player_name() const {
  return Or(QString(), [&] { return Text("//player_name"); });
}
void Cls_XML_header::Player_name(const QString& v) {
  Let_Text("//player_name", v);
}
QString Cls_XML_header::Player_Comment() const {
  return Text("//player_comment");
}
void Cls_XML_header::Player_Comment(const QString& v) {
  Let_Text("//player_comment", v);
}

// Setter and getter carry different names: G_Frames_no reads back through Long, as a 32-bit value,
// what Frames_no writes.
void Cls_XML_header::Frames_no(int32_t v) {
  Let_Number("//num_frames", v);
}
int32_t Cls_XML_header::G_Frames_no() const {
  return Long("//num_frames");
}
int16_t Cls_XML_header::Segments_no() const {
  return Int("//num_segments");
}
void Cls_XML_header::Segments_no(int16_t v) {
  Let_Number("//num_segments", v);
}

QString Cls_XML_header::File_comment1() const {
  return Text("//file_comment1");
}
void Cls_XML_header::File_comment1(const QString& v) {
  Let_Text("//file_comment1", v);
}
// The number becomes part of the element name, so number 3 reads "//file_comment3", and number 1
// reads the same element as File_comment1, but through Or with an empty fallback.
QString Cls_XML_header::comment(int16_t number) const {
  return Or(QString(), [&] { return Text(QStringLiteral("//file_comment%1").arg(number)); });
}
// No range check on the number: any value, 0 or negative included, simply becomes part of the
// element name.
void Cls_XML_header::comment(int16_t number, const QString& v) {
  Let_Text(QStringLiteral("//file_comment%1").arg(number), v);
}
QString Cls_XML_header::Subject_name() const {
  return Or(QString(), [&] { return Text("//subject_name"); });
}
void Cls_XML_header::Subject_name(const QString& v) {
  Let_Text("//subject_name", v);
}
