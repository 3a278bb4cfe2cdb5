#pragma once
// The video file object: one video file at a time with its header record.
// This file declares the object, its fields and its events; the members are
// defined by job in the files beside it (writing QD3 heat files, header
// properties, ...). Every member runs on the user-interface thread.
#include <QObject>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "videofile/binary_file.h"
#include "videofile/frame_buffer.h"
#include "videofile/qd3_format.h"
#include "videoheader/cls_xml_header.h"

class cDIBSection;
class mIntelJPEGLibrary;
class QImage;
namespace kv {
class DeviceContext;
}
namespace kvvf {
class Decode_Ahead;
}
namespace pixel_map {
class Pixel_Map;
}

// The QD3 record read just now failed with an error (reported); callers test
// it right after Read_RGB_sample. Cleared at the start of every read.
inline bool g_RGB_Read_Error = false;

class cls_VideoFile_handler : public QObject {
  Q_OBJECT

 public:
  explicit cls_VideoFile_handler(QObject* parent = nullptr);
  ~cls_VideoFile_handler() override;
  cls_VideoFile_handler(const cls_VideoFile_handler&) = delete;
  cls_VideoFile_handler& operator=(const cls_VideoFile_handler&) = delete;

  static constexpr int32_t kJpegBufferSize = 1000000;
  // Far above any JPEG of a capture picture; guards against a wild size.
  static constexpr int32_t kMaxRecordRoom = 16000000;

  // ---- Identity and segment statistics ----
  void Index(int16_t index) { M_index = index; }
  void ID_string(const QString& id) { M_ID = id; }
  void JPG_Sizes(int32_t smallest, int32_t largest);
  int32_t Largest_JPG() const;
  void Largest_JPG(int32_t size);
  int32_t Smallest_JPG() const;
  void Add_Segment_num() { ++m_Current_Segments; }
  int16_t Current_Segments_num() const { return m_Current_Segments; }
  int16_t Segments_Num() const;
  // Raises 6 when the header's counter would pass 32767.
  void Add_Reduced_Quality_num(int16_t n);
  QString DIB_sizes() const;
  // The device context the next open makes its compatible pictures from.
  void Set_Screen_HDC(kv::DeviceContext* dc) { m_Screen_HDC = dc; }
  bool File_open() const { return m_File_Num > 0; }

  // ---- Creating QD3 files and writing their header ----
  bool Create_File();
  void Create_QD3_header();
  void Write_QD3_header();
  void Write_XML_Header();
  void Initiate_QD3_File();
  int16_t File_num() const { return m_File_Num; }
  bool File_Initiated() const { return m_File_Initiated; }
  QString Get_DOM_string();
  void ReCreate_XML_header();
  int16_t RGB_Topdelim_Y() const { return m_Read_Topdelim_Y; }
  void RGB_Topdelim_Y(int16_t y) { m_Topdelim_Y = y; }

  // ---- Capture settings of a new file ----
  int32_t Cropped_X() const { return m_Cropped_X; }
  void Cropped_X(int32_t x) { m_Cropped_X = x; }
  int32_t Cropped_Y() const { return m_Cropped_Y; }
  // Also makes the picture that buffered frames are encoded from.
  void Cropped_Y(int32_t y);
  void RGB_interlaced(bool v) { m_RGB_interlaced = v; }
  void Initial_Quality(int16_t q) { m_Initial_Quality = q; }
  int16_t Initial_Quality() const { return m_Initial_Quality; }

  // ---- Appending frames and the JPEG size limit ----
  void Set_JPG_Maxsize(int32_t jz);
  int32_t RGB_Compressed_buffer_Size() const;
  QString RGB_Comp_Threshold() const;
  void RGB_Comp_Threshold(const QString& v);
  QString RGB_Max_Seen_size() const;
  void RGB_Max_Seen_size(const QString& v);
  int32_t RGB_Image_size() const;
  void Position_at_End();
  // Opens the file when closed (taking the header document it holds) and
  // moves to its end.
  void Open_qd3_for_Append();
  // False when the frame was not written (refused or failed; reported).
  bool Append_Compressed_RGB_Frame(int32_t local, int32_t mill, int32_t delta, int16_t quality,
                                   int32_t size, const uint8_t* address, int32_t events);
  int32_t Calculate_Compressed_Size(const kv::RgbFrameBuffer& frames);
  // False when the frame was not written (does not fit even at the lowest
  // quality, or failed; counted or reported).
  bool Append_RGB_Frame(int32_t n);
  void Compress_Frame(int32_t n, int16_t quality);
  void Append_RGB_sample();
  void Initialize_RGB_sample(int32_t size);
  void Setup_RGB_sample(int32_t local, int32_t mill, const uint8_t* address, int32_t size,
                        int16_t quality, int16_t width, int16_t height, int32_t events);
  void Clear_before_compressing_RGB_collection();
  int32_t Rounded_Compressed_Size() const { return m_Rounded_Compressed_Size; }
  // Frames refused because their JPEG did not fit the record (per object).
  int32_t Refused_Frames_num() const { return m_Refused_Frames; }
  int16_t Reduced_Quality_Count() const { return m_Reduced_Quality_Count; }
  int16_t Lowest_Quality() const { return m_Lowest_Quality; }
  int32_t Max_Written_Size() const { return m_Max_Written_Size; }
  int32_t JPEG_Size() const { return m_JPEG_Size; }
  int32_t RGB_frames_appended() const { return m_RGB_frames_appended; }
  const QD3SampleRecord& RGB_UDT() const { return m_RGB_UDT; }

  // ---- Closing ----
  void Close_File();
  void Read_to_Memory(bool v) { m_Read_to_Memory = v; }

  // ---- Header properties: lanes, goal line, heats and start times ----
  bool Show_goalline();
  void Show_goalline(Truth v);
  bool Lanes_flipped();
  void Lanes_flipped(Truth v);
  bool Lanes_reversed();
  void Lanes_reversed(Truth v);
  bool Lanes_Visible();
  void Lanes_Visible(Truth v);
  void Get_Goalline(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2);
  void Set_Goal_Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Num_Lanes(int16_t n);
  bool Start_Lane_Zero();
  void Start_Lane_Zero(Truth v);
  int16_t Start_lane();
  int16_t Lane_count();
  void Lane_count(int16_t n);
  void File_Lane_Pos(int16_t lane, int32_t x, int32_t y);
  int16_t LaneX(int16_t lane);
  int16_t LaneY(int16_t lane);
  void Fix_Goal_Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  QString Event_name();
  void Event_name(const QString& name);
  QString Kavelund_Marathon_Class_Name(int16_t number);
  void Kavelund_Marathon_Class_Name(int16_t number, const QString& v);
  QString Kavelund_Marathon_Class_Start(int16_t number);
  void Kavelund_Marathon_Class_Start(int16_t number, const QString& v);
  void Heat_ID(int16_t heat, const QString& id);
  void Update_Heat_ID(int16_t heat, const QString& id);
  QString Heat_ID(int16_t heat);
  QString Heat_comment(int16_t heat);
  void Heat_comment(int16_t heat, const QString& v);
  void Heat_result(int16_t heat, int16_t lane, int32_t time);
  int32_t Heat_result(int16_t heat, int16_t lane);
  void Heat_Clicktime(int16_t heat, int16_t lane, int32_t click);
  int32_t Heat_Clicktime(int16_t heat, int16_t lane);
  void Heat_Goalfield(int16_t heat, int16_t lane, int32_t field);
  int32_t Heat_Goalfield(int16_t heat, int16_t lane);
  void Heat_time(int16_t heat, int16_t lane, int32_t time);
  int32_t Heat_time(int16_t heat, int16_t lane);
  void Heat_Start_Correction(int16_t heat, int32_t time);
  int32_t Heat_Start_Correction(int16_t heat);
  void Clear_Heats();
  void Start_local_mill(int16_t heat, int32_t mill);
  void Start_PC_mill(int16_t heat, int32_t mill);
  void Start_HDMI_events(int16_t heat, int32_t events);
  int32_t Start_HDMI_events(int16_t heat);
  // The capture event counter of the sample read last (0 before any read).
  int32_t Capture_HDMI_events() const { return m_RGB_Read_UDT.HDMI_Events; }
  void Set_Multi_Start(int16_t heat);
  void Clear_Multi_Start(int16_t heat);
  int32_t Hova_heat_start_local();
  void Hova_heat_start_local(int32_t v);
  QString Hova_start_DateTime();
  void Hova_start_DateTime(const QString& v);
  int32_t Start_local_Mill_Time(int16_t heat);
  int32_t Start_PC_Mill_time(int16_t heat);
  int32_t Hova_start_HDMI_events();
  void Hova_start_HDMI_events(int32_t v);

  // ---- Header properties: frames, capture and computer information ----
  bool Is_Deinterlaced() const { return m_Is_Deinterlaced; }
  int32_t num_Frames() const { return m_num_Frames; }
  int32_t QD3_Num_Frames();
  void Running_Fps(int16_t fps);
  bool Has_XML();
  QString Current_File_Suffix() const { return m_file_suffix; }
  void Player_index(int16_t index) { M_index = index; }
  int16_t p_index() const { return M_index; }
  void Owner(const QString& owner) { m_Owner = owner; }
  QString File_name() const { return m_File_Name; }
  void File_name(const QString& path);
  int64_t File_size() const;
  bool Has_XML_header();
  bool Read_only() const { return m_Read_only; }
  void Read_only(bool v) { m_Read_only = v; }
  QString Creation_date();
  void Creation_date(const QString& v);
  QString Last_Capture_time();
  void Last_Capture_time(const QString& v);
  QString Computer_name();
  QString Computer_CPUInfo();
  QString OS_version();
  QString OS_bitness();
  QString CPU_bitness();
  QString Capture_Info();
  void Capture_Info(const QString& v);
  QString Phidget_serial();
  QString Program_ID();
  QString Program_Major();
  QString Program_Minor();
  QString Program_Revision();
  void Capture_source(const QString& v);
  QString Capture_source();
  void Capture_property(const QString& v);
  QString Capture_property();
  void Selected_crop(const QString& v);
  void Capture_sample_size(const QString& v);
  QString Capture_sample_size();
  QString Actual_sample();
  void Stream_Offset(int16_t stream, int16_t offset);
  int16_t Stream_Offset(int16_t stream);
  bool rotated();
  void rotated(int32_t rot);
  void RGB_Rotated(Truth v) { m_RGB_Rotated = v.IsTrue(); }
  bool RGB_Rotated();
  void Stream_rotated(int16_t stream, Truth v);
  bool Stream_rotated(int16_t stream);
  int16_t Active_Streams();
  int16_t Camera_pos(int16_t stream);
  void Camera_pos(int16_t stream, int16_t pos);

  // ---- Opening and reading QD3 files ----
  // Opens File_name for viewing (read-only files too); File_open() tells the
  // outcome, failures are reported and leave no state of an earlier file.
  void Open_RGB_File();
  void Read_QD3_Headers();
  // Reads record `frame` (0 reads 1) and, when asked, decodes its picture.
  // Sets g_RGB_Read_Error when the read failed.
  void Read_RGB_sample(int32_t frame, bool decompress);
  void Read_All_RGB_Frames();
  // 1-based file position of record `frame`.
  int64_t RGB_video_adress(int32_t frame) const;
  void Read_Top_Delimiter();
  // Measures the sample size and record count on the file itself and puts
  // the measured values in use where they differ from the header's.
  void Find_RGB_Sample_Size();
  void Analyze_Sample_Length(const QString& file_name);
  int32_t RGB_Checksum() const { return m_RGB_Checksum; }
  int16_t Width() const { return m_Width; }
  int16_t Height() const { return m_Height; }
  // 32-bit: an interlaced heat passes 32767 fields.
  int32_t Num_fields() const { return m_Num_fields; }
  int32_t QD3_Num_fields() const { return m_Num_RGB_Frames; }
  int32_t Num_Header_RGB_frames() const { return m_Header_RGB_Frames; }
  int32_t Num_Calculated_RGB_frames() const { return m_Calculated_RGB_Frames; }
  int32_t Read_RGB_Sample_size() const { return m_RGB_Sample_Size; }
  int32_t Header_RGB_Sample_size() const { return m_Header_RGB_Sample_Size; }
  int32_t Actual_RGB_Sample_size() const { return m_Actual_RGB_Sample_Size; }
  bool RGB_samplesize_error() const { return m_RGB_samplesize_error; }
  bool RGB_Numsamples_error() const { return m_RGB_Numsamples_error; }
  int16_t RGB_read_JPG_quality() const { return m_RGB_JPEG_Quality; }
  const QD3SampleRecord& RGB_Read_UDT() const { return m_RGB_Read_UDT; }
  // Number of the frame whose record was read last.
  int32_t Current_Frame() const { return m_Current_Frame; }

  // ---- Drawing QD3 frames and fields ----
  // The box is stretched over whole; `refresh` shows what was drawn.
  void Draw_RGB_Field(int32_t field, kv::DeviceContext& box,
                      const std::function<void()>& refresh = {});
  void Draw_Current_Field(kv::DeviceContext& box);
  void Draw_RGB_frame(int32_t frame, kv::DeviceContext& box,
                      const std::function<void()>& refresh = {});
  void Draw_Current_RGB_frame(kv::DeviceContext& box, const std::function<void()>& refresh = {});
  // As the two above into a picture of shown_width x shown_height, that
  // picture then stretched nearest-pixel over the whole box; one pass from
  // the decoded frame to the box where the sizes allow.
  void Draw_RGB_Field_Stretched(int32_t field, kv::DeviceContext& box, int32_t shown_width,
                                int32_t shown_height);
  void Draw_RGB_frame_Stretched(int32_t frame, kv::DeviceContext& box, int32_t shown_width,
                                int32_t shown_height);
  // The frames the display will likely want next, nearest first: decoded
  // ahead on a second thread where the program may use a second core.
  void Decode_Next(const std::vector<int32_t>& frames);
  // How many decodes done ahead were taken (for tests and benchmarks).
  int32_t Frames_Decoded_Ahead() const;
  kv::DeviceContext* DEint_HDC() const;
  kv::DeviceContext* NonInt_HDC() const;
  kv::DeviceContext* Rotated_HDC() const;
  // Colour (red + 256 green + 65536 blue) of a pixel of the turned picture
  // for a turned file, else of the field picture; 0xFFFFFFFF outside.
  uint32_t Get_Field_Pixel(int16_t x, int16_t y) const;
  void Let_Field_Pixel(int16_t x, int16_t y, uint32_t colour);
  void Set_Field_Pixel(int32_t x, int32_t y, int32_t colour);
  // The open file's header value (the setter above is for new files).
  bool RGB_interlaced();
  void Set_RGB_interlaced(Truth v);
  const cDIBSection* Frame_Picture() const;
  const cDIBSection* Field_Picture() const;
  const cDIBSection* Rotated_Picture() const;

  // ---- Frame time base and per-frame time stamps ----
  // Values of the record held (read last); 0 when it had no time stamps.
  int16_t QD3_Capture_Delta() const;
  int32_t QD3_Capture_local() const { return m_RGB_Read_UDT.Capture_Local; }
  int32_t QD3_Capture_mill() const { return m_RGB_Read_UDT.Capture_Mill; }
  int32_t QD3_JPEG_Size() const { return m_RGB_Read_UDT.JPEG_Size; }
  int16_t QD3_Compression_Quality() const;
  // False when the record held is no frame record ("RGBS" missing).
  bool QD3_Has_Time_Stamps() const { return m_Read_Has_Times; }
  int16_t QD3_Displayed_Field() const { return static_cast<int16_t>(m_Field_To_Show); }
  int32_t QD3_Displayed_Frame() const { return m_Displayed_Frame; }
  int32_t Rounded_Capture_Time() const { return m_Rounded_Capture_Time; }
  void Measured_fps(int16_t fps);
  int16_t Measured_fps();
  void RGB_fourcc(const QString& v);
  void RGB_JPEG_codec(const QString& v);
  int16_t mill_per_Frame();
  int16_t impact_pos() const { return 0; }
  int16_t Frame_Rate() const { return m_Frame_Rate; }
  int16_t Seconds();
  int32_t Frame_time() const { return m_Frame_time; }
  int32_t Field_To_Show() const { return m_Field_To_Show; }
  int16_t eff_frameno() const { return m_eff_frameno; }
  int32_t xCurrent() const { return m_Current_Field; }
  int32_t Current_net() const { return m_Current_Field - m_First_Frame + 1; }
  float Player_Time() const { return m_Player_Time - m_Base_Time; }
  float Player_Effective_Time() const { return m_Player_Effective_Time - m_Base_Time; }
  void Set_Base_time(Truth v) { m_Base_Time = v.IsTrue() ? m_Player_Time : 0.0f; }
  void Golfing(Truth v);
  bool has_Base_Time();

  // ---- QD3 file statistics text and file dates ----
  // Invalid (empty) when no file name is set.
  QVariant QD3_Properties();
  QString DateLastModified() const;
  QString DateCreated() const;
  // -999 for a missing file, true when it cannot be opened for reading.
  int16_t IsFileInUse(const QString& path);

  // ---- Header properties of other sports, selections and trims ----
  // Members with their own trap report and give their default.
  int32_t Hova_start_PC_mill();
  void Hova_start_PC_mill(int32_t v);
  QString Hova_box_delay();
  void Hova_box_delay(const QString& v);
  QString Hova_Goal_compensation();
  void Hova_Goal_compensation(const QString& v);
  QString Hova_Split_compensation();
  void Hova_Split_compensation(const QString& v);
  bool Hova_dead_heat(int16_t box);
  void Hova_dead_heat(int16_t box, Truth v);
  int32_t Hova_Heat_Click_Time(int16_t box);
  void Hova_Heat_Click_Time(int16_t box, int32_t v);
  int32_t Hova_Heat_time(int16_t box, Truth split);
  void Hova_Heat_time(int16_t box, Truth split, int32_t v);
  int16_t Hova_heat_frame(int16_t box);
  void Hova_heat_frame(int16_t box, int16_t v);
  int16_t Hova_split_frame(int16_t box);
  void Hova_split_frame(int16_t box, int16_t v);
  QString Hova_Dog_name(int16_t box);
  void Hova_Dog_name(int16_t box, const QString& v);
  QString Hova_event();
  void Hova_event(const QString& v);
  QString Hova_Heat_ID();
  void Hova_Heat_ID(const QString& v);
  QString Hova_Heat_Name();
  void Hova_Heat_Name(const QString& v);
  QString Hova_Heat_Length();
  void Hova_Heat_Length(const QString& v);
  void Hova_split_firewire_ID(const QString& v);
  void Hova_goal_firewire_ID(const QString& v);
  QString Hova_Goal_Finish();
  void Hova_Goal_Finish(const QString& v);
  QString Hova_Goal_Split();
  void Hova_Goal_Split(const QString& v);
  int16_t Hova_Camera() const { return m_DV_Camera; }
  QString Selection_box();
  void Selection_box(const QString& v);
  void Phidget_serial(const QString& v);
  void Start_PC_Mill_time(int16_t heat, int32_t v);
  QString Hdr_spare1();
  void Hdr_spare1(const QString& v);
  bool Lanes_locked();
  // Rewrites the header.
  void Lanes_locked(Truth v);
  int32_t RGB_TimeStamp();
  int32_t RGB_startmill();
  void RGB_Sample_Size(int32_t v);
  int32_t Multi_TimeStamp(int16_t heat);
  int32_t Old_HeatStart() const { return m_DV_Old_Heat_Start; }
  void flip(int16_t v) { m_Flip = v; }
  int16_t flip() const { return static_cast<int16_t>(m_Flip); }
  void Set_This_Impact_Frame();
  void Set_Specific_Impact_Field(int16_t field);
  void Set_Specific_Top_Frame(int16_t field);
  bool Has_DV_Header();
  bool is_Kavelund();
  QString Marathon_mode();
  QVariant Impact_field();
  QVariant Top_field();
  QString Must_Print();
  void Must_Print(const QString& v);
  QString QD4_Must_Print();
  int16_t Club_Speed() const { return 0; }
  int16_t Trimmed_start();
  void Trimmed_start(int16_t v);
  int16_t Trimmed_end();
  void Trimmed_end(int16_t v);
  void Set_Start_frame();
  void Set_End_frame();
  void Set_Frames_no(int32_t n);
  void Clear_Start_Frame();
  void Clear_End_Frame();
  void Calculate_Number_of_Fields();
  void Set_Selrect_stream1(int16_t bottom, int16_t left, int16_t right, int16_t top);
  QString Graded_at();
  void Graded_at(const QString& v);
  bool Graded_active();
  void Graded_active(Truth v);
  QString Grade_slice();
  void Grade_slice(const QString& v);
  QString Grade_direction();
  void Grade_direction(const QString& v);
  QString Grade_top();
  void Grade_top(const QString& v);
  QString Grade_toe();
  void Grade_toe(const QString& v);
  QString Grade_club();
  void Grade_club(const QString& v);
  QString Grade_comment();
  void Grade_comment(const QString& v);
  QString File_comment1();
  void File_comment1(const QString& v);
  QString Venue();
  void Venue(const QString& v);
  void Dump_XML_Header(const QString& file_name);
  void Dump_XML_String(const QString& text);
  void Save_Graph_object(int16_t number, int16_t obj_type, int16_t layer, int32_t color,
                         int16_t linetype, int16_t linewidth, Truth filled, int16_t x1, int16_t y1,
                         int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4, int16_t y4);
  void Load_Graph_object(int16_t number, int16_t& obj_type, int16_t& layer, int32_t& color,
                         int16_t& linetype, int16_t& linewidth, bool& filled, int16_t& x1,
                         int16_t& y1, int16_t& x2, int16_t& y2, int16_t& x3, int16_t& y3,
                         int16_t& x4, int16_t& y4);
  QString comment(int16_t n);
  void comment(int16_t n, const QString& v);
  QString Subject_name();
  void Subject_name(const QString& v);
  QString anp_line(int16_t n);
  void anp_line(int16_t n, const QString& v);
  int16_t anp_file_lines();
  void anp_file_lines(int16_t v);
  QString anp_filename();
  void anp_filename(const QString& v);
  QString SpecApp();
  void SpecApp(const QString& v);
  QString Camera_ID(int16_t stream);
  void Camera_ID(int16_t stream, const QString& v);

  // The header record of the file; made on first use.
  Cls_XML_header& XML_Header();

 signals:
  void Appendpct();
  void MismatchSize();
  void AppendFinished();
  void Prereadpct(int16_t& percent);
  void StartPreread();
  void EndPreread();

 private:
  void Open_For_Update();
  // Gives the file just opened its number; closes it again when none is free.
  void Number_Open_File();
  void Close_File_Now();
  void Finish_QD3_Segment();
  void Load_QD3_Header_From_File();
  bool Compress_Frame_From(const kv::RgbFrameBuffer& frames, int32_t n, int16_t quality);
  const cDIBSection& Crop_Picture() const;
  void Write_Record();
  void Report_Refused_Frame(const QString& what);
  bool Suffix_Is(const char* suffix) const;
  void Reset_Reader_State();
  void Open_RGB_File_Now();
  void Read_Sample(int32_t frame, bool decompress, kv::DeviceContext* box);
  // With `box`, the JPEG may be decoded straight into it (see Decode_Into_Frame).
  void Read_RGB_sample_Now(int32_t frame, bool decompress, kv::DeviceContext* box);
  // Decodes into a box of the JPEG's size, telling nothing; false when it
  // could not.
  bool Decode_Straight(const uint8_t* jpeg, int32_t size, kv::DeviceContext& box);
  // Decodes into the frame picture: a frame decoded ahead, or straight into
  // `box` when it is of the frame's size (the frame picture then follows
  // when looked at), or into a spare picture while pictures are still to be
  // made from the frame's pixels, or in place. False when the JPEG could not
  // be decoded.
  bool Decode_Into_Frame(int32_t frame, const uint8_t* jpeg, int32_t size,
                         kv::DeviceContext* box = nullptr);
  void Draw_Corrupted_Frame();
  bool Rotate_Into_Target(const cDIBSection& from, const char* message);
  void Show_Field(int32_t field, kv::DeviceContext& box, int32_t shown_width, int32_t shown_height,
                  const std::function<void()>& refresh);
  void Show_Frame(int32_t frame, kv::DeviceContext& box, int32_t shown_width, int32_t shown_height,
                  const std::function<void()>& refresh);
  // Draws the field (or frame) over the box through one map, turned when
  // the file is; false when the sizes call for the classic drawing.
  bool Map_Onto_Box(kv::DeviceContext& box, bool field, int32_t shown_width, int32_t shown_height);
  // The classic drawing into a picture of the shown size, then stretched.
  void Draw_Staged(kv::DeviceContext& box, bool field, int32_t shown_width, int32_t shown_height);
  // Box pixel (x, y) from source + columns[x] + rows[y]; false when the map
  // reaches outside the source's size bytes.
  bool Draw_Through_Map(const std::vector<int64_t>& columns, const std::vector<int64_t>& rows,
                        const uint8_t* source, size_t size, kv::DeviceContext& box);
  kvvf::Decode_Ahead& Ahead();
  bool Jpeg_Kind() const;

  // ---- Pictures made when looked at (qd3_pictures.cpp) ----
  // The display draws straight from the decoded frame; the field picture
  // and the turned picture are made from it only when something looks at
  // them, and a frame decoded straight into a box reaches the frame picture
  // the same way. Before the frame's pixels change, what is still to be
  // made from them is made.
  void Make_Frame_Picture();
  void Make_Field_Picture();
  void Make_Turned_Picture();
  void Before_Frame_Change();
  void Before_Field_Change();
  // The frame picture's pixels are still the source of another picture.
  bool Frame_Is_Kept() const;
  void Keep_Pixels();
  void Forget_Pending_Pictures();

  // Identity and open file.
  int16_t M_index = 0;
  QString M_ID;
  QString m_Owner;
  int16_t m_File_Num = 0;
  kv::BinaryFile m_File;
  QString m_File_Name;
  QString m_file_suffix;
  bool m_Read_only = false;
  int64_t m_File_Length = 0;
  bool m_File_Initiated = false;
  bool m_Read_to_Memory = false;
  bool m_File_Written = false;  // data written since the file was opened
  std::unique_ptr<Cls_XML_header> m_XML_Header;
  kv::DeviceContext* m_Screen_HDC = nullptr;

  // QD3 writing.
  QD3SampleRecord m_RGB_UDT;
  int32_t m_Cropped_X = 0;
  int32_t m_Cropped_Y = 0;
  bool m_RGB_interlaced = false;
  bool m_RGB_Rotated = false;
  int16_t m_Topdelim_Y = 0;
  int16_t m_Read_Topdelim_Y = 0;
  QString m_JPEG_Codec;
  bool m_Compression = false;
  int16_t m_Initial_Quality = 0;
  int32_t m_Rounded_Compressed_Size = 0;
  std::vector<uint8_t> m_JPEG_Buffer;
  int32_t m_JPEG_Size = 0;
  const uint8_t* m_JPEG_Address = nullptr;
  std::unique_ptr<cDIBSection> m_Compress_DIB;
  std::unique_ptr<mIntelJPEGLibrary> m_JPEG;
  int32_t m_RGB_frames_appended = 0;
  int64_t m_RGB_Sample_Length = 0;
  int64_t m_Pos_Record1 = 0;
  int64_t m_Pos_Record2 = 0;
  int64_t m_Len_Before_First = 0;
  int64_t m_Len_After_First = 0;
  int16_t m_Current_Segments = 0;
  // Starts above any JPEG the record can hold, so the first size counts.
  int32_t m_Smallest_JPG = 999999;
  int32_t m_Largest_JPG = 0;
  int16_t m_Reduced_Quality_Count = 0;
  int16_t m_Lowest_Quality = 999;
  int32_t m_Max_Written_Size = 0;
  int32_t m_DV_frames_appended = 0;
  int32_t m_Refused_Frames = 0;
  int32_t m_Segment_Refused = 0;
  bool m_No_File_Message_Shown = false;

  // Values the readers set (opening and reading files).
  int32_t m_num_Frames = 0;
  bool m_Is_Deinterlaced = false;
  // Rotation flags of the streams as the open read them.
  std::array<bool, 5> m_Stream_Rotated{};

  // QD3 reading. Frame numbers and counts are 32-bit in memory.
  int64_t mfrva = 0;  // 1-based position of record 1
  int32_t m_RGB_Sample_Size = 0;
  int32_t m_Header_RGB_Sample_Size = 0;
  int32_t m_Actual_RGB_Sample_Size = 0;
  int32_t m_Num_RGB_Frames = 0;
  int32_t m_Header_RGB_Frames = 0;
  int32_t m_Calculated_RGB_Frames = 0;
  bool m_RGB_samplesize_error = false;
  bool m_RGB_Numsamples_error = false;
  int16_t m_RGB_X = 0;
  int16_t m_RGB_Y = 0;
  int16_t m_Width = 0;
  int16_t m_Height = 0;
  QString m_RGB_fourcc;
  int16_t m_RGB_JPEG_Quality = 0;
  bool m_Display_Rotated = false;
  int32_t m_Num_fields = 0;
  int32_t m_Frame_Mill = 0;
  int32_t m_Field_Mill = 0;
  QD3SampleRecord m_RGB_Read_UDT;
  std::vector<uint8_t> m_Read_Buffer;
  bool m_Read_Has_Times = false;
  int32_t m_Last_RGB_Frame = 0;  // decoded in the frame picture; 0 = none
  int32_t m_Current_Frame = 0;
  int32_t m_RGB_Checksum = 0;
  const uint8_t* m_RGB_Pixel_Address = nullptr;
  int32_t m_Rounded_Capture_Time = 0;
  // Drawing and time base.
  int32_t m_Displayed_Frame = 0;
  int32_t m_Current_Field = 0;
  int32_t m_Field_To_Show = 0;  // 1, 2, or 99 for a whole frame
  int32_t m_First_Frame = 0;
  float m_Player_Effective_Time = 0;
  float m_Player_Time = 0;
  float m_Base_Time = 0;
  int16_t m_Frame_Rate = 0;
  int16_t m_eff_frameno = 0;
  int32_t m_Frame_time = 0;
  // DV extra data of the older kinds' frame read last (their reader fills it).
  int32_t m_DV_Old_Heat_Start = 0;
  int16_t m_DV_Goal_Compensation = 0;
  int16_t m_DV_Camera = 0;
  int32_t m_Flip = 0;

  // Pictures still to be made (qd3_pictures.cpp).
  enum class Turn_From : uint8_t { kNothing, kField, kFrame };
  std::vector<uint8_t> m_Deferred_Jpeg;   // the frame picture is this JPEG's decode
  const uint8_t* m_Field_From = nullptr;  // the field picture is a field of these pixels
  int32_t m_Field_Parity = 0;
  Turn_From m_Turn_From = Turn_From::kNothing;
  const uint8_t* m_Turn_Frame_Bits = nullptr;  // for kFrame: the frame's pixels
  std::unique_ptr<kvvf::Decode_Ahead> m_Ahead;
  std::unique_ptr<pixel_map::Pixel_Map> m_Map;
  std::unique_ptr<QImage> m_Stage;
  std::unique_ptr<kv::DeviceContext> m_Stage_DC;
  bool m_Drawn_Straight = false;

  // Work pictures.
  std::unique_ptr<cDIBSection> obj_DIB_Rotate_Source;
  std::unique_ptr<cDIBSection> obj_DIB_Rotate_Target;
  std::array<std::unique_ptr<cDIBSection>, 3> obj_DIB_Deint_source;
  std::array<std::unique_ptr<cDIBSection>, 3> obj_DIB_Deint_target;
};
