#pragma once
// Byte layouts of the older video file kinds: QD1/QD2 (DV frames behind a
// 20-byte file header and the XML document), SDV (DV frames behind a DV
// header record), QD4 (raw 24-bit frames behind a 188-byte header) and the
// 192-byte extra-data record a recording program puts into DV frames.
// Offsets are 0-based, numbers little-endian, texts 8-bit.
#include <QString>
#include <array>
#include <cstdint>
#include <span>

#include "videofile/qd3_format.h"

namespace kv::older {

// The kinds Open_File knows, told from the file name's suffix in any case.
enum class Kind { kNone, kQd3, kQd4, kQd1, kQd2, kDv, kSdv, kAvi };
Kind Kind_Of(const QString& suffix);
inline bool Is_Qdx(Kind k) {
  return k == Kind::kQd1 || k == Kind::kQd2;
}

// One DV frame of 625-line and of 525-line video.
inline constexpr int32_t kDvFrame625 = 144000;
inline constexpr int32_t kDvFrame525 = 120000;
// Streams (camera views) a file may hold: the stream records go no further.
inline constexpr int16_t kMaxStreams = 5;

// ---- QD1 / QD2
inline constexpr int32_t kQdxHeaderSize = 20;
inline constexpr int32_t kQdxHeaderLengthOffset = 4;
inline constexpr int32_t kQdxXmlLengthOffset = 12;
inline constexpr int64_t kQdxHdrEndOffset = 99999;  // "hdrend"
inline constexpr int64_t kQdxFirstFrame = 100005;
inline constexpr int32_t kQdxXmlPadding = 100;  // zero bytes behind the document
using QdxHeader = std::array<uint8_t, kQdxHeaderSize>;

// ---- SDV: the DV header record, also the body of an AVI "OVHD" chunk
inline constexpr int32_t kDvHeaderFileSize = 21974;  // its file form; first frame there
inline constexpr int32_t kDvHeaderLengthOffset = 4;
inline constexpr int32_t kDvHeaderStreamsOffset = 28;
inline constexpr int32_t kDvHeaderFramesOffset = 32;
inline constexpr int32_t kDvHeaderModelOffset = 36;
inline constexpr int32_t kDvHeaderSelStartOffset = 38;
inline constexpr int32_t kDvHeaderSelEndOffset = 40;
// The part of the record this program reads and writes back.
inline constexpr int32_t kDvHeaderUsed = 42;
inline constexpr int32_t kOvhdChunkSizeField = 23860;

// ---- QD4
inline constexpr int32_t kQd4HeaderSize = 188;
inline constexpr int32_t kQd4WidthOffset = 26;
inline constexpr int32_t kQd4HeightOffset = 28;
inline constexpr int32_t kQd4VideoFrameOffset = 30;
inline constexpr int32_t kQd4FrameBytesOffset = 34;
inline constexpr int32_t kQd4PlayerOffset = 38;
inline constexpr int32_t kQd4PlayerSize = 30;
inline constexpr int32_t kQd4MustPrintOffset = 68;
inline constexpr int32_t kQd4MustPrintSize = 50;
inline constexpr int32_t kQd4SelectionOffset = 118;
inline constexpr int32_t kQd4SelectionSize = 20;
inline constexpr int32_t kQd4FrameHeaderSize = 60;
inline constexpr int32_t kQd4CommentOffset = 6;
inline constexpr int32_t kQd4CommentSize = 30;
using Qd4Header = std::array<uint8_t, kQd4HeaderSize>;
using Qd4FrameHeader = std::array<uint8_t, kQd4FrameHeaderSize>;

// ---- DV extra-data record ("SSCD")
inline constexpr int32_t kExtraSize = 192;
inline constexpr int32_t kExtraTimestampOffset = 12;
inline constexpr int32_t kExtraCaptureOffset = 24;
inline constexpr int32_t kExtraHeatStartOffset = 28;
inline constexpr int32_t kExtraFrameTimeOffset = 32;
inline constexpr int32_t kExtraCommentOffset = 82;
inline constexpr int32_t kExtraCommentSize = 80;
inline constexpr int32_t kExtraLinearOffset = 164;
inline constexpr int32_t kExtraLapOffset = 166;
inline constexpr int32_t kExtraCameraOffset = 170;
inline constexpr int32_t kExtraGoalCompOffset = 172;
// The search looks this far into a frame; only a record this near the
// start is taken.
inline constexpr int32_t kExtraSearchEnd = 30000;
inline constexpr int32_t kExtraTakenEnd = 15000;
using ExtraRecord = std::array<uint8_t, kExtraSize>;

// ---- AVI chunks written by the appenders
inline constexpr int32_t kRiffHeaderSize = 12;
inline constexpr int32_t kQdxmChunkSizeField = 60000;
inline constexpr int32_t kQdxmTextRoom = 30000;

// One camera view of a QD1/QD2 file, as its header section describes it.
struct StreamInfo {
  bool Active = false;
  bool Rotated = false;
  int16_t Camera_Pos = 0;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int16_t Width = 0, Height = 0;
};

// Which camera positions 1..6 have a stream and which show an active one.
struct MultiStream {
  std::array<bool, 6> present{};
  std::array<bool, 6> active{};
  int16_t active_count = 0;  // active streams at position 1 or 2
  bool pos3_active = false;
};

// One AVI index entry.
struct AviIndexEntry {
  QString ckid;
  int32_t dwFlags = 0;
  int32_t dwChunkOffset = 0;
  int32_t dwChunkLength = 0;
};

// The 88-byte trace record a DV frame may carry.
using TraceRecord = std::array<uint8_t, 88>;

// Little-endian fields of a byte block, bounds checked by the caller.
inline int32_t I32(std::span<const uint8_t> b, int32_t at) {
  return qd3::GetI32(b.data() + at);
}
inline int16_t I16(std::span<const uint8_t> b, int32_t at) {
  return qd3::GetI16(b.data() + at);
}

// Offset of the first "SSCD" that starts at 0..last (and fits the bytes);
// -1 when none.
int32_t Find_Extra_Record(std::span<const uint8_t> frame, int32_t last);

}  // namespace kv::older
