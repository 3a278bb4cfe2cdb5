// Drawing frames and fields of the DV-based kinds (DV, SDV, QD1, QD2 and AVI
// files of DV frames): the frame read last is decoded and stretched into a
// box or a picture, turned, mirrored, line-doubled into fields or blended
// over a reference frame. A frame that cannot be read or decoded shows the
// corrupted-frame picture, never the frame drawn before it.
#include <algorithm>

#include "core/trace.h"
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "imaging/image_ops.h"
#include "videofile/decode_ahead.h"
#include "videofile/dv_decoder.h"
#include "videofile/handler_guard.h"
#include "videofile/older_drawing.h"
#include "videofile/video_file_handler.h"

namespace older = kv::older;

namespace {

void Trace(const QString& text) {
  Module_dependant::Trace_Text(text);
}

// A picture is recreated only when its size differs, so a same-size picture keeps its pixels.
void Size_To(cDIBSection& pic, int32_t width, int32_t height) {
  if (pic.Width() != width || pic.Height() != height) pic.Create(width, height);
}

}  // namespace

older::Drawing::Drawing()
    : decoder(std::make_unique<DvDecoder>()),
      decoded(std::make_unique<cDIBSection>()),
      OL_source(std::make_unique<cDIBSection>()),
      OL_target(std::make_unique<cDIBSection>()),
      OL_first_frame(std::make_unique<cDIBSection>()),
      work(std::make_unique<cDIBSection>()),
      field(std::make_unique<cDIBSection>()) {
  OL_source->ID_string(QStringLiteral("obj_DIB_OL_source"));
  OL_target->ID_string(QStringLiteral("obj_DIB_OL_target"));
  OL_first_frame->ID_string(QStringLiteral("obj_DIB_OL_first_frame"));
  // With a second core a frame's slices are decoded on two threads: the same
  // picture, sooner.
  decoder->Threads(kvvf::Decode_Ahead::Second_Core() ? 2 : 1);
}

older::Drawing::~Drawing() = default;

// The decoder and the decoded picture are kept. Setting last_field to 0 stops Draw_Field from
// reusing a cached field, because field 0 is never drawn. Clearing OL_sized lets
// Size_Overlay_Pictures create the overlay pictures again.
void cls_VideoFile_handler::Reset_Drawing() {
  // The overlay and work pictures are the open file's; the next file makes
  // its own at its own size.
  for (cDIBSection* pic : {m_Draw.OL_source.get(), m_Draw.OL_target.get(),
                           m_Draw.OL_first_frame.get(), m_Draw.work.get(), m_Draw.field.get()})
    pic->ClearUp();
  m_Draw.OL_sized = false;
  m_Draw.last_field = 0;
  m_Draw.last_stream = 0;
}

// ---------------------------------------------------------------- decoding

std::span<const uint8_t> cls_VideoFile_handler::Current_DV_Bytes() const {
  // No frame read gives an empty span, which the decoder then fails on.
  if (m_Frame_Data == nullptr) return {};
  // An AVI frame runs from its pointer to the end of the chunk buffer. For example, a 150000-byte
  // buffer with the frame 8 bytes in gives 149992 bytes. Other kinds are limited to m_Frame_Bytes,
  // or to the store's size when that is smaller.
  if (older::Kind_Of(m_file_suffix) == older::Kind::kAvi)
    return {m_Frame_Data,
            m_Chunk_Buffer.size() - static_cast<size_t>(m_Frame_Data - m_Chunk_Buffer.data())};
  return {m_Frame_Data, std::min(m_Frame_Store.size(), static_cast<size_t>(m_Frame_Bytes))};
}

void cls_VideoFile_handler::Decode_DV_Into(std::span<const uint8_t> frame, cDIBSection& picture) {
  // On a failed decode the target shows the corrupted-frame picture, so the frame drawn before it
  // never remains.
  if (!m_Draw.decoder->Decode(frame, picture)) Show_Corrupted(picture);
}

void cls_VideoFile_handler::Show_Corrupted(cDIBSection& picture) {
  // At the picture's size, or the open file's picture size when it has none.
  if (picture.DIBSectionBitsPtr() == nullptr)
    picture.Create(m_Width > 0 ? m_Width : 720, m_Height > 0 ? m_Height : 576);
  Draw_Corrupted_Frame(picture);
}

void cls_VideoFile_handler::DrawDib(kv::DeviceContext& dc, int32_t left, int32_t top, int32_t width,
                                    int32_t height, int32_t src_left, int32_t src_top,
                                    int32_t src_width, int32_t src_height) {
  kv::DvDecoder& decoder = *m_Draw.decoder;
  cDIBSection& pic = *m_Draw.decoded;
  const std::span<const uint8_t> bytes = Current_DV_Bytes();
  // Source width and height of 0 or less mean the decoded frame's full size.
  if (decoder.Decode(bytes, m_Frame_Store.Padded(bytes))) {
    const int w = decoder.Width();
    const int h = decoder.Height();
    if (src_width <= 0) src_width = w;
    if (src_height <= 0) src_height = h;
    // The whole frame onto a picture of its own size is converted straight
    // into that picture's rows.
    const bool whole = left == 0 && top == 0 && src_left == 0 && src_top == 0 && width == w &&
                       height == h && src_width == w && src_height == h;
    if (whole && dc.Width() == w && dc.Height() == h && dc.Bits() != nullptr &&
        dc.Image()->format() == QImage::Format_BGR888) {
      const qsizetype stride = dc.Image()->bytesPerLine();
      // A bottom-up picture is filled from its last row with a negative stride. For example, with
      // h 576 and stride 2160, writing starts at Bits() + 575 * 2160 and steps back 2160 bytes per
      // row.
      uint8_t* top_line = dc.BottomUp() ? dc.Bits() + (h - 1) * stride : dc.Bits();
      if (decoder.Put_Rows(top_line, static_cast<int>(dc.BottomUp() ? -stride : stride))) return;
    }
    // When writing rows straight into the device fails, the frame goes through the decoded picture
    // instead.
    if (!decoder.Put_Picture(pic)) Show_Corrupted(pic);
  } else {
    Show_Corrupted(pic);
  }
  // Without a device context for the decoded picture, nothing is drawn.
  if (pic.hDC() == nullptr) return;
  dc.StretchBlt(left, top, width, height, *pic.hDC(), src_left, src_top,
                src_width > 0 ? src_width : pic.Width(),
                src_height > 0 ? src_height : pic.Height());
}

void cls_VideoFile_handler::DrawDib_Into(cDIBSection& picture) {
  // The whole frame is drawn at the picture's own size, so the row-writing shortcut can apply when
  // the sizes match.
  if (picture.hDC() != nullptr) DrawDib(*picture.hDC(), 0, 0, picture.Width(), picture.Height());
}

void cls_VideoFile_handler::Size_Overlay_Pictures(int32_t width, int32_t height) {
  // Only the first call sizes the overlay pictures; later calls with other sizes do nothing until
  // Reset_Drawing clears OL_sized.
  if (m_Draw.OL_sized) return;
  for (cDIBSection* pic :
       {m_Draw.OL_source.get(), m_Draw.OL_target.get(), m_Draw.OL_first_frame.get()})
    pic->Create(width, height);
  m_Draw.OL_sized = true;
}

// ---------------------------------------------------------------- frames

void cls_VideoFile_handler::Read_ff() {
  // Afterwards the frame in store is frame 1 of stream 1, not the frame read before.
  Read_Frame(1, 1);
  DrawDib_Into(*m_Draw.OL_first_frame);
}

void cls_VideoFile_handler::Store_OL_Source() {
  Size_Overlay_Pictures(m_Width, m_Height);
  Trace(QStringLiteral("Store_OL_source create DIB:s"));
  cDIBSection& first = *m_Draw.OL_first_frame;
  // A DV file takes the field m_Field_To_Show from deinterlace source picture 0. Other kinds
  // recreate the first-frame picture at the file's size and draw the current frame into it.
  if (is_DV()) {
    Trace(QStringLiteral("Store_OL_source deinterlaceFrame2"));
    const cDIBSection& source = *obj_DIB_Deint_source[0];
    image_ops::deinterlaceFrame2(source.Bits(), first.Bits(), first.Width(), first.Height(),
                                 m_Field_To_Show);
  } else {
    first.Create(m_Width, m_Height);
    if (first.hDC() != nullptr) Blit_Frame(*first.hDC(), m_Width, m_Height);
  }
}

void cls_VideoFile_handler::Refresh_field(kv::DeviceContext& p_box, bool Rotate) {
  // None of the three branches reads a new frame: rotation and DV show whatever was last turned or
  // line-doubled.
  if (Rotate)
    obj_DIB_Rotate_Target->StretchPicture(p_box);
  else if (is_DV())
    obj_DIB_Deint_target[0]->StretchPicture(p_box);
  else
    DrawDib(p_box, 0, 0, p_box.Width(), p_box.Height());
}

void cls_VideoFile_handler::Refresh_frame(int16_t /*Index*/, kv::DeviceContext& p_box) {
  kvvf::Guarded(kvvf::Of_Avi_Handler("Refresh_frame"), [&] {
    // With an overlay active, the box shows the last blended target instead of a fresh decode.
    if (m_Draw.overlay == older::kOverlayNone)
      DrawDib(p_box, 0, 0, p_box.Width(), p_box.Height(), 0, 0, m_Width, m_Height);
    else
      m_Draw.OL_target->StretchPicture(p_box);
  });
}

void cls_VideoFile_handler::Blit_Frame(kv::DeviceContext& hDC, int32_t Width, int32_t Height) {
  DrawDib(hDC, 0, 0, Width, Height);
}

void cls_VideoFile_handler::Draw_Panned_frame(int32_t Frameno, kv::DeviceContext& pBox,
                                              int32_t PanX, int32_t PanY) {
  Read_Frame(Frameno, 1);
  DrawDib(pBox, 0, 0, pBox.Width(), pBox.Height(), PanX, PanY, pBox.Width(), pBox.Height());
}

void cls_VideoFile_handler::Draw_Frame(int32_t Frameno, kv::DeviceContext& p_box, bool mirror,
                                       int16_t Stream_Number, kv::DeviceContext* To_DC,
                                       bool Rotate) {
  kvvf::Guarded(kvvf::Of_Avi_Handler("Draw_frame"), [&] {
    if (Frameno == 0) Frameno = 1;
    if (!File_open()) return;
    Size_Overlay_Pictures(p_box.Width(), p_box.Height());
    Read_Frame(Frameno, Stream_Number);
    m_Field_To_Show = 99;
    if (Rotate) {
      cDIBSection& target = *obj_DIB_Rotate_Target;
      DrawDib_Into(*obj_DIB_Rotate_Source);
      // The turned picture is shown only when Rotate_Into_Target reports success; otherwise the
      // box is left as it was.
      if (Rotate_Into_Target(*obj_DIB_Rotate_Source, "Draw_Frame rotate size mismatch!"))
        target.StretchPicture(p_box);
      return;
    }
    cDIBSection& target = *m_Draw.OL_target;
    if (m_Flip != 0 || mirror) {
      // Both m_Flip and mirror lead to the same FlipImageRGB24 call on the target.
      DrawDib_Into(target);
      image_ops::FlipImageRGB24(target.Bits(), target.Width(), target.Height());
      target.StretchPicture(p_box);
    } else if (m_Draw.overlay == older::kOverlayNone) {
      // A separate device context gets the frame at the file's size rather than the box's size.
      if (To_DC != nullptr)
        DrawDib(*To_DC, 0, 0, m_Width, m_Height);
      else
        DrawDib(p_box, 0, 0, p_box.Width(), p_box.Height());
    } else if (m_Frame_In_Store == 1) {
      // The first frame starts the overlay and is its reference.
      DrawDib_Into(target);
      // The target has to be drawn before Read_ff, because Read_ff replaces the frame in store
      // with frame 1.
      Read_ff();
      target.StretchPicture(p_box);
    } else {
      cDIBSection& source = *m_Draw.OL_source;
      DrawDib_Into(source);
      Blend_Overlay(source, target);
      target.StretchPicture(p_box);
    }
    // Example: frame 11 with m_Frame_Mill 40 gives an effective time of 400.
    m_Player_Effective_Time = static_cast<float>(m_Frame_In_Store - 1) * m_Frame_Mill;
  });
}

void cls_VideoFile_handler::Blend_Overlay(const cDIBSection& source, cDIBSection& target) {
  const int32_t w = source.Width();
  const int32_t h = source.Height();
  // Lighten passes mode 1 and darken mode 2. Moving blends against the first frame with
  // blend_factor. Any other overlay value leaves the target unchanged.
  switch (m_Draw.overlay) {
    case older::kOverlayLighten:
      image_ops::LBlend(source.Bits(), target.Bits(), w, h, 1);
      break;
    case older::kOverlayDarken:
      image_ops::LBlend(source.Bits(), target.Bits(), w, h, 2);
      break;
    case older::kOverlayMoving:
      image_ops::ABlend(source.Bits(), target.Bits(), m_Draw.OL_first_frame->Bits(), w, h,
                        m_Draw.blend_factor);
      break;
    default:
      break;
  }
}

void cls_VideoFile_handler::Restore_target(int32_t Frameno) {
  Store_frame(Frameno, QStringLiteral("target"));
}

void cls_VideoFile_handler::Store_frame(int32_t Frameno, const QString& dib) {
  if (Frameno == 0) Frameno = 1;
  Size_Overlay_Pictures(m_Width, m_Height);
  Read_Frame(Frameno, 1);
  // Only "source" and "target" name a picture. Any other name still reads the frame but draws
  // nothing.
  cDIBSection* into = dib == QLatin1String("source")   ? m_Draw.OL_source.get()
                      : dib == QLatin1String("target") ? m_Draw.OL_target.get()
                                                       : nullptr;
  if (into != nullptr && into->hDC() != nullptr) DrawDib(*into->hDC(), 0, 0, m_Width, m_Height);
}

void cls_VideoFile_handler::Reset_Overlay(kv::DeviceContext& p_box) {
  if (m_Draw.overlay == older::kOverlayNone) return;
  // Moving resets the first-frame reference and still shows the target as it was. The other
  // overlays redraw the target from the frame in store.
  DrawDib_Into(m_Draw.overlay == older::kOverlayMoving ? *m_Draw.OL_first_frame
                                                       : *m_Draw.OL_target);
  m_Draw.OL_target->StretchPicture(p_box);
}

void cls_VideoFile_handler::Overlay(int16_t ol) {
  m_Draw.overlay = ol;
}

void cls_VideoFile_handler::Blend_faktor(int16_t BF) {
  m_Draw.blend_factor = BF;
}

void cls_VideoFile_handler::Tolerances(int16_t Hue_t, int16_t Saturation_t, int16_t Luminance_t) {
  m_Draw.hue_tolerance = Hue_t;
  m_Draw.saturation_tolerance = Saturation_t;
  m_Draw.luminance_tolerance = Luminance_t;
}

void cls_VideoFile_handler::A_Blend(kv::DeviceContext& p_box) {
  cDIBSection& frame = *obj_DIB_Deint_target[0];
  // A non-DV file draws the current frame at the file's size. A DV file uses the last line-doubled
  // picture as it is.
  if (!is_DV()) {
    frame.Create(m_Width, m_Height);
    DrawDib_Into(frame);
  }
  cDIBSection& target = *m_Draw.OL_target;
  // The blend size is taken from OL_source, not from the frame picture.
  image_ops::ABlend(frame.Bits(), target.Bits(), m_Draw.OL_first_frame->Bits(),
                    m_Draw.OL_source->Width(), m_Draw.OL_source->Height(), m_Draw.blend_factor);
  target.DIB_DrawDib2(p_box, 0, 0, static_cast<int16_t>(target.Width()),
                      static_cast<int16_t>(target.Height()));
}

// ---------------------------------------------------------------- fields

void cls_VideoFile_handler::Draw_Field(int32_t FieldNo, kv::DeviceContext& p_box, bool Reversed,
                                       int16_t Stream_Number) {
  // Drawing a field never reports: a field that cannot be drawn is skipped.
  try {
    // Fields count from 1, two per frame: fields 1 and 2 are frame 1. Example: field 7 is frame 4
    // with parity 1, and Reversed turns that into parity 2.
    if (FieldNo == 0) return;
    cDIBSection& field = *m_Draw.field;
    if (FieldNo == m_Draw.last_field && Stream_Number == m_Draw.last_stream &&
        field.hDC() != nullptr) {
      // The cached field is copied unscaled at the file's size, unlike the stretched draw below.
      p_box.BitBlt(0, 0, m_Width, m_Height, *field.hDC(), 0, 0);
      return;
    }
    // With no file name the box is left as it was.
    if (m_File_Name.isEmpty()) return;
    const int32_t frame = (FieldNo + 1) / 2;
    int32_t parity = FieldNo % 2 != 0 ? 1 : 2;
    if (Reversed) parity = 3 - parity;
    Read_Frame(frame, Stream_Number);
    cDIBSection& work = *m_Draw.work;
    Size_To(work, m_Width, m_Height);
    Size_To(field, m_Width, m_Height);
    DrawDib_Into(work);
    image_ops::deinterlaceFrame2(work.Bits(), field.Bits(), field.Width(), field.Height(), parity);
    field.StretchPicture(p_box);
    // The field is recorded only after a successful draw, so a field that failed is not reused
    // from the cache.
    Remember_Field(FieldNo, Stream_Number, frame, parity);
  } catch (...) {
  }
}

void cls_VideoFile_handler::Remember_Field(int32_t field, int16_t stream, int32_t frame,
                                           int32_t parity) {
  m_Draw.last_field = field;
  m_Draw.last_stream = stream;
  m_Field_To_Show = parity;
  m_Current_Field = field;
  // Besides the cache keys, this moves the handler's current field, field parity and effective
  // frame.
  m_eff_frameno = vb::CInt(static_cast<double>(frame));
}

void cls_VideoFile_handler::Draw_field_3(int32_t FieldNo, kv::DeviceContext& p_box,
                                         bool /*Reversed*/, int16_t Stream_Number, bool Rotate) {
  kvvf::Guarded(kvvf::Of_Avi_Handler("Draw_field_3"), [&] {
    if (!File_open() || FieldNo == 0) return;
    // Only streams 1 to 3 have deinterlace pictures; any other number raises a subscript error.
    if (Stream_Number < 1 || Stream_Number > 3)
      vb::Raise(vb::kSubscript, vb::Describe(vb::kSubscript));
    const auto s = static_cast<size_t>(Stream_Number - 1);
    cDIBSection& source = *obj_DIB_Deint_source[s];
    cDIBSection& target = *obj_DIB_Deint_target[s];
    // A repeat of the same field and stream reuses the line-doubled target, except when rotating.
    if (FieldNo == m_Draw.last_field && Stream_Number == m_Draw.last_stream && !Rotate) {
      target.StretchPicture(p_box);
      return;
    }
    const int32_t frame = (FieldNo + 1) / 2;
    const int32_t parity = FieldNo % 2 != 0 ? 1 : 2;
    Read_Frame(frame, Stream_Number);
    // The pictures take the file's own line count (525-line DV is 480 high).
    const int32_t height = m_Height > 0 ? m_Height : 576;
    if (source.Height() != height || target.Height() != height) {
      source.Create(720, height);
      target.Create(720, height);
      // New pictures hold no frame, so the next check must decode again.
      m_Last_Drawn_Frame[s] = 0;
    }
    if (m_Last_Drawn_Frame[s] != frame || m_Frame_In_Store != frame) {
      DrawDib_Into(source);
      // If the store did not end up holding the wanted frame, 0 is recorded so the next call
      // decodes again.
      m_Last_Drawn_Frame[s] = m_Frame_In_Store == frame ? frame : 0;
    }
    image_ops::deinterlaceFrame2(source.Bits(), target.Bits(), target.Width(), target.Height(),
                                 parity);
    if (Rotate) {
      cDIBSection& turned = *obj_DIB_Rotate_Target;
      // The turned picture takes the target's height as its width and the target's width as its
      // height.
      Size_To(turned, target.Height(), target.Width());
      if (Rotate_Into_Target(target, "Draw_field_3 rotate size mismatch!") && turned.hDC()) {
        if (m_Streams == 2 && m_Show_Single_Stream == 0) {
          // Two cameras side by side: stream 1 left, stream 2 right.
          const int half = p_box.Width() / 2;
          p_box.StretchBlt(Stream_Number == 1 ? 0 : half, 0, half, p_box.Height(), *turned.hDC(), 0,
                           0, turned.Width(), turned.Height());
        } else {
          turned.StretchPicture(p_box);
        }
      }
    } else {
      target.StretchPicture(p_box);
    }
    // Example: field 11 with m_First_Frame 0 uses start 1, and with m_Field_Mill 20 gives a time
    // of (11 - 1) * 20 = 200.
    const int32_t start = m_First_Frame == 0 ? 1 : m_First_Frame;
    m_Player_Effective_Time = static_cast<float>(FieldNo - start) * m_Field_Mill;
    Remember_Field(FieldNo, Stream_Number, frame, parity);
  });
}
