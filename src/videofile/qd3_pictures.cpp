// The field picture, the turned picture and the frame picture as the
// display leaves them: it draws straight from the decoded frame, so these
// are made only when something looks at them, from the pixels they would
// have been made from at the time. Those pixels stay untouched until then:
// a new frame is decoded into a spare picture instead, or what is still to
// be made from them is made first.
#include <span>

#include "imaging/dib_section.h"
#include "imaging/image_ops.h"
#include "imaging/jpeg_codec.h"
#include "videofile/decode_ahead.h"
#include "videofile/video_file_handler.h"

kvvf::Decode_Ahead& cls_VideoFile_handler::Ahead() {
  if (!m_Ahead) {
    m_Ahead = std::make_unique<kvvf::Decode_Ahead>(kvvf::Decode_Ahead::Second_Core());
    // Pixels kept before it existed: a decode into a spare hands them over.
    Keep_Pixels();
  }
  return *m_Ahead;
}

bool cls_VideoFile_handler::Frame_Is_Kept() const {
  const uint8_t* bits = obj_DIB_Deint_source[0]->DIBSectionBitsPtr();
  return bits &&
         (m_Field_From == bits || (m_Turn_From == Turn_From::kFrame && m_Turn_Frame_Bits == bits));
}

void cls_VideoFile_handler::Keep_Pixels() {
  if (m_Ahead)
    m_Ahead->Keep({m_Field_From, m_Turn_From == Turn_From::kFrame ? m_Turn_Frame_Bits : nullptr});
}

void cls_VideoFile_handler::Forget_Pending_Pictures() {
  m_Deferred_Jpeg.clear();
  Forget_Pending_Field();
  m_Turn_From = Turn_From::kNothing;
  Keep_Pixels();
}

void cls_VideoFile_handler::Forget_Pending_Field() {
  m_Field_From = nullptr;
  m_Field_From_Deferred = false;
  m_Field_Jpeg.clear();
}

std::vector<uint8_t> cls_VideoFile_handler::Take_Deferred_Jpeg() {
  std::vector<uint8_t> bytes = std::move(m_Deferred_Jpeg);
  m_Deferred_Jpeg.clear();
  if (m_Field_From_Deferred) {
    // The field shown last is still to be made: it keeps the bytes, and
    // its old buffer is the one to reuse.
    m_Field_From_Deferred = false;
    std::swap(bytes, m_Field_Jpeg);
    bytes.clear();
  }
  return bytes;
}

void cls_VideoFile_handler::Make_Frame_Picture() {
  if (m_Deferred_Jpeg.empty()) return;
  if (!m_JPEG) m_JPEG = std::make_unique<mIntelJPEGLibrary>();
  // A field drawn straight into its box is made from the frame picture now.
  const bool field_too = m_Field_From_Deferred;
  m_Field_From_Deferred = false;
  // The same bytes decoded into the box before, so this decode succeeds too.
  const int32_t size = static_cast<int32_t>(m_Deferred_Jpeg.size());
  if (!Decode_Into_Frame(0, m_Deferred_Jpeg.data(), size)) Draw_Corrupted_Frame();
  m_RGB_Pixel_Address = obj_DIB_Deint_source[0]->DIBSectionBitsPtr();
  if (field_too) {
    m_Field_From = m_RGB_Pixel_Address;
    Keep_Pixels();
  }
}

void cls_VideoFile_handler::Make_Field_Picture() {
  if (m_Field_From_Deferred) Make_Frame_Picture();
  cDIBSection& field = *obj_DIB_Deint_target[0];
  if (!m_Field_Jpeg.empty()) {
    // Its frame is no longer decoded anywhere: the field is decoded from
    // the bytes it kept (they decoded into a box of this size before).
    if (!m_JPEG) m_JPEG = std::make_unique<mIntelJPEGLibrary>();
    if (!m_JPEG->Decode_Field_Quietly(
            m_Field_Jpeg.data(), static_cast<int32_t>(m_Field_Jpeg.size()), field.Bits().data(),
            field.Width(), field.Height(), field.BytesPerScanLine(), true, m_Field_Parity))
      Draw_Corrupted_Frame(field);
    m_Field_Jpeg.clear();
    return;
  }
  if (!m_Field_From) return;
  image_ops::deinterlaceFrame2(
      std::span<const uint8_t>(m_Field_From, static_cast<size_t>(field.SizeImage())), field.Bits(),
      field.Width(), field.Height(), m_Field_Parity);
  m_Field_From = nullptr;
  Keep_Pixels();
}

void cls_VideoFile_handler::Make_Turned_Picture() {
  cDIBSection& turned = *obj_DIB_Rotate_Target;
  if (m_Turn_From == Turn_From::kField) {
    Make_Field_Picture();
    const cDIBSection& field = *obj_DIB_Deint_target[0];
    image_ops::Rotate90(field.Bits(), turned.Bits(), field.Width(), field.Height(), 0);
  } else if (m_Turn_From == Turn_From::kFrame) {
    image_ops::Rotate90(
        std::span<const uint8_t>(m_Turn_Frame_Bits, static_cast<size_t>(turned.SizeImage())),
        turned.Bits(), turned.Height(), turned.Width(), 0);
  }
  m_Turn_From = Turn_From::kNothing;
  Keep_Pixels();
}

void cls_VideoFile_handler::Before_Frame_Change() {
  const uint8_t* bits = obj_DIB_Deint_source[0]->DIBSectionBitsPtr();
  if (!bits) return;
  if (m_Turn_From == Turn_From::kFrame && m_Turn_Frame_Bits == bits) Make_Turned_Picture();
  if (m_Field_From == bits) Make_Field_Picture();
}

void cls_VideoFile_handler::Before_Field_Change() {
  if (m_Turn_From == Turn_From::kField) Make_Turned_Picture();
}

int32_t cls_VideoFile_handler::Frames_Decoded_Ahead() const {
  return m_Ahead ? m_Ahead->Taken() : 0;
}

// The pictures as they stand: what is still to be made is made first. A
// context handed out may be drawn into, so nothing may still be made from
// its pixels afterwards.
const cDIBSection* cls_VideoFile_handler::Frame_Picture() const {
  auto* self = const_cast<cls_VideoFile_handler*>(this);
  if (obj_DIB_Deint_source[0]) self->Make_Frame_Picture();
  return obj_DIB_Deint_source[0].get();
}

const cDIBSection* cls_VideoFile_handler::Field_Picture() const {
  auto* self = const_cast<cls_VideoFile_handler*>(this);
  if (obj_DIB_Deint_target[0]) self->Make_Field_Picture();
  return obj_DIB_Deint_target[0].get();
}

const cDIBSection* cls_VideoFile_handler::Rotated_Picture() const {
  auto* self = const_cast<cls_VideoFile_handler*>(this);
  if (obj_DIB_Rotate_Target) self->Make_Turned_Picture();
  return obj_DIB_Rotate_Target.get();
}

kv::DeviceContext* cls_VideoFile_handler::DEint_HDC() const {
  if (!obj_DIB_Deint_target[0]) return nullptr;
  auto* self = const_cast<cls_VideoFile_handler*>(this);
  self->Make_Field_Picture();
  self->Before_Field_Change();
  return obj_DIB_Deint_target[0]->hDC();
}

kv::DeviceContext* cls_VideoFile_handler::NonInt_HDC() const {
  if (!obj_DIB_Deint_source[0]) return nullptr;
  auto* self = const_cast<cls_VideoFile_handler*>(this);
  self->Make_Frame_Picture();
  self->Before_Frame_Change();
  return obj_DIB_Deint_source[0]->hDC();
}

kv::DeviceContext* cls_VideoFile_handler::Rotated_HDC() const {
  if (!obj_DIB_Rotate_Target) return nullptr;
  const_cast<cls_VideoFile_handler*>(this)->Make_Turned_Picture();
  return obj_DIB_Rotate_Target->hDC();
}
