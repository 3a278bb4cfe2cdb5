#include "videofile/opendml_index.h"

#include <cstring>
#include <limits>

#include "core/vb.h"
#include "videofile/qd3_format.h"
#include "videofile/riff_io.h"

namespace kv::avi {

namespace {

// The index header behind the chunk header: longs per entry (16-bit), sub
// type, type, entries in use, chunk id, and 12 bytes that a standard index
// starts with its 64-bit base offset.
constexpr int32_t kIndexHeaderSize = 24;
constexpr uint8_t kIndexOfIndexes = 0x00;
constexpr uint8_t kIndexOfChunks = 0x01;
// The top bit of a standard entry's size marks a frame that is not a key frame.
constexpr uint32_t kSizeMask = 0x7FFFFFFFu;

[[noreturn]] void Damaged(const QString& what, int64_t at, const QString& why) {
  vb::Raise(vb::kInvalidCall,
            QStringLiteral("The OpenDML index at byte %1 of %2 %3").arg(at).arg(what, why));
}

int64_t U64(const uint8_t* p) {
  const uint64_t v = static_cast<uint32_t>(qd3::GetI32(p)) |
                     static_cast<uint64_t>(static_cast<uint32_t>(qd3::GetI32(p + 4))) << 32;
  // An offset beyond what a file can hold is no offset.
  return v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? -1
                                                                        : static_cast<int64_t>(v);
}

// The chunk at `offset` and the end of its data, or -1 when the chunk header
// is cut short or its size does not fit the file.
int64_t Fitting_Chunk(const BinaryFile& file, int64_t offset, Chunk& c) {
  if (!Read_Chunk(file, offset, c) || c.size < 0) return -1;
  const int64_t end = c.Data() + c.size;
  return end <= file.Length() ? end : -1;
}

// 0-based offset of the first chunk `id` (of list type `type` when id is
// "LIST") between `from` and `end`, or -1.
int64_t Find_Chunk(const BinaryFile& file, int64_t from, int64_t end, const char (&id)[5],
                   const char* type = nullptr) {
  Chunk c;
  for (int64_t at = from; at + kChunkHeaderSize <= end; at = c.Next()) {
    if (Fitting_Chunk(file, at, c) < 0 || c.Data() + c.size > end) return -1;
    if (!c.Is(id)) continue;
    if (type == nullptr) return at;
    uint8_t list_type[4];
    if (c.size >= 4 && file.Read_At(c.Data(), list_type, 4) == 4 &&
        std::memcmp(list_type, type, 4) == 0)
      return at;
  }
  return -1;
}

void Read_Index(const BinaryFile& file, int64_t at, const QString& what,
                std::vector<OpenDmlEntry>& out, bool of_indexes_allowed) {
  Chunk c;
  const int64_t end = Fitting_Chunk(file, at, c);
  if (end < 0) Damaged(what, at, QStringLiteral("does not fit the file"));
  if (c.size < kIndexHeaderSize) Damaged(what, at, QStringLiteral("is shorter than its header"));
  uint8_t head[kIndexHeaderSize];
  Read_Exact(file, c.Data(), head, kIndexHeaderSize, what);
  const int64_t longs = static_cast<uint16_t>(qd3::GetI16(head));
  const uint8_t type = head[3];
  const int64_t count = static_cast<uint32_t>(qd3::GetI32(head + 4));
  const bool of_indexes = type == kIndexOfIndexes;
  if (!(of_indexes && of_indexes_allowed) && type != kIndexOfChunks)
    Damaged(what, at, QStringLiteral("is of an unknown type %1").arg(type));
  if (longs < (of_indexes ? 4 : 2))
    Damaged(what, at, QStringLiteral("has entries of %1 longs").arg(longs));
  const int64_t stride = 4 * longs;
  if (count * stride > c.size - kIndexHeaderSize)
    Damaged(what, at, QStringLiteral("lists %1 entries, more than its chunk holds").arg(count));
  std::vector<uint8_t> entries(static_cast<size_t>(count * stride));
  Read_Exact(file, c.Data() + kIndexHeaderSize, entries.data(),
             static_cast<int64_t>(entries.size()), what);
  if (of_indexes) {
    for (int64_t k = 0; k < count; ++k) {
      const int64_t index_at = U64(entries.data() + k * stride);
      if (index_at < 0) Damaged(what, at, QStringLiteral("points past any file"));
      Read_Index(file, index_at, what, out, false);
    }
    return;
  }
  // Entries count from the base offset to the chunk's data.
  const int64_t base = U64(head + 12);
  if (base < 0) Damaged(what, at, QStringLiteral("has a base offset past any file"));
  // Every chunk takes at least its header: a file holds no more of them.
  if (static_cast<int64_t>(out.size()) + count > file.Length() / kChunkHeaderSize)
    Damaged(what, at, QStringLiteral("lists more chunks than the file holds"));
  out.reserve(out.size() + static_cast<size_t>(count));
  for (int64_t k = 0; k < count; ++k) {
    const uint8_t* e = entries.data() + k * stride;
    const int64_t data = base + static_cast<uint32_t>(qd3::GetI32(e));
    const uint32_t size = static_cast<uint32_t>(qd3::GetI32(e + 4)) & kSizeMask;
    out.push_back({data - kChunkHeaderSize, static_cast<int32_t>(size)});
  }
}

}  // namespace

int64_t Find_Super_Index(const BinaryFile& file) {
  const int64_t length = file.Length();
  Chunk c;
  const int64_t hdrl = Find_Chunk(file, kListHeaderSize, length, "LIST", "hdrl");
  if (hdrl < 0 || !Read_Chunk(file, hdrl, c)) return -1;
  const int64_t strl = Find_Chunk(file, c.Data() + 4, c.Data() + c.size, "LIST", "strl");
  if (strl < 0 || !Read_Chunk(file, strl, c)) return -1;
  return Find_Chunk(file, c.Data() + 4, c.Data() + c.size, "indx");
}

void Read_Index_Chunk(const BinaryFile& file, int64_t at, const QString& what,
                      std::vector<OpenDmlEntry>& out) {
  Read_Index(file, at, what, out, true);
}

}  // namespace kv::avi
