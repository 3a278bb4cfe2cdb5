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
