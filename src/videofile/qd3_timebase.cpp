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
  uint8_t fixed[10];
  const int64_t at = RGB_video_adress(frame) - 1;
  if (at >= kv::qd3::kHeaderSize && m_File.Read_At(at, fixed, sizeof fixed) == sizeof fixed &&
      kv::qd3::IsMark(fixed, "RGBS"))
    return kv::qd3::GetI32(fixed + 6);
  return std::nullopt;
}

std::optional<double> cls_VideoFile_handler::QD3_Grid_Offset() {
  if (!m_Read_Has_Times || !m_Timebase_Known || m_File_Num == 0) return std::nullopt;
  try {
    return m_Grid.Offset(m_Timebase, m_Current_Frame, m_Num_RGB_Frames,
                         [this](int32_t f) { return Record_Stamp(f); });
  } catch (const vb::Error&) {
    // Records around that do not read leave the frame its own stamp.
    return std::nullopt;
  }
}

// The play loop's pace: one whole frame of the file's time base; for the
// kinds without one (raw DV) the frame duration their opening set, 40 ms
// for 625 lines and 33 for 525.
int16_t cls_VideoFile_handler::mill_per_Frame() {
  const QString& k = m_file_suffix;
  const bool rated = k == QLatin1String("sdv") || k == QLatin1String("qd1") ||
                     k == QLatin1String("qd2") || k == QLatin1String("qd3");
  if (k == QLatin1String("qd4")) return 20;
  const int16_t duration = rated || m_Timebase_Known
                               ? vb::CInt(vb::RoundHalfEven(Timebase().Frame_Mill()))
                               : Narrow(m_Frame_Mill);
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
