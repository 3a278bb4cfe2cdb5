/*
 * Places records on a frame grid by keeping two caches: capture stamps read a chunk of 128 records
 * at a time, and grid offsets worked out a block of 256 records at a time from the stamps of the
 * block and of up to kGrid_Reach records on each side. Offset is the entry point; it sets the
 * record count that Stamp needs to cut the last chunk short, and drops both caches when that count
 * changes. Each cache is emptied whole once it reaches its most entries, rather than losing one
 * entry at a time.
 */
#include "videofile/record_grid.h"

#include <algorithm>

namespace kvvf {

namespace {

// Kept at most; a longer heat stepped end to end starts again.
constexpr size_t kMost_Chunks = 1024;
constexpr size_t kMost_Blocks = 512;

}  // namespace

void Record_Grid::Clear() {
  m_Frames = -1;
  m_Stamps.clear();
  m_Offsets.clear();
}

std::optional<int32_t> Record_Grid::Stamp(int32_t frame, const Stamp_Reader& read) {
  const int32_t chunk = (frame - 1) / kChunk;
  auto known = m_Stamps.find(chunk);
  if (known == m_Stamps.end()) {
    const int32_t first = chunk * kChunk + 1;
    // Relies on Offset having set m_Frames first; with 300 records, chunk 2 covers only records
    // 257..300.
    const int32_t last = std::min(m_Frames, first + kChunk - 1);
    std::vector<std::optional<int32_t>> stamps;
    stamps.reserve(static_cast<size_t>(last - first + 1));
    for (int32_t f = first; f <= last; ++f) stamps.push_back(read(f));
    if (m_Stamps.size() >= kMost_Chunks) m_Stamps.clear();
    known = m_Stamps.emplace(chunk, std::move(stamps)).first;
  }
  return known->second[static_cast<size_t>(frame - 1 - chunk * kChunk)];
}

double Record_Grid::Offset(const Frame_Timebase& timebase, int32_t frame, int32_t frames,
                           const Stamp_Reader& read) {
  if (frame < 1 || frame > frames) return 0;
  if (frames != m_Frames) {
    Clear();
    m_Frames = frames;
  }
  const int32_t block = (frame - 1) / kBlock;
  const int32_t first = block * kBlock + 1;
  auto known = m_Offsets.find(block);
  if (known == m_Offsets.end()) {
    const int32_t last = std::min(frames, first + kBlock - 1);
    const int32_t from = std::max(1, first - Frame_Timebase::kGrid_Reach);
    const int32_t to = std::min(frames, last + Frame_Timebase::kGrid_Reach);
    std::vector<std::optional<int32_t>> stamps;
    stamps.reserve(static_cast<size_t>(to - from + 1));
    for (int32_t f = from; f <= to; ++f) stamps.push_back(Stamp(f, read));
    const std::vector<double> all = timebase.Grid_Offsets(stamps, from - 1);
    // For frame 300: block 1, first 257, last at most 512; the slice skips the first - from
    // values, which belong to the records before the block.
    const auto begin = all.begin() + (first - from);
    if (m_Offsets.size() >= kMost_Blocks) m_Offsets.clear();
    known = m_Offsets.emplace(block, std::vector<double>(begin, begin + (last - first + 1))).first;
  }
  return known->second[static_cast<size_t>(frame - first)];
}

}  // namespace kvvf
