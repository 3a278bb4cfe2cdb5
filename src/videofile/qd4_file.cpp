// QD4 files: a 188-byte file header (picture size, frame size and three text
// fields), then frames of a 60-byte frame header and the raw rows of a
// 24-bit picture. Opening, the header and its text fields, and the frames.
#include <algorithm>
#include <span>

#include "core/text_codec.h"
#include "core/text_utils.h"
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "platform/dialog_provider.h"
#include "videofile/handler_guard.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace older = kv::older;

using kvvf::Need_Open;
using kvvf::Refuse;

namespace {

// Gives a writable view of the header bytes at offset for size bytes, so changes made through it
// land in m_QD4_Header and reach the file only when the header is written out.
std::span<uint8_t> Field(older::Qd4Header& h, int32_t offset, int32_t size) {
  return {h.data() + offset, static_cast<size_t>(size)};
}

}  // namespace

// A text that does not fit its field is refused, never cut or cleared, so
// the field keeps what it held.
bool cls_VideoFile_handler::Qd4_Text_Fits(const QString& text, int32_t room, const char* field) {
  // The text is measured in its CP1252 bytes, one byte per character, against the field's room.
  if (kv::ToCp1252(text).size() <= room) return true;
  kv::MsgBox(QStringLiteral("The text is longer than the %1 characters of the %2 field; the field "
                            "keeps its text.")
                 .arg(room)
                 .arg(QString::fromLatin1(field)),
             kv::vbOKOnly);
  return false;
}

// Reads the header and checks it against the file's length before anything is sized from it, so a
// refused file leaves no picture and no frame buffer built.
void cls_VideoFile_handler::Open_qd4_file() {
  Open_Read_Write_Or_Read_Only();
  Read_QD4_header();
  const int64_t length = m_File.Length();
  // The 16-bit value at byte 0 is taken as the byte where the first frame begins.
  const int32_t header_length = older::I16(m_QD4_Header, 0);
  const int32_t width = older::I16(m_QD4_Header, older::kQd4WidthOffset);
  const int32_t height = older::I16(m_QD4_Header, older::kQd4HeightOffset);
  const int32_t frame_bytes = older::I32(m_QD4_Header, older::kQd4FrameBytesOffset);
  if (header_length < 0 || header_length > length)
    Refuse(QStringLiteral("The QD4 header of %1 puts its first frame at byte %2, outside the file "
                          "of %3 bytes")
               .arg(m_File_Name)
               .arg(header_length)
               .arg(length));
  // Each row of 24-bit pixels is padded to a multiple of four bytes, e.g. width 5 gives 15 bytes,
  // rounded to 16, times the height.
  const int64_t picture_bytes = static_cast<int64_t>((width * 3 + 3) & ~3) * height;
  if (width < 1 || height < 1 || picture_bytes > length)
    Refuse(QStringLiteral("The QD4 header of %1 gives a picture of %2 x %3 pixels, which its file "
                          "of %4 bytes cannot hold")
               .arg(m_File_Name)
               .arg(width)
               .arg(height)
               .arg(length));
  // A frame must fit in what is left after the 188-byte file header.
  if (frame_bytes < 1 || frame_bytes > length - older::kQd4HeaderSize)
    Refuse(QStringLiteral("The QD4 header of %1 gives frames of %2 bytes in a file of %3 bytes")
               .arg(m_File_Name)
               .arg(frame_bytes)
               .arg(length));
  // The frame count is the bytes after the file header divided by one frame plus its 60-byte
  // header, rounded half to even; e.g. 2120 bytes with 1000-byte frames gives 2120 / 1060 = 2.
  m_num_Frames = static_cast<int32_t>(
      vb::RoundHalfEven(static_cast<double>(length - older::kQd4HeaderSize) /
                        (static_cast<double>(frame_bytes) + older::kQd4FrameHeaderSize)));
  if (!obj_DIB_QD4) obj_DIB_QD4 = std::make_unique<cDIBSection>();
  if (!obj_DIB_QD4->Create(width, height)) vb::Raise(7, vb::Describe(7));
  m_Display_Rotated = false;
  m_Width = static_cast<int16_t>(width);
  m_Height = static_cast<int16_t>(height);
  // The buffer's length becomes the frame size that Draw_QD4_Frame uses to step from frame to
  // frame.
  m_QD4_Frame_Data.assign(static_cast<size_t>(frame_bytes), 0);
}

void cls_VideoFile_handler::Read_QD4_header() {
  Need_Open(m_File_Num);
  older::Qd4Header header{};
  // The read goes into a local copy first, so a short read raises error 62 and leaves the stored
  // header as it was.
  if (m_File.Read_At(0, header.data(), older::kQd4HeaderSize) < older::kQd4HeaderSize)
    vb::Raise(62, QStringLiteral("Input past end of file: ") + m_File_Name);
  m_QD4_Header = header;
}

void cls_VideoFile_handler::Write_QD4_Header() {
  Need_Open(m_File_Num);
  if (Refused_Read_Only()) return;
  m_File.Write_At(0, m_QD4_Header.data(), older::kQd4HeaderSize);
  // Reading back after the write makes the stored header match what the file now holds.
  Read_QD4_header();
}

void cls_VideoFile_handler::Write_QD4_MustPrint(const QString& mp) {
  Set_QD4_Text(mp, older::kQd4MustPrintOffset, older::kQd4MustPrintSize, "must-print");
}

void cls_VideoFile_handler::Clear_QD4_Must_Print() {
  Need_Open(m_File_Num);
  if (Refused_Read_Only()) return;
  // Unlike Set_QD4_Text, this zeroes the field in memory and writes the whole header without
  // reading it back.
  std::ranges::fill(Field(m_QD4_Header, older::kQd4MustPrintOffset, older::kQd4MustPrintSize), 0);
  m_File.Write_At(0, m_QD4_Header.data(), older::kQd4HeaderSize);
}

void cls_VideoFile_handler::Draw_QD4_Frame(int32_t frame, kv::DeviceContext& box) {
  Need_Open(m_File_Num);
  if (!obj_DIB_QD4 || m_QD4_Frame_Data.empty())
    vb::Raise(vb::kNoObject, QStringLiteral("No QD4 file is open"));
  // Frames count from 1, and any lower number draws frame 1.
  frame = std::max(frame, 1);
  const auto frame_bytes = static_cast<int64_t>(m_QD4_Frame_Data.size());
  // Frame n starts at the first-frame byte plus n - 1 frames with their headers; e.g. frame 3 with
  // 1000-byte frames and a first frame at 188 starts at 2 * 1060 + 188 = 2308.
  const int64_t at = static_cast<int64_t>(frame - 1) * (frame_bytes + older::kQd4FrameHeaderSize) +
                     older::I16(m_QD4_Header, 0);
  // Bytes past the end of the file read as zeros.
  m_QD4_Frame_Header.fill(0);
  m_File.Read_At(at, m_QD4_Frame_Header.data(), older::kQd4FrameHeaderSize);
  std::ranges::fill(m_QD4_Frame_Data, 0);
  m_File.Read_At(at + older::kQd4FrameHeaderSize, m_QD4_Frame_Data.data(), frame_bytes);
  // The position is kept plus one so that zero means no frame has been read;
  // Rewrite_QD4_Frame_header subtracts the one again.
  m_QD4_Frame_Pos = at + 1;
  const auto bits = obj_DIB_QD4->Bits();
  // Only as many bytes as both the picture and the frame buffer hold are copied into the picture.
  std::copy_n(m_QD4_Frame_Data.begin(), std::min<size_t>(bits.size(), m_QD4_Frame_Data.size()),
              bits.begin());
  obj_DIB_QD4->StretchPicture(box);
}

QString cls_VideoFile_handler::QD4_Frame_Comment() const {
  // The comment comes from the header of the frame last read by Draw_QD4_Frame.
  return Non_dependant::Byte_Array_To_String(
      {m_QD4_Frame_Header.data() + older::kQd4CommentOffset, older::kQd4CommentSize});
}

void cls_VideoFile_handler::QD4_Frame_Comment(const QString& v) {
  if (m_QD4_Frame_Pos == 0)
    vb::Raise(vb::kInvalidCall, QStringLiteral("No QD4 frame has been read to comment on"));
  // Read-only files and texts that do not fit are turned away before the frame header is changed
  // in memory.
  if (Refused_Read_Only() || !Qd4_Text_Fits(v, older::kQd4CommentSize, "frame comment")) return;
  Non_dependant::String_To_Byte_Array(
      v, {m_QD4_Frame_Header.data() + older::kQd4CommentOffset, older::kQd4CommentSize});
  Rewrite_QD4_Frame_header();
}

void cls_VideoFile_handler::Rewrite_QD4_Frame_header() {
  Need_Open(m_File_Num);
  if (m_QD4_Frame_Pos == 0)
    vb::Raise(vb::kInvalidCall, QStringLiteral("No QD4 frame has been read"));
  if (Refused_Read_Only()) return;
  // The frame header goes back to the same byte it was read from.
  m_File.Write_At(m_QD4_Frame_Pos - 1, m_QD4_Frame_Header.data(), older::kQd4FrameHeaderSize);
}

// ---------------------------------------------------------------- text fields as properties

QString cls_VideoFile_handler::QD4_Text(int32_t offset, int32_t size) const {
  return Non_dependant::Byte_Array_To_String(
      {m_QD4_Header.data() + offset, static_cast<size_t>(size)});
}

void cls_VideoFile_handler::Set_QD4_Text(const QString& text, int32_t offset, int32_t size,
                                         const char* field) {
  Need_Open(m_File_Num);
  // A refusal returns before the field is touched, so memory and file keep the old text.
  if (Refused_Read_Only() || !Qd4_Text_Fits(text, size, field)) return;
  Non_dependant::String_To_Byte_Array(text, Field(m_QD4_Header, offset, size));
  Write_QD4_Header();
}

QString cls_VideoFile_handler::Player_name() {
  // Files with the qd4 suffix keep the player name in their binary header; all others keep it in
  // their XML header.
  if (m_file_suffix == QLatin1String("qd4"))
    return QD4_Text(older::kQd4PlayerOffset, older::kQd4PlayerSize);
  return XML_Header().Player_name();
}

void cls_VideoFile_handler::Player_name(const QString& v) {
  if (m_file_suffix == QLatin1String("qd4")) {
    Set_QD4_Text(v, older::kQd4PlayerOffset, older::kQd4PlayerSize, "player name");
    return;
  }
  XML_Header().Player_name(v);
  Write_XML_Header();
}

QString cls_VideoFile_handler::QD4_Must_Print() {
  // Reading the header again first returns the field as the file holds it now.
  Read_QD4_header();
  return QD4_Text(older::kQd4MustPrintOffset, older::kQd4MustPrintSize);
}
