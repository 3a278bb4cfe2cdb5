// Turning a time or a percentage into a frame or field position, clamping a
// frame by the stream offset, and the effective time of the picture drawn
// last.
#include <QLocale>
#include <algorithm>

#include "core/error_trap.h"
#include "core/vb.h"
#include "videofile/handler_guard.h"
#include "videofile/video_file_handler.h"

int16_t cls_VideoFile_handler::Synch_time(float time) {
  int16_t result = 0;
  kvvf::Guarded(kvvf::Of_Avi_Handler("Synch_time"), [&] {
    if (m_Is_Deinterlaced) {
      result = vb::CInt(vb::RoundHalfEven(kvvf::Divided(time, m_Frame_Mill)));
      m_eff_frameno = result;
      return;
    }
    double field = vb::RoundHalfEven(kvvf::Divided(time, m_Field_Mill) + 1);
    if (m_First_Frame > 0) field += m_First_Frame - 1;
    result = vb::CInt(field);
    m_Current_Field = result;
  });
  return result;
}

QVariant cls_VideoFile_handler::Synch_percentage(int16_t percent) {
  QVariant result;
  kv::Trap(kvvf::Of_Avi_Handler("Synch_percentage"), [&] {
    const double count = m_Is_Deinterlaced ? m_num_Frames : m_Num_fields;
    const int32_t at = vb::CLng(vb::RoundHalfEven(static_cast<double>(percent) * count / 100));
    if (m_Is_Deinterlaced)
      m_eff_frameno = vb::CInt(static_cast<double>(at));
    else
      m_Current_Field = at;
    result = at;
  });
  return result;
}

int16_t cls_VideoFile_handler::Synch_model(int16_t model_Frame) const {
  const int32_t frame = m_Video_Offset + model_Frame;
  if (frame <= 0) return 1;
  return vb::CInt(static_cast<double>(std::min(frame, m_num_Frames)));
}

int32_t cls_VideoFile_handler::Effective_time() const {
  return vb::CLng(vb::RoundHalfEven(m_Player_Effective_Time));
}

QString cls_VideoFile_handler::Formatted_Time() const {
  // Seconds with two decimals and no grouping, in the user's decimal sign.
  QString text = QString::number(Effective_time() / 1000.0, 'f', 2);
  return text.replace(u'.', QLocale::system().decimalPoint());
}
