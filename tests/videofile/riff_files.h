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

// An AVI as a writer past 1 GB leaves it: the first RIFF list with frames 1
// and 2, their standard index at the end of its movie list and idx1 listing
// them, a filler chunk of `gap` bytes, then an "AVIX" RIFF list with frames
// 3 to 5 and their standard index. The super index in the stream's header
// list points at both standard indexes; the OpenDML header counts all 5
// frames while the main header counts the first list's 2.
struct OdmlAvi {
  QByteArray head;  // from byte 0, up to the filler's data
  int64_t far = 0;  // where tail begins; the filler's data lie before it
  QByteArray tail;
  std::vector<QByteArray> frames;
  int64_t indx = 0;  // 0-based offsets of chunk headers
  int64_t ix[2] = {};
  int64_t idx1 = 0;
  QByteArray Whole() const { return head.leftJustified(far, '\0') + tail; }
};
inline OdmlAvi Odml_Avi(int64_t gap) {
  OdmlAvi a;
  for (int n = 1; n <= 5; ++n) a.frames.push_back("frame " + QByteArray(n, char('0' + n)));
  Main m{.us_per_frame = 1000000, .frames = 2, .streams = 1, .buffer = 0, .width = 16, .height = 8};
  auto hdrl = [&] {
    return List("hdrl", Chunk("avih", Main_Header(m)) +
                            List("strl", Chunk("strh", Stream_Header("vids", "MJPG")) +
                                             Chunk("strf", Bitmap_Header(16, 8, 24, "MJPG")) +
                                             Super_Index({a.ix[0], a.ix[1]})) +
                            List("odml", Chunk("dmlh", Le32(5) + QByteArray(244, '\0'))));
  };
  // A movie list whose "movi" type lies at `movi`, its standard index last.
  auto movie = [&](int64_t movi, int first, int last, int64_t& ix, QByteArray* idx1) {
    QByteArray body = "movi";
    std::vector<Odml_Entry> entries;
    for (int n = first; n <= last; ++n) {
      const QByteArray& f = a.frames[static_cast<size_t>(n - 1)];
      const int32_t at = static_cast<int32_t>(body.size());
      entries.push_back({at + 8, static_cast<int32_t>(f.size())});
      if (idx1) *idx1 += Index_Entry("00dc", 16, at, static_cast<int32_t>(f.size()));
      body += Chunk("00dc", f);
    }
    ix = movi + body.size();
    return Chunk("LIST", body + Standard_Index(movi, entries));
  };
  const int64_t movi1 = 12 + hdrl().size() + 8;
  QByteArray index;
  const QByteArray list1 = movie(movi1, 1, 2, a.ix[0], &index);
  a.idx1 = movi1 - 8 + list1.size();
  const int64_t head_size = 8 + 4 + hdrl().size() + list1.size() + 8 + index.size() + 8;
  a.far = head_size + gap;
  const QByteArray list2 = movie(a.far + 20, 3, 5, a.ix[1], nullptr);
  const QByteArray h = hdrl();
  a.indx = 12 + h.indexOf("indx");
  a.head = "RIFF" + Le32(static_cast<int32_t>(a.far - 8)) + "AVI " + h + list1 +
           Chunk("idx1", index) + "JUNK" + Le32(static_cast<int32_t>(gap));
  a.tail = Riff("AVIX", list2);
  return a;
}

}  // namespace riff
