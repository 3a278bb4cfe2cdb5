// Reading QD3 heat files: opening a file with its header, measuring its
// records against the header, and reading (and decoding) one record at a
// time. Every length taken from the file is checked before it is used.
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <limits>

#include "core/error_handler.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/text_utils.h"
#include "core/trace.h"
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "platform/dialog_provider.h"
#include "videofile/decode_ahead.h"
#include "videofile/handler_guard.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

using kv::BinaryFile;
namespace qd3 = kv::qd3;

namespace {

void Trace(const QString& text) {
  Module_dependant::Trace_Text(text);
}

// How far the record check looks for marks; opening never reads more at once.
constexpr int64_t kMeasureBytes = 1000000;
constexpr int32_t kMaxRecord = cls_VideoFile_handler::kMaxRecordRoom + qd3::kRecordOverhead;
// Record slots at the start of the file that may confirm the header's sample
// size: one damaged record must not cost a heat its size.
constexpr int kConfirmSlots = 3;
// Records whose capture deltas give the frame period of a heat whose header
// has no usable rate: enough for a steady median, few enough that opening
// stays quick.
constexpr int32_t kTimebaseRecords = 64;

struct Measured {
  int64_t first = -1;  // 0-based offset of the first record mark
  int32_t sample = 0;  // distance to the next record, 0 when unknown
};

bool Plausible_Sample(int64_t s) {
  return s > qd3::kRecordOverhead && s <= kMaxRecord;
}

int64_t Find_Mark(const uint8_t* p, int64_t from, int64_t size) {
  for (int64_t i = from; i + 4 <= size; ++i) {
    const void* r = std::memchr(p + i, 'R', static_cast<size_t>(size - i));
    if (r == nullptr) break;
    i = static_cast<const uint8_t*>(r) - p;
    if (i + 4 > size) break;
    if (qd3::IsMark(p + i, "RGBS")) return i;
  }
  return -1;
}

// Marks far behind the first bytes are read from the file itself.
bool Mark_At(const BinaryFile& file, int64_t at, const char (&mark)[5]) {
  uint8_t b[4];
  return at >= 0 && file.Read_At(at, b, 4) == 4 && qd3::IsMark(b, mark);
}

// Whether a record of size s lies whole at `at`: both marks of its fields, an
// area descriptor naming s - 56 bytes, and its end mark where that puts it.
bool Record_Whole_At(const BinaryFile& file, int64_t at, int64_t s) {
  if (!Plausible_Sample(s) || at < qd3::kHeaderSize) return false;
  uint8_t b[qd3::kAreaOffset];
  if (file.Read_At(at, b, qd3::kAreaOffset) != qd3::kAreaOffset) return false;
  return qd3::IsMark(b, "RGBS") && qd3::IsMark(b + 38, "RGBE") && qd3::GetI16(b + 42) == 1 &&
         qd3::GetI32(b + 44) == s - qd3::kRecordOverhead && Mark_At(file, at + s - 4, "RGBF");
}

// The header's sample size holds when one of the first record slots at that
// size is a whole record.
bool Header_Sample_Confirmed(const BinaryFile& file, int64_t s) {
  for (int k = 0; k < kConfirmSlots; ++k)
    if (Record_Whole_At(file, qd3::kHeaderSize + k * s, s)) return true;
  return false;
}

// The first record and the record size, from the first bytes of the file.
// The record's own area descriptor is trusted when the next mark stands
// where it says, since JPEG data may hold the four letters by chance.
Measured Measure_Records(const BinaryFile& file) {
  Measured m;
  const int64_t length = file.Length();
  const int64_t size = std::min(length, kMeasureBytes);
  if (size <= qd3::kHeaderSize) return m;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  const int64_t got = file.Read_At(0, bytes.data(), size);
  const uint8_t* p = bytes.data();
  m.first = Find_Mark(p, qd3::kHeaderSize, got);
  if (m.first < 0) return m;
  if (m.first + qd3::kRecordOverhead <= got && qd3::GetI16(p + m.first + 42) == 1) {
    const int64_t c = qd3::GetI32(p + m.first + 44);
    const int64_t next = m.first + c + qd3::kRecordOverhead;
    if (c > 0 && c + qd3::kRecordOverhead <= kMaxRecord &&
        (Mark_At(file, next, "RGBS") ||
         // The last (or only) record: its own end mark stands where it says.
         (next <= length && Mark_At(file, next - 4, "RGBF")))) {
      m.sample = static_cast<int32_t>(c + qd3::kRecordOverhead);
      return m;
    }
  }
  const int64_t second = Find_Mark(p, m.first + 4, got);
  if (second > m.first && second - m.first <= kMaxRecord)
    m.sample = static_cast<int32_t>(second - m.first);
  return m;
}

}  // namespace

// ---------------------------------------------------------------- opening

void cls_VideoFile_handler::Reset_Reader_State() {
  m_RGB_Sample_Size = m_Header_RGB_Sample_Size = m_Actual_RGB_Sample_Size = 0;
  m_Num_RGB_Frames = m_Header_RGB_Frames = m_Calculated_RGB_Frames = 0;
  m_RGB_samplesize_error = m_RGB_Numsamples_error = false;
  m_RGB_X = m_RGB_Y = m_Width = m_Height = 0;
  m_RGB_fourcc.clear();
  m_RGB_JPEG_Quality = 0;
  m_Display_Rotated = false;
  m_num_Frames = m_Num_fields = 0;
  m_Is_Deinterlaced = false;
  m_Read_Topdelim_Y = 0;
  m_RGB_Checksum = 0;
  m_RGB_Pixel_Address = nullptr;
  m_Displayed_Frame = m_Current_Field = m_Field_To_Show = 0;
  m_Player_Effective_Time = 0;
  m_Draw_Reports.clear();
  // Sized again for the next file's records.
  m_Read_Buffer.clear();
  m_Timebase = Frame_Timebase();
  m_Timebase_Known = false;
  m_Grid.Clear();
  // The held record's times belong to the file they were read from.
  Forget_Read_Record(0);
}

void cls_VideoFile_handler::Open_RGB_File() {
  Trace(QStringLiteral("*Open_RGB_File, begin ") + QStringLiteral("Filename = ") + m_File_Name +
        QStringLiteral(" Filelength = ") + QString::number(QFileInfo(m_File_Name).size()));
  // A file still open is closed first (a pending segment is finished), so
  // its number and handle are not lost.
  if (m_File_Num > 0) Close_File();
  Reset_Reader_State();
  bool ok = false;
  try {
    Open_RGB_File_Now();
    ok = true;
  } catch (const vb::Error& e) {
    if (e.number >= 70 && e.number <= 79) {
      Trace(QStringLiteral("*Open_RGB_file_Error"));
      kv::MsgBox(QStringLiteral("Windows error when trying to open file: ") + m_File_Name +
                     QStringLiteral("\r\nWindows says: ") + e.description +
                     QStringLiteral(" ,error number = ") + QString::number(e.number),
                 kv::vbOKOnly);
    } else {
      kvvf::Guarded(
          kv::OfClass(QStringLiteral("Open_file"), QStringLiteral("Class_RGB_file_handler")),
          [&] { throw e; }, m_File_Name);
    }
  } catch (...) {
    kvvf::Guarded(
        kv::OfClass(QStringLiteral("Open_file"), QStringLiteral("Class_RGB_file_handler")),
        [&] { throw; }, m_File_Name);
  }
  if (!ok && m_File_Num > 0) {
    // Nothing of the failed file stays: no open file, no counts, no header.
    try {
      m_File.Close();
    } catch (...) {
    }
    kv::Release_File_Number(m_File_Num);
    m_File_Num = 0;
  }
  if (!ok) {
    Reset_Reader_State();
    m_XML_Header = std::make_unique<Cls_XML_header>();
  }
  Trace(QStringLiteral("*Open_RGB_File end, m_File_Num = ") + QString::number(m_File_Num));
}

void cls_VideoFile_handler::Open_RGB_File_Now() {
  m_Last_RGB_Frame = 0;
  m_file_suffix = Non_dependant::File_Suffix(m_File_Name);
  // A read-only heat is opened for viewing; writes to it are refused.
  try {
    m_File.Open(m_File_Name, BinaryFile::Mode::kOpenExisting);
    m_Read_only = false;
  } catch (const vb::Error& e) {
    if (e.number != vb::kFileAccess || !QFileInfo(m_File_Name).isFile() ||
        !QFileInfo(m_File_Name).isReadable())
      throw;
    m_File.Open(m_File_Name, BinaryFile::Mode::kOpenReadOnly);
    m_Read_only = true;
  }
  Number_Open_File();
  m_File_Written = false;

  Read_QD3_Headers();
  Cls_XML_header& h = XML_Header();
  const int16_t x = h.RGB_X(), y = h.RGB_Y();
  if (x <= 0 || y <= 0 || x > mIntelJPEGLibrary::kMaxSide || y > mIntelJPEGLibrary::kMaxSide)
    vb::Raise(vb::kInvalidCall,
              QStringLiteral("The picture size %1 x %2 in the header of %3 is not valid")
                  .arg(x)
                  .arg(y)
                  .arg(m_File_Name));
  const int32_t sample = h.RGB_Sample_Size();
  const int32_t frames = h.G_Frames_no();
  m_RGB_X = m_Width = x;
  m_RGB_Y = m_Height = y;
  m_RGB_fourcc = h.RGB_fourcc();
  m_JPEG_Codec = h.RGB_JPEG_codec();
  m_RGB_Sample_Size = m_Header_RGB_Sample_Size = sample;
  m_Display_Rotated = h.RGB_Rotated();
  Read_Top_Delimiter();
  m_Num_RGB_Frames = m_Header_RGB_Frames = std::max(frames, 0);
  m_RGB_Numsamples_error = false;
  Find_RGB_Sample_Size();
  if (m_Num_RGB_Frames > 0 && !Plausible_Sample(m_RGB_Sample_Size))
    vb::Raise(vb::kInvalidCall, QStringLiteral("The sample size %1 of %2 is not valid")
                                    .arg(m_RGB_Sample_Size)
                                    .arg(m_File_Name));
  m_RGB_JPEG_Quality =
      static_cast<int16_t>(std::clamp(vb::Val(h.RGB_JPEG_Quality()), -32768.0, 32767.0));
  const bool interlaced = h.RGB_interlaced();
  // Field numbers are 32-bit: an interlaced heat shows at most half as many
  // frames.
  constexpr int32_t kMostInterlaced = std::numeric_limits<int32_t>::max() / 2;
  if (interlaced && m_Num_RGB_Frames > kMostInterlaced) {
    Module_eventlog::Log_Event(
        QStringLiteral(" %1 interlaced frames cut to %2, the most fields can number: ")
            .arg(m_Num_RGB_Frames)
            .arg(kMostInterlaced) +
        m_File_Name);
    m_Num_RGB_Frames = kMostInterlaced;
    m_RGB_Numsamples_error = true;
  }
  m_num_Frames = m_Num_RGB_Frames;
  // A header without the measured rate still opens: the records tell it.
  QString header_fps;
  try {
    header_fps = h.RGB_fps();
  } catch (const vb::Error&) {
  }
  m_Timebase =
      Frame_Timebase::Derive(header_fps, interlaced, Record_Capture_Deltas(kTimebaseRecords));
  m_Timebase_Known = true;
  // A heat without records yet has no picture to time: its rate is written
  // when its first segment ends.
  if (!m_Timebase.Note().isEmpty() && m_num_Frames > 0)
    Module_eventlog::Log_Event(u' ' + m_Timebase.Note() + QStringLiteral(": ") + m_File_Name);
  m_Num_fields = m_Timebase.Pictures(m_num_Frames);
  // Pictures and the record buffer are made for frames the file holds, so
  // neither can be larger than the file makes possible; a file without
  // frames gets none.
  if (m_Num_RGB_Frames == 0) return;
  const int64_t room = m_RGB_Sample_Size - qd3::kRecordOverhead;
  if (static_cast<int64_t>(x) * y > mIntelJPEGLibrary::Most_Pixels(room))
    vb::Raise(
        vb::kInvalidCall,
        QStringLiteral("The picture size %1 x %2 in the header of %3 is larger than its frame "
                       "records of %4 bytes can hold")
            .arg(x)
            .arg(y)
            .arg(m_File_Name)
            .arg(room));
  // Only the width decides: the decoder sizes the frame picture itself and
  // field drawing follows it.
  if (obj_DIB_Deint_target[0]->Width() != m_RGB_X) {
    Forget_Pending_Pictures();
    obj_DIB_Deint_target[0]->Create(m_RGB_X, m_RGB_Y);
    obj_DIB_Deint_source[0]->Create(m_RGB_X, m_RGB_Y);
  }
  m_Turn_From = Turn_From::kNothing;
  Keep_Pixels();
  obj_DIB_Rotate_Target->Create(m_RGB_Y, m_RGB_X);
  m_Read_Buffer.resize(static_cast<size_t>(m_RGB_Sample_Size));
  // The file is usable only when its first and last records read; the reader
  // then holds the last frame's record.
  if (m_Num_RGB_Frames > 1) {
    const QString probe = QStringLiteral("*Open_RGB_File, Read_RGB_sample ");
    Trace(probe + u'1');
    Read_RGB_sample(1, false);
    Trace(probe + u'1');
    Read_RGB_sample(2, false);
    Trace(probe + u'1');
    Read_RGB_sample(1, false);
    if (g_Current_File.RGB_Read_Error) return;
    Trace(probe + u'2');
    Read_RGB_sample(2, false);
    if (g_Current_File.RGB_Read_Error) return;
    Trace(probe + QStringLiteral("m_Num_RGB_Frames ") + QString::number(m_Num_RGB_Frames));
    Read_RGB_sample(m_Num_RGB_Frames, false);
  }
}

void cls_VideoFile_handler::Read_QD3_Headers() {
  Trace(QStringLiteral("*Read_QD3_Headers start"));
  std::vector<uint8_t> bytes(qd3::kHeaderSize);
  const int64_t got = m_File.Read_At(0, bytes.data(), qd3::kHeaderSize);
  if (got < qd3::kHeaderSize)
    vb::Raise(
        vb::kInvalidCall,
        QStringLiteral("%1 is not a QD3 file: it is shorter than its header").arg(m_File_Name));
  const qd3::FileHeaderView view = qd3::Parse_File_Header(bytes.data(), got);
  // Every heat file this program writes has both marks; a file without them
  // is something else, whatever its name says.
  if (!view.marks_ok)
    vb::Raise(vb::kInvalidCall,
              QStringLiteral("%1 is not a QD3 file: its header lacks the marks \"QDX3\" and "
                             "\"QDXX\"")
                  .arg(m_File_Name));
  auto header = std::make_unique<Cls_XML_header>();
  if (view.document_length <= 0 || view.document_length > qd3::kDocumentRoom)
    vb::Raise(vb::kInvalidCall, QStringLiteral("The header of %1 holds no document (length %2)")
                                    .arg(m_File_Name)
                                    .arg(view.document_length));
  header->XML_bytes(qd3::Before_First_Zero(view.document));
  if (!header->Has_XML())
    vb::Raise(vb::kInvalidCall,
              QStringLiteral("The header document of %1 cannot be read").arg(m_File_Name));
  m_XML_Header = std::move(header);
  mfrva = qd3::kHeaderSize + 1;
  Trace(QStringLiteral("*Read_QD3_Headers end, mfrva = ") + QString::number(mfrva) +
        QStringLiteral(", XML_len = ") + QString::number(view.document_length));
}

void cls_VideoFile_handler::Read_Top_Delimiter() {
  const QString t = XML_Header().Hdr_spare1();
  m_Read_Topdelim_Y = t == QLatin1String("0000") ? int16_t(0) : vb::CInt(t);
}

void cls_VideoFile_handler::Find_RGB_Sample_Size() {
  kvvf::Guarded(
      kv::OfSub(QStringLiteral("Find_RGB_Sample_Size"), QStringLiteral("cls_VideoFile_handler")),
      [&] {
        m_Actual_RGB_Sample_Size = 0;
        m_Calculated_RGB_Frames = 0;
        m_RGB_samplesize_error = false;
        m_RGB_Numsamples_error = false;
        if (m_File_Num == 0) return;
        const Measured m = Measure_Records(m_File);
        const int64_t length = m_File.Length();
        const int32_t header = m_Header_RGB_Sample_Size;
        m_Actual_RGB_Sample_Size = m.sample;
        // The header's size stands while its records are whole: a damaged
        // mark makes the measurement span two records. The measurement only
        // recovers a header whose size is missing or that its records deny.
        const bool header_holds =
            Plausible_Sample(header) && Header_Sample_Confirmed(m_File, header);
        if (!header_holds && m.sample > 0 && Record_Whole_At(m_File, m.first, m.sample)) {
          m_RGB_samplesize_error = m.sample != header;
          m_RGB_Sample_Size = m.sample;
          // Records stand at fixed places behind the header; one whose mark
          // was lost is still a place.
          const int64_t first =
              (m.first - qd3::kHeaderSize) % m.sample == 0 ? qd3::kHeaderSize : m.first;
          mfrva = first + 1;
          Module_eventlog::Log_Event(
              QStringLiteral(" Sample size %1 measured from %2, header says %3; the measured "
                             "size is used: ")
                  .arg(m.sample)
                  .arg(first)
                  .arg(header) +
              m_File_Name);
        } else if (m.sample > 0 && m.sample != header) {
          Module_eventlog::Log_Event(
              QStringLiteral(" Sample size %1 measured, header says %2; the header's size is "
                             "used: ")
                  .arg(m.sample)
                  .arg(header) +
              m_File_Name);
        }
        if (!Plausible_Sample(m_RGB_Sample_Size)) return;
        // Only whole records count: a cut last record holds no whole picture.
        const int64_t whole = std::max<int64_t>(0, length - (mfrva - 1)) / m_RGB_Sample_Size;
        m_Calculated_RGB_Frames =
            static_cast<int32_t>(std::min<int64_t>(whole, std::numeric_limits<int32_t>::max()));
        if (m_Calculated_RGB_Frames != m_Header_RGB_Frames) {
          m_RGB_Numsamples_error = true;
          m_Num_RGB_Frames = m_Calculated_RGB_Frames;
          Module_eventlog::Log_Event(
              QStringLiteral(" %1 frame records in the file, header says %2: ")
                  .arg(m_Calculated_RGB_Frames)
                  .arg(m_Header_RGB_Frames) +
              m_File_Name);
        }
      });
}

std::vector<int32_t> cls_VideoFile_handler::Record_Capture_Deltas(int32_t count) {
  std::vector<int32_t> deltas;
  if (m_File_Num == 0 || m_RGB_Sample_Size <= qd3::kRecordOverhead) return deltas;
  const int32_t n = std::min(count, m_Num_RGB_Frames);
  uint8_t fixed[qd3::kFixedBlockSize];
  for (int32_t frame = 1; frame <= n; ++frame) {
    const int64_t at = RGB_video_adress(frame) - 1;
    if (m_File.Read_At(at, fixed, qd3::kFixedBlockSize) < qd3::kFixedBlockSize) break;
    // The delta follows the mark, the header length and the tick.
    if (qd3::IsMark(fixed, "RGBS")) deltas.push_back(qd3::GetI32(fixed + 10));
  }
  return deltas;
}

void cls_VideoFile_handler::Analyze_Sample_Length(const QString& file_name) {
  kvvf::Guarded(
      kv::OfSub(QStringLiteral("Analyze_Sample_Length"), QStringLiteral("cls_VideoFile_handler")),
      [&] {
        BinaryFile file;
        file.Open(file_name, BinaryFile::Mode::kOpenReadOnly);
        std::vector<uint8_t> bytes(qd3::kHeaderSize);
        const int64_t got = file.Read_At(0, bytes.data(), qd3::kHeaderSize);
        const auto view = qd3::Parse_File_Header(bytes.data(), got);
        Cls_XML_header h;
        if (!view.document.isEmpty()) h.XML_bytes(view.document);
        const int32_t header_sample = h.Has_XML() ? h.RGB_Sample_Size() : 0;
        const Measured m = Measure_Records(file);
        if (m.sample > 0 && m.sample != header_sample)
          kv::MsgBox(QStringLiteral("sample size missmatch!"), kv::vbOKOnly);
      });
}

// ---------------------------------------------------------------- reading

int64_t cls_VideoFile_handler::RGB_video_adress(int32_t frame) const {
  return mfrva + static_cast<int64_t>(frame - 1) * m_RGB_Sample_Size;
}

void cls_VideoFile_handler::Read_All_RGB_Frames() {
  for (int32_t n = 1; n <= m_Num_RGB_Frames; ++n) Read_RGB_sample(n, true);
}

void cls_VideoFile_handler::Read_RGB_sample(int32_t frame, bool decompress) {
  Read_Sample(frame, decompress, nullptr);
}

void cls_VideoFile_handler::Read_Sample(int32_t frame, bool decompress, kv::DeviceContext* box,
                                        int32_t parity) {
  m_Drawn_Straight = false;
  m_RGB_Checksum = 0;
  g_Current_File.RGB_Read_Error = false;
  Trace(QStringLiteral("*Read_RGB_sample begin , FNum = ") + QString::number(frame));
  if (frame == m_Last_RGB_Frame && frame != 0) return;
  if (frame == 0) {
    frame = 1;
    Module_eventlog::Log_Event(QStringLiteral("!!! FNum 0->1 File: ") + m_File_Name);
    if (m_Last_RGB_Frame == 1) return;
  }
  const int64_t p = RGB_video_adress(frame);
  const bool ok = kvvf::Guarded(
      kv::OfClass(QStringLiteral("Read_RGB_sample"), QStringLiteral("Class_RGB_file_handler")),
      [&] { Read_RGB_sample_Now(frame, decompress, box, parity); },
      QStringLiteral(" my_fnum = ") + QString::number(frame) +
          QStringLiteral("\r\n My_Video_adress = ") + QString::number(p) + QStringLiteral("\r\n") +
          m_File_Name + QStringLiteral("/End of extra info"));
  if (!ok) g_Current_File.RGB_Read_Error = true;
}

void cls_VideoFile_handler::Forget_Read_Record(int32_t frame) {
  // No frame here: no times may be shown for it, least of all those of the
  // record read before.
  m_Last_RGB_Frame = 0;
  m_Current_Frame = frame;
  m_Read_Has_Times = false;
  QD3SampleRecord& r = m_RGB_Read_UDT;
  r.Capture_Mill = r.Capture_Delta = r.Capture_Local = r.Quality = r.JPEG_Size = 0;
  r.HDMI_Events = 0;
  m_Rounded_Capture_Time = 0;
}

void cls_VideoFile_handler::Show_Damaged_Frame() {
  Before_Frame_Change();
  Take_Deferred_Jpeg();
  m_Drawn_Straight = false;
  Draw_Corrupted_Frame();
  m_RGB_Pixel_Address = obj_DIB_Deint_source[0]->DIBSectionBitsPtr();
}

void cls_VideoFile_handler::Read_RGB_sample_Now(int32_t frame, bool decompress,
                                                kv::DeviceContext* box, int32_t parity) {
  if (m_File_Num == 0) vb::Raise(vb::kBadFileName, vb::Describe(vb::kBadFileName));
  const int32_t s = m_RGB_Sample_Size;
  if (s <= qd3::kRecordOverhead || s > kMaxRecord)
    vb::Raise(vb::kInvalidCall, QStringLiteral("No valid sample size to read with"));
  const int64_t at = RGB_video_adress(frame) - 1;
  // The buffer may hold the image the last record gave back.
  m_Read_Buffer.resize(static_cast<size_t>(s));
  uint8_t* buf = m_Read_Buffer.data();
  // A position before the records or past the end holds no record.
  int64_t got = at >= qd3::kHeaderSize ? m_File.Read_At(at, buf, s) : 0;
  if (got < 4) {
    Forget_Read_Record(frame);
    return;
  }
  if (!qd3::IsMark(buf, "RGBS")) {
    // A record whose mark is damaged shows as damaged, never as the
    // picture read before it.
    Forget_Read_Record(frame);
    if (decompress) {
      Show_Damaged_Frame();
      m_Last_RGB_Frame = frame;
    }
    return;
  }
  m_Last_RGB_Frame = 0;
  // A record cut short by the end of the file is read as far as it goes;
  // the rest counts as zeros, so its picture fails to decode.
  if (got < s) std::memset(buf + got, 0, static_cast<size_t>(s - got));
  if (!m_RGB_Read_UDT.Parse_Taking(m_Read_Buffer)) {
    Forget_Read_Record(frame);
    if (decompress) Show_Damaged_Frame();
    vb::Raise(vb::kInvalidCall,
              QStringLiteral("Frame record %1 of %2 is damaged (area %3, JPEG size %4, record %5)")
                  .arg(frame)
                  .arg(m_File_Name)
                  .arg(s >= 48 ? qd3::GetI32(buf + 44) : 0)
                  .arg(s >= 34 ? qd3::GetI32(buf + 30) : 0)
                  .arg(s));
  }
  const QD3SampleRecord& r = m_RGB_Read_UDT;
  const uint8_t* area = r.Area();
  int32_t sum = 0;
  for (int32_t i = 100; i <= r.JPEG_Size; i += 1000) sum += area[i - 1];
  m_RGB_Checksum = sum;
  m_Read_Has_Times = true;
  m_Current_Frame = frame;
  m_Rounded_Capture_Time = Non_dependant::Round_To_Step(r.Capture_Mill, 40) - 10;
  if (!decompress) return;
  if (Jpeg_Kind()) {
    if (!m_JPEG) m_JPEG = std::make_unique<mIntelJPEGLibrary>();
    if (!Decode_Into_Frame(frame, area, r.JPEG_Size, m_Display_Rotated ? nullptr : box, parity)) {
      Trace(QStringLiteral("*bres = false, Read_RGB_sample, FNum = ") + QString::number(frame));
      Draw_Corrupted_Frame();
    }
    m_RGB_Pixel_Address = obj_DIB_Deint_source[0]->DIBSectionBitsPtr();
  } else {
    m_RGB_Pixel_Address = area;
  }
  m_Last_RGB_Frame = frame;
  Trace(QStringLiteral("*Read_RGB_sample end , FNum = ") + QString::number(frame));
}

bool cls_VideoFile_handler::Jpeg_Kind() const {
  return m_RGB_fourcc == QLatin1String("IJL") || m_RGB_fourcc == QLatin1String("JPEG");
}

bool cls_VideoFile_handler::Decode_Straight(const uint8_t* jpeg, int32_t size,
                                            kv::DeviceContext& box, int32_t parity) {
  if (box.Image()->format() != QImage::Format_BGR888) return false;
  const qsizetype step = box.Line_Step();
  // The codec writes from the first row in memory, the bottom line of a
  // bottom-up picture.
  uint8_t* first = box.Line0() + (step < 0 ? (box.Height() - 1) * step : 0);
  const auto pitch = int32_t(step < 0 ? -step : step);
  if (parity != 0)
    return m_JPEG->Decode_Field_Quietly(jpeg, size, first, box.Width(), box.Height(), pitch,
                                        step < 0, parity);
  return m_JPEG->Decode_Quietly(jpeg, size, first, box.Width(), box.Height(), pitch, step < 0);
}

bool cls_VideoFile_handler::Decode_Into_Frame(int32_t frame, const uint8_t* jpeg, int32_t size,
                                              kv::DeviceContext* box, int32_t parity) {
  cDIBSection& target = *obj_DIB_Deint_source[0];
  // Whatever way it goes, the frame picture holds this JPEG's decode after.
  std::vector<uint8_t> deferred = Take_Deferred_Jpeg();
  m_Columns_Kept = false;
  // A field about to be shown in place of the field still to be made from
  // these pixels: that field will not be made, so the pixels need not stay.
  if (parity != 0 && m_Turn_From != Turn_From::kField &&
      m_Field_From == target.DIBSectionBitsPtr()) {
    Forget_Pending_Field();
    Keep_Pixels();
  }
  if (m_Ahead && m_Ahead->Take(frame, jpeg, size, target)) return true;
  if (box && m_Ahead) m_Ahead->Decoding_Here(frame);
  if (box && Decode_Straight(jpeg, size, *box, parity)) {
    Keep_Columns_Of(*box, parity);
    // The box holds the frame or field; the frame picture follows when
    // looked at.
    deferred.assign(jpeg, jpeg + size);
    m_Deferred_Jpeg = std::move(deferred);
    m_Drawn_Straight = true;
    return true;
  }
  // Into a spare while the frame's pixels are still wanted, or while frames
  // are decoded ahead (which then pass over this one).
  if (((m_Ahead && m_Ahead->Decodes_Ahead()) || Frame_Is_Kept()) &&
      Ahead().Decode_Into_Spare(frame, jpeg, size, target))
    return true;
  Before_Frame_Change();
  // A JPEG of the picture's size decodes straight in; anything else, or a
  // failure, goes through Load_JPG_From_Memory, which sizes the picture and
  // tells.
  if (target.DIBSectionBitsPtr() &&
      m_JPEG->Decode_Quietly(jpeg, size, target.DIBSectionBitsPtr(), target.Width(),
                             target.Height(), target.BytesPerScanLine(), true))
    return true;
  // No frame is larger than the header's picture: a damaged JPEG header
  // must not size the picture.
  return m_JPEG->Load_JPG_From_Memory(target, jpeg, size, static_cast<int64_t>(m_RGB_X) * m_RGB_Y);
}

void cls_VideoFile_handler::Draw_Corrupted_Frame() {
  Draw_Corrupted_Frame(*obj_DIB_Deint_source[0]);
}

void cls_VideoFile_handler::Draw_Corrupted_Frame(cDIBSection& pic) {
  if (pic.DIBSectionBitsPtr() == nullptr) return;
  pic.Fill_with_RGB(255 * 65536);
  kv::DeviceContext* dc = pic.hDC();
  if (dc == nullptr) return;
  dc->Paint([](QPainter& p) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(64);
    // A character cell 64 pixels high: Qt sizes the em, so the font shrinks
    // until its whole cell fits.
    const int cell = QFontMetrics(font).height();
    if (cell > 0 && cell != 64) font.setPixelSize(std::max(1, 64 * 64 / cell));
    p.setFont(font);
    p.setPen(QColor(255, 0, 0));
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    p.drawText(QRect(QPoint(10, 100), QPoint(499, 399)), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Corrupted video\n in this frame!"));
  });
}
