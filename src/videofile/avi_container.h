#pragma once
// What the video file object keeps of an AVI container: where the chunks it
// knows begin, the index of the frame and text streams, the OpenDML entries,
// the AVI header record and the AVI information object.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "videofile/older_formats.h"
#include "videofile/opendml_index.h"

class clsAVIInfo;

namespace kv::avi {

// 1-based file positions; 0 = not met.
struct ChunkPositions {
  int64_t JUNK = 0;              // first data byte of the last "JUNK" or "JUNQ"
  std::array<int64_t, 5> OVA{};  // chunk headers of "OVA1" .. "OVA5"
  int64_t OVHD = 0;
  int64_t QDXM = 0;
  int64_t idx1 = 0;
};

// The headers at the start of an AVI file, as Read_Headers takes them.
struct HeaderRecord {
  static constexpr int32_t kBlockSize = 88;
  bool read = false;
  std::array<uint8_t, kBlockSize> block{};  // the file's first 88 bytes
  std::array<uint8_t, 12> riff{};
  std::array<uint8_t, 12> hdrl{};
  std::array<uint8_t, 8> avih{};
  std::array<uint8_t, 56> main{};
  std::array<uint8_t, 12> strl{};
  std::array<uint8_t, 8> strh_header{};
  std::vector<uint8_t> strh;
  std::array<uint8_t, 8> strf_header{};
  std::vector<uint8_t> strf;
};

// An idx1 chunk holds at most this many entries.
inline constexpr int32_t kMaxIndexEntries = 150000;
// Bytes of one data channel's name in the "OVA3" chunk.
inline constexpr int32_t kChannelNameSize = 40;

struct Container {
  Container();
  ~Container();
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  ChunkPositions pos;
  std::vector<older::AviIndexEntry> frame_index;  // stream 0 ("00db", "00dc", "00__")
  bool index_movi_relative = false;
  bool index_located = false;
  bool index_iavs_shift = false;
  std::vector<OpenDmlEntry> opendml;  // the frames of stream 0, frame 1 first
  HeaderRecord header;
  int64_t chunk_pos = 0;  // 0-based offset of the frame chunk read last
  std::unique_ptr<clsAVIInfo> info;
};

}  // namespace kv::avi
