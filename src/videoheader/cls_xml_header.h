#pragma once
// The header record of one video file: the XML document every video file
// carries, its default tree, its text form and one typed property per element.
//
// Conventions of this class:
// - A property is a pair of overloads with the same name: the get takes the
//   record numbers only (`int16_t RGB_X() const`, `int32_t Heat_result(heat,
//   lane) const`), the set takes the same numbers followed by the value
//   (`void RGB_X(int16_t)`, `void Heat_result(heat, lane, int32_t)`).
// - Numbers are stored as plain decimal text and read back as 16-bit or
//   32-bit integers (blanks allowed, fractions rounded half to even).
// - Truth values are set through `Truth`: a C++ bool maps to -1/0, an integer
//   is taken as a 16-bit truth value where only -1 (all bits set) is true
//   (so 1 writes "False" or "f").
// - Failures: most properties raise vb::Error into the caller (91 element
//   missing, 13 text not a number, 6 number out of range) and change nothing;
//   the others return a fixed value or ignore the failure, as documented per
//   group below. None of them reports through the common error handler.
// - Every access searches the document; nothing is cached, so a read always
//   shows the latest set or parse. A set changes only the tree in memory: the
//   file sees it when the file layer next takes XML_string()/XML_bytes().
// - Has_XML() is true only while the tree came from a successful build or
//   parse; the file layer never writes a header while it is false.
#include <QByteArray>
#include <QString>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <pugixml.hpp>
#include <type_traits>
#include <utility>

// A 16-bit truth value: true is -1 (all bits set), any other value counts as
// false.
struct Truth {
  template <std::integral T>
  constexpr Truth(T v)  // NOLINT(google-explicit-constructor)
      : value(std::is_same_v<T, bool> ? (v ? int16_t(-1) : int16_t(0)) : static_cast<int16_t>(v)) {}
  constexpr bool IsTrue() const { return value == -1; }
  int16_t value;
};

class Cls_XML_header {
 public:
  Cls_XML_header();
  ~Cls_XML_header();
  Cls_XML_header(const Cls_XML_header&) = delete;
  Cls_XML_header& operator=(const Cls_XML_header&) = delete;

  // ---- Record as a whole ----
  bool Has_XML() const { return m_Has_XML; }
  // Section switches, used by the next Create_Header.
  void Golfing(Truth v) { m_Golfing = v.value; }
  void rgb(Truth v) { m_rgb = v.value; }

  // The document as text (serialises it); empty for an empty document.
  QString XML_string();
  // Length of a fresh serialisation.
  int32_t Len_XML();
  // Replaces the tree by the parsed text; Has_XML tells whether it parsed.
  void XML_string(const QString& text);
  // Length of the text serialised last (no new serialisation); raises 6
  // above 32767.
  int16_t XML_len() const;
  // The document as the ISO-8859-1 bytes the file holds, and its parse.
  QByteArray XML_bytes();
  void XML_bytes(const QByteArray& bytes);

  // Builds the default tree for the current switches and program-wide values.
  void Create_Header();
  void DOM_serialize();

  // Tests of the text last given to XML_string (not of the tree).
  bool is_Kavelund() const;
  bool is_Golf() const;
  bool is_Equestrian() const;

  static QString Bool_to_XML_string(Truth v);        // "t" / "f"
  static bool XML_string_to_Bool(const QString& t);  // true for "t" or "Y"

  // Writes the document to the file (the data folder's "xmldump.xml" for an
  // empty name) and names the path in a message. A failed save raises.
  void Dump_XML_to_File(const QString& file_name);

  // The tree, for the file layer and tests to inspect.
  const pugi::xml_document& Document() const { return m_Doc; }

  // ---- File, computer and program (raise unless said) ----
  QString Update_Time() const;
  void Update_Time(const QString& v);
  void Update_Program(const QString& v);
  int16_t Streams_no() const;
  void Streams_no(int16_t v);
  void Insert_Specapp();
  QString SpecApp() const;  // "None" when empty or missing
  void SpecApp(const QString& v);
  QString Comp_Name() const;         // "Unknown computer name" on failure
  QString Comp_CaptureInfo() const;  // "Unknown Capture Info!" on failure
  void Comp_CaptureInfo(const QString& v);
  QString Comp_CPUInfo() const;           // "Not known!" on failure
  QString Comp_CPUbitness() const;        // "Not known!" on failure
  QString Comp_OSbitness() const;         // "Not known!" on failure
  QString Phidget_serial() const;         // "Not known!" on failure
  void Phidget_serial(const QString& v);  // ignores a missing element
  QString prog_id() const;
  QString Timing_Bias() const;  // "0" on failure
  void Timing_Bias(const QString& v);
  QString Exe_Name() const;  // empty on failure
  QString Capture_sample_size() const;
  void Capture_sample_size(const QString& v);
  QString Capture_property() const;  // empty on failure
  void Capture_property(const QString& v);
  QString Actual_sample() const;  // empty on failure
  void Selected_crop(const QString& v);
  QString Capture_source() const;  // empty on failure
  void Capture_source(const QString& v);
  QString Prog_Major() const;
  QString Prog_Minor() const;
  QString Prog_Revision() const;
  QString OS_version() const;  // empty on failure
  QString Creation_date() const;
  void Creation_date(const QString& v);
  QString Computer_Uptime() const;  // empty on failure
  QString Program_Uptime() const;   // empty on failure
  QString Hdr_spare1() const;
  void Hdr_spare1(const QString& v);
  // "0" when empty; the creation date when the element is missing.
  QString Last_Capture_time() const;
  void Last_Capture_time(const QString& v);
  QString Event_name() const;  // the kavelund section's; "Unknown" on failure
  void Event_name(const QString& v);
  QString Player_name() const;  // empty on failure
  void Player_name(const QString& v);
  QString Player_Comment() const;
  void Player_Comment(const QString& v);
  // Frame counts are 32-bit: a long recording passes 32767 frames.
  void Frames_no(int32_t v);
  int32_t G_Frames_no() const;
  int16_t Segments_no() const;
  void Segments_no(int16_t v);
  QString File_comment1() const;
  void File_comment1(const QString& v);
  QString comment(int16_t number) const;  // empty on failure
  void comment(int16_t number, const QString& v);
  QString Subject_name() const;  // empty on failure
  void Subject_name(const QString& v);

  // ---- Capture and compression (raise unless said) ----
  int16_t RGB_X() const;
  void RGB_X(int16_t v);
  int16_t RGB_Y() const;
  void RGB_Y(int16_t v);
  int32_t RGB_Image_size() const;
  void RGB_Image_size(int32_t v);
  int32_t RGB_Compressed_max_Size() const;
  void RGB_Compressed_max_Size(int32_t v);
  int32_t RGB_Compressed_buffer_Size() const;
  void RGB_Compressed_buffer_Size(int32_t v);
  int32_t RGB_Compressed_min_Size() const;
  void RGB_Compressed_min_Size(int32_t v);
  QString RGB_Max_Seen_size() const;
  void RGB_Max_Seen_size(const QString& v);
  QString RGB_Comp_Threshold() const;
  void RGB_Comp_Threshold(const QString& v);
  int16_t JPG_Reduced_Qual_num() const;
  void JPG_Reduced_Qual_num(int16_t v);
  int32_t RGB_Sample_Size() const;
  void L_RGB_Sample_Size(int32_t v);
  QString RGB_fourcc() const;
  void RGB_fourcc(const QString& v);
  QString RGB_fps() const;
  void RGB_fps(const QString& v);
  QString RGB_JPEG_codec() const;  // "unknown" on failure
  void RGB_JPEG_codec(const QString& v);
  QString RGB_JPEG_Quality() const;  // "0000" on failure
  void RGB_JPEG_Quality(const QString& v);
  bool RGB_interlaced() const;  // "True"/"False"
  void RGB_interlaced(Truth v);
  bool RGB_preview_on() const;  // "True"/"False"
  void RGB_preview_on(Truth v);
  bool RGB_Rotated() const;  // "t"/"f"
  void RGB_Rotated(Truth v);

  // ---- Lanes, goal line, heats and results (raise unless said) ----
  int16_t Start_lane() const;
  void Start_lane(int16_t v);
  int32_t Start_local_mill(int16_t heat) const;
  void Start_local_mill(int16_t heat, int32_t v);
  int32_t Start_PC_mill(int16_t heat) const;
  void Start_PC_mill(int16_t heat, int32_t v);
  int32_t Start_HDMI_events(int16_t heat) const;  // 0 on failure
  void Start_HDMI_events(int16_t heat, int32_t v);
  int32_t Heat_Correction_mill(int16_t heat) const;
  void Heat_Correction_mill(int16_t heat, int32_t v);
  bool Lanes_Visible() const;  // true on failure
  void Lanes_Visible(Truth v);
  bool Lanes_flipped() const;
  void Lanes_flipped(Truth v);
  QString Selection_box() const;
  void Selection_box(const QString& v);
  bool Lanes_locked() const;
  void Lanes_locked(Truth v);
  bool Lanes_reversed() const;
  void Lanes_reversed(Truth v);
  int16_t Num_Lanes() const;
  void Num_Lanes(int16_t v);
  void Lane_pos(int16_t lane, int32_t x, int32_t y);
  int32_t Lane_pos_X(int16_t lane) const;
  int32_t Lane_pos_Y(int16_t lane) const;
  // Accepted and ignored: results live in the heat record.
  void Lane_result(int16_t heat, int16_t lane, int32_t time, int32_t click, int32_t field);
  int16_t heats_num() const;
  void heats_num(int16_t v);
  QString Kavelund_Marathon_Class_Name(int16_t number) const;
  void Kavelund_Marathon_Class_Name(int16_t number, const QString& v);
  QString Kavelund_Marathon_Class_Start(int16_t number) const;
  void Kavelund_Marathon_Class_Start(int16_t number, const QString& v);
  QString Heat_ID(int16_t heat) const;
  void Heat_ID(int16_t heat, const QString& v);
  QString Heat_comment(int16_t heat) const;
  void Heat_comment(int16_t heat, const QString& v);
  int32_t Heat_result(int16_t heat, int16_t lane) const;
  void Heat_result(int16_t heat, int16_t lane, int32_t v);
  int32_t Heat_Click_time(int16_t heat, int16_t lane) const;
  void Heat_Click_time(int16_t heat, int16_t lane, int32_t v);
  int32_t Heat_Goal_Field(int16_t heat, int16_t lane) const;
  void Heat_Goal_Field(int16_t heat, int16_t lane, int32_t v);
  bool Show_goalline() const;
  void Show_goalline(Truth v);
  // Stores each output right after reading it; a failure leaves the rest.
  void Get_Goalline(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) const;
  // Refuses (6) a coordinate the reader cannot read back, before writing any.
  void Set_Goalline(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  QString Marathon_mode() const;  // "n" on failure

  // ---- Streams, golf and analysis (raise unless said) ----
  QString Camera_pos(int16_t stream) const;
  void Camera_pos(int16_t stream, const QString& v);
  // side: "t", "b", "l" or "r"; any other side raises 5.
  int16_t Selection_Rectangle(int16_t stream, const QString& side) const;
  void Selection_Rectangle(int16_t stream, const QString& side, int16_t v);
  void Let_Selection_rectangle(int16_t stream, const QString& side, int16_t v);
  bool Stream_Active(int16_t stream) const;  // "t"/"f"
  void Stream_Active(int16_t stream, Truth v);
  bool Stream_rotated(int16_t stream) const;  // "t"/"f"
  void Stream_rotated(int16_t stream, Truth v);
  int16_t Stream_CameraPos(int16_t stream) const;  // the leading number of the text
  void Stream_CameraPos(int16_t stream, int16_t v);
  int16_t Impact_field() const;  // 0 without XML or on failure
  void Impact_field(int16_t v);
  int16_t Top_field() const;  // 0 without XML or on failure
  void Top_field(int16_t v);
  QString Must_Print() const;         // empty on failure; a message without XML
  void Must_Print(const QString& v);  // ignores failures
  bool Has_weight_data() const;
  void Has_weight_data(Truth v);
  int16_t trimmed_Start_Field() const;
  void trimmed_Start_Field(int16_t v);
  int16_t trimmed_End_Field() const;
  void trimmed_End_Field(int16_t v);
  QString Trace_Name(int16_t trace) const;  // empty on failure
  void Trace_Name(int16_t trace, const QString& v);
  QString Trace_Color(int16_t trace) const;           // empty on failure
  void Trace_Color(int16_t trace, const QString& v);  // ignores failures
  bool Trace_Bezier(int16_t trace) const;             // false on failure
  void Trace_Bezier(int16_t trace, Truth v);
  int16_t Trace_Thickness(int16_t trace) const;    // 0 on failure
  void Trace_Thickness(int16_t trace, int16_t v);  // ignores failures
  QString Graded_at() const;
  void Graded_at(const QString& v);
  bool Graded_active() const;
  void Graded_active(Truth v);
  QString Grade_slice() const;  // empty on failure
  void Grade_slice(const QString& v);
  QString Grade_direction() const;  // empty on failure
  void Grade_direction(const QString& v);
  QString Grade_top() const;
  void Grade_top(const QString& v);
  QString Grade_toe() const;
  void Grade_toe(const QString& v);
  QString Grade_club() const;
  void Grade_club(const QString& v);
  QString Grade_comment() const;
  void Grade_comment(const QString& v);
  QString Venue() const;
  void Venue(const QString& v);
  int32_t Selection_start(int16_t stream) const;  // 0 on failure
  void Selection_start(int16_t stream, int32_t v);
  int32_t Selection_end(int16_t stream) const;  // 0 on failure
  void Selection_end(int16_t stream, int32_t v);
  int16_t model_size_factor(int16_t stream) const;
  void model_size_factor(int16_t stream, int16_t v);
  QString Model_FileName(int16_t stream) const;
  void Model_FileName(int16_t stream, const QString& v);
  int16_t model_X_offset(int16_t stream) const;
  void model_X_offset(int16_t stream, int16_t v);
  int16_t model_Y_offset(int16_t stream) const;
  void model_Y_offset(int16_t stream, int16_t v);
  int16_t Offset_fields(int16_t stream) const;
  void Offset_fields(int16_t stream, int16_t v);
  // Writes the fourteen elements in order; a failure keeps the earlier writes.
  void Graph_object(int16_t number, int16_t obj_type, int16_t layer, int32_t color,
                    int16_t linetype, int16_t linewidth, Truth filled, int16_t x1, int16_t y1,
                    int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4, int16_t y4);
  // Reads them in the same order; a failure keeps the results already read.
  void get_Graph_object(int16_t number, int16_t& obj_type, int16_t& layer, int32_t& color,
                        int16_t& linetype, int16_t& linewidth, bool& filled, int16_t& x1,
                        int16_t& y1, int16_t& x2, int16_t& y2, int16_t& x3, int16_t& y3,
                        int16_t& x4, int16_t& y4) const;
  QString anp_filename() const;
  void anp_filename(const QString& v);
  int16_t anp_numlines() const;
  void anp_numlines(int16_t v);
  QString anp_line(int16_t line) const;
  void anp_line(int16_t line, const QString& v);
  QString Camera_ID(int16_t stream) const;  // empty for a stream outside 1..3
  void Camera_ID(int16_t stream, const QString& v);

  // ---- Sister-sport section (raise unless said) ----
  QString Hova_Goal_Finish() const;
  void Hova_Goal_Finish(const QString& v);  // ignores failures
  QString Hova_Goal_Split() const;
  void Hova_Goal_Split(const QString& v);     // ignores failures
  bool Hova_dead_heat(int16_t box) const;     // false on failure
  void Hova_dead_heat(int16_t box, Truth v);  // ignores failures
  void Hova_split_firewire_ID(const QString& v);
  void Hova_goal_firewire_ID(const QString& v);
  void Hova_ph_serial(const QString& v);
  QString Hova_start_DateTime() const;
  void Hova_start_DateTime(const QString& v);
  int32_t Hova_heat_start_Local_mill() const;
  void Hova_heat_start_Local_mill(int32_t v);
  QString Hova_heat_start_PC_mill() const;
  void Hova_heat_start_PC_mill(const QString& v);
  int32_t Hova_start_HDMI_events() const;
  void Hova_start_HDMI_events(int32_t v);
  QString Goal_Compensation() const;  // "0" unless numeric
  void Goal_Compensation(const QString& v);
  QString Split_Compensation() const;  // "0" unless numeric
  void Split_Compensation(const QString& v);
  QString Hova_box_delay() const;         // "0" on failure
  void Hova_box_delay(const QString& v);  // ignores failures
  // split: exactly true selects the split time, anything else the finish.
  int32_t Hova_Heat_time(int16_t box, Truth split) const;
  void Hova_Heat_time(int16_t box, Truth split, int32_t v);
  int32_t Hova_Heat_Click_Time(int16_t box) const;    // 0 on failure
  void Hova_Heat_Click_Time(int16_t box, int32_t v);  // ignores failures
  int16_t Hova_heat_frame(int16_t box) const;
  void Hova_heat_frame(int16_t box, int16_t v);
  int16_t Hova_split_frame(int16_t box) const;
  void Hova_split_frame(int16_t box, int16_t v);
  QString Hova_event() const;
  void Hova_event(const QString& v);
  QString Hova_Heat_ID() const;
  void Hova_Heat_ID(const QString& v);
  QString Hova_Heat_Name() const;
  void Hova_Heat_Name(const QString& v);
  QString Hova_Heat_Length() const;  // empty on failure
  void Hova_Heat_Length(const QString& v);
  QString Hova_Dog_name(int16_t box) const;
  void Hova_Dog_name(int16_t box, const QString& v);

 private:
  // A record id bound into a path as the variable $h, $l or $n.
  using Binding = std::pair<const char*, int16_t>;

  pugi::xml_node Find(const char* path, std::initializer_list<Binding> ids = {}) const;
  pugi::xml_node Find(const QString& path) const;
  QString SerializeTree() const;

  template <typename P>
  QString Text(const P& path, std::initializer_list<Binding> ids = {}) const;
  template <typename P>
  void Let_Text(const P& path, const QString& v, std::initializer_list<Binding> ids = {});
  template <typename P>
  int16_t Int(const P& path, std::initializer_list<Binding> ids = {}) const;
  template <typename P>
  int32_t Long(const P& path, std::initializer_list<Binding> ids = {}) const;
  template <typename P>
  void Let_Number(const P& path, int32_t v, std::initializer_list<Binding> ids = {});
  template <typename P>
  bool TrueText(const P& path, std::initializer_list<Binding> ids = {}) const;
  template <typename P>
  void Let_TrueText(const P& path, Truth v, std::initializer_list<Binding> ids = {});

  // Builders of the default tree.
  void Build_File_Data(pugi::xml_node root);
  void Build_RGB_Data(pugi::xml_node root);
  void Build_Golf(pugi::xml_node root);
  void Build_Kavelund(pugi::xml_node root);
  void Build_Tassevik(pugi::xml_node root);
  void Build_Stream_Header(pugi::xml_node parent, int16_t stream);
  void Create_Grade_Record(pugi::xml_node parent);
  void Build_Graph_Object(pugi::xml_node parent, int16_t number);
  void Build_Heat_Data(pugi::xml_node parent, int16_t heat);
  void Build_Lane_Result(pugi::xml_node parent, int16_t lane);

  pugi::xml_document m_Doc;
  QString m_Serialised;
  QString m_Kept;
  int16_t m_Golfing = 0;
  int16_t m_Kavelund = -1;
  int16_t m_Tassevik = 0;
  int16_t m_rgb = 0;
  bool m_Has_XML = false;
};
