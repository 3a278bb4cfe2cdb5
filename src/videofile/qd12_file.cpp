// QD1 and QD2 files: a 20-byte file header, the XML header document, "hdrend"
// at byte 99999 and then the 144000-byte DV frames, the streams of one frame
// time after each other. Reading the header and the stream records, the
// multi-stream picture size, and the writers of the layout.
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "core/globals.h"
#include "core/text_utils.h"
#include "core/trace.h"
#include "core/vb.h"
#include "platform/dialog_provider.h"
#include "videofile/dv_timecode.h"
#include "videofile/handler_guard.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

using kv::BinaryFile;
namespace older = kv::older;
namespace qd3 = kv::qd3;

using kvvf::Need_Open;
using kvvf::Refuse;

namespace {

// The file header with the document's length, the document and the zero
// bytes behind it: what one write puts at the start of the file.
std::vector<uint8_t> Head_Block(older::QdxHeader header, const QByteArray& document) {
  // The header arrives by value, so the "QDX1" mark and the document length land only in this
  // copy; the caller's cached header changes only if it copies the block's first bytes back.
  qd3::PutMark(header.data(), "QDX1");
  qd3::PutI32(header.data() + older::kQdxXmlLengthOffset, static_cast<int32_t>(document.size()));
  // Zero-filled so the padding bytes behind the document are zeros; the block spans the file
  // header, the document and the padding, e.g. a 500-byte document gives kQdxHeaderSize + 500 +
  // kQdxXmlPadding bytes.
  std::vector<uint8_t> block(
      static_cast<size_t>(older::kQdxHeaderSize + document.size() + older::kQdxXmlPadding), 0);
  std::memcpy(block.data(), header.data(), older::kQdxHeaderSize);
  std::memcpy(block.data() + older::kQdxHeaderSize, document.constData(),
              static_cast<size_t>(document.size()));
  return block;
}

// Where the document area ends: at "hdrend", or earlier where a file's own
// header puts its first frame before it.
int64_t Document_End(int64_t header_length) {
  // A length of zero or less means no first-frame position is known, so the area runs to "hdrend";
  // a header that puts its first frame at byte 50000 ends the area there instead, since
  // min(kQdxHdrEndOffset, 50000) is 50000.
  return header_length > 0 ? std::min(older::kQdxHdrEndOffset, header_length)
                           : older::kQdxHdrEndOffset;
}

// Raises before anything is written, so a document too long for the area leaves the file as it
// was.
void Check_Document_Fits(const QByteArray& document, int64_t header_length, const QString& file) {
  const int64_t end = Document_End(header_length);
  if (older::kQdxHeaderSize + document.size() + older::kQdxXmlPadding > end)
    vb::Raise(vb::kOverflow, QStringLiteral("The header document of %1 characters does not fit "
                                            "before byte %2 of %3; the header was not written")
                                 .arg(document.size())
                                 .arg(end)
                                 .arg(file));
}

// Closes the object's file when the scope ends, if told to.
struct Close_At_End {
  // The handler whose file is closed.
  cls_VideoFile_handler* self;
  // False leaves the file open, as when the caller had opened it before.
  bool active;
  ~Close_At_End() {
    // Errors from closing are swallowed because a destructor running during unwinding must not
    // throw a second exception.
    if (!active) return;
    try {
      self->Close_File_clean();
    } catch (...) {
    }
  }
};

}  // namespace

// ---------------------------------------------------------------- reading

int64_t cls_VideoFile_handler::Qdx_Header_Length() const {
  // The first-frame position from the cached header; zero while no header has been read or set.
  return older::I32(m_QDX_Header, older::kQdxHeaderLengthOffset);
}

// Every check runs before m_QDX_Header is replaced, so a refused file leaves the previous cached
// header in place.
void cls_VideoFile_handler::Read_QDX_Header_Now() {
  Need_Open(m_File_Num);
  const int64_t length = m_File.Length();
  older::QdxHeader header{};
  if (m_File.Read_At(0, header.data(), older::kQdxHeaderSize) < older::kQdxHeaderSize)
    Refuse(QStringLiteral("%1 is too short for a QD1/QD2 file header").arg(m_File_Name));
  const int32_t header_length = older::I32(header, older::kQdxHeaderLengthOffset);
  const int32_t xml_length = older::I32(header, older::kQdxXmlLengthOffset);
  // The document must hold at least one byte and fit behind the file header: a file of 1000 bytes
  // cannot give a document of 2000.
  if (xml_length <= 0 || xml_length > length - older::kQdxHeaderSize)
    Refuse(
        QStringLiteral("The file header of %1 gives a document of %2 bytes in a file of %3 bytes")
            .arg(m_File_Name)
            .arg(xml_length)
            .arg(length));
  // The first frame may not start inside the document: with a 20-byte header and a 300-byte
  // document, a first frame before byte 320 is refused.
  if (header_length < older::kQdxHeaderSize + xml_length || header_length > length)
    Refuse(QStringLiteral("The file header of %1 puts its first frame at byte %2, outside the "
                          "file of %3 bytes or inside its document")
               .arg(m_File_Name)
               .arg(header_length)
               .arg(length));
  m_QDX_Header = header;
  // The 1-based position of the document, just behind the file header.
  m_XML_Pos = older::kQdxHeaderSize + 1;
  QByteArray text(xml_length, '\0');
  // The length checks above ensure the file holds all xml_length bytes.
  m_File.Read_At(older::kQdxHeaderSize, text.data(), xml_length);
  XML_Header().XML_bytes(qd3::Before_First_Zero(text));
}

void cls_VideoFile_handler::Get_QDX_header() {
  kvvf::Guarded(kvvf::Of_Avi_Handler("Get_QDX_header"), [&] { Read_QDX_Header_Now(); });
}

void cls_VideoFile_handler::Get_QD3_header() {
  kvvf::Guarded(kvvf::Of_Avi_Handler("Get_QDX_header"), [&] {
    // Reads at the file's current position with the length from the cached header, so that header
    // must already be loaded and the position must stand at the document's start.
    Need_Open(m_File_Num);
    const int32_t xml_length = older::I32(m_QDX_Header, older::kQdxXmlLengthOffset);
    const int64_t at = m_File.Pos();
    if (xml_length <= 0 || at + xml_length > m_File.Length())
      Refuse(QStringLiteral("No document of %1 bytes at byte %2 of %3")
                 .arg(xml_length)
                 .arg(at)
                 .arg(m_File_Name));
    QByteArray text(xml_length, '\0');
    m_File.Read_At(at, text.data(), xml_length);
    XML_Header().XML_bytes(qd3::Before_First_Zero(text));
  });
}

void cls_VideoFile_handler::Read_Stream_Info() {
  kvvf::Guarded(kvvf::Of_Avi_Handler("Read_Stream_Info"), [&] {
    Cls_XML_header& h = XML_Header();
    // Streams count from 1; a count above kMaxStreams raises before the stream records array would
    // be indexed past its end.
    for (int16_t s = 1; s <= m_Streams; ++s) {
      if (s > older::kMaxStreams)
        vb::Raise(vb::kSubscript,
                  vb::Describe(vb::kSubscript) + QStringLiteral(": stream %1").arg(s));
      older::StreamInfo& info = m_Stream_Info[static_cast<size_t>(s - 1)];
      info.Active = h.Stream_Active(s);
      info.Rotated = h.Stream_rotated(s);
      info.Camera_Pos = h.Stream_CameraPos(s);
      info.Left = h.Selection_Rectangle(s, QStringLiteral("l"));
      info.Top = h.Selection_Rectangle(s, QStringLiteral("t"));
      info.Right = h.Selection_Rectangle(s, QStringLiteral("r"));
      info.Bottom = h.Selection_Rectangle(s, QStringLiteral("b"));
      // Computed in double so the subtraction cannot overflow an int, then rounded by CInt; a
      // rectangle from 0 to 720 gives a width of 720.
      info.Width = vb::CInt(static_cast<double>(info.Right) - info.Left);
      info.Height = vb::CInt(static_cast<double>(info.Bottom) - info.Top);
      // Keeps the separate rotation array in step with the stream records.
      m_Stream_Rotated[static_cast<size_t>(s - 1)] = info.Rotated;
    }
  });
}

// Gives the last stream whose camera position matches, or 0 when none does; streams above
// kMaxStreams are not searched.
int16_t cls_VideoFile_handler::stream_from_pos(int16_t pos) const {
  int16_t found = 0;
  const int16_t last = std::min(m_Streams, older::kMaxStreams);
  for (int16_t s = 1; s <= last; ++s)
    if (m_Stream_Info[static_cast<size_t>(s - 1)].Camera_Pos == pos) found = s;
  return found;
}

const uint8_t* cls_VideoFile_handler::XML_Header_addr() {
  // The bytes are kept in a member so the pointer stays valid until the next call replaces them.
  m_XML_Copy = XML_Header().XML_bytes();
  return reinterpret_cast<const uint8_t*>(m_XML_Copy.constData());
}

void cls_VideoFile_handler::XML_Header_string(const QString& xmls) {
  XML_Header().XML_string(xmls);
}

QString cls_VideoFile_handler::XML_Header_string() {
  return XML_Header().XML_string();
}

void cls_VideoFile_handler::Num_write_streams(int16_t n) {
  m_Num_Write_Streams = n;
  // The header's stream count is set as well, so the document written later agrees with the
  // member.
  XML_Header().Streams_no(n);
}

void cls_VideoFile_handler::Set_Multi_Stream_Size() {
  kvvf::Guarded(kvvf::Of_Avi_Handler("set_Multi_Stream_Size"), [&] {
    // Reset first so flags from an earlier call never survive.
    m_Multi = {};
    // Camera positions 1 to 6 map to slots 0 to 5; any other position raises.
    auto slot = [](int32_t pos) {
      if (pos < 1 || pos > 6)
        vb::Raise(vb::kSubscript,
                  vb::Describe(vb::kSubscript) + QStringLiteral(": camera position %1").arg(pos));
      return static_cast<size_t>(pos - 1);
    };
    for (int16_t s = 1; s <= m_Streams; ++s) {
      if (s > older::kMaxStreams)
        vb::Raise(vb::kSubscript,
                  vb::Describe(vb::kSubscript) + QStringLiteral(": stream %1").arg(s));
      const older::StreamInfo& info = m_Stream_Info[static_cast<size_t>(s - 1)];
      const int16_t c = info.Camera_Pos;
      // Positions 4 to 6 are marked present in position 1's slot; a position of 0 or below raises
      // here even for an inactive stream.
      m_Multi.present[slot(c > 3 ? 1 : c)] = true;
      if (!info.Active) continue;
      m_Multi.active[slot(c)] = true;
      // Only positions 1 and 2 count toward the picture size chosen below.
      if (c == 1 || c == 2) ++m_Multi.active_count;
      if (c == 3) m_Multi.pos3_active = true;
    }
    int32_t width = 720, height = 576;
    // One active stream uses its own size only when it sits at position 1; an active stream at
    // position 2 alone keeps 720 by 576.
    if (m_Multi.active_count == 1) {
      const int16_t s = stream_from_pos(1);
      if (m_Multi.active[0] && s > 0) {
        width = m_Stream_Info[static_cast<size_t>(s - 1)].Width;
        height = m_Stream_Info[static_cast<size_t>(s - 1)].Height;
      }
    } else if (m_Multi.active_count == 2) {
      const older::StreamInfo& a = m_Stream_Info[0];
      const older::StreamInfo& b = m_Stream_Info[1];
      width = a.Width + b.Width;
      height = Non_dependant::Max_Of(a.Height, b.Height);
    }
    // A zero width or height from the stream records falls back to 720 or 576.
    m_Width = vb::CInt(width == 0 ? 720.0 : width);
    m_Height = vb::CInt(height == 0 ? 576.0 : height);
  });
}

// ---------------------------------------------------------------- writing

void cls_VideoFile_handler::Write_QDX_header() {
  // Silently does nothing when no file is open or writing is refused.
  if (m_File_Num == 0 || Refused_Read_Only()) return;
  qd3::PutMark(m_QDX_Header.data(), "QDX1");
  m_File.Write_At(0, m_QDX_Header.data(), older::kQdxHeaderSize);
  m_File_Written = true;
  // Each header write resets the document position to just behind the file header.
  m_XML_Pos = older::kQdxHeaderSize + 1;
}

void cls_VideoFile_handler::Add_Header_padding() {
  Need_Open(m_File_Num);
  if (Refused_Read_Only()) return;
  // Writing at kQdxHdrEndOffset makes the file at least that long.
  m_File.Write_At(older::kQdxHdrEndOffset, "hdrend", 6);
  // The first frame is placed at kQdxFirstFrame, and the header is rewritten so the file records
  // it.
  qd3::PutI32(m_QDX_Header.data() + older::kQdxHeaderLengthOffset,
              static_cast<int32_t>(older::kQdxFirstFrame));
  Write_QDX_header();
}

void cls_VideoFile_handler::Write_QDX_header_len() {
  Need_Open(m_File_Num);
  // The current file position becomes the first-frame position, so this must be called with the
  // position at the first frame.
  qd3::PutI32(m_QDX_Header.data() + older::kQdxHeaderLengthOffset,
              static_cast<int32_t>(m_File.Pos()));
  Write_QDX_header();
}

// The document and its length are written in one write, so the file never
// holds a length that does not belong to its text.
bool cls_VideoFile_handler::Write_QDX_XML_Header() {
  // The document is built before the file is opened, so a failure there leaves no file open.
  const QByteArray document = Header_Document_To_Write();
  const bool opened_here = m_File_Num == 0;
  if (opened_here) {
    m_File.Open(m_File_Name, BinaryFile::Mode::kOpenExisting);
    Number_Open_File();
  }
  // The closer runs on every exit below, including a refused write and a raise from the fit check.
  const Close_At_End closer{this, opened_here};
  if (Refused_Read_Only()) return false;
  older::QdxHeader header = m_QDX_Header;
  // A file opened here keeps its own first-frame position.
  if (opened_here &&
      m_File.Read_At(0, header.data(), older::kQdxHeaderSize) < older::kQdxHeaderSize)
    header = m_QDX_Header;
  Check_Document_Fits(document, older::I32(header, older::kQdxHeaderLengthOffset), m_File_Name);
  const std::vector<uint8_t> block = Head_Block(header, document);
  m_File.Write_At(0, block.data(), static_cast<int64_t>(block.size()));
  m_File.Sync();
  // The cache takes the written header, with its new document length, so later header writes keep
  // that length.
  std::memcpy(m_QDX_Header.data(), block.data(), older::kQdxHeaderSize);
  m_XML_Pos = older::kQdxHeaderSize + 1;
  // The 1-based position just past the document's padding.
  m_Pos_After_XML = m_XML_Pos + document.size() + older::kQdxXmlPadding;
  return true;
}

void cls_VideoFile_handler::Initiate_QDX_File() {
  m_JPEG_Size = 0;
  m_Rounded_Compressed_Size = 0;
  // A fresh header document replaces any earlier one before the file is touched.
  auto header = std::make_unique<Cls_XML_header>();
  header->Create_Header();
  m_XML_Header = std::move(header);
  if (m_File_Num == 0) {
    m_File.Open(m_File_Name, BinaryFile::Mode::kOpenOrCreate);
    Number_Open_File();
  }
  // The file ends closed, as a new QD3 heat file does.
  const Close_At_End closer{this, true};
  if (Refused_Read_Only()) return;
  // Starting from an empty header means its first-frame length is zero, so the document is checked
  // against "hdrend" rather than an earlier limit.
  m_QDX_Header = {};
  // The order matters: the document write copies its length into the cached header, and the
  // padding step then adds the first-frame position and rewrites the header with both.
  Write_QDX_header();
  Write_QDX_XML_Header();
  Add_Header_padding();
  m_File.Sync();
}

void cls_VideoFile_handler::Append_DV_frame(const uint8_t* frame_addr) {
  kvvf::Guarded(QStringLiteral("append_dv_frame of cls_avi_handler"), [&] {
    if (frame_addr == nullptr) vb::Raise(vb::kInvalidCall, QStringLiteral("No DV frame to append"));
    if (m_File_Num == 0) {
      m_File.Open(m_File_Name, BinaryFile::Mode::kOpenExisting);
      Number_Open_File();
      // Appending needs a writable file, so the read-only flag is cleared for a file opened here.
      m_Read_only = false;
      try {
        // A file whose header is refused is closed again before the error goes on.
        Read_QDX_Header_Now();
      } catch (...) {
        Close_File_clean();
        throw;
      }
    } else if (Refused_Read_Only()) {
      return;
    }
    // Always behind the last frame: the file's position may lie in its header.
    m_File.Seek(m_File.Length());
    m_File.Write(frame_addr, older::kDvFrame625);
    m_File_Written = true;
    ++m_DV_frames_appended;
    const int32_t code = DV_Timecode_module::DV_Timecode_Frames();
    // Timecodes of 10 or below are not tracked; a gap is only traced and the frame is still
    // written, e.g. a last code of 100 and a new code of 102 traces that 101 was expected.
    if (code > 10) {
      if (code != m_Last_DV_Timecode + 1)
        Module_dependant::Trace_Text(QStringLiteral("Expected DV frame ") +
                                     QString::number(m_Last_DV_Timecode + 1) +
                                     QStringLiteral("Received frame ") + QString::number(code));
      m_Last_DV_Timecode = code;
    }
  });
}

// The header counts frame times: the DV frames appended are one per stream.
void cls_VideoFile_handler::Finish_QDX_Append() {
  Cls_XML_header& h = XML_Header();
  // At least 1, so a header with no streams cannot cause a division by zero.
  const int32_t streams = std::max<int32_t>(h.Streams_no(), 1);
  // The division is on integers: 7 frames over 2 streams add 3 frame times, and the leftover frame
  // is dropped when the counter is reset.
  h.Frames_no(vb::CLng(static_cast<double>(h.G_Frames_no()) + m_DV_frames_appended / streams));
  m_DV_frames_appended = 0;
  Write_XML_Header();
}

void cls_VideoFile_handler::Write_DV_frame(const uint8_t* frame_addr) {
  kvvf::Guarded(QStringLiteral("write_dv_frame of cls_avi_handler"),
                [&] { Write_frame(frame_addr); });
}

void cls_VideoFile_handler::Write_frame(const uint8_t* frame_addr) {
  // Writes at the current position, unlike the append methods, which always write at the end.
  Need_Open(m_File_Num);
  if (frame_addr == nullptr) vb::Raise(vb::kInvalidCall, QStringLiteral("No DV frame to write"));
  if (Refused_Read_Only()) return;
  // A header with no first-frame position is protected up to kQdxFirstFrame.
  const int64_t first = Qdx_Header_Length() > 0 ? Qdx_Header_Length() : older::kQdxFirstFrame;
  if (m_File.Pos() < first)
    vb::Raise(vb::kInvalidCall,
              QStringLiteral("A DV frame would overwrite the header of %1").arg(m_File_Name));
  m_File.Write(frame_addr, older::kDvFrame625);
  m_File_Written = true;
}

void cls_VideoFile_handler::Append_DV_frame_asynch(const uint8_t* frame_addr) {
  if (frame_addr == nullptr) vb::Raise(vb::kInvalidCall, QStringLiteral("No DV frame to append"));
  if (Refused_Read_Only()) return;
  // A separate handle, so the handler's own file and its position are untouched.
  BinaryFile file;
  file.Open(m_File_Name, BinaryFile::Mode::kOpenExisting);
  file.Write_At(file.Length(), frame_addr, older::kDvFrame625);
  // Counted apart from m_DV_frames_appended, so Finish_QDX_Append does not add these frames.
  ++m_DV_Async_Appended;
}

void cls_VideoFile_handler::Convert_TO_QD2() {
  Need_Open(m_File_Num);
  const older::Kind kind = older::Kind_Of(m_file_suffix);
  if (!older::Is_Qdx(kind) && kind != older::Kind::kSdv)
    vb::Raise(vb::kInvalidCall,
              QStringLiteral("Only QD1, QD2 and SDV files convert to QD2: ") + m_File_Name);
  // The last three characters of the name are replaced: "heat.sdv" becomes "heat.qd2".
  const QString target = m_File_Name.left(m_File_Name.size() - 3) + QStringLiteral("qd2");
  if (QFileInfo::exists(target)) {
    // An existing target is never overwritten; the user is told and nothing is written.
    kv::MsgBox(QStringLiteral("New file already exists!") + QStringLiteral("\r\n") + target,
               kv::vbOKOnly);
    return;
  }
  // The new file carries stream 1 alone, with a header that says so.
  Cls_XML_header h;
  h.Golfing(true);
  const bool golf_sections = g_Program.Golf_Sections;
  // The global setting is forced on while the header is created, then put back.
  g_Program.Golf_Sections = true;
  h.Create_Header();
  g_Program.Golf_Sections = golf_sections;
  h.Streams_no(1);
  h.Frames_no(m_num_Frames);
  h.Stream_Active(1, true);
  const QByteArray document = h.XML_bytes();
  // Checked against "hdrend", since the new file's first frame is put at kQdxFirstFrame.
  Check_Document_Fits(document, 0, target);
  older::QdxHeader header{};
  qd3::PutI32(header.data() + older::kQdxHeaderLengthOffset,
              static_cast<int32_t>(older::kQdxFirstFrame));
  std::vector<uint8_t> head = Head_Block(header, document);
  // The head block is padded with zeros up to the first frame, and "hdrend" is written into it, so
  // a single write lays out the whole header area.
  head.resize(older::kQdxFirstFrame, 0);
  std::memcpy(head.data() + older::kQdxHdrEndOffset, "hdrend", 6);
  BinaryFile out;
  // Created new, so the existing-file check above is enforced again when the file is opened.
  out.Open(target, BinaryFile::Mode::kCreateNew);
  try {
    out.Write(head.data(), static_cast<int64_t>(head.size()));
    for (int32_t n = 1; n <= m_num_Frames; ++n) {
      // Each frame is read from stream 1 alone, in frame order from 1.
      Read_Frame_Now(n, 1);
      out.Write(m_Frame_Data, older::kDvFrame625);
    }
    out.Sync();
    out.Close();
  } catch (...) {
    // No half-written file is left behind under the new name.
    try {
      out.Close();
    } catch (...) {
    }
    QFile::remove(target);
    throw;
  }
}
