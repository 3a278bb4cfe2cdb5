/*
 * CVideobuff_RGB holds one frame's bytes behind a fixed little-endian header. The header has the
 * "RGBS" tag, the header length at 4, the data kind at 6, three timestamps at 8, 12 and 16, and
 * "RGBE" at 40; the timestamps are mirrored into m_Frame. CaptureFrameBuffers owns buffers
 * numbered from 1 and counts their bytes, headers included, against m_Budget.
 */
#include "capture/video_buffer.h"

#include <QtEndian>
#include <cstring>

namespace {

constexpr int kKindOffset = 6;
constexpr int kMillOffset = 8;
constexpr int kDeltaOffset = 12;
constexpr int kLocalOffset = 16;
constexpr int kEndMarkerOffset = 40;

template <typename T>
void Put(std::array<uint8_t, CVideobuff_RGB::kHeaderLength>& header, int offset, T value) {
  qToLittleEndian(value, header.data() + offset);
}

}  // namespace

CVideobuff_RGB::CVideobuff_RGB() {
  std::memcpy(m_Header.data(), "RGBS", 4);
  Put<int16_t>(m_Header, 4, kHeaderLength);
  std::memcpy(m_Header.data() + kEndMarkerOffset, "RGBE", 4);
}

void CVideobuff_RGB::RGB_Length(int32_t n) {
  // A negative length is treated as 0.
  m_Data.assign(n > 0 ? static_cast<size_t>(n) : 0, 0);
  // Set again after every resize because assign may move the bytes; null when the length is 0.
  m_Frame.Video_Adress = m_Data.empty() ? nullptr : m_Data.data();
}

void CVideobuff_RGB::FillData_RGB(const uint8_t* source, bool direct_compress) {
  if (source && !m_Data.empty()) std::memcpy(m_Data.data(), source, m_Data.size());
  // The kind is written even when source is null and nothing is copied.
  Put<int16_t>(m_Header, kKindOffset, direct_compress ? kJpegData : kRawData);
}

void CVideobuff_RGB::PutTimestamp(int32_t mill, int32_t local, int32_t delta) {
  Put(m_Header, kMillOffset, mill);
  // The arguments come as mill, local, delta, but the layout puts delta at 12 before local at 16.
  Put(m_Header, kDeltaOffset, delta);
  Put(m_Header, kLocalOffset, local);
  m_Frame.Capture_Mill = mill;
  m_Frame.Capture_Local = local;
  m_Frame.Capture_Delta = delta;
}

int16_t CVideobuff_RGB::Data_Kind() const {
  return qFromLittleEndian<int16_t>(m_Header.data() + kKindOffset);
}

namespace kv {

const BufferedFrame* CaptureFrameBuffers::Item(int32_t n) const {
  // n counts from 1; 0 or any number past Count() gives null.
  return n >= 1 && n <= Count() ? &m_Items[static_cast<size_t>(n - 1)]->Frame() : nullptr;
}

CVideobuff_RGB* CaptureFrameBuffers::At(int32_t n) {
  return n >= 1 && n <= Count() ? m_Items[static_cast<size_t>(n - 1)].get() : nullptr;
}

CVideobuff_RGB* CaptureFrameBuffers::Add(int32_t length) {
  const int64_t need = int64_t{length} + CVideobuff_RGB::kHeaderLength;
  // m_Full stays set after one refusal, so every later Add fails, even one that would fit, until
  // Clear.
  if (m_Full || m_Bytes + need > m_Budget) {
    m_Full = true;
    return nullptr;
  }
  auto item = std::make_unique<CVideobuff_RGB>();
  item->RGB_Length(length);
  m_Bytes += need;
  m_Items.push_back(std::move(item));
  return m_Items.back().get();
}

bool CaptureFrameBuffers::Resize(int32_t n, int32_t length) {
  CVideobuff_RGB* item = At(n);
  if (!item) return false;
  if (item->RGB_Length() == length) return true;
  // A negative grow shrinks the buffer and frees budget, so shrinking never fails. A refused grow
  // keeps the old length and also sets m_Full.
  const int64_t grow = int64_t{length} - item->RGB_Length();
  if (m_Bytes + grow > m_Budget) {
    m_Full = true;
    return false;
  }
  item->RGB_Length(length);
  m_Bytes += grow;
  return true;
}

void CaptureFrameBuffers::Clear() {
  m_Items.clear();
  m_Bytes = 0;
  m_Full = false;
}

}  // namespace kv
