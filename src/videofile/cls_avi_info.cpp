// Reading the headers of an AVI file, and the code and name helpers of the
// information object.
#include "videofile/cls_avi_info.h"

#include <algorithm>
#include <limits>
#include <new>

#include "core/globals.h"
#include "core/text_codec.h"
#include "core/text_utils.h"
#include "core/trace.h"
#include "core/vb.h"
#include "platform/dialog_provider.h"
#include "videofile/avi_name_tables.h"
#include "videofile/riff_io.h"

using kv::BinaryFile;
namespace avi = kv::avi;
namespace qd3 = kv::qd3;

namespace {

void Trace(const QString& text) {
  mTrace::Trace_Items({text});
}

// A chunk walk gives up on sizes that would carry it past 2 GB.
constexpr int64_t kWalkLimit = int64_t(1) << 31;

// Largest palette a bitmap of 8 bits or fewer can use.
constexpr int32_t kMaxPaletteEntries = 256;

}  // namespace

clsAVIInfo::clsAVIInfo(QObject* parent) : QObject(parent) {
  Trace(QStringLiteral("*ClsAVIInfo Initialize"));
}

// nullptr for interleaved DV, even when a bitmap header was stored earlier in the same walk.
const uint8_t* clsAVIInfo::bmi_address() const {
  return m_Has_Bitmap_Header && !m_iavs ? m_Bitmap_Header.data() : nullptr;
}

// The codec table is built on first use and reused afterwards.
int32_t clsAVIInfo::NumCodecs() {
  if (m_Codecs.empty()) MakeCodecList();
  return static_cast<int32_t>(m_Codecs.size());
}

// The table is rebuilt in the order of avi::Codec_Rows; a row without a name shares the name of
// the row before it, through AddCodec.
void clsAVIInfo::MakeCodecList() {
  m_Codecs.clear();
  for (const avi::CodecRow& r : avi::Codec_Rows())
    AddCodec(QString::fromLatin1(r.code, 4), r.name ? QString::fromLatin1(r.name) : QString());
}

// The code is cut or space-padded to four characters, so "MJP" becomes "MJP ". An empty name
// borrows the previous entry's name, but stays empty on the first entry.
void clsAVIInfo::AddCodec(const QString& code, const QString& name) {
  QString field = code.left(4);
  field = field.leftJustified(4, u' ');
  const QString shared = name.isEmpty() && !m_Codecs.empty() ? m_Codecs.back().name : name;
  m_Codecs.push_back({field, shared});
}

QString clsAVIInfo::CodecToName(const QString& inCodec) {
  // Codes of other lengths give an empty string, while a four-character code not in the table
  // gives "Unknown".
  if (inCodec.size() != 4) return {};
  if (m_Codecs.empty()) MakeCodecList();
  for (const CodecEntry& e : m_Codecs)
    if (e.code.compare(inCodec, Qt::CaseInsensitive) == 0) return e.name;
  return QStringLiteral("Unknown");
}

QString clsAVIInfo::FormatTime(int32_t inTime) {
  // Widened to 64 bits, so negating the smallest int32 cannot overflow.
  int64_t rest = inTime;
  QString sign;
  if (rest < 0) {
    sign = QStringLiteral("-");
    rest = -rest;
  }
  QString text;
  // Seconds become [d:][h:]mm:ss. For example 90061 gives days 1, rest 3661, then "01:" for the
  // padded hour and "01:01", so "1:01:01:01". Without days 3661 gives "1:01:01", and 59 gives
  // "00:59".
  const int64_t days = rest / 86400;
  if (days > 0) {
    text = QString::number(days) + u':';
    rest %= 86400;
  }
  if (rest >= 3600) {
    const int64_t hours = rest / 3600;
    text +=
        (days > 0 ? QStringLiteral("%1").arg(hours, 2, 10, QChar(u'0')) : QString::number(hours)) +
        u':';
    rest %= 3600;
  }
  text +=
      QStringLiteral("%1:%2").arg(rest / 60, 2, 10, QChar(u'0')).arg(rest % 60, 2, 10, QChar(u'0'));
  return sign + text;
}

QString clsAVIInfo::LongToFourCC(int32_t inLong) {
  return Non_dependant::Long_To_Text4(inLong);
}

int32_t clsAVIInfo::FourCCToLong(const QString& InString) {
  // Other lengths give 0. The text is encoded as Windows-1252 and its four bytes are read through
  // qd3::GetI32.
  if (InString.size() != 4) return 0;
  const QByteArray b = kv::ToCp1252(InString);
  return qd3::GetI32(reinterpret_cast<const uint8_t*>(b.constData()));
}

int32_t clsAVIInfo::GetInfoList(std::vector<int32_t>& outArr) const {
  if (m_Info_Count <= 0) return 0;
  outArr.clear();
  // Ids come in the order the INFO chunks were read, repeats included.
  for (int32_t k = 0; k < m_Info_Count; ++k) outArr.push_back(m_Info[static_cast<size_t>(k)].id);
  return m_Info_Count;
}

QString clsAVIInfo::QueryInfo(int32_t inInfo) const {
  // The first entry with the id wins; an unknown id gives an empty string.
  for (int32_t k = 0; k < m_Info_Count; ++k)
    if (m_Info[static_cast<size_t>(k)].id == inInfo) return m_Info[static_cast<size_t>(k)].text;
  return {};
}

QString clsAVIInfo::GetInfoName(int32_t inInfo) {
  return avi::Info_Id_Name(inInfo);
}

// The bitmap header, palette, audio format, m_iavs, m_RIFFsize, m_AVIINFO_addr and the codec table
// are left as they are.
void clsAVIInfo::ClearInfo() {
  m_Valid = false;
  m_Width = m_Height = 0;
  m_FrameRate = m_PlayLength = m_NumFrames = 0;
  m_NumStreams = 0;
  m_HasVideo = m_HasAudio = false;
  m_BitDepth = m_Channels = 0;
  m_SamplesPerSec = 0;
  m_FileSize = 0;
  m_BytePerSec = 0;
  m_IndexOffset = m_MovieOffset = m_PadBytes = 0;
  m_Info_Count = 0;
  m_VideoCodec.clear();
  m_AudioCodec.clear();
  m_AudioFormat.clear();
  m_FileName.clear();
  // One empty entry always stays, because Read_Now writes the first INFO text into it before
  // appending slots for later texts.
  m_Info.assign(1, InfoEntry{});
}

QString clsAVIInfo::TrimNull(const QString& text) {
  const qsizetype nul = text.indexOf(QChar(u'\0'));
  return nul < 0 ? text : text.left(nul);
}

QString clsAVIInfo::AudiCodecFromFormat() const {
  // The first two bytes of the stored audio format are its format tag.
  return avi::Wave_Format_Name(static_cast<uint16_t>(qd3::GetI16(m_Wave_Format.data())));
}

// ---------------------------------------------------------------- reading

bool clsAVIInfo::ReadFile(const QString& inFile) {
  Trace(QStringLiteral("*clsAVIInfo ReadFile, begin"));
  bool result = false;
  // Only the compiled program catches errors from Read_Now and shows them in a message box,
  // returning false; otherwise they propagate to the caller.
  if (!g_Program.Compiled) {
    Read_Now(inFile);
    // A file counts as read when a movie list was found, whatever else was missing.
    result = m_MovieOffset != 0;
  } else {
    try {
      Read_Now(inFile);
      result = m_MovieOffset != 0;
    } catch (const vb::Error& e) {
      kv::MsgBox(e.number == vb::kFileAccess
                     ? QStringLiteral("Access error!")
                     : e.description + QString::number(e.number) + QString::number(e.line) +
                           QStringLiteral("ReadFile of Class Module clsAVIInfo"),
                 kv::vbOKOnly);
    } catch (const std::bad_alloc&) {
      kv::MsgBox(vb::Describe(7) + QStringLiteral("70ReadFile of Class Module clsAVIInfo"),
                 kv::vbOKOnly);
    }
  }
  Trace(QStringLiteral("*clsAVIInfo ReadFile, end"));
  return result;
}

void clsAVIInfo::Read_Now(const QString& inFile) {
  ClearInfo();
  // What ClearInfo keeps belongs to the file read before, not to this one.
  m_iavs = false;
  m_Has_Bitmap_Header = false;
  m_Palette.clear();
  m_Wave_Format.fill(0);
  const int64_t file_size = Non_dependant::File_Size(inFile);
  // A size of 0 stands for a missing file and an empty one alike.
  if (file_size == 0) {
    emit ReadError(QStringLiteral("File not found or contains no data!"));
    return;
  }
  BinaryFile file;
  file.Open(inFile, BinaryFile::Mode::kOpenReadOnly);
  const int64_t length = file.Length();
  // RIFF header, "hdrl" list header, "avih" chunk header, main header.
  uint8_t head[avi::kListHeaderSize * 2 + avi::kChunkHeaderSize + avi::kMainHeaderSize] = {};
  const int64_t got = file.Read_At(0, head, sizeof head);
  // The main header begins at byte 32, after "RIFF", its size, "AVI ", "LIST", its size, "hdrl",
  // "avih" and its size.
  const uint8_t* main = head + 32;
  // The offset of `main`, counted from 1.
  m_AVIINFO_addr = 33;
  // A short read or any misplaced mark rejects the file, and m_MovieOffset stays 0, so ReadFile
  // gives false.
  if (got < static_cast<int64_t>(sizeof head) || !qd3::IsMark(head, "RIFF") ||
      !qd3::IsMark(head + 8, "AVI ") || !qd3::IsMark(head + 12, "LIST") ||
      !qd3::IsMark(head + 20, "hdrl") || !qd3::IsMark(head + 24, "avih")) {
    emit ReadError(QStringLiteral("Incorrect AVI header"));
    m_Valid = false;
    return;
  }
  m_Valid = true;
  m_RIFFsize = qd3::GetI32(head + 4);

  // The walk: lists other than "movi" are entered, every other chunk is
  // stepped over. A size that does not fit the file ends it with a message.
  auto damaged = [&](const avi::Chunk& c, const char* what) {
    emit ReadError(QStringLiteral("The %1 chunk \"%2\" at byte %3 does not fit %4")
                       .arg(QLatin1String(what), avi::Four_Chars(c.id.data()))
                       .arg(c.offset)
                       .arg(inFile));
  };
  std::array<uint8_t, avi::kStreamHeaderSize> strh{};
  int64_t info_left = 0;
  int64_t pad_bytes = 0;
  int32_t odml_frames = 0;
  int64_t pos = sizeof head;
  avi::Chunk c;
  while (avi::Read_Chunk(file, pos, c)) {
    if (c.size < 0) break;
    // Chunks occupy an even number of bytes: a 13-byte chunk takes 14.
    const int64_t even = c.size + (c.size & 1);
    const bool fits = c.Data() + c.size <= length;
    int64_t next = c.Data() + even;
    if (c.Is("LIST")) {
      uint8_t type[4];
      if (file.Read_At(c.Data(), type, 4) < 4) break;
      // A list is walked into, with its first chunk just past the four type bytes; only "movi" is
      // skipped whole.
      next = c.Data() + 4;
      if (qd3::IsMark(type, "movi")) {
        // Offsets from 2 GB on do not fit the int32 field, so the walk ends.
        if (c.Data() >= kWalkLimit) break;
        m_MovieOffset = static_cast<int32_t>(c.Data());
        next = c.Data() + even;
      } else if (qd3::IsMark(type, "INFO")) {
        // info_left counts the INFO list's bytes not yet walked. Each later non-list chunk is
        // deducted with its 8-byte header, and chunks count as INFO texts only while bytes remain.
        info_left = c.size;
      }
    } else if (c.Is("strh")) {
      // strh persists across streams: bytes 0-3 give the stream type and 4-7 the handler, which
      // the following strf uses.
      if (c.size < avi::kStreamHeaderSize || !fits) {
        damaged(c, "stream header");
        break;
      }
      avi::Read_Exact(file, c.Data(), strh.data(), avi::kStreamHeaderSize, inFile);
    } else if (c.Is("strf")) {
      const QString handler = avi::Four_Chars(strh.data() + 4);
      if (qd3::IsMark(strh.data(), "vids")) {
        if (c.size < avi::kBitmapHeaderSize || !fits) {
          damaged(c, "video format");
          break;
        }
        avi::Read_Exact(file, c.Data(), m_Bitmap_Header.data(), avi::kBitmapHeaderSize, inFile);
        m_Has_Bitmap_Header = true;
        m_HasVideo = true;
        m_VideoCodec = handler;
        // In the 40-byte bitmap header, byte 14 holds the bit count, 16 the compression and 32 the
        // colours used.
        m_BitDepth = qd3::GetI16(m_Bitmap_Header.data() + 14);
        m_Palette.clear();
        if (m_BitDepth < 9) {
          const int32_t used = qd3::GetI32(m_Bitmap_Header.data() + 32);
          // Colours used, when 2 or more; otherwise 2^depth, so 8 bits gives 256 and 4 bits 16. A
          // negative depth gives 0.
          const int64_t entries = used < 2 ? (m_BitDepth < 0 ? 0 : int64_t(1) << m_BitDepth) : used;
          // An 8-bit palette needs a chunk of 40 + 4×256 = 1064 bytes or more.
          if (entries > kMaxPaletteEntries ||
              avi::kBitmapHeaderSize + 4 * entries > static_cast<int64_t>(c.size)) {
            damaged(c, "palette of the video format");
            break;
          }
          m_Palette.resize(static_cast<size_t>(entries));
          avi::Read_Exact(file, c.Data() + avi::kBitmapHeaderSize, m_Palette.data(), 4 * entries,
                          inFile);
        }
        // A handler of four NULs falls back to the bitmap header's compression code.
        if (handler == QString(4, QChar(u'\0')))
          m_VideoCodec = avi::Four_Chars(m_Bitmap_Header.data() + 16);
      } else if (qd3::IsMark(strh.data(), "auds")) {
        // Formats of 14 or 15 bytes are read as 14, and the two zeroed bytes after them stay 0.
        if (c.size < 14 || !fits) {
          damaged(c, "audio format");
          break;
        }
        m_Wave_Format.fill(0);
        avi::Read_Exact(file, c.Data(), m_Wave_Format.data(), c.size > 15 ? 16 : 14, inFile);
        m_HasAudio = true;
        m_AudioCodec = handler;
        m_Channels = qd3::GetI16(m_Wave_Format.data() + 2);
        m_SamplesPerSec = qd3::GetI32(m_Wave_Format.data() + 4);
        m_BytePerSec = qd3::GetI32(m_Wave_Format.data() + 8);
        m_AudioFormat = AudiCodecFromFormat();
      }
      // Checked for every strf, not just one that was neither vids nor auds.
      if (qd3::IsMark(strh.data(), "iavs")) {
        // Interleaved DV: the main header's buffer size tells the system.
        m_iavs = true;
        m_HasVideo = true;
        m_VideoCodec = QStringLiteral("dvsd");
        // From the main header: total frames at byte 16, suggested buffer size at 28. 120000 and
        // 144000 are the DV frame sizes of 525 and 625 lines, each also accepted with an 8-byte
        // chunk header added; any other size leaves size and rate at 0.
        m_NumFrames = qd3::GetI32(main + 16);
        const int32_t buffer = qd3::GetI32(main + 28);
        if (buffer == 120000 || buffer == 120008) {
          m_Width = 720;
          m_Height = 480;
          m_FrameRate = 29;
        } else if (buffer == 144000 || buffer == 144008) {
          m_Width = 720;
          m_Height = 576;
          m_FrameRate = 25;
        }
      }
    } else if (c.Is("dmlh")) {
      // The OpenDML header counts the frames of every RIFF list; the main
      // header only those of the first.
      uint8_t total[4];
      if (c.size >= 4 && fits && file.Read_At(c.Data(), total, 4) == 4)
        odml_frames = qd3::GetI32(total);
    } else if (c.Is("idx1")) {
      // The offset is that of the chunk header, not of its data.
      if (c.offset < kWalkLimit) m_IndexOffset = static_cast<int32_t>(c.offset);
    } else if (c.Is("JUNK") || c.Is("JUNQ")) {
      // Filler counts with its padding byte but without its 8-byte header.
      pad_bytes += even;
    } else if (info_left > 0) {
      if (!fits) {
        damaged(c, "INFO");
        break;
      }
      QByteArray text(c.size, '\0');
      avi::Read_Exact(file, c.Data(), text.data(), c.size, inFile);
      const int32_t id = qd3::GetI32(c.id.data());
      // The first text fills the entry ClearInfo left, and each later one gets a new entry.
      if (m_Info_Count > 0) m_Info.emplace_back();
      m_Info[static_cast<size_t>(m_Info_Count)] = {id, TrimNull(kv::FromCp1252(text))};
      ++m_Info_Count;
    }
    // With an offset of 0x7FFFFF00, any step of 255 bytes or more ends the walk.
    if (even >= kWalkLimit - (c.offset + 1)) {
      emit ReadError(QStringLiteral("File too large to parse"));
      break;
    }
    if (!c.Is("LIST")) info_left = std::max<int64_t>(0, info_left - (even + 8));
    pos = next;
  }
  m_PadBytes = vb::CLng(static_cast<double>(pad_bytes));

  if (m_MovieOffset == 0) {
    // Without a movie list the file is not taken.
    ClearInfo();
    return;
  }
  const int32_t us_per_frame = qd3::GetI32(main);
  if (!m_iavs) {
    m_Width = qd3::GetI32(main + 32);
    m_Height = qd3::GetI32(main + 36);
    m_NumFrames = qd3::GetI32(main + 16);
    // A header without a frame duration has no rate.
    m_FrameRate = us_per_frame > 0 ? 1000000 / us_per_frame : 0;
  }
  // The OpenDML total also replaces the frame count taken for interleaved DV.
  if (odml_frames > 0) m_NumFrames = odml_frames;
  // Interleaved DV has its length and streams in the main header as well.
  m_PlayLength =
      us_per_frame > 0 ? vb::CLng(vb::RoundHalfEven(us_per_frame / 1000000.0 * m_NumFrames)) : 0;
  m_NumStreams = vb::CInt(static_cast<double>(qd3::GetI32(main + 24)));
  m_FileName = inFile;
  // The size measured before opening, not the open file's Length.
  m_FileSize = file_size;
}
