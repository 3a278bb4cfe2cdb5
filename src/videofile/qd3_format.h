#pragma once
// The byte layout of a QD3 heat file: a fixed 32016-byte file header holding
// the XML header document, then fixed-size sample records, one per frame.
// Everything is serialised field by field, little-endian; no in-memory
// structure is ever written as it lies (the compiler would pad it).
#include <QByteArray>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kv::qd3 {

inline constexpr int32_t kHeaderSize = 32016;
inline constexpr int32_t kDocumentOffset = 12;
inline constexpr int32_t kDocumentRoom = 32000;
inline constexpr int32_t kHeaderEndMarkOffset = 32012;

// Sample record: 42-byte fixed block, 10-byte area descriptor, the JPEG area
// of C bytes and the 4-byte end mark.
inline constexpr int32_t kFixedBlockSize = 42;
inline constexpr int32_t kAreaOffset = 52;
inline constexpr int32_t kRecordOverhead = 56;

inline void PutI16(uint8_t* p, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
}
inline void PutI32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}
inline int16_t GetI16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}
inline int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}
inline void PutMark(uint8_t* p, const char (&mark)[5]) {
  std::memcpy(p, mark, 4);
}
inline bool IsMark(const uint8_t* p, const char (&mark)[5]) {
  return std::memcmp(p, mark, 4) == 0;
}
// A stored text field ends at its first zero byte.
inline QByteArray Before_First_Zero(const QByteArray& text) {
  const qsizetype zero = text.indexOf('\0');
  return zero < 0 ? text : text.left(zero);
}

// The whole file header for a document given as one byte per character.
// A document longer than the room is not stored (area zero, length kept);
// the writer refuses such documents before it gets here.
std::array<uint8_t, kHeaderSize> Build_File_Header(const QByteArray& document);

struct FileHeaderView {
  bool marks_ok = false;      // "QDX3" at 0 and "QDXX" at 32012
  int32_t header_length = 0;  // the value at offset 4
  int32_t document_length = 0;
  QByteArray document;  // empty when the length is outside 1..32000
};
// Reads a header from at least kHeaderSize bytes; shorter input gives marks_ok false.
FileHeaderView Parse_File_Header(const uint8_t* bytes, qsizetype size);

}  // namespace kv::qd3

// One frame record. The fields are kept as members; the record's whole disk
// image (fixed block, area descriptor, JPEG area, end mark) is kept in one
// buffer so that appending a frame copies the JPEG once and writes once.
struct QD3SampleRecord {
  std::array<char, 4> Start_Mark{'R', 'G', 'B', 'S'};
  int16_t Header_Length = 0;
  int32_t Capture_Mill = 0;
  int32_t Capture_Delta = 0;
  int32_t Capture_Local = 0;
  int32_t Reserved = 0;
  int32_t Quality = 0;
  int16_t Width = 0;
  int16_t Height = 0;
  int32_t JPEG_Size = 0;
  int32_t HDMI_Events = 0;
  std::array<char, 4> Fields_End_Mark{'R', 'G', 'B', 'E'};
  std::array<char, 4> End_Mark{'R', 'G', 'B', 'F'};

  // C, the capacity of the JPEG area; 0 while the area was never sized.
  int32_t Area_Size() const { return m_Area_Size; }
  // Record size S = C + 56.
  int32_t Record_Size() const { return static_cast<int32_t>(m_Image.size()); }
  // The JPEG area (C bytes); nullptr while unsized.
  uint8_t* Area() { return m_Area_Size > 0 ? m_Image.data() + kv::qd3::kAreaOffset : nullptr; }
  const uint8_t* Area() const {
    return m_Area_Size > 0 ? m_Image.data() + kv::qd3::kAreaOffset : nullptr;
  }
  // Sizes the area to c bytes, all zero (c <= 0 leaves it unsized).
  void Size_Area(int32_t c);
  // The disk image with the current field values; valid until the next change.
  const uint8_t* Serialise();
  // Loads fields and area from a disk image of at least 56 bytes whose area
  // descriptor names its capacity; false for a truncated or foreign record.
  bool Parse(const uint8_t* bytes, qsizetype size);
  // As Parse, but a disk image of exactly the record's size is taken over
  // rather than copied: `bytes` then holds the record's former image.
  bool Parse_Taking(std::vector<uint8_t>& bytes);

 private:
  // The fields of a disk image; the area's capacity, or -1 when the image
  // is truncated or foreign (nothing then changes).
  int32_t Parse_Fields(const uint8_t* bytes, qsizetype size);

  int32_t m_Area_Size = 0;
  std::vector<uint8_t> m_Image;
};
