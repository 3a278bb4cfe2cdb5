// Drawing QD3 frames and fields: a field is rebuilt to full height from
// the decoded frame, a picture of a turned camera is turned back, and the
// result is stretched over the caller's box.
#include <cmath>
#include <span>

#include "core/event_log.h"
#include "core/globals.h"
#include "core/trace.h"
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "imaging/image_ops.h"
#include "platform/dialog_provider.h"
#include "videofile/handler_guard.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace {

void Draw_Whole(const cDIBSection& pic, kv::DeviceContext& box) {
  const_cast<cDIBSection&>(pic).DIB_DrawDib2(box, 0, 0, static_cast<int16_t>(pic.Width()),
                                             static_cast<int16_t>(pic.Height()));
}

}  // namespace

bool cls_VideoFile_handler::Rotate_Into_Target(const cDIBSection& from, const char* message) {
  cDIBSection& to = *obj_DIB_Rotate_Target;
  // Pictures whose padded rows do not add up to the same bytes cannot be
  // turned into each other.
  if (from.SizeImage() != to.SizeImage() || from.Width() != to.Height() ||
      from.Height() != to.Width()) {
    kv::MsgBox(QString::fromLatin1(message), kv::vbOKOnly);
    return false;
  }
  return image_ops::Rotate90(from.Bits(), to.Bits(), from.Width(), from.Height(), 0);
}

void cls_VideoFile_handler::Draw_RGB_Field(int32_t field, kv::DeviceContext& box,
                                           const std::function<void()>& refresh) {
  kvvf::Guarded(
      kv::OfClass(QStringLiteral("Draw_RGB_Field"), QStringLiteral("cls_VideoFile_handler")), [&] {
        m_Displayed_Frame = static_cast<int32_t>(std::floor(field / 2.0 + 0.5));
        Read_RGB_sample(m_Displayed_Frame, true);
        if (g_Current_File.RGB_Read_Error) return;
        m_Field_To_Show = (field % 2 != 0) ? 1 : 2;  // odd fields are field 1
        m_Current_Field = field;
        const int32_t parity = m_Field_To_Show == 1 ? 2 : 1;
        cDIBSection& frame = *obj_DIB_Deint_source[0];
        cDIBSection& target = *obj_DIB_Deint_target[0];
        if (target.Width() != frame.Width() || target.Height() != frame.Height()) {
          target.Create(frame.Width(), frame.Height());
          const QString text =
              QStringLiteral("Deinterlace, size mismatch for file = ") + m_File_Name;
          Module_dependant::Trace_Text(text);
          Module_eventlog::Log_Event(text);
          emit MismatchSize();
        }
        // The raw kind's pixels lie in the record's area, the JPEG kinds'
        // in the frame picture; either must hold a whole frame.
        const auto need = static_cast<size_t>(target.SizeImage());
        const bool raw = m_RGB_Pixel_Address != frame.DIBSectionBitsPtr();
        const size_t have = raw ? static_cast<size_t>(m_RGB_Read_UDT.Area_Size())
                                : static_cast<size_t>(frame.SizeImage());
        if (m_RGB_Pixel_Address == nullptr || (raw ? have < need : have != need)) {
          kv::MsgBox(QStringLiteral(" Draw_RFB_field deinterlaceFrame2 size mismatch!"),
                     kv::vbOKOnly);
          return;
        }
        image_ops::deinterlaceFrame2(std::span<const uint8_t>(m_RGB_Pixel_Address, need),
                                     target.Bits(), target.Width(), target.Height(), parity);
        m_Player_Effective_Time =
            static_cast<float>(field - (m_First_Frame == 0 ? 1 : m_First_Frame)) * m_Field_Mill;
        Draw_Current_Field(box);
        if (refresh) refresh();
      });
}

void cls_VideoFile_handler::Draw_Current_Field(kv::DeviceContext& box) {
  const cDIBSection& field = *obj_DIB_Deint_target[0];
  if (m_Display_Rotated) {
    if (!Rotate_Into_Target(field, "Draw_Current_Field rotate size mismatch!")) return;
    Draw_Whole(*obj_DIB_Rotate_Target, box);
  } else {
    Draw_Whole(field, box);
  }
}

void cls_VideoFile_handler::Draw_RGB_frame(int32_t frame, kv::DeviceContext& box,
                                           const std::function<void()>& refresh) {
  Read_RGB_sample(frame, true);
  m_Displayed_Frame = frame;
  m_Field_To_Show = 99;
  m_Player_Effective_Time =
      static_cast<float>(m_Current_Frame - (m_First_Frame == 0 ? 1 : m_First_Frame)) * m_Frame_Mill;
  Draw_Current_RGB_frame(box, refresh);
}

void cls_VideoFile_handler::Draw_Current_RGB_frame(kv::DeviceContext& box,
                                                   const std::function<void()>& refresh) {
  const cDIBSection& frame = *obj_DIB_Deint_source[0];
  if (m_Display_Rotated) {
    if (!Rotate_Into_Target(frame, "Draw_Current_RGB_frame rotate size mismatch!")) return;
    Draw_Whole(*obj_DIB_Rotate_Target, box);
  } else {
    Draw_Whole(frame, box);
  }
  if (refresh) refresh();
}

kv::DeviceContext* cls_VideoFile_handler::DEint_HDC() const {
  return obj_DIB_Deint_target[0] ? obj_DIB_Deint_target[0]->hDC() : nullptr;
}
kv::DeviceContext* cls_VideoFile_handler::NonInt_HDC() const {
  return obj_DIB_Deint_source[0] ? obj_DIB_Deint_source[0]->hDC() : nullptr;
}
kv::DeviceContext* cls_VideoFile_handler::Rotated_HDC() const {
  return obj_DIB_Rotate_Target ? obj_DIB_Rotate_Target->hDC() : nullptr;
}

uint32_t cls_VideoFile_handler::Get_Field_Pixel(int16_t x, int16_t y) const {
  const kv::DeviceContext* dc = m_Display_Rotated ? Rotated_HDC() : DEint_HDC();
  return dc ? dc->GetPixel(x, y) : kv::kInvalidColor;
}

void cls_VideoFile_handler::Let_Field_Pixel(int16_t x, int16_t y, uint32_t colour) {
  kv::DeviceContext* dc = m_Display_Rotated ? Rotated_HDC() : DEint_HDC();
  if (dc) dc->SetPixelV(x, y, colour);
}

void cls_VideoFile_handler::Set_Field_Pixel(int32_t x, int32_t y, int32_t colour) {
  kv::DeviceContext* dc = m_Display_Rotated ? Rotated_HDC() : DEint_HDC();
  if (dc) dc->SetPixelV(x, y, static_cast<uint32_t>(colour));
}

bool cls_VideoFile_handler::RGB_interlaced() {
  return XML_Header().RGB_interlaced();
}

void cls_VideoFile_handler::Set_RGB_interlaced(Truth v) {
  XML_Header().RGB_interlaced(v);
}
