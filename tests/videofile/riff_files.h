#pragma once
// RIFF and AVI files for the tests, built byte by byte: chunks with their
// own or a made-up size field, lists, the AVI headers, index entries, and a
// whole AVI file of DV frames with its movie list and idx1 index.
#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

namespace riff {

inline QByteArray Le32(int32_t v) {
  QByteArray b(4, '\0');
  for (int k = 0; k < 4; ++k)
    b[k] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
  return b;
}
inline QByteArray Le16(int16_t v) {
  return Le32(static_cast<uint16_t>(v)).left(2);
}
inline QByteArray Le64(int64_t v) {
  return Le32(static_cast<int32_t>(v & 0xFFFFFFFF)) + Le32(static_cast<int32_t>(v >> 32));
}

// A chunk: id, size field (the data's size unless given), data, a pad byte
// after odd-sized data.
inline QByteArray Chunk(const QByteArray& id, const QByteArray& data,
                        std::optional<int32_t> size = {}) {
  QByteArray b = id.left(4) + Le32(size.value_or(static_cast<int32_t>(data.size()))) + data;
  if (data.size() % 2 != 0) b += '\0';
  return b;
}
inline QByteArray List(const QByteArray& type, const QByteArray& body) {
  return Chunk("LIST", type + body);
}
// A RIFF file; its size field counts everything behind it unless given.
inline QByteArray Riff(const QByteArray& form, const QByteArray& body,
                       std::optional<int32_t> size = {}) {
  return "RIFF" + Le32(size.value_or(static_cast<int32_t>(4 + body.size()))) + form + body;
}

struct Main {
  int32_t us_per_frame = 40000;
  int32_t frames = 0;
  int32_t streams = 1;
  int32_t buffer = 144008;
  int32_t width = 720;
  int32_t height = 576;
};
inline QByteArray Main_Header(const Main& m) {
  QByteArray b(56, '\0');
  b.replace(0, 4, Le32(m.us_per_frame));
  b.replace(16, 4, Le32(m.frames));
  b.replace(24, 4, Le32(m.streams));
  b.replace(28, 4, Le32(m.buffer));
  b.replace(32, 4, Le32(m.width));
  b.replace(36, 4, Le32(m.height));
  return b;
}
inline QByteArray Stream_Header(const QByteArray& type, const QByteArray& handler) {
  QByteArray b(56, '\0');
  b.replace(0, 4, type);
  b.replace(4, 4, handler);
  return b;
}
inline QByteArray Bitmap_Header(int32_t width, int32_t height, int16_t bits,
                                const QByteArray& compression, int32_t colours_used = 0) {
  QByteArray b(40, '\0');
  b.replace(0, 4, Le32(40));
  b.replace(4, 4, Le32(width));
  b.replace(8, 4, Le32(height));
  b.replace(12, 2, Le16(1));
  b.replace(14, 2, Le16(bits));
  b.replace(16, 4, compression);
  b.replace(32, 4, Le32(colours_used));
  return b;
}
inline QByteArray Wave_Format(uint16_t tag, int16_t channels, int32_t rate, int32_t per_second) {
  return Le16(static_cast<int16_t>(tag)) + Le16(channels) + Le32(rate) + Le32(per_second) +
         Le16(4) + Le16(16);
}
inline QByteArray Index_Entry(const QByteArray& id, int32_t flags, int32_t offset, int32_t length) {
  return id.left(4) + Le32(flags) + Le32(offset) + Le32(length);
}

// OpenDML indexes of stream 0: a standard index of chunks whose data lie
// `offset` bytes past `base` (the top bit of a size marks a frame that is
// not a key frame), and a super index of standard indexes at file offsets.
struct Odml_Entry {
  int32_t offset;
  int32_t size;
};
inline QByteArray Standard_Index(int64_t base, const std::vector<Odml_Entry>& entries,
                                 std::optional<int32_t> in_use = {}) {
  QByteArray b = Le16(2) + QByteArray(1, '\0') + QByteArray(1, '\1') +
                 Le32(in_use.value_or(static_cast<int32_t>(entries.size()))) + "00dc" + Le64(base) +
                 Le32(0);
  for (const Odml_Entry& e : entries) b += Le32(e.offset) + Le32(e.size);
  return Chunk("ix00", b);
}
inline QByteArray Super_Index(const std::vector<int64_t>& indexes, int32_t room = 4) {
  QByteArray b = Le16(4) + QByteArray(2, '\0') + Le32(static_cast<int32_t>(indexes.size())) +
                 "00dc" + QByteArray(12, '\0');
  for (int32_t k = 0; k < room; ++k)
    b += k < static_cast<int32_t>(indexes.size())
             ? Le64(indexes[static_cast<size_t>(k)]) + Le32(0) + Le32(0)
             : QByteArray(16, '\0');
  return Chunk("indx", b);
}

// The "hdrl" list of a one-stream DV file.
inline QByteArray Dv_Header_List(const Main& m) {
  return List("hdrl",
              Chunk("avih", Main_Header(m)) +
                  List("strl", Chunk("strh", Stream_Header("vids", "dvsd")) +
                                   Chunk("strf", Bitmap_Header(m.width, m.height, 24, "dvsd"))));
}

// An AVI file of the frames as "00dc" chunks (and a "01db" text chunk per
// frame when texts are given), indexed by offsets from the "movi" type
// field or from the file's start.
struct DvAvi {
  QByteArray bytes;
  int32_t movi = 0;                   // 0-based offset of the "movi" type field
  std::vector<int32_t> frame_chunks;  // 0-based offsets of the frame chunk headers
  std::vector<int32_t> text_chunks;
};
inline DvAvi Dv_Avi(const std::vector<QByteArray>& frames,
                    const std::vector<QByteArray>& texts = {}, bool absolute_offsets = false) {
  Main m;
  m.frames = static_cast<int32_t>(frames.size());
  const QByteArray head = Dv_Header_List(m);
  DvAvi out;
  out.movi = 12 + static_cast<int32_t>(head.size()) + 8;
  QByteArray movi = "movi";
  QByteArray index;
  for (size_t k = 0; k < frames.size(); ++k) {
    const int32_t at = out.movi + static_cast<int32_t>(movi.size());
    out.frame_chunks.push_back(at);
    index += Index_Entry("00dc", 16, absolute_offsets ? at : at - out.movi,
                         static_cast<int32_t>(frames[k].size()));
    movi += Chunk("00dc", frames[k]);
    if (k < texts.size()) {
      const int32_t t = out.movi + static_cast<int32_t>(movi.size());
      out.text_chunks.push_back(t);
      index += Index_Entry("01db", 0, absolute_offsets ? t : t - out.movi,
                           static_cast<int32_t>(texts[k].size()));
      movi += Chunk("01db", texts[k]);
    }
  }
  out.bytes = Riff("AVI ", head + Chunk("LIST", movi) + Chunk("idx1", index));
  return out;
}

}  // namespace riff
