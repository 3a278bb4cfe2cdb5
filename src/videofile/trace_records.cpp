// Trace points kept inside DV frames: an 88-byte "QDTD" record at byte 48008
// of a frame's DV data holds one point per field for ten channels. That
// place is picture data of the frame, so the writers work only when the
// caller has allowed it.
#include <algorithm>
#include <cstring>

#include "core/text_utils.h"
#include "core/vb.h"
#include "videofile/handler_guard.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace older = kv::older;
namespace qd3 = kv::qd3;

namespace {

// The record holds its tag in bytes 0..3 and kTraceValue in bytes 4..5; X points follow from byte
// 8 and Y points from byte 48, 4 bytes per channel for ten channels, ending at byte 87.
constexpr int32_t kTraceOffset = 48008;
constexpr int32_t kTraceSize = 88;
constexpr int32_t kTraceValue = 87;
constexpr int32_t kXOffset = 8;
constexpr int32_t kYOffset = 48;
constexpr int16_t kChannels = 10;
// Frames whose records the trace table takes.
constexpr int32_t kTableFrames = 50;
// The record type must hold exactly the 88 bytes these offsets fill.
static_assert(std::tuple_size_v<older::TraceRecord> == kTraceSize);

// Offset of a channel's point of a field within the record.
int32_t Point_Offset(int32_t base, int16_t channel, int32_t field) {
  if (channel < 1 || channel > kChannels || field < 1 || field > 2)
    vb::Raise(vb::kSubscript,
              vb::Describe(vb::kSubscript) +
                  QStringLiteral(": trace channel %1, field %2").arg(channel).arg(field));
  // Each channel takes 4 bytes, one 16-bit value per field; X of channel 3, field 2, is at 8 + 8 +
  // 2 = 18.
  return base + 4 * (channel - 1) + 2 * (field - 1);
}

}  // namespace

void cls_VideoFile_handler::Allow_Trace_Writes(bool allowed) {
  m_Trace_Writes_Allowed = allowed;
}

int16_t cls_VideoFile_handler::Trace_X(int16_t channel) const {
  // Reads the held record, not the frame, for the field now shown; a shown whole frame (99)
  // raises, as only fields 1 and 2 are valid.
  return older::I16(m_Trace_Current, Point_Offset(kXOffset, channel, m_Field_To_Show));
}

int16_t cls_VideoFile_handler::Trace_Y(int16_t channel) const {
  return older::I16(m_Trace_Current, Point_Offset(kYOffset, channel, m_Field_To_Show));
}

// ---------------------------------------------------------------- channel settings

int32_t cls_VideoFile_handler::Trace_Color(int16_t channel) {
  try {
    // An error from the header, or text that is not a number, reads as colour 0.
    const QString text = XML_Header().Trace_Color(channel);
    return vb::IsNumeric(text) ? vb::CLng(text) : 0;
  } catch (const vb::Error&) {
    return 0;
  }
}

void cls_VideoFile_handler::Trace_Color(int16_t channel, int32_t colour) {
  // Each setter changes the XML header and then calls Write_XML_Header at once.
  XML_Header().Trace_Color(channel, QString::number(colour));
  Write_XML_Header();
}

QString cls_VideoFile_handler::Trace_Name(int16_t channel) {
  return XML_Header().Trace_Name(channel);
}

void cls_VideoFile_handler::Trace_Name(int16_t channel, const QString& name) {
  XML_Header().Trace_Name(channel, name);
  Write_XML_Header();
}

void cls_VideoFile_handler::Trace_Bezier(int16_t channel, Truth v) {
  XML_Header().Trace_Bezier(channel, v);
  Write_XML_Header();
}

bool cls_VideoFile_handler::Trace_Bezier(int16_t channel) {
  return XML_Header().Trace_Bezier(channel);
}

int16_t cls_VideoFile_handler::Trace_Thickness(int16_t channel) {
  return XML_Header().Trace_Thickness(channel);
}

void cls_VideoFile_handler::Trace_Thickness(int16_t channel, int16_t width) {
  XML_Header().Trace_Thickness(channel, width);
  Write_XML_Header();
}

// ---------------------------------------------------------------- writing

void cls_VideoFile_handler::Refuse_Unallowed_Trace_Write() const {
  if (m_Trace_Writes_Allowed) return;
  // The message names the file and the byte, so the caller can see why nothing was written.
  vb::Raise(vb::kInvalidCall,
            QStringLiteral("Trace points were not written to %1: they would go over the picture "
                           "data of its DV frame at byte %2, and writing them was not allowed.")
                .arg(m_File_Name)
                .arg(kTraceOffset));
}

std::span<uint8_t> cls_VideoFile_handler::Frame_Trace_Record() {
  const std::span<const uint8_t> frame = Current_DV_Bytes();
  // A frame shorter than 48096 bytes has no room for the record, which an empty span shows.
  if (frame.size() < static_cast<size_t>(kTraceOffset + kTraceSize)) return {};
  // The frame's bytes are this object's own buffers.
  return {const_cast<uint8_t*>(frame.data()) + kTraceOffset, static_cast<size_t>(kTraceSize)};
}

void cls_VideoFile_handler::Put_Trace_Into_Frame() {
  // Before any frame was read there is no frame to put the record into.
  if (m_Frame_Data == nullptr) return;
  const std::span<uint8_t> place = Frame_Trace_Record();
  // A frame too short for the record raises rather than dropping the points.
  if (place.empty())
    vb::Raise(vb::kInvalidCall,
              QStringLiteral("Frame %1 of %2 is too short to hold a trace record at byte %3")
                  .arg(m_Frame_In_Store)
                  .arg(m_File_Name)
                  .arg(kTraceOffset));
  // The whole held record is copied in, so the points of every other channel go with it.
  std::memcpy(place.data(), m_Trace_Current.data(), kTraceSize);
  // Only avi and qd1/qd2 files are written; for any other file the change stays in the frame's
  // buffers.
  Rewrite_DV_frame();
}

void cls_VideoFile_handler::Update_Trace_Data(int16_t channel, int16_t x, int16_t y) {
  Refuse_Unallowed_Trace_Write();
  // Both offsets are worked out before anything changes, so a bad channel or field raises with the
  // record untouched.
  const int32_t at_x = Point_Offset(kXOffset, channel, m_Field_To_Show);
  const int32_t at_y = Point_Offset(kYOffset, channel, m_Field_To_Show);
  // The tag and value are written each time, so a frame that had no record gets one that
  // Read_Trace_Data accepts.
  qd3::PutMark(m_Trace_Current.data(), "QDTD");
  qd3::PutI16(m_Trace_Current.data() + 4, kTraceValue);
  qd3::PutI16(m_Trace_Current.data() + at_x, x);
  qd3::PutI16(m_Trace_Current.data() + at_y, y);
  Put_Trace_Into_Frame();
}

void cls_VideoFile_handler::Clear_Trace_Data() {
  Refuse_Unallowed_Trace_Write();
  // Bytes 0..7, tag and value, are kept; every point is set to zero.
  std::fill(m_Trace_Current.begin() + kXOffset, m_Trace_Current.end(), uint8_t(0));
  Put_Trace_Into_Frame();
}

void cls_VideoFile_handler::Rewrite_DV_frame() {
  const QString& k = m_file_suffix;
  // The suffix is compared case by case: avi or AVI, but qd1 and qd2 in lower case only.
  const bool avi = k == QLatin1String("avi") || k == QLatin1String("AVI");
  const bool qdx = k == QLatin1String("qd1") || k == QLatin1String("qd2");
  if ((!avi && !qdx) || m_Frame_Data == nullptr) return;
  kvvf::Need_Open(m_File_Num);
  if (Refused_Read_Only()) return;
  if (avi) {
    // For AVI the whole chunk buffer, its header included, goes back at the chunk's position.
    m_File.Write_At(m_Avi.chunk_pos, m_Chunk_Buffer.data(),
                    static_cast<int64_t>(m_Chunk_Buffer.size()));
  } else {
    // The frame alone: the rest of the store may hold a neighbour's bytes
    // from an earlier read, or nothing the file has.
    const int64_t at = m_Frame_Pos - 1;
    m_File.Write_At(at, m_Frame_Store.data(), m_Frame_Bytes);
    // When the file is also held in memory, that copy is kept equal to what was written.
    if (m_In_Memory && at >= 0 && at + m_Frame_Bytes <= static_cast<int64_t>(m_File_Bytes.size()))
      std::memcpy(m_File_Bytes.data() + at, m_Frame_Store.data(),
                  static_cast<size_t>(m_Frame_Bytes));
  }
  m_File_Written = true;
}

void cls_VideoFile_handler::Clear_all_Traces() {
  Refuse_Unallowed_Trace_Write();
  // Each frame is read and given an empty record, one write per frame; the permission is checked
  // once here and again in each Clear_Trace_Data.
  for (int32_t frame = 1; frame <= m_num_Frames; ++frame) {
    Read_Frame(frame, 1);
    Clear_Trace_Data();
  }
}

// ---------------------------------------------------------------- reading

void cls_VideoFile_handler::Read_Trace_Data() {
  if (m_Frame_Data == nullptr) return;
  const std::span<uint8_t> place = Frame_Trace_Record();
  // Without the record's tag the bytes are the frame's picture, not points.
  if (place.empty() || !qd3::IsMark(place.data(), "QDTD")) {
    // With no record, every read point is zero.
    m_Trace_Read.fill(0);
    return;
  }
  std::copy(place.begin(), place.end(), m_Trace_Read.begin());
}

void cls_VideoFile_handler::Read_Trace_Array() {
  if (!File_open()) return;
  // One record per frame is made, but only the first 50 frames are read; the rest stay zero.
  m_Trace_Array.assign(static_cast<size_t>(std::max(m_num_Frames, 0)), older::TraceRecord{});
  const int32_t last = std::min(kTableFrames, m_num_Frames);
  for (int32_t frame = 1; frame <= last; ++frame) {
    Read_Frame(frame, 1);
    // A frame that could not be read keeps a zero record.
    if (m_Frame_Data == nullptr || m_Frame_In_Store != frame) continue;
    Read_Trace_Data();
    m_Trace_Array[static_cast<size_t>(frame - 1)] = m_Trace_Read;
  }
}

void cls_VideoFile_handler::Trace_Array_Coords(int16_t channel, int32_t field, int16_t& x,
                                               int16_t& y) const {
  const int32_t frame = Non_dependant::Half_Up(field);
  const int32_t f = Non_dependant::Field_Number(field);
  // The frame must lie within the array made by Read_Trace_Array, which holds zero points past the
  // first 50 frames.
  if (frame < 1 || frame > static_cast<int32_t>(m_Trace_Array.size()))
    vb::Raise(vb::kSubscript, vb::Describe(vb::kSubscript) +
                                  QStringLiteral(": no trace record of frame %1").arg(frame));
  const older::TraceRecord& r = m_Trace_Array[static_cast<size_t>(frame - 1)];
  x = older::I16(r, Point_Offset(kXOffset, channel, f));
  y = older::I16(r, Point_Offset(kYOffset, channel, f));
}
