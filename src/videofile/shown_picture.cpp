// The picture on screen as the finish detection and its tools see it: the
// field or the frame drawn last, never the other one. Pixels are read from
// the pixels the picture is made from, so reading a few of them costs no
// field rebuild and no turn of the whole picture.
#include <algorithm>
#include <cstring>

#include "imaging/dib_section.h"
#include "imaging/image_ops.h"
#include "videofile/video_file_handler.h"

bool cls_VideoFile_handler::Shown_Source(int16_t x, int16_t y, int32_t& sx, int32_t& sy,
                                         bool& whole_frame) const {
  if (m_Field_To_Show != 1 && m_Field_To_Show != 2 && m_Field_To_Show != 99) return false;
  const cDIBSection* frame = obj_DIB_Deint_source[0].get();
  if (!frame || !frame->DIBSectionBitsPtr()) return false;
  whole_frame = m_Field_To_Show == 99;
  const int32_t w = frame->Width(), h = frame->Height();
  // A turned file is shown turned back: the shown column is a picture line.
  if (m_Display_Rotated) {
    sx = y;
    sy = h - 1 - x;
  } else {
    sx = x;
    sy = y;
  }
  return sx >= 0 && sx < w && sy >= 0 && sy < h;
}

uint32_t cls_VideoFile_handler::Get_Shown_Pixel(int16_t x, int16_t y) const {
  int32_t sx = 0, sy = 0;
  bool whole_frame = false;
  if (!Shown_Source(x, y, sx, sy, whole_frame)) return kv::kInvalidColor;
  const cDIBSection* picture = nullptr;
  const uint8_t* bits = nullptr;
  int32_t line = sy;
  // The box's copy of the goal line's columns, of the picture drawn there.
  const int32_t parity = whole_frame ? 0 : m_Field_Parity;
  if (!m_Deferred_Jpeg.empty() && m_Columns_Kept && parity == m_Kept_Parity && sx >= m_Kept_First &&
      sx <= m_Kept_Last) {
    const int64_t width = m_Kept_Last - m_Kept_First + 1;
    const uint8_t* p = m_Kept_Columns.data() + 3 * (int64_t(sy) * width + (sx - m_Kept_First));
    return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
  }
  // A field drawn straight into the box: its frame is decoded here, the
  // field's line read from it below.
  if (!whole_frame && m_Field_From_Deferred)
    const_cast<cls_VideoFile_handler*>(this)->Make_Frame_Picture();
  if (whole_frame) {
    // A frame drawn straight into the box is decoded here once more.
    picture = Frame_Picture();
    bits = picture->DIBSectionBitsPtr();
  } else if (m_Field_From) {
    // The field is not rebuilt yet: its line is read from the frame's.
    picture = obj_DIB_Deint_source[0].get();
    bits = m_Field_From;
    line = image_ops::Field_Line(sy, picture->Height(), m_Field_Parity);
  } else {
    // Made now if it is still to be decoded from its own bytes.
    picture = Field_Picture();
    if (!picture || picture->Width() != obj_DIB_Deint_source[0]->Width() ||
        picture->Height() != obj_DIB_Deint_source[0]->Height())
      return kv::kInvalidColor;
    bits = picture->DIBSectionBitsPtr();
  }
  if (!bits) return kv::kInvalidColor;
  const uint8_t* p =
      bits + int64_t(picture->Height() - 1 - line) * picture->BytesPerScanLine() + 3 * int64_t(sx);
  return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
}

void cls_VideoFile_handler::Let_Shown_Pixel(int16_t x, int16_t y, uint32_t colour) {
  int32_t sx = 0, sy = 0;
  bool whole_frame = false;
  if (!Shown_Source(x, y, sx, sy, whole_frame)) return;
  // The picture the turned one is made from, so the mark stays in a redraw.
  kv::DeviceContext* dc = whole_frame ? NonInt_HDC() : DEint_HDC();
  if (dc) dc->SetPixelV(sx, sy, colour);
}

void cls_VideoFile_handler::Draw_Shown_Picture(kv::DeviceContext& box) {
  if (m_Field_To_Show == 99)
    Draw_Current_RGB_frame(box);
  else if (m_Field_To_Show == 1 || m_Field_To_Show == 2)
    Draw_Current_Field(box);
}

void cls_VideoFile_handler::Keep_Shown_Columns(int16_t first, int16_t last) {
  m_Keep_First = first;
  m_Keep_Last = last;
  m_Columns_Kept = false;
}

void cls_VideoFile_handler::Keep_Columns_Of(kv::DeviceContext& box, int32_t parity) {
  const int32_t first = std::max<int32_t>(m_Keep_First, 0);
  const int32_t last = std::min<int32_t>(m_Keep_Last, box.Width() - 1);
  if (first > last || box.Image()->format() != QImage::Format_BGR888) return;
  m_Kept_First = static_cast<int16_t>(first);
  m_Kept_Last = static_cast<int16_t>(last);
  m_Kept_Parity = parity;
  const size_t bytes = 3 * size_t(last - first + 1);
  m_Kept_Columns.resize(bytes * size_t(box.Height()));
  for (int32_t y = 0; y < box.Height(); ++y)
    std::memcpy(m_Kept_Columns.data() + bytes * size_t(y),
                box.Line0() + y * box.Line_Step() + 3 * first, bytes);
  m_Columns_Kept = true;
}
