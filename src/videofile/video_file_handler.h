#pragma once
// The video file object: one video file at a time with its header record.
// This file declares the object, its fields and its events; the members are
// defined by job in the files beside it (writing QD3 heat files, header
// properties, ...). Every member runs on the user-interface thread.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "videofile/avi_container.h"
#include "videofile/binary_file.h"
#include "videofile/dv_decoder.h"
#include "videofile/frame_buffer.h"
#include "videofile/frame_timebase.h"
#include "videofile/older_drawing.h"
#include "videofile/older_formats.h"
#include "videofile/qd3_format.h"
#include "videofile/record_grid.h"
#include "videofile/riff_io.h"
#include "videoheader/cls_xml_header.h"

class cDIBSection;
class clsAVIInfo;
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
  // False when the header could not be built or written (reported, never
  // raised); a file this call or Create_File made is removed then, so the
  // same heat can be created again. The caller stops the creation.
  bool Create_QD3_header();
  // The header Create_QD3_header gives a new heat, built in memory only, for
  // the caller to fill (the setters change it, and those that write the
  // header through leave it in memory until the object opens a file) and to
  // have written where it wants (a new file made on the writer's thread).
  void Build_New_QD3_Header();
  // The whole file header of the document as it stands, stamped as a header
  // write stamps it (Write_XML_Header); raises as Write_QD3_header does for a
  // document it would not write.
  std::vector<uint8_t> New_QD3_File_Header();
  void Write_QD3_header();
  // False when the header did not reach the disk (reported); the document
  // in memory then holds what the file does not.
  bool Write_XML_Header();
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
  // Frames of this heat that failed to be written (a full disk, ...); only
  // the first failure of a segment is reported.
  int32_t Failed_Frames_num() const { return m_Failed_Frames; }
  // Pictures of the open segment that are not in the file: refused, or not
  // written (so far as the failures taken tell).
  int32_t Segment_Not_Recorded() const { return m_Segment_Refused + m_Segment_Failed; }
  // Pictures of the open segment never handed over, as it failed: counted
  // as frames that could not be written.
  void Count_Unwritten(int32_t pictures) {
    m_Failed_Frames += pictures;
    m_Segment_Failed += pictures;
  }
  int16_t Reduced_Quality_Count() const { return m_Reduced_Quality_Count; }
  int16_t Lowest_Quality() const { return m_Lowest_Quality; }
  int32_t Max_Written_Size() const { return m_Max_Written_Size; }
  int32_t JPEG_Size() const { return m_JPEG_Size; }
  int32_t RGB_frames_appended() const { return m_RGB_frames_appended; }
  const QD3SampleRecord& RGB_UDT() const { return m_RGB_UDT; }

  // ---- Recording without waiting on the disk ----
  // Whether the files this object opens from now on queue their writes to
  // the writer thread (a recording): records, header rewrites, syncs and the
  // close then go on in order while the caller does not wait. A failure is
  // also told to `on_failure` on the writer's thread.
  void Queue_Writes(bool on, std::function<void(const kv::Write_Failure&)> on_failure = {});
  bool Write_Failed() const { return m_File.Write_Failed(); }
  // A queued write of the open file failed: reported as a frame that could
  // not be written (once per segment), the segment counts the records that
  // reached the disk, and appending goes on at the file's end. The failure
  // taken; none when there was none.
  std::optional<kv::Write_Failure> Take_Write_Failure();
  // Runs `done` once what the open file queued so far is on the disk, with
  // the failure that holds it then (see kv::BinaryFile::When_Written).
  void When_Written(std::function<void(std::optional<kv::Write_Failure>)> done) {
    m_File.When_Written(std::move(done));
  }

  // ---- A heat left by an abnormal end ----
  // Brings the open heat's header in line with its records: a record cut
  // short at the end is cut off, and the frame count, record size, segment
  // count and measured rate become those of the whole records. What changed
  // (for the event log); empty when the header held already.
  QString Align_Header_With_Records();

  // ---- Closing ----
  void Close_File();
  // Where the open file stands against its name (see kv::BinaryFile::Where).
  kv::BinaryFile::Place File_Place() const { return m_File.Where(); }
  // Closes a file deleted while it was open without writing anything more
  // to it (no header, no data sync): its records are lost with it.
  void Drop_Deleted_File();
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
  // Sets g_Current_File.RGB_Read_Error when the read failed.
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
  // The frames decoded ahead so far, nullptr before any (for benchmarks).
  const kvvf::Decode_Ahead* Decoding_Ahead() const { return m_Ahead.get(); }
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
  // The picture on screen: the field or the frame drawn last, turned back
  // for a turned file, in the coordinates it is shown in. Colour of a pixel
  // (0xFFFFFFFF outside it or before any picture), a pixel changed in
  // memory, and the picture drawn again over the box.
  uint32_t Get_Shown_Pixel(int16_t x, int16_t y) const;
  void Let_Shown_Pixel(int16_t x, int16_t y, uint32_t colour);
  void Draw_Shown_Picture(kv::DeviceContext& box);
  // A frame or field decoded straight into a box of its own size leaves a
  // copy of these columns, so reading them (the goal line a detection searches in
  // every picture) costs no second decode; first > last keeps none.
  void Keep_Shown_Columns(int16_t first, int16_t last);
  const cDIBSection* Frame_Picture() const;
  const cDIBSection* Field_Picture() const;
  const cDIBSection* Rotated_Picture() const;

  // ---- Frame time base and per-frame time stamps ----
  // The open heat's time base; without one, what the header alone gives.
  Frame_Timebase Timebase();
  // Values of the record held (read last); 0 when it had no time stamps.
  int16_t QD3_Capture_Delta() const;
  int32_t QD3_Capture_local() const { return m_RGB_Read_UDT.Capture_Local; }
  int32_t QD3_Capture_mill() const { return m_RGB_Read_UDT.Capture_Mill; }
  int32_t QD3_JPEG_Size() const { return m_RGB_Read_UDT.JPEG_Size; }
  int16_t QD3_Compression_Quality() const;
  // False when the record held is no frame record ("RGBS" missing).
  bool QD3_Has_Time_Stamps() const { return m_Read_Has_Times; }
  // Ms that put the held record's capture stamp on the frame grid of the
  // records around it (Frame_Timebase::Grid_Offsets); none without a record
  // with stamps or a heat read, or when the records around do not read.
  std::optional<double> QD3_Grid_Offset();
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

  // ---- Opening video files of every kind ----
  // Opens a file of any known kind, told by its suffix in any case; false
  // when nothing was opened (missing, too short, unknown or refused, AVI).
  bool Open_File(const QString& file_name, int16_t no_play = 0);
  // Reads frame n (clamped to 1..num_Frames) of stream s of an open DV, SDV,
  // QD1 or QD2 file into the frame store; a failed read ends silently.
  QVariant Read_Frame(int32_t wanted_frameno, int16_t Stream_Number = 1);
  // A plain file name in the file's own folder; never over another file.
  bool rename_file(const QString& New_filename);
  void Open_File_Clean();
  void Close_File_clean();
  void Seek_end() {}
  void Read_File_to_Memory();
  void Preread_File();
  void Show_Single_Stream(int16_t v) { m_Show_Single_Stream = v; }
  void Force_num_Streams(int16_t n) { m_Streams = n; }
  void Force_Reread_Frame() { m_Last_Drawn_Frame = {}; }
  bool NTSC() const { return m_NTSC; }
  int32_t Clip_length() const { return m_Clip_Length; }
  int32_t num_Calculated_frames() const { return m_Calculated_Frames; }
  int32_t num_Fields_Gross() const { return m_Fields_Gross; }
  int16_t Num_Video_streams() const { return m_Streams; }
  bool Has_Model() const { return m_Has_Model; }
  // Milliseconds per frame and per field of the open file.
  int32_t Frame_mill() const { return m_Frame_Mill; }
  int32_t Field_mill() const { return m_Field_Mill; }

  // ---- QD1 and QD2 files ----
  void Get_QDX_header();
  void Get_QD3_header();
  void Read_Stream_Info();
  int16_t stream_from_pos(int16_t pos) const;
  const uint8_t* QDX_header_addr() const { return m_QDX_Header.data(); }
  const uint8_t* XML_Header_addr();
  void XML_Header_string(const QString& xmls);
  QString XML_Header_string();
  void Num_write_streams(int16_t n);
  void Set_Multi_Stream_Size();
  void Write_QDX_header();
  void Add_Header_padding();
  void Write_QDX_header_len();
  void Initiate_QDX_File();
  void Append_DV_frame(const uint8_t* frame_addr);
  void Write_DV_frame(const uint8_t* frame_addr);
  void Write_frame(const uint8_t* frame_addr);
  void Append_DV_frame_asynch(const uint8_t* frame_addr);
  int32_t DV_frames_appended() const { return m_DV_frames_appended; }
  void Convert_TO_QD2();

  // ---- QD4 files ----
  void Open_qd4_file();
  void Read_QD4_header();
  void Write_QD4_Header();
  void Write_QD4_MustPrint(const QString& mp);
  void Clear_QD4_Must_Print();
  void Draw_QD4_Frame(int32_t frame, kv::DeviceContext& box);
  QString QD4_Frame_Comment() const;
  void QD4_Frame_Comment(const QString& v);
  void Rewrite_QD4_Frame_header();
  QString Player_name();
  void Player_name(const QString& v);

  // ---- Text buffer, comments and DV extra data ----
  void Do_Read_DV_extra_data();
  const uint8_t* Extra_Data_Addr() const;
  const uint8_t* Frame_address() const;
  int32_t Frame_in_store() const { return m_Frame_In_Store; }
  int32_t Frame_Length() const { return m_Frame_Length; }
  int32_t DriveType() const { return m_Drive_Type; }
  QString Read_Comment() const;
  void Write_comment(const QString& Comment_string);
  void Rewrite_DV_Extra_data();
  bool Has_Text_Stream() const { return !m_Text_Index.empty(); }
  int16_t Text_Length() const;
  const uint8_t* text_adress() const { return m_Text_Buffer.data(); }
  void Get_Text_buffer(int32_t frame, int32_t& length, const uint8_t*& address);
  void Put_Text_buffer(const uint8_t* buffer_addr, int32_t buffer_length);
  void Fill_PBox(kv::DeviceContext& box);
  void Append_DV_header();
  void Append_XML_header();
  void Golf_header(int16_t v) { m_Golf_Header = v; }
  void Rewrite_AVI_Header();
  void Rewrite_DV_header();
  int32_t Capture_mill_time() const;
  bool Linear_buffer() const;
  int16_t Lap_Count() const;

  // ---- DV time code and recording data ----
  void Get_Current_Trace_data(int32_t Frameno);
  void xWrite_DV_frame();
  int16_t DV_data_hours() const;
  int16_t DV_data_minutes() const;
  QVariant DV_date() const { return {}; }
  // The DV camera data of the frame read last; "" for a frame that is not
  // DV (it carries no time code).
  QString Timecode_string();
  QString Timestamp_string() const;
  int32_t Timestamp_long() const;
  QVariant Timestamp_formatted() const;
  void find_DV_offset(const QString& file_name);
  // Decodes the frame read last; false (and every value cleared) when it
  // is not a DV frame.
  bool Parse_DV_header();

  // ---- AVI and DV containers: chunks and indexes ----
  // DV-based: the suffix (exactly) qd1, qd2 or sdv, or a DV codec of the AVI
  // information.
  bool is_DV();
  // Notes where the known top-level chunks begin and reads the XML chunk;
  // a damaged file ends the walk silently.
  void Parse_Chunks();
  void read_AVI_XML_string();
  // Reads the idx1 chunk into the frame and text indexes, and the OpenDML
  // index when the file has one; false (with a message where idx1 is
  // damaged or holds no frame) when neither lists a frame.
  bool Get_AVI_indexes(const QString& file_name);
  // Follows the super index to the standard indexes (or, without one,
  // searches a standard index from the current position); true when an
  // index was found.
  bool Read_OpenDML_Index();
  void Get_Frame(int32_t Frameno, int32_t& Frame_Length, const uint8_t*& frame_Adress);
  int32_t Index_flag(int32_t Frameno) const;
  int32_t Frame_Index_Count() const;
  // Frames an index read makes reachable (the OpenDML index's when read);
  // the reads set num_Frames to it.
  int32_t Avi_Frame_Count() const;
  void Read_Headers();
  void get_AVI_strh(int32_t& Length, const uint8_t*& strh_addr) const;
  void get_AVI_strf(int32_t& Length, const uint8_t*& strf_addr) const;
  const uint8_t* AVI_Chunk_addr() const;
  const uint8_t* AVIINFO_addr() const;
  // Writes the AVI header record back with the frame duration of fps.
  void Force_Framerate(int32_t fps);
  // "" when the file has no such channel.
  QString Data_Channel_Name(int16_t channel);
  void Write_channel_name(int16_t channel, const QString& ch_in_name);
  int64_t JUNK_pos() const;
  const kv::avi::ChunkPositions& Chunk_Positions() const;
  clsAVIInfo& AVI_Info();

  // ---- Drawing frames of DV and AVI files ----
  // The frame read last is decoded each time it is drawn; one that cannot
  // be read or decoded shows the corrupted-frame picture.
  void Read_ff();
  void Store_OL_Source();
  void Refresh_field(kv::DeviceContext& p_box, bool Rotate);
  void Refresh_frame(int16_t Index, kv::DeviceContext& p_box);
  void Blit_Frame(kv::DeviceContext& hDC, int32_t Width, int32_t Height);
  void Draw_Panned_frame(int32_t Frameno, kv::DeviceContext& pBox, int32_t PanX, int32_t PanY);
  void Draw_Frame(int32_t Frameno, kv::DeviceContext& p_box, bool mirror = false,
                  int16_t Stream_Number = 1, kv::DeviceContext* To_DC = nullptr,
                  bool Rotate = false);
  void Restore_target(int32_t Frameno);
  void Store_frame(int32_t Frameno, const QString& dib);
  void Reset_Overlay(kv::DeviceContext& p_box);
  void Draw_field_3(int32_t FieldNo, kv::DeviceContext& p_box, bool Reversed, int16_t Stream_Number,
                    bool Rotate);
  void Draw_Field(int32_t FieldNo, kv::DeviceContext& p_box, bool Reversed, int16_t Stream_Number);
  // 0 none, 2 lighter, 3 darker, 4 moving parts over the first frame.
  void Overlay(int16_t ol);
  void Blend_faktor(int16_t BF);
  void Tolerances(int16_t Hue_t, int16_t Saturation_t, int16_t Luminance_t);
  void A_Blend(kv::DeviceContext& p_box);

  // ---- Stream synchronisation ----
  int16_t Synch_time(float time);
  QVariant Synch_percentage(int16_t percent);
  int16_t Synch_model(int16_t model_Frame) const;
  void Video_Offset(int16_t Of) { m_Video_Offset = Of; }
  int16_t Video_Offset() const { return m_Video_Offset; }
  int32_t Effective_time() const;
  QString Formatted_Time() const;
  void set_Synchtype(int16_t sType) { m_Synch_Type = sType; }
  int16_t Synch_type() const { return m_Synch_Type; }

  // ---- Benchmarks: one step each ----
  void Bench_Prepare();
  void Benchmark_Decomp_Once();
  void Benchmark_Deint_Once();
  void Benchmark_Rotate_Once();
  void benchmark_getfile();

  // ---- File information text of older files ----
  QString Property_String();
  void Rewrite_Text_Buffer(int16_t frame);

  // ---- Trace drawings in DV frames ----
  // Trace records lie inside the picture data of a DV frame: the members
  // that write them raise an error until writing was allowed here.
  void Allow_Trace_Writes(bool allowed);
  int16_t Trace_X(int16_t channel) const;
  int16_t Trace_Y(int16_t channel) const;
  int32_t Trace_Color(int16_t channel);
  void Trace_Color(int16_t channel, int32_t colour);
  QString Trace_Name(int16_t channel);
  void Trace_Name(int16_t channel, const QString& name);
  void Trace_Bezier(int16_t channel, Truth v);
  bool Trace_Bezier(int16_t channel);
  int16_t Trace_Thickness(int16_t channel);
  void Trace_Thickness(int16_t channel, int16_t width);
  void Update_Trace_Data(int16_t channel, int16_t x, int16_t y);
  void Clear_Trace_Data();
  void Rewrite_DV_frame();
  void Read_Trace_Array();
  void Read_Trace_Data();
  void Trace_Array_Coords(int16_t channel, int32_t field, int16_t& x, int16_t& y) const;
  void Clear_all_Traces();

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
  // The header document as it is written; raises when it is not valid.
  QByteArray Header_Document_To_Write();
  // The same for a QD3 header; raises too when it is empty or does not fit.
  QByteArray QD3_Document_To_Write();
  void Write_New_QD3_header(bool& made_here);
  void Make_New_QD3_Header();
  QString Remove_Unfinished_File();
  const cDIBSection& Crop_Picture() const;
  void Write_Record();
  void Cut_Partial_Record(int64_t start, int32_t size);
  void Report_Refused_Frame(const QString& what);
  // The writer holds as much as it may: told once a segment, as a full disk is.
  void Report_Disk_Behind();
  void Start_Heat_Counts();
  template <typename F>
  bool Frame_Guarded(const QString& location, F&& body);
  // One frame that could not be written: the segment's first is reported,
  // with the pictures the segment lost so far.
  void Report_Failed_Frame(const QString& location, const std::exception_ptr& failure);
  void Log_Segment_Losses(int32_t written);
  bool Suffix_Is(const char* suffix) const;
  void Reset_Reader_State();
  void Open_RGB_File_Now();
  // No record is held for `frame`: its times read as zero.
  void Forget_Read_Record(int32_t frame);
  // The capture deltas of the first `count` records (fewer in a shorter
  // file); a record that does not read is left out.
  std::vector<int32_t> Record_Capture_Deltas(int32_t count);
  // The capture stamp of a record, read from its fixed block; none when it
  // is no record.
  std::optional<int32_t> Record_Stamp(int32_t frame);
  // The frame picture becomes the corrupted-frame picture of a damaged record.
  void Show_Damaged_Frame();
  // A drawing refusal: reported the first time for the open file, then
  // only traced, since it would repeat with every frame.
  void Report_Draw_Mismatch(const QString& text, const QString& procedure);
  // With `box`, the JPEG may be decoded straight into it: the whole frame,
  // or with `parity` 1 or 2 that field of it (see Decode_Into_Frame).
  void Read_Sample(int32_t frame, bool decompress, kv::DeviceContext* box, int32_t parity = 0);
  void Read_RGB_sample_Now(int32_t frame, bool decompress, kv::DeviceContext* box, int32_t parity);
  // Decodes into a box of the JPEG's size (the frame, or that field of it
  // rebuilt to full height), telling nothing; false when it could not.
  bool Decode_Straight(const uint8_t* jpeg, int32_t size, kv::DeviceContext& box, int32_t parity);
  // Decodes into the frame picture: a frame decoded ahead, or straight into
  // `box` when it is of the frame's size (the frame picture then follows
  // when looked at), or into a spare picture while pictures are still to be
  // made from the frame's pixels, or in place. False when the JPEG could not
  // be decoded.
  bool Decode_Into_Frame(int32_t frame, const uint8_t* jpeg, int32_t size,
                         kv::DeviceContext* box = nullptr, int32_t parity = 0);
  // The box a field may be decoded straight into, or nullptr: one that shows
  // it one to one, after a jump (a step to the next field wants the whole
  // frame kept for the field after it).
  kv::DeviceContext* Straight_Field_Box(int32_t field, kv::DeviceContext& box, int32_t shown_width,
                                        int32_t shown_height) const;
  void Draw_Corrupted_Frame();
  bool Rotate_Into_Target(const cDIBSection& from, const char* procedure);
  void Show_Field(int32_t field, kv::DeviceContext& box, int32_t shown_width, int32_t shown_height,
                  const std::function<void()>& refresh);
  void Show_Frame(int32_t frame, kv::DeviceContext& box, int32_t shown_width, int32_t shown_height,
                  const std::function<void()>& refresh);
  // Draws the field (or frame) over the box through one map, turned when
  // the file is; false when the sizes call for Draw_Staged.
  bool Map_Onto_Box(kv::DeviceContext& box, bool field, int32_t shown_width, int32_t shown_height);
  // The field or frame drawn into a picture of the shown size, then stretched.
  void Draw_Staged(kv::DeviceContext& box, bool field, int32_t shown_width, int32_t shown_height);
  // Box pixel (x, y) from source + columns[x] + rows[y]; false when the map
  // reaches outside the source's size bytes.
  bool Draw_Through_Map(const std::vector<int64_t>& columns, const std::vector<int64_t>& rows,
                        const uint8_t* source, size_t size, kv::DeviceContext& box);
  kvvf::Decode_Ahead& Ahead();
  bool Jpeg_Kind() const;
  // Where pixel (x, y) of the picture on screen lies in the picture it is
  // made from: a frame (whole_frame) or a field, not turned; false outside.
  bool Shown_Source(int16_t x, int16_t y, int32_t& sx, int32_t& sy, bool& whole_frame) const;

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
  // The field picture shown last is superseded: nothing is made of it.
  void Forget_Pending_Field();
  // The bytes the frame picture was to be made from, now that it will not
  // be; a field still to be made from them keeps them. Gives a buffer to
  // reuse.
  std::vector<uint8_t> Take_Deferred_Jpeg();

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
  bool m_File_Written = false;      // data written since the file was opened
  bool m_Header_In_Memory = false;  // Build_New_QD3_Header: no file to write to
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
  int64_t m_Segment_Start = 0;  // where the segment's records begin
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
  int32_t m_Failed_Frames = 0;  // per heat
  int32_t m_Segment_Failed = 0;
  bool m_Frame_Error_Reported = false;  // per segment
  bool m_Behind_Reported = false;       // per segment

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
  // Derived when a heat is opened; none before that and after closing.
  Frame_Timebase m_Timebase;
  // Milliseconds per frame and field of the DV kinds, set by their opening.
  int32_t m_Frame_Mill = 0;
  int32_t m_Field_Mill = 0;
  bool m_Timebase_Known = false;
  kvvf::Record_Grid m_Grid;  // the open heat's records on its grid, as far as asked
  QD3SampleRecord m_RGB_Read_UDT;
  std::vector<uint8_t> m_Read_Buffer;
  bool m_Read_Has_Times = false;
  int32_t m_Last_RGB_Frame = 0;  // decoded in the frame picture; 0 = none
  int32_t m_Current_Frame = 0;
  int32_t m_RGB_Checksum = 0;
  const uint8_t* m_RGB_Pixel_Address = nullptr;
  int32_t m_Rounded_Capture_Time = 0;
  // Drawing and time base.
  QStringList m_Draw_Reports;  // drawing refusals reported for the open file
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
  bool m_Field_From_Deferred = false;     // ... of the frame m_Deferred_Jpeg gives
  std::vector<uint8_t> m_Field_Jpeg;      // ... of the frame this JPEG gives
  int32_t m_Field_Parity = 0;
  Turn_From m_Turn_From = Turn_From::kNothing;
  const uint8_t* m_Turn_Frame_Bits = nullptr;  // for kFrame: the frame's pixels
  std::unique_ptr<kvvf::Decode_Ahead> m_Ahead;
  std::unique_ptr<pixel_map::Pixel_Map> m_Map;
  std::unique_ptr<QImage> m_Stage;
  std::unique_ptr<kv::DeviceContext> m_Stage_DC;
  bool m_Drawn_Straight = false;
  // The kept columns of a frame drawn straight (shown_picture.cpp).
  int16_t m_Keep_First = 1;
  int16_t m_Keep_Last = 0;
  int16_t m_Kept_First = 1;
  int16_t m_Kept_Last = 0;
  std::vector<uint8_t> m_Kept_Columns;
  int32_t m_Kept_Parity = 0;  // of the field drawn, 0 for the frame
  bool m_Columns_Kept = false;
  void Keep_Columns_Of(kv::DeviceContext& box, int32_t parity);

  // Work pictures.
  std::unique_ptr<cDIBSection> obj_DIB_Rotate_Source;
  std::unique_ptr<cDIBSection> obj_DIB_Rotate_Target;
  std::array<std::unique_ptr<cDIBSection>, 3> obj_DIB_Deint_source;
  std::array<std::unique_ptr<cDIBSection>, 3> obj_DIB_Deint_target;

  // Older kinds: opening, frame store and streams.
  bool Open_Kind(kv::older::Kind kind);
  void Take_Dv_Geometry(bool lines525);
  void Open_Read_Write_Or_Read_Only();
  void Read_Frame_Now(int32_t n, int16_t s);
  bool Refused_Read_Only();
  void Reset_Older_State();
  int32_t m_Frame_Bytes = 0;
  kv::Dv_Frame_Bytes m_Frame_Store;     // the frame or frame group read last
  std::vector<uint8_t> m_Chunk_Buffer;  // the start of a dv file while it opens
  const uint8_t* m_Frame_Data = nullptr;
  int64_t m_Frame_Pos = 0;  // 1-based
  int32_t m_Frame_In_Store = 0;
  int16_t m_Stream_In_Store = 0;
  int16_t m_Streams = 0;
  int32_t m_Fields_Gross = 0;
  int32_t m_Calculated_Frames = 0;
  int32_t m_Clip_Length = 0;
  bool m_NTSC = false;
  QString m_Video_Codec;
  bool m_In_Memory = false;
  std::vector<uint8_t> m_File_Bytes;
  QString m_Drive;
  int32_t m_Drive_Type = 0;
  bool m_Has_Model = false;
  int16_t m_Show_Single_Stream = 0;
  std::array<int32_t, 3> m_Last_Drawn_Frame{};
  int32_t m_Frame_Length = 0;
  int32_t m_DV_Offset = -1;
  // QD1 and QD2.
  void Read_QDX_Header_Now();
  // False when the file is read-only (refused with a message).
  bool Write_QDX_XML_Header();
  void Finish_QDX_Append();
  int64_t Qdx_Header_Length() const;
  std::array<kv::older::StreamInfo, kv::older::kMaxStreams> m_Stream_Info{};
  kv::older::MultiStream m_Multi{};
  kv::older::QdxHeader m_QDX_Header{};
  int64_t m_XML_Pos = 0;
  int64_t m_Pos_After_XML = 0;
  QByteArray m_XML_Copy;
  int16_t m_Num_Write_Streams = 0;
  int32_t m_Last_DV_Timecode = 0;
  int32_t m_DV_Async_Appended = 0;
  // SDV: the DV header record as read (its used part).
  std::vector<uint8_t> m_DV_Header;
  // QD4.
  bool Qd4_Text_Fits(const QString& text, int32_t room, const char* field);
  QString QD4_Text(int32_t offset, int32_t size) const;
  // Puts a text into a field of the QD4 header and rewrites the header.
  void Set_QD4_Text(const QString& text, int32_t offset, int32_t size, const char* field);
  kv::older::Qd4Header m_QD4_Header{};
  std::vector<uint8_t> m_QD4_Frame_Data;
  kv::older::Qd4FrameHeader m_QD4_Frame_Header{};
  int64_t m_QD4_Frame_Pos = 0;  // 1-based; 0 before a frame was read
  std::unique_ptr<cDIBSection> obj_DIB_QD4;
  // DV extra data, AVI text stream and chunks.
  void Take_Extra_Fields();
  std::array<uint8_t, kv::older::kRiffHeaderSize> Riff_Header_Of_File();
  kv::older::ExtraRecord m_DV_Extra{};
  bool m_Extra_Searched = false;
  bool m_Extra_Found = false;
  int32_t m_Extra_Offset = 0;
  std::vector<kv::older::AviIndexEntry> m_Text_Index;
  std::vector<uint8_t> m_Text_Buffer;
  int64_t m_Text_Pos = 0;
  int32_t m_Text_Chunk_Length = 0;
  int16_t m_Golf_Header = 0;
  std::array<uint8_t, kv::older::kRiffHeaderSize> m_RIFF_Header{};
  // Trace records of the frames, and the one of the frame read last.
  std::vector<kv::older::TraceRecord> m_Trace_Array;
  kv::older::TraceRecord m_Trace_Current{};
  // AVI containers, drawing of the DV-based kinds, synchronisation, traces.
  bool Read_Avi_Frame(int32_t& n);
  bool Read_Idx1(const QString& file_name, QString& problem);
  bool Read_Super_Index();
  int64_t Search_Standard_Index() const;
  void Take_Avi_Frame_Count();
  // Where the index's chunk offsets count from (0-based).
  int64_t Index_Base() const;
  int64_t Xml_Chunk_Room(const kv::avi::Chunk& c) const;
  // False when the file is read-only (refused with a message).
  bool Write_AVI_XML_Text(const QByteArray& text);
  int64_t Channel_Name_Offset(int16_t channel);
  void Reset_Avi_And_Drawing();
  void Reset_Drawing();
  std::span<const uint8_t> Current_DV_Bytes() const;
  void Decode_DV_Into(std::span<const uint8_t> frame, cDIBSection& picture);
  void Show_Corrupted(cDIBSection& picture);
  void DrawDib(kv::DeviceContext& dc, int32_t left, int32_t top, int32_t width, int32_t height,
               int32_t src_left = 0, int32_t src_top = 0, int32_t src_width = 0,
               int32_t src_height = 0);
  void DrawDib_Into(cDIBSection& picture);
  void Size_Overlay_Pictures(int32_t width, int32_t height);
  void Blend_Overlay(const cDIBSection& source, cDIBSection& target);
  void Remember_Field(int32_t field, int16_t stream, int32_t frame, int32_t parity);
  void Draw_Corrupted_Frame(cDIBSection& picture);
  void Refuse_Unallowed_Trace_Write() const;
  std::span<uint8_t> Frame_Trace_Record();
  void Put_Trace_Into_Frame();
  kv::avi::Container m_Avi;
  kv::older::Drawing m_Draw;
  int16_t m_Video_Offset = 0;
  int16_t m_Synch_Type = 0;
  kv::older::TraceRecord m_Trace_Read{};
  bool m_Trace_Writes_Allowed = false;
};
