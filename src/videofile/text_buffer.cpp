// The DV extra-data record a recording program puts into each DV frame, the
// frame comment it carries, what the frame reader left behind, the text
// stream of an AVI file and the appenders of the program's own AVI chunks.
#include <algorithm>
#include <cstring>

#include "core/text_utils.h"
#include "core/vb.h"
#include "imaging/device_context.h"
#include "platform/dialog_provider.h"
#include "videofile/handler_guard.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"
#include "videoheader/xml_document.h"

using kv::older::Kind;
namespace older = kv::older;
namespace qd3 = kv::qd3;

using kvvf::Need_Open;
using kvvf::Refuse;

// ---------------------------------------------------------------- DV extra data

void cls_VideoFile_handler::Do_Read_DV_extra_data() {
  const Kind kind = older::Kind_Of(m_file_suffix);
  // Only sdv and qdx-kind files carry the record; for any other kind m_DV_Extra is left as it was.
  if (kind != Kind::kSdv && !older::Is_Qdx(kind)) return;
  // Searched once per file: every frame carries its record at the same place.
  if (!m_Extra_Searched && !m_Extra_Found) {
    // A negative result means no record; the offset is then held at 0 so no negative index is ever
    // kept.
    const int32_t at = older::Find_Extra_Record(m_Frame_Store, older::kExtraSearchEnd);
    m_Extra_Found = at >= 0;
    m_Extra_Offset = std::max(at, 0);
    // Set whether or not a record was found, so a file without one is not searched again on every
    // frame.
    m_Extra_Searched = true;
  }
  // The record must start within kExtraTakenEnd and fit inside the frame store; otherwise
  // m_DV_Extra keeps the record of the frame read before.
  if (!m_Extra_Found || m_Extra_Offset > older::kExtraTakenEnd ||
      m_Extra_Offset + older::kExtraSize > static_cast<int64_t>(m_Frame_Store.size()))
    return;
  // A frame without its own record there holds picture data, not times.
  if (!qd3::IsMark(m_Frame_Store.data() + m_Extra_Offset, "SSCD")) return;
  // The record is copied whole, so Capture_mill_time, Linear_buffer, Lap_Count and Read_Comment
  // read this copy, not the frame store.
  std::memcpy(m_DV_Extra.data(), m_Frame_Store.data() + m_Extra_Offset, older::kExtraSize);
  Take_Extra_Fields();
}

// Four fields get members of their own here; the other getters read m_DV_Extra again on each call.
void cls_VideoFile_handler::Take_Extra_Fields() {
  m_Frame_time = older::I32(m_DV_Extra, older::kExtraFrameTimeOffset);
  m_DV_Old_Heat_Start = older::I32(m_DV_Extra, older::kExtraHeatStartOffset);
  m_DV_Camera = older::I16(m_DV_Extra, older::kExtraCameraOffset);
  m_DV_Goal_Compensation = older::I16(m_DV_Extra, older::kExtraGoalCompOffset);
}

int32_t cls_VideoFile_handler::Capture_mill_time() const {
  return older::I32(m_DV_Extra, older::kExtraCaptureOffset);
}

bool cls_VideoFile_handler::Linear_buffer() const {
  // The flag is a 16-bit field that holds -1 for true; any other value reads as false.
  return older::I16(m_DV_Extra, older::kExtraLinearOffset) == -1;
}

int16_t cls_VideoFile_handler::Lap_Count() const {
  return older::I16(m_DV_Extra, older::kExtraLapOffset);
}

const uint8_t* cls_VideoFile_handler::Extra_Data_Addr() const {
  // Gives the start of the frame store, not the record at m_Extra_Offset; null when the store is
  // empty.
  return m_Frame_Store.empty() ? nullptr : m_Frame_Store.data();
}

const uint8_t* cls_VideoFile_handler::Frame_address() const {
  // The buffer depends on the file kind: DV files use the chunk buffer from its start, sdv, qd1
  // and qd2 use the frame store, and every other kind skips the chunk header.
  switch (older::Kind_Of(m_file_suffix)) {
    case Kind::kDv:
      return m_Chunk_Buffer.empty() ? nullptr : m_Chunk_Buffer.data();
    case Kind::kSdv:
    case Kind::kQd1:
    case Kind::kQd2:
      return Extra_Data_Addr();
    default:
      // The data behind an AVI chunk's 8-byte header.
      return m_Chunk_Buffer.size() > 8 ? m_Chunk_Buffer.data() + 8 : nullptr;
  }
}

QString cls_VideoFile_handler::Read_Comment() const {
  // A leading zero byte means no comment, so the field is not converted at all.
  if (m_DV_Extra[older::kExtraCommentOffset] == 0) return {};
  return Non_dependant::Byte_Array_To_String(
      {m_DV_Extra.data() + older::kExtraCommentOffset, older::kExtraCommentSize});
}

void cls_VideoFile_handler::Write_comment(const QString& Comment_string) {
  Need_Open(m_File_Num);
  // Checked before the field is changed, as is the read-only refusal below, so a refused write
  // leaves m_DV_Extra untouched.
  if (!m_Extra_Found || m_Extra_Offset > older::kExtraTakenEnd || m_Frame_Pos == 0) {
    kv::MsgBox(QStringLiteral("This frame carries no extra-data record; the comment was not "
                              "written."),
               kv::vbOKOnly);
    return;
  }
  if (Refused_Read_Only()) return;
  // Text longer than the field is cut to kExtraCommentSize characters first.
  Non_dependant::String_To_Byte_Array(
      Comment_string.left(older::kExtraCommentSize),
      {m_DV_Extra.data() + older::kExtraCommentOffset, older::kExtraCommentSize});
  // Repeats the checks above and writes the whole record back, not the comment field alone.
  Rewrite_DV_Extra_data();
}

void cls_VideoFile_handler::Rewrite_DV_Extra_data() {
  Need_Open(m_File_Num);
  // Without a record taken from this file the place would be the frame's
  // own first bytes.
  if (!m_Extra_Found || m_Extra_Offset > older::kExtraTakenEnd || m_Frame_Pos == 0) {
    kv::MsgBox(QStringLiteral("This frame carries no extra-data record; nothing was written."),
               kv::vbOKOnly);
    return;
  }
  if (Refused_Read_Only()) return;
  // m_Frame_Pos is 1-based, hence the -1; a frame at position 1001 with the record at offset 16 is
  // written from byte 1016.
  m_File.Write_At(m_Frame_Pos - 1 + m_Extra_Offset, m_DV_Extra.data(), older::kExtraSize);
  m_File_Written = true;
}

// ---------------------------------------------------------------- AVI text stream
// The text index is filled by the AVI index reader; until it has run there
// is no text stream and these members do nothing.

int16_t cls_VideoFile_handler::Text_Length() const {
  if (!Has_Text_Stream()) return 0;
  // The first index entry's length is taken as the length of every text chunk.
  return vb::CInt(static_cast<double>(m_Text_Index.front().dwChunkLength));
}

void cls_VideoFile_handler::Get_Text_buffer(int32_t frame, int32_t& length,
                                            const uint8_t*& address) {
  length = 0;
  address = nullptr;
  if (!Has_Text_Stream()) return;
  // Frame n uses index entry n - 1; a frame outside the index raises a subscript error.
  if (frame < 1 || frame > static_cast<int32_t>(m_Text_Index.size()))
    vb::Raise(vb::kSubscript, vb::Describe(vb::kSubscript));
  const older::AviIndexEntry& e = m_Text_Index[static_cast<size_t>(frame - 1)];
  Need_Open(m_File_Num);
  // A length that is negative or longer than the whole file is refused before the buffer is sized
  // from it.
  if (e.dwChunkLength < 0 || e.dwChunkLength > m_File.Length())
    Refuse(QStringLiteral("A text chunk of %1 bytes does not fit %2")
               .arg(e.dwChunkLength)
               .arg(m_File_Name));
  m_Text_Buffer.assign(static_cast<size_t>(e.dwChunkLength), 0);
  // m_Text_Pos is kept 1-based, entry offset plus Index_Base() plus one, so the read starts one
  // byte earlier.
  m_Text_Pos = e.dwChunkOffset + Index_Base() + 1;
  m_Text_Chunk_Length = e.dwChunkLength;
  m_File.Read_At(m_Text_Pos - 1, m_Text_Buffer.data(), e.dwChunkLength);
  length = e.dwChunkLength;
  // The address points into m_Text_Buffer and stays valid only until the next call refills it.
  address = m_Text_Buffer.data();
}

void cls_VideoFile_handler::Put_Text_buffer(const uint8_t* buffer_addr, int32_t buffer_length) {
  // Nothing to write returns quietly, while a bad frame number below raises.
  if (!Has_Text_Stream() || buffer_length <= 0 || buffer_addr == nullptr) return;
  if (m_Frame_In_Store < 1 || m_Frame_In_Store > static_cast<int32_t>(m_Text_Index.size()))
    vb::Raise(vb::kSubscript, vb::Describe(vb::kSubscript));
  // The frame in store picks the entry, so the text goes back to the frame read last.
  const older::AviIndexEntry& e = m_Text_Index[static_cast<size_t>(m_Frame_In_Store - 1)];
  // The write starts 12 bytes past the entry's offset, so the chunk must hold the buffer plus
  // those 12 bytes; a 100-byte chunk takes at most 88.
  if (e.dwChunkLength < static_cast<int64_t>(buffer_length) + 12) {
    kv::MsgBox(QStringLiteral("Text buffer overflow at rewrite!"), kv::vbOKOnly);
    return;
  }
  Need_Open(m_File_Num);
  if (Refused_Read_Only()) return;
  m_File.Write_At(e.dwChunkOffset + Index_Base() + 12, buffer_addr, buffer_length);
}

void cls_VideoFile_handler::Fill_PBox(kv::DeviceContext& box) {
  // Paints the whole box black; the lambda captures the box to read its size.
  box.Paint([&box](QPainter& p) { p.fillRect(0, 0, box.Width(), box.Height(), Qt::black); });
}

// ---------------------------------------------------------------- AVI chunks

std::array<uint8_t, older::kRiffHeaderSize> cls_VideoFile_handler::Riff_Header_Of_File() {
  Need_Open(m_File_Num);
  std::array<uint8_t, older::kRiffHeaderSize> riff{};
  // A file shorter than the header, or without the RIFF mark, is refused, so a returned header
  // always starts with RIFF.
  if (m_File.Read_At(0, riff.data(), older::kRiffHeaderSize) < older::kRiffHeaderSize ||
      !qd3::IsMark(riff.data(), "RIFF"))
    Refuse(QStringLiteral("%1 is not a RIFF file").arg(m_File_Name));
  return riff;
}

void cls_VideoFile_handler::Rewrite_AVI_Header() {
  Need_Open(m_File_Num);
  // A header never read would wipe the file's RIFF mark.
  if (!qd3::IsMark(m_RIFF_Header.data(), "RIFF"))
    Refuse(QStringLiteral("No RIFF header of %1 is held to write back").arg(m_File_Name));
  if (Refused_Read_Only()) return;
  // Only the header's bytes at the start of the file are rewritten.
  m_File.Write_At(0, m_RIFF_Header.data(), older::kRiffHeaderSize);
}

// The RIFF size after the file grew: everything behind the size field.
static int32_t Riff_Size_For(int64_t length) {
  if (length - 8 > INT32_MAX) vb::Raise(vb::kOverflow, vb::Describe(vb::kOverflow));
  // Everything after the 8-byte RIFF head: a 1,000-byte file gives 992, and a size past INT32_MAX
  // raises above instead of wrapping.
  return static_cast<int32_t>(length - 8);
}

void cls_VideoFile_handler::Append_DV_header() {
  Need_Open(m_File_Num);
  if (Refused_Read_Only()) return;
  // The header is read fresh from the file, not taken from m_RIFF_Header, and its size field is
  // set again after the append.
  m_RIFF_Header = Riff_Header_Of_File();
  // An 8-byte OVHD header, then kDvHeaderFileSize bytes that start with OVDV and carry that same
  // size as a length; the rest stays zero.
  std::vector<uint8_t> chunk(8 + older::kDvHeaderFileSize, 0);
  qd3::PutMark(chunk.data(), "OVHD");
  qd3::PutI32(chunk.data() + 4, older::kOvhdChunkSizeField);
  qd3::PutMark(chunk.data() + 8, "OVDV");
  qd3::PutI32(chunk.data() + 8 + older::kDvHeaderLengthOffset, older::kDvHeaderFileSize);
  // Appended at the file's current end, unlike the XML chunk below, which goes where the RIFF size
  // ends.
  m_File.Write_At(m_File.Length(), chunk.data(), static_cast<int64_t>(chunk.size()));
  // The size comes from the grown length, so it counts the new chunk.
  qd3::PutI32(m_RIFF_Header.data() + 4, Riff_Size_For(m_File.Length()));
  Rewrite_AVI_Header();
}

void cls_VideoFile_handler::Append_XML_header() {
  Need_Open(m_File_Num);
  if (Refused_Read_Only()) return;
  Cls_XML_header& h = XML_Header();
  // A set m_Golf_Header turns golfing on before the document is built.
  if (m_Golf_Header != 0) h.Golfing(true);
  h.Create_Header();
  Module_Validate_XML::Validate_XML_string(h.XML_string());
  QByteArray text = h.XML_bytes();
  // A document cut to the field would not parse again: it is refused instead.
  if (text.size() > older::kQdxmTextRoom)
    vb::Raise(vb::kOverflow, QStringLiteral("The header document of %1 characters is longer than "
                                            "the %2 an XML chunk holds; nothing was written")
                                 .arg(text.size())
                                 .arg(older::kQdxmTextRoom));
  // Padded with spaces to exactly kQdxmTextRoom bytes, so every XML chunk has the same size.
  text.append(older::kQdxmTextRoom - text.size(), ' ');
  m_RIFF_Header = Riff_Header_Of_File();
  // The chunk goes where the RIFF size says the file ends, size plus the 8 head bytes, so any
  // bytes past that end are written over.
  const int64_t at = static_cast<int64_t>(older::I32(m_RIFF_Header, 4)) + 8;
  // The end must lie between the header and the file's length; a size field of 1000 puts the chunk
  // at byte 1008, which a 900-byte file refuses.
  if (at < older::kRiffHeaderSize || at > m_File.Length())
    Refuse(QStringLiteral("The RIFF header of %1 gives a size of %2 for a file of %3 bytes")
               .arg(m_File_Name)
               .arg(at - 8)
               .arg(m_File.Length()));
  std::vector<uint8_t> chunk(8 + older::kQdxmTextRoom);
  qd3::PutMark(chunk.data(), "QDXM");
  qd3::PutI32(chunk.data() + 4, older::kQdxmChunkSizeField);
  std::memcpy(chunk.data() + 8, text.constData(), older::kQdxmTextRoom);
  m_File.Write_At(at, chunk.data(), static_cast<int64_t>(chunk.size()));
  // The length after the write covers at least the end of the new chunk, so the size counts it.
  qd3::PutI32(m_RIFF_Header.data() + 4, Riff_Size_For(m_File.Length()));
  Rewrite_AVI_Header();
}

void cls_VideoFile_handler::Rewrite_DV_header() {
  // Errors raised here, the refusals included, are shown in a message box and do not reach the
  // caller.
  try {
    Need_Open(m_File_Num);
    if (m_DV_Header.empty())
      Refuse(QStringLiteral("No DV header record of %1 is held to write back").arg(m_File_Name));
    if (Refused_Read_Only()) return;
    // The held DV header goes back at byte 0, as many bytes as were held.
    m_File.Write_At(0, m_DV_Header.data(), static_cast<int64_t>(m_DV_Header.size()));
  } catch (const vb::Error& e) {
    kv::MsgBox(QStringLiteral("Error rewrite DV header") + e.description + u' ' +
                   QString::number(e.number),
               kv::vbOKOnly);
  }
}
