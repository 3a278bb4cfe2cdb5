// The video file object's side of the DV decoder: finding the start of a raw
// DV file, decoding the frame read last, and the time-code, recording-date
// and time-stamp texts of the frame read last.
#include <algorithm>

#include "core/globals.h"
#include "core/time_utils.h"
#include "core/vb.h"
#include "videofile/dv_timecode.h"
#include "videofile/video_file_handler.h"

using kv::BinaryFile;
using kv::older::Kind;
namespace older = kv::older;

void cls_VideoFile_handler::Get_Current_Trace_data(int32_t Frameno) {
  // A frame outside the trace array copies nothing; frame 1 is the first record.
  if (Frameno < 1 || Frameno > static_cast<int32_t>(m_Trace_Array.size())) return;
  m_Trace_Current = m_Trace_Array[static_cast<size_t>(Frameno - 1)];
}

void cls_VideoFile_handler::xWrite_DV_frame() {
  // The debug copy goes to the data folder; a longer earlier copy keeps its tail.
  BinaryFile file;
  file.Open(g_Program.AppData_Folder + QStringLiteral("/dv_frame.dv"),
            BinaryFile::Mode::kOpenOrCreate);
  file.Write_At(0, m_Chunk_Buffer.data(), static_cast<int64_t>(m_Chunk_Buffer.size()));
  file.Close();
}

int16_t cls_VideoFile_handler::DV_data_hours() const {
  return DV_Timecode_module::DV_Rec_Hours();
}

int16_t cls_VideoFile_handler::DV_data_minutes() const {
  return DV_Timecode_module::DV_Rec_Minutes();
}

QString cls_VideoFile_handler::Timecode_string() {
  // Bytes of another codec hold no time code, whatever they decode to.
  if (!Parse_DV_header()) return {};
  using namespace DV_Timecode_module;
  const QString crlf = QStringLiteral("\r\n");
  return crlf + QStringLiteral("Rec. date ") + DV_Rec_Date_Time() + crlf +
         QStringLiteral("Timecode: ") + DV_Timecode_Text() + crlf +
         QStringLiteral("Shutterspeed ") + DV_Shutter_Text() + crlf + DV_White_Balance_Text() +
         crlf + QStringLiteral("Iris = ") + DV_Aperture_Text() + crlf +
         QStringLiteral("AE mode = ") + DV_Exposure_Mode_Text() + crlf + QStringLiteral("AGC = ") +
         DV_Gain_Text() + crlf + QStringLiteral("Focal length = ") + DV_Focal_Length_Text() + crlf +
         QStringLiteral("Zoom = ") + DV_Zoom_Text();
}

QString cls_VideoFile_handler::Timestamp_string() const {
  return QStringLiteral("\r\nDV frame timestamp = ") +
         QString::number(older::I32(m_DV_Extra, older::kExtraTimestampOffset));
}

int32_t cls_VideoFile_handler::Timestamp_long() const {
  const Kind kind = older::Kind_Of(m_file_suffix);
  if (older::Is_Qdx(kind)) return older::I32(m_DV_Extra, older::kExtraTimestampOffset);
  if (kind == Kind::kQd3) return QD3_Capture_mill();
  return 0;
}

QVariant cls_VideoFile_handler::Timestamp_formatted() const {
  const Kind kind = older::Kind_Of(m_file_suffix);
  if (older::Is_Qdx(kind))
    return Non_dependant::Display_Mill_Time(older::I32(m_DV_Extra, older::kExtraTimestampOffset),
                                            false);
  if (kind == Kind::kQd3) return Non_dependant::Display_Mill_Time(QD3_Capture_mill(), false);
  return {};
}

void cls_VideoFile_handler::find_DV_offset(const QString& file_name) {
  m_Chunk_Buffer.assign(1001, 0);
  // Only read: a read-only DV file opens as well.
  BinaryFile file;
  file.Open(file_name, BinaryFile::Mode::kOpenReadOnly);
  file.Read_At(0, m_Chunk_Buffer.data(), static_cast<int64_t>(m_Chunk_Buffer.size()));
  file.Close();
  const auto first = std::ranges::find_if(m_Chunk_Buffer, [](uint8_t b) { return b != 0; });
  m_DV_Offset =
      first == m_Chunk_Buffer.end() ? -1 : static_cast<int32_t>(first - m_Chunk_Buffer.begin());
}

bool cls_VideoFile_handler::Parse_DV_header() {
  const std::span<const uint8_t> frame = Current_DV_Bytes();
  const bool dv = frame.size() >= DV_Timecode_module::kDecodedBytes &&
                  DV_Timecode_module::Is_DV_Frame(frame.data());
  DV_Timecode_module::DV_Header_Parse(dv ? frame.data() : nullptr);
  return dv;
}
