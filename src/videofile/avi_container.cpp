// The AVI container layer of the video file object: the walk over the
// top-level chunks, the program's own chunks (channel names, XML header),
// the idx1 and OpenDML indexes, the AVI header record, and reading a frame
// chunk through the index. Every size read from the file is checked against
// the file before it sizes a buffer or a read.
#include "videofile/avi_container.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

#include "core/globals.h"
#include "core/text_codec.h"
#include "core/trace.h"
#include "core/vb.h"
#include "platform/dialog_provider.h"
#include "videofile/cls_avi_info.h"
#include "videofile/handler_guard.h"
#include "videofile/riff_io.h"
#include "videofile/video_file_handler.h"
#include "videoheader/cls_xml_header.h"

namespace avi = kv::avi;
namespace older = kv::older;
namespace qd3 = kv::qd3;

using kvvf::Need_Open;
using kvvf::Refuse;

namespace {

void Trace(const QString& text) {
  mTrace::Trace_Items({text});
}

// The ids of the frame and text streams an index probe accepts.
bool Is_Stream_Id(const uint8_t* p) {
  return QByteArray("00db00dc01db00__").contains(QByteArray(reinterpret_cast<const char*>(p), 4));
}

constexpr int32_t kOpenDmlBlock = 10000;
constexpr int32_t kOpenDmlBlocks = 10;

}  // namespace

avi::Container::Container() : info(std::make_unique<clsAVIInfo>()) {}
avi::Container::~Container() = default;

clsAVIInfo& cls_VideoFile_handler::AVI_Info() {
  return *m_Avi.info;
}

const avi::ChunkPositions& cls_VideoFile_handler::Chunk_Positions() const {
  return m_Avi.pos;
}

int64_t cls_VideoFile_handler::JUNK_pos() const {
  return m_Avi.pos.JUNK;
}

int32_t cls_VideoFile_handler::Frame_Index_Count() const {
  return static_cast<int32_t>(m_Avi.frame_index.size());
}

bool cls_VideoFile_handler::is_DV() {
  const QString& k = m_file_suffix;
  if (k == QLatin1String("qd1") || k == QLatin1String("qd2") || k == QLatin1String("sdv"))
    return true;
  const QString codec = m_Avi.info->VideoCodec();
  return codec == QLatin1String("msdv") || codec == QLatin1String("dvsd") ||
         codec == QLatin1String("CDVC");
}

// ---------------------------------------------------------------- chunk walk

void cls_VideoFile_handler::Parse_Chunks() {
  Trace(QStringLiteral("*cls_AVI_handler, ParseChunks"));
  // A damaged file ends the walk; what was found so far stays.
  try {
    Need_Open(m_File_Num);
    const int64_t length = m_File.Length();
    uint8_t riff[older::kRiffHeaderSize];
    avi::Read_Exact(m_File, 0, riff, older::kRiffHeaderSize, m_File_Name);
    const int32_t riff_size = qd3::GetI32(riff + 4);
    avi::Chunk c;
    int64_t offset = older::kRiffHeaderSize;
    bool last = false;
    while (!last && offset + 1 < riff_size && avi::Read_Chunk(m_File, offset, c)) {
      const int64_t pos = offset + 1;
      if (QByteArray("JUNKJUNQ")
              .contains(QByteArray(reinterpret_cast<const char*>(c.id.data()), 4)))
        m_Avi.pos.JUNK = pos + avi::kChunkHeaderSize;
      for (int k = 0; k < 5; ++k) {
        const char mark[5] = {'O', 'V', 'A', static_cast<char>('1' + k), '\0'};
        if (std::memcmp(c.id.data(), mark, 4) == 0) m_Avi.pos.OVA[static_cast<size_t>(k)] = pos;
      }
      if (c.Is("OVHD")) m_Avi.pos.OVHD = pos;
      if (c.Is("QDXM")) {
        m_Avi.pos.QDXM = pos;
        read_AVI_XML_string();
      }
      if (c.Is("idx1")) m_Avi.pos.idx1 = pos;
      // A chunk that claims more than the file holds is the last one met.
      last = c.size < 0 || c.Data() + c.size > length;
      if (!last) offset = c.Next();
    }
  } catch (...) {
    return;
  }
  Trace(QStringLiteral("*cls_AVI_handler, ParseChunks, end"));
}

void cls_VideoFile_handler::read_AVI_XML_string() {
  kvvf::Guarded(kvvf::Of_Avi_Handler("read_AVI_XML_string"), [&] {
    Need_Open(m_File_Num);
    avi::Chunk c;
    if (!avi::Read_Chunk(m_File, m_Avi.pos.QDXM - 1, c))
      Refuse(QStringLiteral("No XML chunk header at byte %1 of %2")
                 .arg(m_Avi.pos.QDXM - 1)
                 .arg(m_File_Name));
    const int64_t want = Xml_Chunk_Room(c);
    if (want <= 0) Refuse(QStringLiteral("The XML chunk of %1 holds no text").arg(m_File_Name));
    QByteArray text(want, '\0');
    avi::Read_Exact(m_File, c.Data(), text.data(), want, m_File_Name);
    XML_Header().XML_bytes(qd3::Before_First_Zero(text));
  });
}

// The XML chunk's text field. Its writer puts a size field of twice the
// field's bytes, so the field itself is the limit; what follows it is
// another chunk.
int64_t cls_VideoFile_handler::Xml_Chunk_Room(const avi::Chunk& c) const {
  return std::min<int64_t>({older::kQdxmTextRoom, std::max(0, c.size),
                            std::max<int64_t>(0, m_File.Length() - c.Data())});
}

bool cls_VideoFile_handler::Write_AVI_XML_Text(const QByteArray& text) {
  if (m_Avi.pos.QDXM <= 0)
    Refuse(QStringLiteral("%1 has no XML chunk to write the header into").arg(m_File_Name));
  avi::Chunk c;
  if (!avi::Read_Chunk(m_File, m_Avi.pos.QDXM - 1, c) || !c.Is("QDXM"))
    Refuse(QStringLiteral("The XML chunk of %1 is no longer at byte %2")
               .arg(m_File_Name)
               .arg(m_Avi.pos.QDXM - 1));
  // At least one zero byte must end the text.
  const int64_t room = Xml_Chunk_Room(c);
  if (text.size() >= room)
    vb::Raise(vb::kOverflow, QStringLiteral("The header document of %1 characters does not fit the "
                                            "%2 bytes of the XML chunk of %3; nothing was written")
                                 .arg(text.size())
                                 .arg(room)
                                 .arg(m_File_Name));
  if (Refused_Read_Only()) return false;
  QByteArray bytes = text;
  bytes.append(std::min<qsizetype>(100, room - text.size()), '\0');
  m_File.Write_At(c.Data(), bytes.constData(), bytes.size());
  m_File_Written = true;
  return true;
}

// ---------------------------------------------------------------- indexes

bool cls_VideoFile_handler::Get_AVI_indexes(const QString& file_name) {
  Trace(QStringLiteral("*Get_AVI_indexes"));
  m_Avi.frame_index.clear();
  m_Text_Index.clear();
  m_Avi.index_movi_relative = m_Avi.index_located = m_Avi.index_iavs_shift = false;
  m_Avi.opendml.clear();
  if (File_size() == 0) {
    kv::MsgBox(QStringLiteral("GET_AVI_Indexes, empty file!"), kv::vbOKOnly);
    return false;
  }
  Need_Open(m_File_Num);
  // A file past 1 GB lists all its frames in an OpenDML index; its idx1
  // lists only those of its first RIFF list.
  Read_Super_Index();
  QString problem;
  const bool idx1 = Read_Idx1(file_name, problem);
  Take_Avi_Frame_Count();
  if (idx1 || !m_Avi.opendml.empty()) return true;
  if (!problem.isEmpty()) kv::MsgBox(problem, kv::vbOKOnly);
  return false;
}

bool cls_VideoFile_handler::Read_Idx1(const QString& file_name, QString& problem) {
  const int64_t length = m_File.Length();
  const int64_t at = m_Avi.pos.idx1 != 0 ? m_Avi.pos.idx1 : m_Avi.info->IndexOffset() + 1;
  avi::Chunk c;
  if (!avi::Read_Chunk(m_File, at - 1, c)) return false;
  const double count = vb::RoundHalfEven(c.size / static_cast<double>(avi::kIndexEntrySize));
  if (count < 1 || count > avi::kMaxIndexEntries) return false;
  // Only whole entries are read, and only those the file holds.
  const int64_t entries =
      std::min<int64_t>(static_cast<int64_t>(count), c.size / avi::kIndexEntrySize);
  if (c.Data() + entries * avi::kIndexEntrySize > length) {
    problem = QStringLiteral("File: ") + file_name +
              QStringLiteral(
                  ": its AVI index of %1 entries runs past the end of the file; "
                  "the index was not read.")
                  .arg(entries);
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(entries * avi::kIndexEntrySize));
  avi::Read_Exact(m_File, c.Data(), bytes.data(), static_cast<int64_t>(bytes.size()), file_name);
  for (int64_t k = 0; k < entries; ++k) {
    const uint8_t* e = bytes.data() + k * avi::kIndexEntrySize;
    older::AviIndexEntry entry{avi::Four_Chars(e), qd3::GetI32(e + 4), qd3::GetI32(e + 8),
                               qd3::GetI32(e + 12)};
    if (qd3::IsMark(e, "00db") || qd3::IsMark(e, "00dc") || qd3::IsMark(e, "00__"))
      m_Avi.frame_index.push_back(std::move(entry));
    else if (qd3::IsMark(e, "01db"))
      m_Text_Index.push_back(std::move(entry));
  }
  if (m_Avi.frame_index.empty()) {
    problem = QStringLiteral("File: ") + file_name + g_Program.Product_Name +
              QStringLiteral("  found no AVI index! ");
    return false;
  }
  // Writers count the offsets from the movie list, from 4 bytes behind it
  // or from the file's start; the first entry tells which.
  const int64_t off = static_cast<uint32_t>(m_Avi.frame_index.front().dwChunkOffset);
  const int64_t movi = m_Avi.info->MovieOffset();
  auto probe = [&](int64_t at) {
    uint8_t id[4];
    return at >= 0 && m_File.Read_At(at, id, 4) == 4 && Is_Stream_Id(id);
  };
  if (m_Avi.info->iavs() && probe(movi + off + 4)) {
    m_Avi.index_iavs_shift = true;
  } else if (probe(movi + off)) {
    m_Avi.index_movi_relative = m_Avi.index_located = true;
  } else if (probe(off)) {
    m_Avi.index_located = true;
  } else {
    Trace(QStringLiteral("*Get_AVI_indexes, end"));
  }
  return true;
}

bool cls_VideoFile_handler::Read_OpenDML_Index() {
  m_Avi.opendml.clear();
  bool found = false;
  try {
    Need_Open(m_File_Num);
    found = Read_Super_Index();
    // A file without a super index may still hold a standard index from
    // the current position on.
    const int64_t at = found ? -1 : Search_Standard_Index();
    if (at >= 0) {
      found = true;
      avi::Read_Index_Chunk(m_File, at, m_File_Name, m_Avi.opendml);
    }
  } catch (...) {
    // The result says whether an index was found; the frames it listed
    // before the damage stay readable.
  }
  Take_Avi_Frame_Count();
  return found;
}

bool cls_VideoFile_handler::Read_Super_Index() {
  const int64_t at = avi::Find_Super_Index(m_File);
  if (at < 0) return false;
  try {
    avi::Read_Index_Chunk(m_File, at, m_File_Name, m_Avi.opendml);
  } catch (const vb::Error&) {
    // The frames listed before the damage stay readable.
  }
  return true;
}

int64_t cls_VideoFile_handler::Search_Standard_Index() const {
  // Blocks overlap by three bytes, so an id across a block border is found.
  const int64_t start = m_File.Pos();
  std::vector<char> block(kOpenDmlBlock + 3);
  for (int i = 0; i < kOpenDmlBlocks; ++i) {
    const int64_t from = start + static_cast<int64_t>(i) * kOpenDmlBlock;
    const int64_t got = m_File.Read_At(from, block.data(), static_cast<int64_t>(block.size()));
    if (got < 4) break;
    const qsizetype p = QByteArray::fromRawData(block.data(), got).indexOf("ix00");
    if (p >= 0) return from + p;
  }
  return -1;
}

int32_t cls_VideoFile_handler::Avi_Frame_Count() const {
  // An OpenDML index lists every frame; idx1 of such a file only those of
  // its first RIFF list.
  if (!m_Avi.opendml.empty())
    return static_cast<int32_t>(std::min<size_t>(m_Avi.opendml.size(), INT32_MAX));
  if (m_Avi.index_located || m_Avi.index_iavs_shift) return Frame_Index_Count();
  return 0;
}

void cls_VideoFile_handler::Take_Avi_Frame_Count() {
  if (older::Kind_Of(m_file_suffix) != older::Kind::kAvi) return;
  m_num_Frames = Avi_Frame_Count();
  m_Num_fields = m_Fields_Gross = vb::CLng(2.0 * m_num_Frames);
}

int32_t cls_VideoFile_handler::Index_flag(int32_t Frameno) const {
  if (Frameno < 1 || Frameno > Frame_Index_Count())
    vb::Raise(vb::kSubscript, vb::Describe(vb::kSubscript));
  return m_Avi.frame_index[static_cast<size_t>(Frameno - 1)].dwFlags;
}

// ---------------------------------------------------------------- frames

int64_t cls_VideoFile_handler::Index_Base() const {
  const int64_t movi = m_Avi.info->MovieOffset();
  if (m_Avi.index_iavs_shift) return movi + 4;
  if (m_Avi.index_located && !m_Avi.index_movi_relative) return 0;
  return movi;
}

bool cls_VideoFile_handler::Read_Avi_Frame(int32_t& n) {
  if (m_File_Name.isEmpty()) return false;
  Need_Open(m_File_Num);
  int64_t pos = 0;
  int64_t length = 0;
  n = std::min(n, Avi_Frame_Count());
  if (n < 1) vb::Raise(vb::kSubscript, vb::Describe(vb::kSubscript));
  if (!m_Avi.opendml.empty()) {
    const avi::OpenDmlEntry& e = m_Avi.opendml[static_cast<size_t>(n - 1)];
    pos = e.pos;
    length = e.size;
  } else {
    const older::AviIndexEntry& e = m_Avi.frame_index[static_cast<size_t>(n - 1)];
    // The chunk lies where the index probe found it.
    pos = Index_Base() + static_cast<uint32_t>(e.dwChunkOffset);
    length = e.dwChunkLength;
  }
  if (length == 0) return false;
  auto fits = [this](int64_t at, int64_t size) {
    return size >= 0 && at >= 0 && at + size <= m_File.Length();
  };
  if (length < 0 || !fits(pos, avi::kChunkHeaderSize + length))
    Refuse(QStringLiteral("Frame %1 of %2: a chunk of %3 bytes at byte %4 does not fit the file")
               .arg(n)
               .arg(m_File_Name)
               .arg(length)
               .arg(pos));
  // The whole chunk, header and data, so that it can be put back as it was.
  std::vector<uint8_t> chunk(static_cast<size_t>(avi::kChunkHeaderSize + length));
  avi::Read_Exact(m_File, pos, chunk.data(), static_cast<int64_t>(chunk.size()), m_File_Name);
  std::vector<uint8_t> text;
  int64_t text_at = 0;
  // idx1 lists texts only for the frames of the first RIFF list; later
  // frames of an OpenDML file have none.
  const bool with_text = n <= static_cast<int32_t>(m_Text_Index.size());
  if (with_text) {
    const older::AviIndexEntry& t = m_Text_Index[static_cast<size_t>(n - 1)];
    // Text chunks are counted from the same place as the frames.
    text_at = Index_Base() + static_cast<uint32_t>(t.dwChunkOffset) + avi::kChunkHeaderSize;
    if (!fits(text_at, t.dwChunkLength))
      Refuse(QStringLiteral("The text chunk of frame %1 of %2 does not fit the file")
                 .arg(n)
                 .arg(m_File_Name));
    text.resize(static_cast<size_t>(t.dwChunkLength));
    avi::Read_Exact(m_File, text_at, text.data(), t.dwChunkLength, m_File_Name);
  }
  m_Chunk_Buffer = std::move(chunk);
  m_Avi.chunk_pos = pos;
  m_Frame_Bytes = static_cast<int32_t>(length);
  m_Frame_Length = static_cast<int32_t>(length);
  m_Frame_Data = m_Chunk_Buffer.data() + avi::kChunkHeaderSize;
  if (Has_Text_Stream()) {
    m_Text_Buffer = std::move(text);
    m_Text_Pos = with_text ? text_at + 1 : 0;
    m_Text_Chunk_Length = static_cast<int32_t>(m_Text_Buffer.size());
  }
  m_Frame_In_Store = n;
  m_Player_Time = static_cast<float>(n - 1) * static_cast<float>(m_Frame_Mill);
  return true;
}

void cls_VideoFile_handler::Get_Frame(int32_t Frameno, int32_t& Frame_Length,
                                      const uint8_t*& frame_Adress) {
  Read_Frame(Frameno, 1);
  Frame_Length = m_Frame_Length;
  frame_Adress = m_Chunk_Buffer.size() > avi::kChunkHeaderSize
                     ? m_Chunk_Buffer.data() + avi::kChunkHeaderSize
                     : nullptr;
}

// ---------------------------------------------------------------- headers

void cls_VideoFile_handler::Read_Headers() {
  if (m_file_suffix.toLower() != QLatin1String("avi") || m_File_Num == 0) return;
  Trace(QStringLiteral("*Read_Headers"));
  avi::HeaderRecord r;
  avi::Read_Exact(m_File, 0, r.block.data(), avi::HeaderRecord::kBlockSize, m_File_Name);
  int64_t at = 0;
  auto take = [&](auto& field) {
    avi::Read_Exact(m_File, at, field.data(), static_cast<int64_t>(field.size()), m_File_Name);
    at += static_cast<int64_t>(field.size());
  };
  // A chunk's data, sized by its header once the file is known to hold it.
  auto take_data = [&](const std::array<uint8_t, 8>& header, std::vector<uint8_t>& data) {
    const int32_t size = qd3::GetI32(header.data() + 4);
    if (size < 0 || at + size > m_File.Length())
      Refuse(QStringLiteral("A stream header chunk of %1 bytes at byte %2 does not fit %3")
                 .arg(size)
                 .arg(at)
                 .arg(m_File_Name));
    data.assign(static_cast<size_t>(size), 0);
    avi::Read_Exact(m_File, at, data.data(), size, m_File_Name);
    at += size;
  };
  take(r.riff);
  take(r.hdrl);
  take(r.avih);
  take(r.main);
  take(r.strl);
  take(r.strh_header);
  take_data(r.strh_header, r.strh);
  take(r.strf_header);
  take_data(r.strf_header, r.strf);
  r.read = true;
  m_Avi.header = std::move(r);
  Trace(QStringLiteral("*Read_Headers, end"));
}

void cls_VideoFile_handler::get_AVI_strh(int32_t& Length, const uint8_t*& strh_addr) const {
  Length = static_cast<int32_t>(m_Avi.header.strh.size());
  strh_addr = m_Avi.header.strh.empty() ? nullptr : m_Avi.header.strh.data();
}

void cls_VideoFile_handler::get_AVI_strf(int32_t& Length, const uint8_t*& strf_addr) const {
  Length = static_cast<int32_t>(m_Avi.header.strf.size());
  strf_addr = m_Avi.header.strf.empty() ? nullptr : m_Avi.header.strf.data();
}

const uint8_t* cls_VideoFile_handler::AVI_Chunk_addr() const {
  return m_Avi.header.avih.data();
}

const uint8_t* cls_VideoFile_handler::AVIINFO_addr() const {
  return m_Avi.header.main.data();
}

void cls_VideoFile_handler::Force_Framerate(int32_t fps) {
  if (fps == 0) vb::Raise(vb::kDivisionByZero, vb::Describe(vb::kDivisionByZero));
  Need_Open(m_File_Num);
  // A record never read would put zeros over the start of the file.
  if (!m_Avi.header.read)
    Refuse(QStringLiteral("No AVI header of %1 is held to write back").arg(m_File_Name));
  if (Refused_Read_Only()) return;
  const int32_t us = vb::CLng(vb::RoundHalfEven(1000000.0 / fps));
  // The main header's first field, behind the RIFF, list and chunk headers.
  qd3::PutI32(m_Avi.header.block.data() + 32, us);
  qd3::PutI32(m_Avi.header.main.data(), us);
  m_File.Write_At(0, m_Avi.header.block.data(), avi::HeaderRecord::kBlockSize);
  m_File_Written = true;
}

// ---------------------------------------------------------------- channel names

// 0-based offset of a channel's name field, or -1 when the "OVA3" chunk has
// no such field.
int64_t cls_VideoFile_handler::Channel_Name_Offset(int16_t channel) {
  if (m_File_Num == 0 || m_Avi.pos.OVA[2] == 0) return -1;
  avi::Chunk c;
  if (!avi::Read_Chunk(m_File, m_Avi.pos.OVA[2] - 1, c)) return -1;
  const int64_t fields = std::max(0, c.size) / avi::kChannelNameSize;
  if (channel < 1 || channel > fields) return -1;
  const int64_t at = c.Data() + static_cast<int64_t>(channel - 1) * avi::kChannelNameSize;
  return at + avi::kChannelNameSize <= m_File.Length() ? at : -1;
}

QString cls_VideoFile_handler::Data_Channel_Name(int16_t channel) {
  try {
    const int64_t at = Channel_Name_Offset(channel);
    if (at < 0) return {};
    QByteArray name(avi::kChannelNameSize, ' ');
    avi::Read_Exact(m_File, at, name.data(), avi::kChannelNameSize, m_File_Name);
    while (name.endsWith(' ')) name.chop(1);
    return kv::FromCp1252(name);
  } catch (...) {
    return {};
  }
}

void cls_VideoFile_handler::Write_channel_name(int16_t channel, const QString& ch_in_name) {
  try {
    const int64_t at = Channel_Name_Offset(channel);
    if (at < 0 || Refused_Read_Only()) return;
    QByteArray name = kv::ToCp1252(ch_in_name.left(avi::kChannelNameSize));
    name = name.leftJustified(avi::kChannelNameSize, ' ');
    m_File.Write_At(at, name.constData(), avi::kChannelNameSize);
    m_File_Written = true;
  } catch (...) {
  }
}

// ---------------------------------------------------------------- closing

void cls_VideoFile_handler::Reset_Avi_And_Drawing() {
  m_Avi.pos.OVA = {};
  m_Avi.pos.OVHD = m_Avi.pos.QDXM = 0;
  // An index belongs to its file: the next file must not find its frames
  // or its text stream there.
  m_Avi.frame_index.clear();
  m_Text_Index.clear();
  m_Avi.index_movi_relative = m_Avi.index_located = m_Avi.index_iavs_shift = false;
  m_Avi.opendml.clear();
  m_Avi.chunk_pos = 0;
  Reset_Drawing();
}
