// The frame time base: the time stamps of the record held, the duration of
// a frame and a field, the measured frame rate and the older time members.
#include <algorithm>

#include "core/vb.h"
#include "videofile/handler_guard.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace {

int16_t Narrow(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

}  // namespace

// A delta that does not fit 16 bits (a capture stalled for over half a
// minute) reads as the nearest value that does, not as an error.
int16_t cls_VideoFile_handler::QD3_Capture_Delta() const {
  return Narrow(m_RGB_Read_UDT.Capture_Delta);
}

int16_t cls_VideoFile_handler::QD3_Compression_Quality() const {
  return Narrow(m_RGB_Read_UDT.Quality);
}

void cls_VideoFile_handler::Measured_fps(int16_t fps) {
  XML_Header().RGB_fps(QString::number(fps));
}

int16_t cls_VideoFile_handler::Measured_fps() {
  return vb::CInt(XML_Header().RGB_fps());
}

void cls_VideoFile_handler::RGB_fourcc(const QString& v) {
  XML_Header().RGB_fourcc(v);
}

void cls_VideoFile_handler::RGB_JPEG_codec(const QString& v) {
  XML_Header().RGB_JPEG_codec(v);
}

Frame_Timebase cls_VideoFile_handler::Timebase() {
  if (m_Timebase_Known) return m_Timebase;
  // No heat read: what the header says, with no records to go by.
  QString fps;
  bool interlaced = false;
  try {
    fps = XML_Header().RGB_fps();
    interlaced = XML_Header().RGB_interlaced();
  } catch (const vb::Error&) {
  }
  return Frame_Timebase::Derive(fps, interlaced);
}

std::optional<int32_t> cls_VideoFile_handler::Record_Stamp(int32_t frame) {
  if (const auto known = m_Stamps_Read.find(frame); known != m_Stamps_Read.end())
    return known->second;
  // A long heat stepped through end to end keeps no more than this.
  constexpr size_t kMost_Kept = 4096;
  if (m_Stamps_Read.size() >= kMost_Kept) m_Stamps_Read.clear();
  std::optional<int32_t> stamp;
  uint8_t fixed[10];
  const int64_t at = RGB_video_adress(frame) - 1;
  if (at >= kv::qd3::kHeaderSize && m_File.Read_At(at, fixed, sizeof fixed) == sizeof fixed &&
      kv::qd3::IsMark(fixed, "RGBS"))
    stamp = kv::qd3::GetI32(fixed + 6);
  m_Stamps_Read.emplace(frame, stamp);
  return stamp;
}

std::optional<double> cls_VideoFile_handler::QD3_Grid_Offset() {
  if (!m_Read_Has_Times || !m_Timebase_Known || m_File_Num == 0) return std::nullopt;
  const int32_t frame = m_Current_Frame;
  constexpr int32_t k = Frame_Timebase::kGrid_Neighbours;
  const int32_t from = std::max(1, frame - k);
  const int32_t to = std::max(frame, std::min(m_Num_RGB_Frames, frame + k));
  std::vector<std::optional<int32_t>> stamps;
  try {
    for (int32_t f = from; f <= to; ++f)
      stamps.push_back(f == frame ? std::optional(m_RGB_Read_UDT.Capture_Mill) : Record_Stamp(f));
  } catch (const vb::Error&) {
    // Neighbours that do not read leave the frame its own stamp.
    return std::nullopt;
  }
  return m_Timebase.Grid_Offset(stamps, static_cast<size_t>(frame - from));
}

// The play loop's pace: one whole frame of the file's time base.
int16_t cls_VideoFile_handler::mill_per_Frame() {
  const QString& k = m_file_suffix;
  const bool rated = k == QLatin1String("sdv") || k == QLatin1String("qd1") ||
                     k == QLatin1String("qd2") || k == QLatin1String("qd3");
  if (k == QLatin1String("qd4")) return 20;
  if (!rated && !m_Timebase_Known) return 0;
  const int16_t duration = vb::CInt(vb::RoundHalfEven(Timebase().Frame_Mill()));
  if (k == QLatin1String("avi") || k == QLatin1String("AVI"))
    return static_cast<int16_t>(vb::RoundHalfEven(duration / 2.0));
  return duration;
}

// The heat's length in whole seconds, at its own frame rate.
int16_t cls_VideoFile_handler::Seconds() {
  return vb::CInt(vb::RoundHalfEven(XML_Header().G_Frames_no() * Timebase().Frame_Mill() / 1000.0));
}

void cls_VideoFile_handler::Golfing(Truth v) {
  XML_Header().Golfing(v);
}

bool cls_VideoFile_handler::has_Base_Time() {
  bool has = false;
  kvvf::Guarded(kv::OfClass(QStringLiteral("has_Base_Time"), QStringLiteral("cls_AVI_handler")),
                [&] { has = m_Base_Time > 0; });
  return has;
}
