/*
 * Reads RIFF chunk headers and exact byte runs from a BinaryFile; a short read gives false from
 * Read_Chunk and error 62 from Read_Exact.
 */
#include "videofile/riff_io.h"

#include <algorithm>

#include "core/text_codec.h"
#include "core/vb.h"

namespace kv::avi {

bool Read_Chunk(const BinaryFile& file, int64_t offset, Chunk& out) {
  uint8_t head[kChunkHeaderSize];
  if (offset < 0 || file.Read_At(offset, head, kChunkHeaderSize) < kChunkHeaderSize) return false;
  std::copy(head, head + 4, out.id.begin());
  // A negative size is stored as read, so it must be checked before Next() is used.
  out.size = qd3::GetI32(head + 4);
  out.offset = offset;
  return true;
}

void Read_Exact(const BinaryFile& file, int64_t offset, void* data, int64_t size,
                const QString& what) {
  if (size < 0 || offset < 0 || file.Read_At(offset, data, size) < size)
    vb::Raise(62, QStringLiteral("Input past end of file: %1 at byte %2").arg(what).arg(offset));
}

QString Four_Chars(const uint8_t* p) {
  return kv::FromCp1252(reinterpret_cast<const char*>(p), 4);
}

}  // namespace kv::avi
