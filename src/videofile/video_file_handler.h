#pragma once
// The video file object: one video file at a time with its header record.
// This file declares the object, its fields and its events; the members are
// defined by job in the files beside it (writing QD3 heat files, header
// properties, ...). Every member runs on the user-interface thread.
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "videofile/binary_file.h"
#include "videofile/frame_buffer.h"
#include "videofile/qd3_format.h"
#include "videoheader/cls_xml_header.h"

class cDIBSection;
class mIntelJPEGLibrary;
namespace kv {
class DeviceContext;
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
  int32_t Capture_HDMI_events() const { return m_Read_HDMI_Events; }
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
  void Close_File_Now();
  void Finish_QD3_Segment();
  void Load_QD3_Header_From_File();
  bool Compress_Frame_From(const kv::RgbFrameBuffer& frames, int32_t n, int16_t quality);
  void Write_Record();
  void Report_Refused_Frame(const QString& what);
  bool Suffix_Is(const char* suffix) const;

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
  int32_t m_Read_HDMI_Events = 0;
  bool m_Is_Deinterlaced = false;
  // Rotation flags of the streams as the open read them.
  std::array<bool, 5> m_Stream_Rotated{};

  // Work pictures.
  std::unique_ptr<cDIBSection> obj_DIB_Rotate_Source;
  std::unique_ptr<cDIBSection> obj_DIB_Rotate_Target;
  std::array<std::unique_ptr<cDIBSection>, 3> obj_DIB_Deint_source;
  std::array<std::unique_ptr<cDIBSection>, 3> obj_DIB_Deint_target;
};
