#pragma once
// The places of an open heat's records on its frame grid
// (Frame_Timebase::Grid_Offsets), worked out a block of records at a time
// from the stamps around the block and kept for the file, so stepping
// through a heat reads each stamp about once and a jump reads only the
// records around where it lands. Plain: the file is reached through the
// stamp reader handed in.
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "videofile/frame_timebase.h"

namespace kvvf {

class Record_Grid {
 public:
  // Reads the capture stamp of record n (from 1); none when it is no
  // record. May raise: nothing of a failed read is kept.
  using Stamp_Reader = std::function<std::optional<int32_t>(int32_t)>;

  // Records placed in one go, and records whose stamps are read in one go.
  static constexpr int32_t kBlock = 256;
  static constexpr int32_t kChunk = 128;

  // A file opened or closed: nothing is known.
  void Clear();
  // Ms to add to record `frame`'s stamp (1 .. frames) to put it on the grid
  // of `timebase`. A heat that holds another number of records than at the
  // last call (one still being written) is worked out afresh.
  double Offset(const Frame_Timebase& timebase, int32_t frame, int32_t frames,
                const Stamp_Reader& read);

 private:
  std::optional<int32_t> Stamp(int32_t frame, const Stamp_Reader& read);

  int32_t m_Frames = -1;
  std::unordered_map<int32_t, std::vector<std::optional<int32_t>>> m_Stamps;  // by chunk
  std::unordered_map<int32_t, std::vector<double>> m_Offsets;                 // by block
};

}  // namespace kvvf
