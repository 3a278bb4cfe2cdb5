// Opening a video file of any kind by its suffix, reading frames of the
// DV-based kinds into the frame store, and the small members around opening:
// renaming, plain open and close, the whole file in memory, the read-ahead.
#include <sys/vfs.h>

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <new>

#include "core/globals.h"
#include "core/text_utils.h"
#include "core/trace.h"
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"
#include "videofile/dv_timecode.h"
#include "videofile/handler_guard.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

using kv::BinaryFile;
using kv::older::Kind;
namespace older = kv::older;

using kvvf::Need_Open;
using kvvf::Refuse;

namespace {

void Trace(const QString& text) {
  Module_dependant::Trace_Text(text);
}

// What kind of medium holds the file, as a drive-type number: 1 no root
// folder, 3 local disk, 4 network share, 5 CD or DVD, 6 RAM disk.
int32_t Drive_Type_Of(const QString& path) {
  // When statfs fails the result is 1. Any file system not listed counts as a local disk, 3.
  struct statfs fs {};
  if (::statfs(QFile::encodeName(path).constData(), &fs) != 0) return 1;  // no root folder
  switch (static_cast<uint32_t>(fs.f_type)) {
    case 0x9660u:      // ISO 9660
    case 0x15013346u:  // UDF
      return 5;
    case 0x6969u:      // NFS
    case 0x517Bu:      // SMB
    case 0xFF534D42u:  // CIFS
    case 0xFE534D42u:  // SMB2
      return 4;
    case 0x01021994u:  // tmpfs
    case 0x858458F6u:  // ramfs
      return 6;
    default:
      return 3;
  }
}

// Divides and rounds half to even, capping the result at the int32 maximum; zero or negative input
// gives 0. For example, 14472000/144000 is 100.5, giving 100, and 14616000/144000 is 101.5, giving
// 102.
int32_t Rounded_Count(int64_t bytes, int64_t unit) {
  if (unit <= 0 || bytes <= 0) return 0;
  const double n = vb::RoundHalfEven(static_cast<double>(bytes) / static_cast<double>(unit));
  return static_cast<int32_t>(std::min(n, 2147483647.0));
}

// The hourglass while the whole file is read.
struct WaitCursor {
  // The override cursor is set only when a GUI application exists. The destructor restores it,
  // also when the read throws.
  WaitCursor() {
    if (qGuiApp) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }
  ~WaitCursor() {
    if (qGuiApp) QGuiApplication::restoreOverrideCursor();
  }
};

}  // namespace

// ---------------------------------------------------------------- opening

void cls_VideoFile_handler::Open_Read_Write_Or_Read_Only() {
  // A file that may not be written is still opened for viewing; every write
  // to it is then refused.
  try {
    // Read-write is tried first. Only a file-access error falls back to read-only; any other error
    // goes on to the caller.
    m_File.Open(m_File_Name, BinaryFile::Mode::kOpenExisting);
    m_Read_only = false;
  } catch (const vb::Error& e) {
    if (e.number != vb::kFileAccess) throw;
    m_File.Open(m_File_Name, BinaryFile::Mode::kOpenReadOnly);
    m_Read_only = true;
  }
  // The file number is taken in either mode, and the new open starts as unwritten.
  Number_Open_File();
  m_File_Written = false;
}

// Gives true, after a message, only for a file that is open and read-only; a closed file gives
// false.
bool cls_VideoFile_handler::Refused_Read_Only() {
  if (!m_File.Is_Open() || !m_File.Read_Only()) return false;
  kv::MsgBox(QStringLiteral("File is Read Only!") + QStringLiteral("\r\n") + m_File_Name,
             kv::vbOKOnly);
  return true;
}

// Closes any previous file, then checks that the file exists, has at least 100 bytes and has a
// known suffix; AVI is refused after these checks. The result comes from Open_Kind. An error shows
// a message in the compiled program and is rethrown otherwise.
bool cls_VideoFile_handler::Open_File(const QString& file_name, int16_t /*no_play*/) {
  Trace(QStringLiteral("*Open_File, ") + file_name);
  Close_File();
  File_name(file_name);
  m_In_Memory = false;
  m_File_Bytes.clear();
  if (!Module_dependant::FileExists(file_name)) {
    Trace(QStringLiteral("*Open_File, file does not exist: ") + file_name);
    return false;
  }
  if (Non_dependant::File_Size(file_name) < 100) {
    kv::MsgBox(QStringLiteral("Corrupt file, (Invalid file length)"), kv::vbOKOnly);
    return false;
  }
  const Kind kind = older::Kind_Of(m_file_suffix);
  if (kind == Kind::kNone) {
    kv::MsgBox(QStringLiteral("cls_AVI_handler can't open this file type! ") + file_name,
               kv::vbOKOnly);
    return false;
  }
  m_Extra_Searched = m_Extra_Found = false;
  m_Streams = 0;
  // This comes from the file system; the kinds that open through Open_Read_Write_Or_Read_Only set
  // it again from the actual open.
  m_Read_only = !QFileInfo(file_name).isWritable();
  // AVI files are recognised but not opened.
  if (kind == Kind::kAvi) return false;

  QString failure;
  bool result = false;
  try {
    result = Open_Kind(kind);
    // QD4 and a file left closed skip this step. The clip length is the frame time times the
    // frames, e.g. 40 ms * 250 = 10000 ms.
    if (result && kind != Kind::kQd4 && File_open()) {
      m_Clip_Length = vb::CLng(static_cast<double>(m_Frame_Mill) * m_num_Frames);
      if (m_Read_to_Memory) Read_File_to_Memory();
      // The QD3 reader sized its turn target to the picture already.
      if (kind != Kind::kQd3) obj_DIB_Rotate_Target->Create(576, 720);
      // The drive is the first two characters of the path.
      m_Drive = file_name.left(2);
      m_Drive_Type = Drive_Type_Of(file_name);
    }
  } catch (const vb::Error& e) {
    // Outside the compiled program the error goes on to the caller unhandled.
    if (!g_Program.Compiled) throw;
    // Errors 70 and file access read as a permission failure; any other error shows its number and
    // description.
    failure = e.number == 70 || e.number == vb::kFileAccess
                  ? QStringLiteral("Permission denied!")
                  : QStringLiteral("File: ") + file_name + QStringLiteral(" Open error! ") +
                        QStringLiteral("\r\n") + QString::number(e.number) + u' ' + e.description;
  } catch (const std::bad_alloc&) {
    if (!g_Program.Compiled) throw;
    failure = QStringLiteral("File: ") + file_name + QStringLiteral(" Open error! \r\n7 ") +
              vb::Describe(7);
  }
  // Without an error the result of Open_Kind is returned, which may be false.
  if (failure.isEmpty()) return result;
  Trace(QStringLiteral("*Open_File error, ") + failure);
  // Nothing of the refused file stays open or in store.
  try {
    Close_File_clean();
  } catch (...) {
  }
  Reset_Older_State();
  m_num_Frames = m_Num_fields = 0;
  m_Width = m_Height = 0;
  kv::MsgBox(failure, kv::vbOKOnly);
  return false;
}

// The frame size, picture and time base of 525-line (60 fields) or 625-line
// (50 fields) DV.
void cls_VideoFile_handler::Take_Dv_Geometry(bool lines525) {
  // 525-line DV gives 120000 bytes, 720*480, 33 ms frames, 16 ms fields and 30 frames per second;
  // 625-line DV gives 144000 bytes, 720*576, 40, 20 and 25.
  m_Frame_Bytes = lines525 ? older::kDvFrame525 : older::kDvFrame625;
  m_Width = 720;
  m_Height = lines525 ? 480 : 576;
  m_Frame_Mill = lines525 ? 33 : 40;
  m_Field_Mill = lines525 ? 16 : 20;
  m_Frame_Rate = lines525 ? 30 : 25;
}

bool cls_VideoFile_handler::Open_Kind(Kind kind) {
  switch (kind) {
    case Kind::kDv: {
      // The DV header is parsed from the frame address before the geometry is chosen, because 60
      // system fields selects the 525-line values.
      find_DV_offset(m_File_Name);
      DV_Timecode_module::DV_Header_Parse(Frame_address());
      Take_Dv_Geometry(DV_Timecode_module::DV_System_Fields() == 60);
      m_NTSC = DV_Timecode_module::DV_System_Fields() == 60;
      m_Chunk_Buffer.assign(static_cast<size_t>(m_Frame_Bytes), 0);
      m_Frame_Store.assign(static_cast<size_t>(m_Frame_Bytes), 0);
      m_Video_Codec.clear();
      // The frame count is the file size over the frame size, rounded; for example, 14472000 bytes
      // of 625-line DV give 100 frames.
      m_num_Frames = Rounded_Count(Non_dependant::File_Size(m_File_Name), m_Frame_Bytes);
      m_Num_fields = m_Fields_Gross = 2 * m_num_Frames;
      // The file is opened only after the sizes have been taken from the file name.
      Open_Read_Write_Or_Read_Only();
      return true;
    }
    case Kind::kSdv: {
      Open_Read_Write_Or_Read_Only();
      // The SDV header is checked before anything is sized from it: at least 42 bytes read, a
      // header length from 42 up to the file length, 1 to 5 streams and no negative frame count.
      const int64_t length = m_File.Length();
      std::vector<uint8_t> head(older::kDvHeaderUsed, 0);
      if (m_File.Read_At(0, head.data(), older::kDvHeaderUsed) < older::kDvHeaderUsed)
        Refuse(QStringLiteral("%1 is too short for its DV header record").arg(m_File_Name));
      const int32_t header_length = older::I32(head, older::kDvHeaderLengthOffset);
      const int32_t streams = older::I32(head, older::kDvHeaderStreamsOffset);
      const int32_t frames = older::I32(head, older::kDvHeaderFramesOffset);
      if (header_length < older::kDvHeaderUsed || header_length > length)
        Refuse(QStringLiteral("The DV header of %1 puts its first frame at byte %2, outside the "
                              "file of %3 bytes")
                   .arg(m_File_Name)
                   .arg(header_length)
                   .arg(length));
      if (streams < 1 || streams > older::kMaxStreams)
        Refuse(QStringLiteral("The DV header of %1 gives %2 streams; a file holds 1 to %3")
                   .arg(m_File_Name)
                   .arg(streams)
                   .arg(older::kMaxStreams));
      if (frames < 0)
        Refuse(QStringLiteral("The DV header of %1 gives %2 frames").arg(m_File_Name).arg(frames));
      // The stored header is the header length, capped at kDvHeaderFileSize bytes.
      m_DV_Header.assign(
          static_cast<size_t>(std::min<int32_t>(header_length, older::kDvHeaderFileSize)), 0);
      m_File.Read_At(0, m_DV_Header.data(), static_cast<int64_t>(m_DV_Header.size()));
      m_Chunk_Buffer.assign(older::kDvFrame625, 0);
      // A 16-bit -1 at the model offset marks the file as having a model.
      if (older::I16(m_DV_Header, older::kDvHeaderModelOffset) == -1) m_Has_Model = true;
      m_Video_Codec = QStringLiteral("CDVC");
      m_num_Frames = frames;
      m_Num_fields = m_Fields_Gross = vb::CLng(2.0 * frames);
      m_Streams = static_cast<int16_t>(streams);
      // The store holds every stream of one frame time, e.g. 3 streams make 432000 bytes.
      m_Frame_Store.assign(static_cast<size_t>(streams) * older::kDvFrame625, 0);
      Take_Dv_Geometry(false);
      m_NTSC = false;
      return true;
    }
    case Kind::kQd1:
    case Kind::kQd2: {
      Open_Read_Write_Or_Read_Only();
      Take_Dv_Geometry(false);
      m_NTSC = false;
      Read_QDX_Header_Now();
      const int16_t streams = XML_Header().Streams_no();
      // A header with zero streams closes the file and fails without a message; a negative count
      // or one above 5 is refused.
      if (streams == 0) {
        Close_File();
        return false;
      }
      if (streams < 0 || streams > older::kMaxStreams)
        Refuse(QStringLiteral("The header of %1 gives %2 streams; a file holds 1 to %3")
                   .arg(m_File_Name)
                   .arg(streams)
                   .arg(older::kMaxStreams));
      m_Streams = streams;
      Read_Stream_Info();
      // The count computed from the file length is kept apart from the XML header's frame count,
      // which is the one used.
      m_Calculated_Frames =
          Rounded_Count(m_File.Length() - Qdx_Header_Length(), older::kDvFrame625);
      m_num_Frames = XML_Header().G_Frames_no();
      m_Num_fields = m_Fields_Gross = vb::CLng(2.0 * m_num_Frames);
      m_Chunk_Buffer.assign(older::kDvFrame625, 0);
      m_Frame_Store.assign(static_cast<size_t>(m_Streams) * older::kDvFrame625, 0);
      return true;
    }
    case Kind::kQd3:
      // The reader reports its own failures and sets the frame times.
      Open_RGB_File();
      return true;
    case Kind::kQd4:
      Open_qd4_file();
      return true;
    default:
      return false;
  }
}

// Returns the older-kind members to their closed values. This leaves one empty trace record, frees
// the in-memory copy and resets the AVI and drawing state last.
void cls_VideoFile_handler::Reset_Older_State() {
  m_First_Frame = 0;
  m_NTSC = false;
  m_Extra_Found = false;
  m_Extra_Offset = 0;
  m_Frame_In_Store = 0;
  m_Stream_In_Store = 0;
  m_Frame_Bytes = 0;
  m_Frame_Pos = 0;
  m_Frame_Data = nullptr;
  m_Frame_Length = 0;
  m_Video_Codec = QStringLiteral("0");
  m_Drive.clear();
  m_Drive_Type = 0;
  m_Calculated_Frames = 0;
  m_Fields_Gross = 0;
  m_Clip_Length = 0;
  m_Frame_Mill = m_Field_Mill = 0;
  m_Has_Model = false;
  m_Multi = {};
  m_Last_Drawn_Frame = {};
  m_Trace_Array.assign(1, older::TraceRecord{});
  m_In_Memory = false;
  m_File_Bytes.clear();
  m_File_Bytes.shrink_to_fit();
  m_QD4_Frame_Pos = 0;
  Reset_Avi_And_Drawing();
}

// ---------------------------------------------------------------- reading

QVariant cls_VideoFile_handler::Read_Frame(int32_t wanted_frameno, int16_t Stream_Number) {
  // Outside the compiled program read errors reach the caller; in it they are swallowed. The
  // return value is empty either way.
  if (!g_Program.Compiled) {
    Read_Frame_Now(wanted_frameno, Stream_Number);
    return {};
  }
  try {
    Read_Frame_Now(wanted_frameno, Stream_Number);
  } catch (...) {
    // A frame that cannot be read leaves the store as it was.
  }
  return {};
}

void cls_VideoFile_handler::Read_Frame_Now(int32_t n, int16_t s) {
  // The frame is clamped to 1..m_num_Frames; with no frames, the minimum gives 0 and the maximum
  // then gives 1.
  n = std::max(std::min(n, m_num_Frames), 1);
  // Set again once the frame is in; a failed read leaves no frame to draw.
  m_Frame_Data = nullptr;
  const Kind kind = older::Kind_Of(m_file_suffix);
  // m_Frame_Pos is 1-based, hence the minus one. The whole store is filled, which for SDV and
  // QD1/QD2 is all streams' room.
  auto fill_store = [this] {
    Need_Open(m_File_Num);
    const auto size = static_cast<int64_t>(m_Frame_Store.size());
    const int64_t got = m_File.Read_At(m_Frame_Pos - 1, m_Frame_Store.data(), size);
    // Bytes past the end of the file read as zeros.
    std::fill(m_Frame_Store.begin() + got, m_Frame_Store.end(), uint8_t(0));
  };
  switch (kind) {
    case Kind::kDv:
      // For example, frame 3 of 625-line DV starts at position 288001.
      m_Frame_Pos = static_cast<int64_t>(n - 1) * m_Frame_Bytes + 1;
      m_Frame_In_Store = n;
      fill_store();
      m_Frame_Data = m_Frame_Store.data();
      break;
    case Kind::kQd1:
    case Kind::kQd2:
      // Streams are interleaved frame by frame. For example, with 2 streams, frame 3 of stream 2
      // is at the header length + 144000*5 + 1.
      m_Frame_Pos = Qdx_Header_Length() +
                    static_cast<int64_t>(m_Frame_Bytes) *
                        ((s - 1) + static_cast<int64_t>(m_Streams) * (n - 1)) +
                    1;
      if (m_In_Memory) {
        const int64_t at = m_Frame_Pos - 1;
        // From memory only one frame's bytes are copied, after a bounds check that raises a
        // subscript error.
        if (at < 0 || at + m_Frame_Bytes > static_cast<int64_t>(m_File_Bytes.size()) ||
            m_Frame_Bytes > static_cast<int64_t>(m_Frame_Store.size()))
          vb::Raise(vb::kSubscript, vb::Describe(vb::kSubscript));
        std::memcpy(m_Frame_Store.data(), m_File_Bytes.data() + at,
                    static_cast<size_t>(m_Frame_Bytes));
      } else {
        fill_store();
      }
      m_Frame_Data = m_Frame_Store.data();
      m_Frame_In_Store = n;
      m_Stream_In_Store = s;
      Do_Read_DV_extra_data();
      // The capture time is taken from the extra data just read, rounded to a 40 ms step, less 10.
      m_Rounded_Capture_Time = Non_dependant::Round_To_Step(Capture_mill_time(), 40) - 10;
      break;
    case Kind::kSdv:
      // All streams of the frame time are read; the stream is not used.
      m_Frame_Pos = older::I32(m_DV_Header, older::kDvHeaderLengthOffset) +
                    static_cast<int64_t>(older::kDvFrame625) * m_Streams * (n - 1) + 1;
      fill_store();
      m_Frame_Data = m_Frame_Store.data();
      m_Frame_In_Store = n;
      // The selection start is read again from the stored header on each read.
      m_First_Frame = older::I16(m_DV_Header, older::kDvHeaderSelStartOffset);
      break;
    case Kind::kAvi:
      // A failed AVI read returns before the trace data, with m_Frame_Data still null.
      if (!Read_Avi_Frame(n)) return;
      break;
    default:
      break;
  }
  Get_Current_Trace_data(n);
}

// ---------------------------------------------------------------- renaming and plain access

bool cls_VideoFile_handler::rename_file(const QString& New_filename) {
  // Takes a bare file name, kept in the same folder. An empty name, a slash, a backslash, .. or an
  // existing target is refused. The file is closed, renamed and reopened, and true is returned
  // once the rename has succeeded, whatever Open_File then gives.
  const QString& name = New_filename;
  if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') ||
      name.contains(QLatin1String(".."))) {
    kv::MsgBox(
        QStringLiteral("Invalid new file name! Give a file name only, without a folder: ") + name,
        kv::vbOKOnly);
    return false;
  }
  const QString old_path = m_File_Name;
  const QString new_path = QFileInfo(old_path).dir().filePath(name);
  if (QFileInfo::exists(new_path)) {
    kv::MsgBox(QStringLiteral("New file already exists!"), kv::vbOKOnly);
    return false;
  }
  Close_File();
  // The move refuses to replace a file that appeared meanwhile.
  if (!QFile::rename(old_path, new_path))
    vb::Raise(vb::kFileAccess,
              QStringLiteral("The file %1 could not be renamed to %2").arg(old_path, new_path));
  Open_File(new_path, 0);
  return true;
}

void cls_VideoFile_handler::Open_File_Clean() {
  // Opens only when no file number is held.
  if (m_File_Num == 0) Open_Read_Write_Or_Read_Only();
}

void cls_VideoFile_handler::Close_File_clean() {
  // A handler without a file number is left as it is; otherwise the number is released before the
  // file is closed.
  if (m_File_Num == 0) return;
  kv::Release_File_Number(m_File_Num);
  m_File_Num = 0;
  m_File.Close();
}

// Reads the whole file into m_File_Bytes. A short read raises error 62, leaving m_In_Memory false
// and EndPreread unsent, while the cursor is still restored.
void cls_VideoFile_handler::Read_File_to_Memory() {
  Need_Open(m_File_Num);
  {
    WaitCursor wait;
    const int64_t length = m_File.Length();
    m_File_Bytes.assign(static_cast<size_t>(length), 0);
    emit StartPreread();
    if (m_File.Read_At(0, m_File_Bytes.data(), length) < length)
      vb::Raise(62, QStringLiteral("Input past end of file: ") + m_File_Name);
    m_In_Memory = true;
  }
  // EndPreread is sent after the cursor has been restored.
  emit EndPreread();
}

// Reads the file in 1 MiB blocks from the current position, reporting rounded percentages. For
// example, a 2.5 MiB file gives 40, 80 and 100. An empty read, a short block or any error ends the
// loop.
void cls_VideoFile_handler::Preread_File() {
  if (m_File_Num == 0) return;
  const uint32_t start = kv::SystemClock().TickMs();
  constexpr int64_t kBlock = 1048576;
  try {
    const int64_t size = m_File.Length();
    std::vector<uint8_t> block(kBlock);
    int64_t done = 0;
    for (;;) {
      const int64_t got = m_File.Read_At(m_File.Pos(), block.data(), kBlock);
      if (got <= 0) break;
      m_File.Seek(m_File.Pos() + got);
      done += got;
      int16_t percent = static_cast<int16_t>(
          size > 0 ? vb::RoundHalfEven(static_cast<double>(done) * 100.0 / size) : 100);
      emit Prereadpct(percent);
      if (got < kBlock) break;
    }
  } catch (...) {
    // The read-ahead ends at its first error.
  }
  Trace(QStringLiteral("*Preread_File, ms = ") +
        QString::number(kv::SystemClock().TickMs() - start));
  int16_t end = -1;
  // -1 is always sent last, also after an error.
  emit Prereadpct(end);
}
