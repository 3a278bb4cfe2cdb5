// Writing QD3 heat files: creating the file and its header, appending frame
// records under the record's JPEG room, and finishing a capture segment.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <exception>

#include "core/event_log.h"
#include "core/globals.h"
#include "core/station_settings.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"
#include "videofile/decode_ahead.h"
#include "videofile/handler_guard.h"
#include "videofile/jpeg_room.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

using kv::BinaryFile;
namespace qd3 = kv::qd3;

namespace {
void Trace(const QString& text) {
  Module_dependant::Trace_Text(text);
}

// A frame's times, quality and JPEG into the record; the caller checked that
// the JPEG fits its room.
void Fill_Sample(QD3SampleRecord& r, int32_t local, int32_t mill, int16_t quality, int32_t size,
                 const uint8_t* jpeg, int32_t events) {
  r.Capture_Local = local;
  r.Capture_Mill = mill;
  r.Quality = quality;
  r.JPEG_Size = size;
  r.HDMI_Events = events;
  if (size > 0) std::memcpy(r.Area(), jpeg, static_cast<size_t>(size));
}
}  // namespace

// ---------------------------------------------------------------- creating

void cls_VideoFile_handler::Number_Open_File() {
  m_Header_In_Memory = false;
  // Without a number the file is not open for the rest of the object.
  try {
    m_File_Num = kv::Free_File_Number();
  } catch (...) {
    m_File.Close();
    throw;
  }
}

bool cls_VideoFile_handler::Create_File() {
  try {
    if (m_File_Num > 0) Close_File();
    m_file_suffix = Non_dependant::File_Suffix(m_File_Name);
    // A heat file is always new: an existing file of that name keeps its
    // frames and results rather than being written over.
    m_File.Open(m_File_Name, BinaryFile::Mode::kCreateNew);
    Number_Open_File();
    m_File_Written = false;
    m_Current_Segments = 0;
    Start_Heat_Counts();
    return true;
  } catch (const vb::Error& e) {
    m_File_Num = 0;
    kv::MsgBox(QStringLiteral("File error! Check capture folder! ") + u'\n' +
               QString::number(e.number) + u' ' + e.description);
  } catch (const std::exception& e) {
    m_File_Num = 0;
    kv::MsgBox(QStringLiteral("File error! Check capture folder! ") + u'\n' + QStringLiteral("5 ") +
               QString::fromLocal8Bit(e.what()));
  }
  return false;
}

bool cls_VideoFile_handler::Create_QD3_header() {
  Trace(QStringLiteral("*Create_QD3_header"));
  bool made_here = false;
  std::exception_ptr failure;
  try {
    Write_New_QD3_header(made_here);
    return true;
  } catch (...) {
    failure = std::current_exception();
  }
  // The file is closed by now; one report, and nothing left behind that
  // would refuse the same heat once there is room.
  const QString extra = made_here ? Remove_Unfinished_File() : QString();
  kv::Trap(
      kv::OfClass(QStringLiteral("Create_QD3_header"), QStringLiteral("cls_VideoFile_handler")),
      [&] { std::rethrow_exception(failure); }, extra);
  return false;
}

void cls_VideoFile_handler::Write_New_QD3_header(bool& made_here) {
  // The file ends closed, also when the header could not be built or written.
  struct Closer {
    cls_VideoFile_handler* self;
    ~Closer() {
      try {
        self->m_File.Close();
      } catch (...) {
      }
      kv::Release_File_Number(self->m_File_Num);
      self->m_File_Num = 0;
    }
  } closer{this};
  Make_New_QD3_Header();
  Trace(QStringLiteral("Write_QD3_Header m_File_Name = : ") + m_File_Name);
  if (m_File_Num == 0) {
    Trace(QStringLiteral("*Create_QD3_header Open file!"));
    m_File.Open(m_File_Name, BinaryFile::Mode::kOpenOrCreate);
    Number_Open_File();
  }
  made_here = m_File.Created();
  Write_QD3_header();
}

void cls_VideoFile_handler::Build_New_QD3_Header() {
  Make_New_QD3_Header();
  // The setters that write the header through leave it in memory.
  m_Header_In_Memory = true;
}

void cls_VideoFile_handler::Make_New_QD3_Header() {
  auto header = std::make_unique<Cls_XML_header>();
  header->rgb(true);
  header->Create_Header();
  m_XML_Header = std::move(header);
  Cls_XML_header& h = *m_XML_Header;
  h.RGB_X(vb::CInt(static_cast<double>(m_Cropped_X)));
  h.RGB_Y(vb::CInt(static_cast<double>(m_Cropped_Y)));
  h.RGB_interlaced(m_RGB_interlaced);
  h.RGB_preview_on(false);
  h.RGB_JPEG_Quality(QString::number(kv::Station().JPEG_Quality));
  h.RGB_fps(QStringLiteral("0"));
  h.RGB_Rotated(m_RGB_Rotated);
  h.Hdr_spare1(QString::number(m_Topdelim_Y));
  h.comment(1, QString());
  h.RGB_fourcc(m_JPEG_Codec == QLatin1String("Intel") ? QStringLiteral("IJL")
                                                      : QStringLiteral("MJPG"));
  h.RGB_JPEG_codec(m_JPEG_Codec);
}

std::vector<uint8_t> cls_VideoFile_handler::New_QD3_File_Header() {
  Cls_XML_header& h = XML_Header();
  h.Update_Time(Non_dependant::General_Date_Text(kv::SystemClock().Now()));
  h.Update_Program(g_Program.Product_Name);
  const auto bytes = qd3::Build_File_Header(QD3_Document_To_Write());
  return {bytes.begin(), bytes.end()};
}

// A new file whose header did not reach the disk is no heat: no reader opens
// it, and Create_File would refuse its name. Anything more than a header
// attempt is kept.
QString cls_VideoFile_handler::Remove_Unfinished_File() {
  const QFileInfo info(m_File_Name);
  if (!info.exists() || info.size() > qd3::kHeaderSize) return {};
  if (QFile::remove(m_File_Name))
    return QStringLiteral("The unfinished file %1 was removed; the heat can be created again")
        .arg(m_File_Name);
  return QStringLiteral("The unfinished file %1 could not be removed").arg(m_File_Name);
}

// A document that failed to build or parse must never replace the header a
// file has: the file keeps its previous one.
QByteArray cls_VideoFile_handler::Header_Document_To_Write() {
  Cls_XML_header& h = XML_Header();
  if (!h.Has_XML())
    vb::Raise(vb::kInvalidCall,
              QStringLiteral("The header document is not valid; the header of %1 was not written")
                  .arg(m_File_Name));
  return h.XML_bytes();
}

QByteArray cls_VideoFile_handler::QD3_Document_To_Write() {
  const QByteArray document = Header_Document_To_Write();
  if (document.isEmpty())
    vb::Raise(vb::kInvalidCall,
              QStringLiteral("The header document is empty; the header of %1 was not written")
                  .arg(m_File_Name));
  if (document.size() > qd3::kDocumentRoom)
    vb::Raise(vb::kOverflow,
              QStringLiteral("The header document of %1 characters is longer than the %2 a QD3 "
                             "header holds; the header of %3 was not written")
                  .arg(document.size())
                  .arg(qd3::kDocumentRoom)
                  .arg(m_File_Name));
  return document;
}

void cls_VideoFile_handler::Write_QD3_header() {
  Trace(QStringLiteral("*Write_QD3_header, m_File_Num =  ") + QString::number(m_File_Num));
  if (m_File_Num == 0) return;
  const auto bytes = qd3::Build_File_Header(QD3_Document_To_Write());
  // A header change (a start, an abort) is never refused for the room the
  // pictures queued for any heat take.
  m_File.Write_At(0, bytes.data(), qd3::kHeaderSize, kv::Queue_Bound::Exempt);
  m_File.Sync();
  m_File_Written = false;
}

bool cls_VideoFile_handler::Write_XML_Header() {
  bool written = false;
  const bool ran = kvvf::Guarded(
      kv::OfClass(QStringLiteral("Write_XML_header"), QStringLiteral("cls_AVI_handler")), [&] {
        if (m_Header_In_Memory) {
          written = true;
          return;
        }
        if (!Has_XML_header()) {
          Trace(QStringLiteral("*Has_XML_header = False"));
          return;
        }
        Cls_XML_header& h = XML_Header();
        h.Update_Time(Non_dependant::General_Date_Text(kv::SystemClock().Now()));
        h.Update_Program(g_Program.Product_Name);
        if (Suffix_Is("qd1") || Suffix_Is("qd2")) {
          written = Write_QDX_XML_Header();
          return;
        }
        if (m_File_Num == 0) Open_For_Update();
        if (Suffix_Is("qd3")) {
          Write_QD3_header();
          written = true;
        } else {
          written = Write_AVI_XML_Text(h.XML_bytes());
        }
      });
  return ran && written;
}

void cls_VideoFile_handler::Initiate_QD3_File() {
  m_JPEG_Size = 0;
  m_Rounded_Compressed_Size = 0;
  m_Largest_JPG = 0;
  m_Smallest_JPG = 999999;
  Create_QD3_header();
}

void cls_VideoFile_handler::ReCreate_XML_header() {
  Cls_XML_header& h = XML_Header();
  h.Golfing(true);
  g_Program.Golf_Sections = true;
  h.Create_Header();
  Write_XML_Header();
}

QString cls_VideoFile_handler::Get_DOM_string() {
  return XML_Header().XML_string();
}

void cls_VideoFile_handler::Open_For_Update() {
  m_File.Open(m_File_Name, BinaryFile::Mode::kOpenExisting);
  Number_Open_File();
  m_File_Written = false;
  // Appends go to the end unless told otherwise; a record is never written
  // over the header.
  m_File.Seek(m_File.Length());
}

// Takes the document the file holds, so that a header rewritten later keeps
// what other writers (start times, results) stored in the meantime.
void cls_VideoFile_handler::Load_QD3_Header_From_File() {
  std::vector<uint8_t> bytes(qd3::kHeaderSize);
  const int64_t got = m_File.Read_At(0, bytes.data(), qd3::kHeaderSize);
  const qd3::FileHeaderView view = qd3::Parse_File_Header(bytes.data(), got);
  if (!view.marks_ok || view.header_length != qd3::kHeaderSize)
    vb::Raise(vb::kInvalidCall,
              QStringLiteral("%1 is not a QD3 heat file: its header is %2")
                  .arg(m_File_Name, got < qd3::kHeaderSize ? QStringLiteral("truncated")
                                                           : QStringLiteral("damaged")));
  auto header = std::make_unique<Cls_XML_header>();
  if (!view.document.isEmpty()) header->XML_bytes(view.document);
  if (!header->Has_XML())
    vb::Raise(vb::kInvalidCall,
              QStringLiteral("The header document of %1 cannot be read").arg(m_File_Name));
  m_XML_Header = std::move(header);
}

// ---------------------------------------------------------------- appending

void cls_VideoFile_handler::Set_JPG_Maxsize(int32_t jz) {
  kvvf::Guarded(
      kv::OfClass(QStringLiteral("Set_JPG_Maxsize"), QStringLiteral("cls_VideoFile_handler")),
      [&] {
        if (jz == 0) {
          kv::MsgBox(QStringLiteral("JPG compression problem, please restart program!"));
          return;
        }
        if (jz < 0 || jz > kMaxRecordRoom)
          vb::Raise(
              vb::kInvalidCall,
              QStringLiteral("JPEG room of %1 bytes is outside 1..%2").arg(jz).arg(kMaxRecordRoom));
        m_RGB_UDT.Size_Area(jz);
        XML_Header().RGB_Compressed_buffer_Size(jz);
      },
      QStringLiteral("jz = ") + QString::number(jz));
}

int32_t cls_VideoFile_handler::RGB_Compressed_buffer_Size() const {
  return const_cast<cls_VideoFile_handler*>(this)->XML_Header().RGB_Compressed_buffer_Size();
}
QString cls_VideoFile_handler::RGB_Comp_Threshold() const {
  return const_cast<cls_VideoFile_handler*>(this)->XML_Header().RGB_Comp_Threshold();
}
void cls_VideoFile_handler::RGB_Comp_Threshold(const QString& v) {
  XML_Header().RGB_Comp_Threshold(v);
}
QString cls_VideoFile_handler::RGB_Max_Seen_size() const {
  return const_cast<cls_VideoFile_handler*>(this)->XML_Header().RGB_Max_Seen_size();
}
void cls_VideoFile_handler::RGB_Max_Seen_size(const QString& v) {
  XML_Header().RGB_Max_Seen_size(v);
}
int32_t cls_VideoFile_handler::RGB_Image_size() const {
  return const_cast<cls_VideoFile_handler*>(this)->XML_Header().RGB_Image_size();
}

void cls_VideoFile_handler::Position_at_End() {
  if (m_File_Num == 0) vb::Raise(vb::kBadFileName, vb::Describe(vb::kBadFileName));
  m_File_Length = m_File.Length();
  m_Segment_Start = m_File_Length;
  m_File.Seek(m_File_Length);
}

void cls_VideoFile_handler::Open_qd3_for_Append() {
  if (m_File_Num == 0) {
    Open_For_Update();
    try {
      Load_QD3_Header_From_File();
    } catch (...) {
      m_File.Close();
      kv::Release_File_Number(m_File_Num);
      m_File_Num = 0;
      throw;
    }
  }
  Position_at_End();
}

void cls_VideoFile_handler::Report_Refused_Frame(const QString& what) {
  ++m_Refused_Frames;
  ++m_Segment_Refused;
  Trace(QStringLiteral("*Frame refused: ") + what);
  // Once per segment in the log; the count follows when the segment ends.
  if (m_Segment_Refused == 1)
    Module_eventlog::Log_Event(QStringLiteral(" Frame refused in ") + m_File_Name +
                               QStringLiteral(": ") + what);
}

void cls_VideoFile_handler::Report_Disk_Behind() {
  if (m_Behind_Reported) return;
  m_Behind_Reported = true;
  kv::Trap(
      kv::OfClass(QStringLiteral("Append_Compressed_RGB_Frame"),
                  QStringLiteral("cls_VideoFile_handler")),
      [&] {
        vb::Raise(vb::kDeviceIO,
                  QStringLiteral("The disk does not keep up: %1 MB of pictures wait to be written "
                                 "to %2")
                      .arg(kv::Write_Behind::Instance().Queued_Bytes() >> 20)
                      .arg(m_File_Name));
      },
      QStringLiteral("Pictures are not recorded until the disk catches up; those taken are "
                     "written in order"));
}

void cls_VideoFile_handler::Start_Heat_Counts() {
  m_Failed_Frames = 0;
  m_Frame_Error_Reported = false;
}

// The per-frame boundary: a full disk fails every frame that follows, so the
// first error of a segment is reported and the rest are counted (logged when
// the segment ends). A development run stops where the error happened.
template <typename F>
bool cls_VideoFile_handler::Frame_Guarded(const QString& location, F&& body) {
  if (!g_Program.Compiled) {
    body();
    return true;
  }
  try {
    body();
    return true;
  } catch (...) {
    ++m_Failed_Frames;
    ++m_Segment_Failed;
    Report_Failed_Frame(location, std::current_exception());
  }
  return false;
}

void cls_VideoFile_handler::Report_Failed_Frame(const QString& location,
                                                const std::exception_ptr& failure) {
  if (m_Frame_Error_Reported) {
    Trace(QStringLiteral("*Frame not written (%1 in this heat): ").arg(m_Failed_Frames) + location);
    return;
  }
  m_Frame_Error_Reported = true;
  // The operator holding the capture learns that pictures are missing, and
  // how many so far.
  const int32_t lost = Segment_Not_Recorded();
  kv::Trap(
      location, [&] { std::rethrow_exception(failure); },
      QStringLiteral("%1 of this capture segment %2 not recorded, %3 %4 in %5; further pictures "
                     "of the segment that cannot be written are counted in the event log, not "
                     "reported")
          .arg(lost == 1 ? QStringLiteral("1 picture") : QStringLiteral("%1 pictures").arg(lost),
               lost == 1 ? QStringLiteral("was") : QStringLiteral("were"))
          .arg(m_RGB_frames_appended)
          .arg(m_RGB_frames_appended == 1 ? QStringLiteral("is") : QStringLiteral("are"),
               m_File_Name));
}

void cls_VideoFile_handler::Queue_Writes(bool on,
                                         std::function<void(const kv::Write_Failure&)> on_failure) {
  m_File.Queue_Writes(on, std::move(on_failure));
}

std::optional<kv::Write_Failure> cls_VideoFile_handler::Take_Write_Failure() {
  std::optional<kv::Write_Failure> failure = m_File.Take_Write_Failure();
  if (!failure) return failure;
  // The writer wrote nothing after the failure: the segment holds the
  // records on disk, and the next one goes after them.
  const int64_t length = m_File.Length();
  const int32_t queued = m_RGB_frames_appended;
  if (m_RGB_Sample_Length > 0)
    m_RGB_frames_appended = static_cast<int32_t>(
        std::clamp<int64_t>((length - m_Segment_Start) / m_RGB_Sample_Length, 0, queued));
  m_File.Seek(std::max(length, static_cast<int64_t>(qd3::kHeaderSize)));
  const int32_t lost = queued - m_RGB_frames_appended;
  m_Failed_Frames += lost;
  m_Segment_Failed += lost;
  std::exception_ptr error;
  try {
    kv::Raise_File_Error(failure->error, failure->path);
  } catch (...) {
    error = std::current_exception();
  }
  Report_Failed_Frame(kv::OfClass(QStringLiteral("Append_Compressed_RGB_Frame"),
                                  QStringLiteral("cls_VideoFile_handler")),
                      error);
  return failure;
}

void cls_VideoFile_handler::Write_Record() {
  if (m_File.Pos() < qd3::kHeaderSize)
    vb::Raise(vb::kInvalidCall,
              QStringLiteral("A frame record would overwrite the header of %1").arg(m_File_Name));
  const int64_t before = m_File.Pos();
  const int32_t size = m_RGB_UDT.Record_Size();
  try {
    m_File.Write(m_RGB_UDT.Serialise(), size);
  } catch (...) {
    Cut_Partial_Record(before, size);
    throw;
  }
  m_File_Written = true;
  const int32_t n = m_RGB_frames_appended;
  m_RGB_frames_appended = n + 1;
  if (n == 0) {
    m_Pos_Record1 = m_File.Pos();
    // Known after one record, so a segment of a single frame is readable too.
    if (m_RGB_Sample_Length == 0) m_RGB_Sample_Length = m_Pos_Record1 - before;
  }
  if (m_RGB_frames_appended == 2) {
    m_Pos_Record2 = m_File.Pos();
    m_RGB_Sample_Length = m_Pos_Record2 - m_Pos_Record1;
    XML_Header().L_RGB_Sample_Size(vb::CLng(static_cast<double>(m_RGB_Sample_Length)));
  }
}

// A record the disk took only in part is cut off again: the file then ends
// with whole records, and a reader (which counts a tail past half a record
// as one) never shows a broken frame. A record written over older ones is
// left alone.
void cls_VideoFile_handler::Cut_Partial_Record(int64_t start, int32_t size) {
  try {
    const int64_t length = m_File.Length();
    if (length > start && length < start + size) m_File.Truncate(start);
  } catch (const vb::Error& e) {
    Trace(QStringLiteral("*Partial record left in ") + m_File_Name + QStringLiteral(": ") +
          e.description);
  }
}

bool cls_VideoFile_handler::Append_Compressed_RGB_Frame(int32_t local, int32_t mill, int32_t delta,
                                                        int16_t quality, int32_t size,
                                                        const uint8_t* address, int32_t events) {
  bool written = false;
  Frame_Guarded(
      kv::OfClass(QStringLiteral("Append_Compressed_RGB_Frame"),
                  QStringLiteral("cls_VideoFile_handler")),
      [&] {
        const int32_t room = m_RGB_UDT.Area_Size();
        if (size <= 0 || address == nullptr || size > room) {
          Report_Refused_Frame(
              QStringLiteral("JPEG of %1 bytes, record room %2 bytes").arg(size).arg(room));
          return;
        }
        // A disk far behind loses frames, not the memory the queue would take;
        // what it holds already is written in order as the disk catches up.
        if (!m_File.Has_Room(m_RGB_UDT.Record_Size())) {
          Report_Refused_Frame(QStringLiteral("the disk does not keep up, %1 MB wait to be written")
                                   .arg(kv::Write_Behind::Instance().Queued_Bytes() >> 20));
          Report_Disk_Behind();
          return;
        }
        if (m_File_Num == 0) {
          Trace(QStringLiteral("*m_File_Num = 0,Append_Compressed_RGB_Frame "));
          vb::Raise(vb::kBadFileName,
                    QStringLiteral(
                        "*m_File_Num = 0,Append_Compressed_RGB_Frame , please notify developer!"));
        }
        Fill_Sample(m_RGB_UDT, local, mill, quality, size, address, events);
        m_RGB_UDT.Capture_Delta = delta;
        Write_Record();
        written = true;
      });
  return written;
}

bool cls_VideoFile_handler::Compress_Frame_From(const kv::RgbFrameBuffer& frames, int32_t n,
                                                int16_t quality) {
  return kvvf::Guarded(
      kv::OfClass(QStringLiteral("Compress_Frame"), QStringLiteral("Class_RGB_file_handler")), [&] {
        if (m_JPEG_Codec != QLatin1String("Intel"))
          vb::Raise(vb::kInvalidCall, QStringLiteral("No encoder for codec ") + m_JPEG_Codec);
        const kv::BufferedFrame* f = frames.Item(n);
        if (f == nullptr || f->Video_Adress == nullptr)
          vb::Raise(vb::kSubscript,
                    vb::Describe(vb::kSubscript) + QStringLiteral(": buffered frame %1").arg(n));
        const cDIBSection& crop = Crop_Picture();
        int32_t room = kJpegBufferSize - 1;
        m_JPEG->Save_Pixels_To_Memory(f->Video_Adress, crop.Width(), crop.Height(),
                                      crop.BytesPerScanLine(), m_JPEG_Buffer.data(), room, quality);
        m_JPEG_Size = room;
        m_JPEG_Address = m_JPEG_Buffer.data();
      });
}

// The crop size comes from the picture Cropped_Y made; buffered frames are
// encoded where the buffer holds them, never copied into it.
const cDIBSection& cls_VideoFile_handler::Crop_Picture() const {
  if (!m_Compress_DIB || m_Compress_DIB->DIBSectionBitsPtr() == nullptr)
    vb::Raise(vb::kNoObject, QStringLiteral("No picture of the crop size to encode"));
  return *m_Compress_DIB;
}

void cls_VideoFile_handler::Compress_Frame(int32_t n, int16_t quality) {
  if (g_Frame_Buffers == nullptr) {
    kvvf::Guarded(
        kv::OfClass(QStringLiteral("Compress_Frame"), QStringLiteral("Class_RGB_file_handler")),
        [] { vb::Raise(vb::kNoObject, QStringLiteral("No frame buffer")); });
    return;
  }
  Compress_Frame_From(*g_Frame_Buffers, n, quality);
}

int32_t cls_VideoFile_handler::Calculate_Compressed_Size(const kv::RgbFrameBuffer& frames) {
  const int32_t count = frames.Count();
  if (!m_Compression) return 0;
  int32_t largest = 0;
  if (m_JPEG_Codec == QLatin1String("Intel") && count > 0) {
    for (int32_t n : qd3::Capacity_Picks(count))
      if (Compress_Frame_From(frames, n, m_Initial_Quality))
        largest = std::max(largest, m_JPEG_Size);
  }
  const int32_t c = qd3::Rounded_Capacity(largest);
  m_Rounded_Compressed_Size = c;
  m_RGB_UDT.Size_Area(c);
  XML_Header().RGB_Image_size(c);
  Write_XML_Header();
  return XML_Header().RGB_Image_size();
}

bool cls_VideoFile_handler::Append_RGB_Frame(int32_t n) {
  bool written = false;
  Frame_Guarded(QStringLiteral("append_RGB_frame of cls_avi_handler"), [&] {
    if (g_Frame_Buffers == nullptr) vb::Raise(vb::kNoObject, QStringLiteral("No frame buffer"));
    const kv::BufferedFrame* f = g_Frame_Buffers->Item(n);
    if (f == nullptr)
      vb::Raise(vb::kSubscript,
                vb::Describe(vb::kSubscript) + QStringLiteral(": buffered frame %1").arg(n));
    if (m_File_Num == 0) Open_qd3_for_Append();
    QD3SampleRecord& r = m_RGB_UDT;
    r.Capture_Local = f->Capture_Local;
    r.Capture_Mill = f->Capture_Mill;
    r.Capture_Delta = f->Capture_Delta;
    const int32_t room = std::min(m_Rounded_Compressed_Size, r.Area_Size());
    if (room <= 0) {
      Report_Refused_Frame(
          QStringLiteral("buffered frame %1: the record room was never sized").arg(n));
      return;
    }
    int16_t q = m_Initial_Quality;
    int32_t s = 0;
    for (;;) {
      // Encoded from the buffered frame straight into the record's area
      // (through the codec's own buffer when the area is smaller than the
      // codec's worst case); a JPEG larger than the room is not stored.
      int32_t got = 0;
      const bool encoded = kvvf::Guarded(
          kv::OfClass(QStringLiteral("Compress_Frame"), QStringLiteral("Class_RGB_file_handler")),
          [&] {
            if (m_JPEG_Codec != QLatin1String("Intel"))
              vb::Raise(vb::kInvalidCall, QStringLiteral("No encoder for codec ") + m_JPEG_Codec);
            if (f->Video_Adress == nullptr)
              vb::Raise(vb::kSubscript, vb::Describe(vb::kSubscript) +
                                            QStringLiteral(": buffered frame %1").arg(n));
            const cDIBSection& crop = Crop_Picture();
            got = m_JPEG->Encode_Pixels(f->Video_Adress, crop.Width(), crop.Height(),
                                        crop.BytesPerScanLine(), q, r.Area(), room);
          });
      if (!encoded) {
        // Never a picture left over from another frame under this frame's times.
        Report_Refused_Frame(QStringLiteral("buffered frame %1 could not be encoded").arg(n));
        return;
      }
      s = got < 0 ? -got : got;
      m_JPEG_Size = s;
      m_Largest_JPG = std::max(m_Largest_JPG, s);
      m_Smallest_JPG = std::min(m_Smallest_JPG, s);
      if (got > 0) break;
      const int16_t lower = qd3::Next_Lower_Quality(q);
      if (lower == q) {
        // The quality cannot go lower: the frame does not fit at all.
        Report_Refused_Frame(QStringLiteral("buffered frame %1 needs %2 bytes at quality %3, "
                                            "record room %4 bytes")
                                 .arg(n)
                                 .arg(s)
                                 .arg(q)
                                 .arg(room));
        return;
      }
      q = lower;
    }
    m_Max_Written_Size = std::max(m_Max_Written_Size, s);
    r.Quality = q;
    if (q != m_Initial_Quality && m_Reduced_Quality_Count < INT16_MAX) ++m_Reduced_Quality_Count;
    m_Lowest_Quality = std::min(m_Lowest_Quality, q);
    r.JPEG_Size = s;
    const bool first = m_RGB_frames_appended == 0;
    if (first) m_Len_Before_First = m_File.Length();
    Write_Record();
    if (first) {
      // Measured on disk; the file stays open for the next frame.
      m_Len_After_First = m_File.Length();
      m_RGB_Sample_Length = m_Len_After_First - m_Len_Before_First;
    }
    written = true;
  });
  return written;
}

void cls_VideoFile_handler::Append_RGB_sample() {
  if (m_RGB_UDT.Area_Size() <= 0)
    vb::Raise(vb::kSubscript, vb::Describe(vb::kSubscript) + QStringLiteral(": no record room"));
  if (m_File_Num == 0) Open_qd3_for_Append();
  m_File.Seek(m_File.Length());
  Write_Record();
}

void cls_VideoFile_handler::Initialize_RGB_sample(int32_t size) {
  m_RGB_UDT.Size_Area(size);
}

void cls_VideoFile_handler::Setup_RGB_sample(int32_t local, int32_t mill, const uint8_t* address,
                                             int32_t size, int16_t quality, int16_t width,
                                             int16_t height, int32_t events) {
  if (size < 0 || size > m_RGB_UDT.Area_Size() || (size > 0 && address == nullptr))
    vb::Raise(vb::kSubscript, vb::Describe(vb::kSubscript));
  QD3SampleRecord& r = m_RGB_UDT;
  r.Start_Mark = {'R', 'G', 'B', 'S'};
  r.Fields_End_Mark = {'R', 'G', 'B', 'E'};
  r.End_Mark = {'R', 'G', 'B', 'F'};
  r.Header_Length = 44;
  r.Width = width;
  r.Height = height;
  Fill_Sample(r, local, mill, quality, size, address, events);
}

void cls_VideoFile_handler::Clear_before_compressing_RGB_collection() {
  m_Reduced_Quality_Count = 0;
  m_Max_Written_Size = 0;
  m_Lowest_Quality = 999;
}

// ---------------------------------------------------------------- closing

void cls_VideoFile_handler::Close_File() {
  kvvf::Guarded(kv::OfClass(QStringLiteral("Close_file"), QStringLiteral("cls_AVI_handler")),
                [&] { Close_File_Now(); });
}

void cls_VideoFile_handler::Drop_Deleted_File() {
  m_RGB_frames_appended = 0;
  m_File_Written = false;
  Close_File();
}

void cls_VideoFile_handler::Finish_QD3_Segment() {
  Cls_XML_header& h = XML_Header();
  // When the header cannot be written the document and the counters stay
  // as they were, so the next close counts the segment once, not never.
  const int32_t old_frames = h.G_Frames_no();
  const int16_t old_segments = h.Segments_no();
  const int16_t old_current = m_Current_Segments;
  const int32_t appended = m_RGB_frames_appended;
  h.Frames_no(vb::CLng(static_cast<double>(old_frames) + appended));
  try {
    if (m_RGB_Sample_Length > 0)
      h.L_RGB_Sample_Size(vb::CLng(static_cast<double>(m_RGB_Sample_Length)));
    h.Segments_no(vb::CInt(static_cast<double>(old_segments) + 1));
    m_Current_Segments = h.Segments_no();
    if (m_Largest_JPG > h.RGB_Compressed_max_Size()) h.RGB_Compressed_max_Size(m_Largest_JPG);
    if (m_Smallest_JPG < h.RGB_Compressed_min_Size()) h.RGB_Compressed_min_Size(m_Smallest_JPG);
    Write_QD3_header();
  } catch (...) {
    h.Frames_no(old_frames);
    h.Segments_no(old_segments);
    m_Current_Segments = old_current;
    throw;
  }
  m_RGB_frames_appended = 0;
}

// What the segment lost, once in the log when it ends: once what it handed
// to the writer is on the disk, so that the records counted are those the
// disk holds, also where a write failed behind the caller.
void cls_VideoFile_handler::Log_Segment_Losses(int32_t written) {
  const int32_t refused = m_Segment_Refused;
  const int32_t failed = m_Segment_Failed;
  const int16_t segment = m_Current_Segments;
  const QString path = m_File_Name;
  const int64_t start = m_Segment_Start;
  const int64_t record = m_RGB_Sample_Length;
  m_Segment_Refused = 0;
  m_Segment_Failed = 0;
  m_Behind_Reported = false;
  // The next segment's failure is told again: the operator holding the
  // capture then must learn that recording stopped.
  m_Frame_Error_Reported = false;
  m_File.When_Written([=](std::optional<kv::Write_Failure> failure) {
    int32_t kept = written;
    // The writer wrote nothing after the failure: the file ends with the
    // segment's records that reached the disk.
    struct stat st {};
    if (failure && record > 0 && ::stat(path.toLocal8Bit().constData(), &st) == 0)
      kept = static_cast<int32_t>(std::clamp<int64_t>((st.st_size - start) / record, 0, written));
    const int32_t lost = failed + written - kept;
    auto log = [=] {
      if (refused > 0)
        Module_eventlog::Log_Event(
            QStringLiteral(" %1 frames refused, %2 written in segment %3 of ")
                .arg(refused)
                .arg(kept)
                .arg(segment) +
            path);
      if (lost > 0)
        Module_eventlog::Log_Event(
            QStringLiteral(" %1 frames could not be written, %2 written to ").arg(lost).arg(kept) +
            path);
    };
    // The event log is the UI thread's.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
      log();
    else
      QMetaObject::invokeMethod(app, log, Qt::QueuedConnection);
  });
}

void cls_VideoFile_handler::Close_File_Now() {
  Trace(QStringLiteral("*Close_File m_File_Num = ") + QString::number(m_File_Num));
  if (m_File_Num == 0) return;
  m_file_suffix = Non_dependant::File_Suffix(m_File_Name);
  if (Suffix_Is("qd3")) {
    Trace(QStringLiteral("*Close_File qd3, m_RGB_frames_appended = ") +
          QString::number(m_RGB_frames_appended));
    // Every record on disk is counted, also those of a segment of one or
    // two frames: records the header does not count are never shown.
    const int32_t written = m_RGB_frames_appended;
    if (written > 0) Finish_QD3_Segment();
    Log_Segment_Losses(written);
  } else if (Suffix_Is("qd1") || Suffix_Is("qd2")) {
    if (m_DV_frames_appended > 0) Finish_QDX_Append();
  }
  if (m_File_Written) m_File.Sync();
  m_File.Close();
  kv::Release_File_Number(m_File_Num);
  m_File_Num = 0;
  // The per-file state; the header record, the record and its JPEG room,
  // the capacity and the segment figures stay for the next file.
  m_File_Initiated = false;
  m_File_Written = false;
  m_file_suffix.clear();
  m_num_Frames = 0;
  m_Width = m_Height = 0;
  m_Frame_Rate = 0;
  m_Timebase = Frame_Timebase();
  m_Timebase_Known = false;
  m_Grid.Clear();
  m_Player_Time = m_Base_Time = 0;
  m_Is_Deinterlaced = false;
  m_RGB_Sample_Length = 0;
  Reset_Older_State();
  // Nothing is decoded ahead from a closed file.
  if (m_Ahead) m_Ahead->Use({});
}
