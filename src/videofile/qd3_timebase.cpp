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

int16_t cls_VideoFile_handler::mill_per_Frame() {
  const int16_t duration = vb::CInt(static_cast<double>(m_Frame_Mill));
  const QString& k = m_file_suffix;
  if (k == QLatin1String("avi") || k == QLatin1String("AVI"))
    return static_cast<int16_t>(vb::RoundHalfEven(duration / 2.0));
  if (k == QLatin1String("sdv") || k == QLatin1String("qd1") || k == QLatin1String("qd2") ||
      k == QLatin1String("qd3")) {
    const QString text = XML_Header().RGB_fps().trimmed();
    bool ok = false;
    const double fps = text.toDouble(&ok);
    if (!ok) vb::Raise(vb::kTypeMismatch, vb::Describe(vb::kTypeMismatch) + u' ' + text);
    return fps > 30 ? 20 : 40;
  }
  if (k == QLatin1String("qd4")) return 20;
  return duration;
}

int16_t cls_VideoFile_handler::Seconds() {
  return vb::CInt(vb::RoundHalfEven(XML_Header().G_Frames_no() / 25.0));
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
