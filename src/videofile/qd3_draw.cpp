// Drawing QD3 frames and fields: a field is rebuilt to full height from
// the decoded frame, a picture of a turned camera is turned back, and the
// result is stretched over the caller's box. Where the sizes allow, all of
// it is one pass from the decoded frame to the box.
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <span>

#include "core/error_handler.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/trace.h"
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "imaging/image_ops.h"
#include "imaging/pixel_map.h"
#include "platform/dialog_provider.h"
#include "videofile/decode_ahead.h"
#include "videofile/handler_guard.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace {

// A quarter turn needs swapped sides and the same image size in bytes, e.g. 720 by 576 into 576 by
// 720.
bool Turn_Fits(const cDIBSection& from, const cDIBSection& to) {
  return from.SizeImage() == to.SizeImage() && from.Width() == to.Height() &&
         from.Height() == to.Width();
}

void Draw_Whole(const cDIBSection& pic, kv::DeviceContext& box) {
  // The cast is needed because the draw call is not const; the picture is drawn at the box's
  // origin at its own size.
  const_cast<cDIBSection&>(pic).DIB_DrawDib2(box, 0, 0, static_cast<int16_t>(pic.Width()),
                                             static_cast<int16_t>(pic.Height()));
}

}  // namespace

void cls_VideoFile_handler::Report_Draw_Mismatch(const QString& text, const QString& procedure) {
  // Always traced; the error handler is shown each text only once while it stays in
  // m_Draw_Reports.
  Module_dependant::Trace_Text(text);
  if (m_Draw_Reports.contains(text)) return;
  m_Draw_Reports.append(text);
  QDX_error_form::QDX_Error_Handler(text, vb::kInvalidCall, 0,
                                    kv::OfClass(procedure, QStringLiteral("cls_VideoFile_handler")),
                                    m_File_Name);
}

bool cls_VideoFile_handler::Rotate_Into_Target(const cDIBSection& from, const char* procedure) {
  // The rotation target is shared by the field and frame paths.
  cDIBSection& to = *obj_DIB_Rotate_Target;
  // Pictures whose padded rows do not add up to the same bytes cannot be
  // turned into each other.
  if (!Turn_Fits(from, to)) {
    const QString name = QString::fromLatin1(procedure);
    Report_Draw_Mismatch(name + QStringLiteral(" rotate size mismatch!"), name);
    return false;
  }
  // Any pending turn is marked done before the rotation writes the target directly.
  m_Turn_From = Turn_From::kNothing;
  Keep_Pixels();
  return image_ops::Rotate90(from.Bits(), to.Bits(), from.Width(), from.Height(), 0);
}

void cls_VideoFile_handler::Draw_RGB_Field(int32_t field, kv::DeviceContext& box,
                                           const std::function<void()>& refresh) {
  // A shown size of zero means the field is drawn one to one.
  Show_Field(field, box, 0, 0, refresh);
}

void cls_VideoFile_handler::Draw_RGB_Field_Stretched(int32_t field, kv::DeviceContext& box,
                                                     int32_t shown_width, int32_t shown_height) {
  // The stretched form calls no refresh.
  Show_Field(field, box, shown_width, shown_height, {});
}

void cls_VideoFile_handler::Show_Field(int32_t field, kv::DeviceContext& box, int32_t shown_width,
                                       int32_t shown_height, const std::function<void()>& refresh) {
  kvvf::Guarded(
      kv::OfClass(QStringLiteral("Draw_RGB_Field"), QStringLiteral("cls_VideoFile_handler")), [&] {
        // Two fields make one frame: fields 3 and 4 both give frame 2, since floor(2.0) and
        // floor(2.5) are 2, and field 5 gives frame 3.
        m_Displayed_Frame = static_cast<int32_t>(std::floor(field / 2.0 + 0.5));
        const int32_t parity = (field % 2 != 0) ? 2 : 1;  // odd fields are field 1
        Read_Sample(m_Displayed_Frame, true,
                    Straight_Field_Box(field, box, shown_width, shown_height), parity);
        // A failed read leaves the box as it was.
        if (g_Current_File.RGB_Read_Error) return;
        // Field 3 has parity 2 and is recorded as field 1 to show; field 4 has parity 1 and is
        // recorded as field 2.
        m_Field_To_Show = parity == 2 ? 1 : 2;
        m_Current_Field = field;
        if (m_Drawn_Straight) {
          // The box holds the field; the frame and field pictures follow
          // when looked at.
          Forget_Pending_Field();
          // Marks the field to be rebuilt later from the frame, with the parity read.
          m_Field_From_Deferred = true;
          m_Field_Parity = parity;
          Keep_Pixels();
          // A first frame of 0 counts as 1: field 11 with first frame 1 gives 10 times Field_Mill.
          m_Player_Effective_Time =
              static_cast<float>(field - (m_First_Frame == 0 ? 1 : m_First_Frame)) *
              m_Timebase.Field_Mill();
          if (refresh) refresh();
          return;
        }
        Make_Frame_Picture();
        cDIBSection& frame = *obj_DIB_Deint_source[0];
        cDIBSection& target = *obj_DIB_Deint_target[0];
        // A target of the wrong size is rebuilt at the frame's size, and the change is logged and
        // signalled.
        if (target.Width() != frame.Width() || target.Height() != frame.Height()) {
          Before_Field_Change();
          Forget_Pending_Field();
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
        // A pixel address apart from the frame picture's bits means the raw kind, which reads into
        // the record's area.
        const bool raw = m_RGB_Pixel_Address != frame.DIBSectionBitsPtr();
        const size_t have = raw ? static_cast<size_t>(m_RGB_Read_UDT.Area_Size())
                                : static_cast<size_t>(frame.SizeImage());
        // The raw area may be larger than a frame; a JPEG frame picture must match exactly; a null
        // address is always refused.
        if (m_RGB_Pixel_Address == nullptr || (raw ? have < need : have != need)) {
          Report_Draw_Mismatch(QStringLiteral(" Draw_RFB_field deinterlaceFrame2 size mismatch!"),
                               QStringLiteral("Draw_RGB_Field"));
          return;
        }
        // A turned picture about to be drawn afresh need not be made from
        // the old field first.
        const bool turn = m_Display_Rotated && Turn_Fits(target, *obj_DIB_Rotate_Target);
        if (turn) m_Turn_From = Turn_From::kNothing;
        Before_Field_Change();
        Forget_Pending_Field();
        if (raw) {
          // The record's area is read over by the next read: rebuilt now.
          image_ops::deinterlaceFrame2(std::span<const uint8_t>(m_RGB_Pixel_Address, need),
                                       target.Bits(), target.Width(), target.Height(), parity);
        } else {
          // The field is not built here: the frame's pixels and parity are kept so the field can
          // be made when drawn or looked at.
          m_Field_From = m_RGB_Pixel_Address;
          m_Field_Parity = parity;
        }
        if (turn) m_Turn_From = Turn_From::kField;
        Keep_Pixels();
        m_Player_Effective_Time =
            static_cast<float>(field - (m_First_Frame == 0 ? 1 : m_First_Frame)) *
            m_Timebase.Field_Mill();
        // A rotated display that cannot be turned is reported and nothing is drawn.
        if (m_Display_Rotated && !turn)
          Report_Draw_Mismatch(QStringLiteral("Draw_Current_Field rotate size mismatch!"),
                               QStringLiteral("Draw_Current_Field"));
        else if (!Map_Onto_Box(box, true, shown_width, shown_height))
          Draw_Staged(box, true, shown_width, shown_height);
        if (refresh) refresh();
      });
}

kv::DeviceContext* cls_VideoFile_handler::Straight_Field_Box(int32_t field, kv::DeviceContext& box,
                                                             int32_t shown_width,
                                                             int32_t shown_height) const {
  const cDIBSection& frame = *obj_DIB_Deint_source[0];
  const cDIBSection& target = *obj_DIB_Deint_target[0];
  const int32_t w = frame.Width(), h = frame.Height();
  // Straight decoding needs a box the frame's size, drawn unstretched or at exactly that shown
  // size.
  const bool one_to_one = box.Width() == w && box.Height() == h &&
                          (shown_width <= 0 || (shown_width == w && shown_height == h));
  // A box backed by the frame or field picture itself is never decoded into.
  const bool own = box.Image() == frame.hDC()->Image() || box.Image() == target.hDC()->Image();
  // Only a field that is not next to the current one qualifies: going from field 10 to 11 returns
  // null.
  const bool jump = std::abs(int64_t(field) - m_Current_Field) != 1;
  // Any failing condition returns null, and the decode then goes through the frame picture.
  return jump && one_to_one && !own && !m_Display_Rotated && Jpeg_Kind() && target.Width() == w &&
                 target.Height() == h
             ? &box
             : nullptr;
}

void cls_VideoFile_handler::Draw_Current_Field(kv::DeviceContext& box) {
  // Builds any deferred field before it is read.
  Make_Field_Picture();
  const cDIBSection& field = *obj_DIB_Deint_target[0];
  if (m_Display_Rotated) {
    if (!Rotate_Into_Target(field, "Draw_Current_Field")) return;
    Draw_Whole(*obj_DIB_Rotate_Target, box);
  } else {
    Draw_Whole(field, box);
  }
}

void cls_VideoFile_handler::Draw_RGB_frame(int32_t frame, kv::DeviceContext& box,
                                           const std::function<void()>& refresh) {
  Show_Frame(frame, box, 0, 0, refresh);
}

void cls_VideoFile_handler::Draw_RGB_frame_Stretched(int32_t frame, kv::DeviceContext& box,
                                                     int32_t shown_width, int32_t shown_height) {
  Show_Frame(frame, box, shown_width, shown_height, {});
}

void cls_VideoFile_handler::Show_Frame(int32_t frame, kv::DeviceContext& box, int32_t shown_width,
                                       int32_t shown_height, const std::function<void()>& refresh) {
  // A box that shows the frame one to one may take the decode itself
  // (never the frame picture's own box).
  const bool one_to_one =
      (shown_width <= 0 || (shown_width == box.Width() && shown_height == box.Height())) &&
      box.Image() != obj_DIB_Deint_source[0]->hDC()->Image();
  Read_Sample(frame, true, one_to_one ? &box : nullptr);
  m_Displayed_Frame = frame;
  // 99 marks that a whole frame, not a field, is shown.
  m_Field_To_Show = 99;
  m_Player_Effective_Time =
      static_cast<float>(m_Current_Frame - (m_First_Frame == 0 ? 1 : m_First_Frame)) *
      m_Timebase.Frame_Mill();
  // A frame decoded straight into the box needs no further drawing.
  if (!m_Drawn_Straight) {
    Make_Frame_Picture();
    const cDIBSection& pic = *obj_DIB_Deint_source[0];
    const bool turn = m_Display_Rotated && Turn_Fits(pic, *obj_DIB_Rotate_Target);
    if (m_Display_Rotated && !turn) {
      Report_Draw_Mismatch(QStringLiteral("Draw_Current_RGB_frame rotate size mismatch!"),
                           QStringLiteral("Draw_Current_RGB_frame"));
      return;
    }
    if (turn) {
      // The turn from the frame is kept with the frame's bits, to be made later.
      m_Turn_From = Turn_From::kFrame;
      m_Turn_Frame_Bits = pic.DIBSectionBitsPtr();
      Keep_Pixels();
    }
    if (!Map_Onto_Box(box, false, shown_width, shown_height))
      Draw_Staged(box, false, shown_width, shown_height);
  }
  if (refresh) refresh();
}

void cls_VideoFile_handler::Draw_Current_RGB_frame(kv::DeviceContext& box,
                                                   const std::function<void()>& refresh) {
  Make_Frame_Picture();
  const cDIBSection& frame = *obj_DIB_Deint_source[0];
  if (m_Display_Rotated) {
    if (!Rotate_Into_Target(frame, "Draw_Current_RGB_frame")) return;
    Draw_Whole(*obj_DIB_Rotate_Target, box);
  } else {
    Draw_Whole(frame, box);
  }
  if (refresh) refresh();
}

bool cls_VideoFile_handler::Map_Onto_Box(kv::DeviceContext& box, bool field, int32_t shown_width,
                                         int32_t shown_height) {
  // A field still to be made is drawn from the frame's pixels; a field
  // picture already made (the raw kind) from itself.
  const bool pending = field && m_Field_From != nullptr;
  const cDIBSection& source =
      field && !pending ? *obj_DIB_Deint_target[0] : *obj_DIB_Deint_source[0];
  const uint8_t* bits = pending ? m_Field_From : source.DIBSectionBitsPtr();
  const int32_t w = source.Width(), h = source.Height();
  // A turned picture shows its sides swapped: 720 by 576 is shown as 576 by 720.
  const int32_t shown_w = m_Display_Rotated ? h : w, shown_h = m_Display_Rotated ? w : h;
  const int32_t bw = box.Width(), bh = box.Height();
  // Refused for missing pixels, an empty box, a box in any format but BGR888, or a box that is the
  // source's own picture; the caller then draws staged.
  if (!bits || bw <= 0 || bh <= 0 || box.Image()->format() != QImage::Format_BGR888 ||
      box.Image() == source.hDC()->Image())
    return false;
  // Drawn one to one, or stretched from exactly the shown size.
  if (shown_width <= 0 ? (bw != shown_w || bh != shown_h)
                       : (shown_width != shown_w || shown_height != shown_h))
    return false;
  const int64_t stride = source.BytesPerScanLine();
  const int32_t parity = pending ? m_Field_Parity : 0;
  // Memory offset of picture line y of the field or frame, as the field
  // rebuild repeats the kept lines.
  auto line = [&](int32_t y) {
    // For a pending field, picture line y is mapped to the kept line it repeats.
    const int32_t k = parity != 0 ? image_ops::Field_Line(y, h, parity) : y;
    return int64_t(h - 1 - k) * stride;
  };
  std::vector<int64_t> columns(static_cast<size_t>(bw)), rows(static_cast<size_t>(bh));
  for (int32_t x = 0; x < bw; ++x) {
    // The nearest source column for each box column.
    const int32_t sx = pixel_map::Nearest(x, bw, shown_w);
    // A turned picture's column is a line of the picture as stored.
    columns[size_t(x)] = m_Display_Rotated ? line(h - 1 - sx) : 3 * int64_t(sx);
  }
  for (int32_t y = 0; y < bh; ++y) {
    // The nearest source row for each box row; when turned, a row steps three bytes along the
    // stored lines.
    const int32_t sy = pixel_map::Nearest(y, bh, shown_h);
    rows[size_t(y)] = m_Display_Rotated ? 3 * int64_t(sy) : line(sy);
  }
  // The result says whether the map drew, and false sends the caller to the staged draw.
  return Draw_Through_Map(columns, rows, bits, static_cast<size_t>(source.SizeImage()), box);
}

bool cls_VideoFile_handler::Draw_Through_Map(const std::vector<int64_t>& columns,
                                             const std::vector<int64_t>& rows,
                                             const uint8_t* source, size_t size,
                                             kv::DeviceContext& box) {
  // The map is made on first use and reused on later draws.
  if (!m_Map) m_Map = std::make_unique<pixel_map::Pixel_Map>();
  m_Map->Set(columns, rows);
  return m_Map->Draw(source, size, box.Line0(), box.Line_Step());
}

void cls_VideoFile_handler::Draw_Staged(kv::DeviceContext& box, bool field, int32_t shown_width,
                                        int32_t shown_height) {
  // Without a stretch the picture is drawn straight at its own size.
  if (shown_width <= 0 || shown_height <= 0) {
    if (field)
      Draw_Current_Field(box);
    else
      Draw_Current_RGB_frame(box);
    return;
  }
  // The field or frame drawn into a picture of the shown size, which is then
  // stretched over the box.
  if (!m_Stage || m_Stage->width() != shown_width || m_Stage->height() != shown_height) {
    // The device context refers to the stage image, so it is dropped before that image is
    // replaced.
    m_Stage_DC.reset();
    m_Stage = std::make_unique<QImage>(shown_width, shown_height, QImage::Format_BGR888);
    m_Stage->fill(Qt::black);
    m_Stage_DC = std::make_unique<kv::DeviceContext>(m_Stage.get(), false);
  }
  if (field)
    Draw_Current_Field(*m_Stage_DC);
  else
    Draw_Current_RGB_frame(*m_Stage_DC);
  const int32_t bw = box.Width(), bh = box.Height();
  // A box that is not BGR888 is stretched by the device context instead of the map.
  if (box.Image()->format() != QImage::Format_BGR888) {
    box.StretchBlt(0, 0, bw, bh, *m_Stage_DC, 0, 0, shown_width, shown_height);
    return;
  }
  std::vector<int64_t> columns(static_cast<size_t>(bw)), rows(static_cast<size_t>(bh));
  for (int32_t x = 0; x < bw; ++x)
    columns[size_t(x)] = 3 * int64_t(pixel_map::Nearest(x, bw, shown_width));
  for (int32_t y = 0; y < bh; ++y)
    rows[size_t(y)] = int64_t(pixel_map::Nearest(y, bh, shown_height)) * m_Stage->bytesPerLine();
  Draw_Through_Map(columns, rows, m_Stage->constBits(), static_cast<size_t>(m_Stage->sizeInBytes()),
                   box);
}

void cls_VideoFile_handler::Decode_Next(const std::vector<int32_t>& frames) {
  // Decoding ahead is used only for an open file of a JPEG kind with a known record size.
  if (m_File_Num == 0 || !Jpeg_Kind() || m_RGB_Sample_Size <= 0) return;
  const cDIBSection& frame = *obj_DIB_Deint_source[0];
  kvvf::Decode_Ahead::Heat heat;
  heat.path = m_File_Name;
  // mfrva - 1 is passed as the first record's position, as the alignment code also uses it.
  heat.first_record = mfrva - 1;
  heat.record_size = m_RGB_Sample_Size;
  heat.frames = m_Num_RGB_Frames;
  // The decode takes the frame picture's current size.
  heat.width = frame.Width();
  heat.height = frame.Height();
  Ahead().Use(heat);
  m_Ahead->Want(frames);
}

uint32_t cls_VideoFile_handler::Get_Field_Pixel(int16_t x, int16_t y) const {
  // Reads the turned picture when the display is rotated; without a device context, the invalid
  // colour is returned.
  const kv::DeviceContext* dc = m_Display_Rotated ? Rotated_HDC() : DEint_HDC();
  return dc ? dc->GetPixel(x, y) : kv::kInvalidColor;
}

void cls_VideoFile_handler::Let_Field_Pixel(int16_t x, int16_t y, uint32_t colour) {
  kv::DeviceContext* dc = m_Display_Rotated ? Rotated_HDC() : DEint_HDC();
  // Does nothing when there is no device context to write into.
  if (dc) dc->SetPixelV(x, y, colour);
}

void cls_VideoFile_handler::Set_Field_Pixel(int32_t x, int32_t y, int32_t colour) {
  kv::DeviceContext* dc = m_Display_Rotated ? Rotated_HDC() : DEint_HDC();
  // As Let_Field_Pixel, with the colour converted from a signed value.
  if (dc) dc->SetPixelV(x, y, static_cast<uint32_t>(colour));
}

bool cls_VideoFile_handler::RGB_interlaced() {
  // Read from the header document, not stored in the handler.
  return XML_Header().RGB_interlaced();
}

void cls_VideoFile_handler::Set_RGB_interlaced(Truth v) {
  XML_Header().RGB_interlaced(v);
}
