#pragma once
// The OpenDML indexes of an AVI file. A writer that passes the 1 GB limit of
// one RIFF list keeps its index as a super index ("indx") in the first
// stream's header list, pointing at standard indexes ("ix00") wherever they
// lie in the file, each listing where that stream's chunks are.
#include <QString>
#include <cstdint>
#include <vector>

#include "videofile/binary_file.h"

namespace kv::avi {

// One chunk of a standard index.
struct OpenDmlEntry {
  int64_t pos = 0;   // 0-based offset of the chunk header
  int32_t size = 0;  // bytes of the chunk's data
};

// 0-based offset of the first stream's "indx" chunk header, or -1 when the
// file has none.
int64_t Find_Super_Index(const BinaryFile& file);

// Appends the chunks the index chunk at `at` lists; a super index gives
// those of every standard index it points at, in its order. Raises, naming
// `what`, on an index that does not fit its chunk or the file; what was
// appended before stays.
void Read_Index_Chunk(const BinaryFile& file, int64_t at, const QString& what,
                      std::vector<OpenDmlEntry>& out);

}  // namespace kv::avi
