/*
 * Builds and parses the fixed QD3 file header, and moves a frame record between its member fields
 * and the one buffer that holds its disk image. Parse_Fields checks the marks, the area descriptor
 * and the JPEG size before any field changes. Parse then copies the image, while Parse_Taking
 * swaps in the caller's buffer when its size matches exactly. Serialise writes the fields into the
 * buffer that Size_Area made, so the area must be sized first.
 */
#include "videofile/qd3_format.h"

#include <algorithm>

namespace kv::qd3 {

std::array<uint8_t, kHeaderSize> Build_File_Header(const QByteArray& document) {
  std::array<uint8_t, kHeaderSize> h{};
  PutMark(h.data(), "QDX3");
  PutI32(h.data() + 4, kHeaderSize);
  PutI32(h.data() + 8, static_cast<int32_t>(document.size()));
  // A document longer than the room leaves the area zero, but offset 8 still records its full
  // length.
  if (!document.isEmpty() && document.size() <= kDocumentRoom)
    std::memcpy(h.data() + kDocumentOffset, document.constData(),
                static_cast<size_t>(document.size()));
  PutMark(h.data() + kHeaderEndMarkOffset, "QDXX");
  return h;
}

FileHeaderView Parse_File_Header(const uint8_t* bytes, qsizetype size) {
  FileHeaderView v;
  if (bytes == nullptr || size < kHeaderSize) return v;
  v.marks_ok = IsMark(bytes, "QDX3") && IsMark(bytes + kHeaderEndMarkOffset, "QDXX");
  v.header_length = GetI32(bytes + 4);
  v.document_length = GetI32(bytes + 8);
  // A length of 0 or over 32000 leaves the document empty, while marks_ok and both lengths are
  // still reported.
  if (v.document_length > 0 && v.document_length <= kDocumentRoom)
    v.document =
        QByteArray(reinterpret_cast<const char*>(bytes + kDocumentOffset), v.document_length);
  return v;
}

}  // namespace kv::qd3

using namespace kv::qd3;

void QD3SampleRecord::Size_Area(int32_t c) {
  if (c <= 0) {
    m_Area_Size = 0;
    m_Image.clear();
    m_Image.shrink_to_fit();
    return;
  }
  m_Area_Size = c;
  // For example, c = 1000 gives a 1056-byte image: 52 bytes before the area and 4 after it for the
  // end mark.
  m_Image.assign(static_cast<size_t>(c) + kRecordOverhead, 0);
}

const uint8_t* QD3SampleRecord::Serialise() {
  if (m_Area_Size <= 0) return nullptr;
  uint8_t* p = m_Image.data();
  std::memcpy(p, Start_Mark.data(), 4);
  PutI16(p + 4, Header_Length);
  PutI32(p + 6, Capture_Mill);
  PutI32(p + 10, Capture_Delta);
  PutI32(p + 14, Capture_Local);
  PutI32(p + 18, Reserved);
  PutI32(p + 22, Quality);
  PutI16(p + 26, Width);
  PutI16(p + 28, Height);
  PutI32(p + 30, JPEG_Size);
  PutI32(p + 34, HDMI_Events);
  std::memcpy(p + 38, Fields_End_Mark.data(), 4);
  // The area described as a one-dimensional byte array: 1 dimension, C
  // elements, lower bound 1.
  PutI16(p + 42, 1);
  PutI32(p + 44, m_Area_Size);
  PutI32(p + 48, 1);
  // The end mark lands at 52 + C, the last four bytes of the image.
  std::memcpy(p + kAreaOffset + m_Area_Size, End_Mark.data(), 4);
  return p;
}

int32_t QD3SampleRecord::Parse_Fields(const uint8_t* bytes, qsizetype size) {
  if (bytes == nullptr || size < kRecordOverhead) return -1;
  if (!IsMark(bytes, "RGBS") || !IsMark(bytes + 38, "RGBE")) return -1;
  const int32_t c = GetI32(bytes + 44);
  // Since c must not exceed size - 56, the end mark read at 52 + c stays inside the input.
  if (GetI16(bytes + 42) != 1 || c <= 0 || c > size - kRecordOverhead) return -1;
  const int32_t jpeg = GetI32(bytes + 30);
  if (jpeg < 0 || jpeg > c) return -1;
  Header_Length = GetI16(bytes + 4);
  Capture_Mill = GetI32(bytes + 6);
  Capture_Delta = GetI32(bytes + 10);
  Capture_Local = GetI32(bytes + 14);
  Reserved = GetI32(bytes + 18);
  Quality = GetI32(bytes + 22);
  Width = GetI16(bytes + 26);
  Height = GetI16(bytes + 28);
  JPEG_Size = jpeg;
  HDMI_Events = GetI32(bytes + 34);
  std::copy_n(bytes + kAreaOffset + c, 4, End_Mark.begin());
  return c;
}

bool QD3SampleRecord::Parse(const uint8_t* bytes, qsizetype size) {
  const int32_t c = Parse_Fields(bytes, size);
  if (c < 0) return false;
  if (m_Area_Size != c) Size_Area(c);
  std::memcpy(m_Image.data(), bytes, static_cast<size_t>(c) + kRecordOverhead);
  return true;
}

bool QD3SampleRecord::Parse_Taking(std::vector<uint8_t>& bytes) {
  const auto size = static_cast<qsizetype>(bytes.size());
  // When the descriptor does not name exactly size - 56 bytes, Parse copies the first c + 56 bytes
  // instead.
  if (size < kRecordOverhead || GetI32(bytes.data() + 44) != size - kRecordOverhead)
    return Parse(bytes.data(), size);
  const int32_t c = Parse_Fields(bytes.data(), size);
  if (c < 0) return false;
  // After the swap the caller's vector holds the record's former image.
  m_Image.swap(bytes);
  m_Area_Size = c;
  return true;
}
