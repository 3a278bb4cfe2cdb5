#pragma once
// Reading RIFF structures from a file: 8-byte chunk headers (four-character
// id, little-endian 32-bit size of the data that follows, one pad byte after
// odd-sized data) and exact reads that refuse to run past the file's end.
#include <QString>
#include <array>
#include <cstdint>

#include "videofile/binary_file.h"
#include "videofile/qd3_format.h"

namespace kv::avi {

inline constexpr int32_t kChunkHeaderSize = 8;
inline constexpr int32_t kListHeaderSize = 12;
inline constexpr int32_t kMainHeaderSize = 56;
inline constexpr int32_t kStreamHeaderSize = 56;
inline constexpr int32_t kBitmapHeaderSize = 40;
inline constexpr int32_t kIndexEntrySize = 16;

struct Chunk {
  std::array<uint8_t, 4> id{};
  int32_t size = 0;
  int64_t offset = 0;  // 0-based offset of the chunk header

  bool Is(const char (&mark)[5]) const { return qd3::IsMark(id.data(), mark); }
  int64_t Data() const { return offset + kChunkHeaderSize; }
  // Where the next chunk begins (size must not be negative).
  int64_t Next() const { return Data() + size + (size & 1); }
};

// False when the file ends before the whole header.
bool Read_Chunk(const BinaryFile& file, int64_t offset, Chunk& out);

// Reads all `size` bytes or raises 62 naming `what`.
void Read_Exact(const BinaryFile& file, int64_t offset, void* data, int64_t size,
                const QString& what);

// Four bytes as four 8-bit characters.
QString Four_Chars(const uint8_t* p);

}  // namespace kv::avi
