#pragma once
// The RAM frame buffer: one CVideobuff_RGB per kept frame (its bytes and a
// 44-byte sample header with its time stamps, laid out as the heat file's
// frame record has them) and the collection the capture object keeps them
// in, which the video file object reads for buffered appends.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "videofile/frame_buffer.h"

class CVideobuff_RGB {
 public:
  static constexpr int32_t kHeaderLength = 44;
  // Data kind of the header: JPEG bytes or raw pixels.
  static constexpr int16_t kJpegData = -1;
  static constexpr int16_t kRawData = 0;

  // Header with both markers and its length; no data.
  CVideobuff_RGB();

  // Makes the data anew: n bytes, all zero.
  void RGB_Length(int32_t n);
  int32_t RGB_Length() const { return static_cast<int32_t>(m_Data.size()); }
  // Copies RGB_Length bytes from `source`; the header's data kind tells
  // whether they are JPEG bytes (direct_compress) or raw pixels.
  void FillData_RGB(const uint8_t* source, bool direct_compress);
  void PutTimestamp(int32_t mill, int32_t local, int32_t delta);

  int32_t Capture_Mill() const { return m_Frame.Capture_Mill; }
  int32_t Capture_Local() const { return m_Frame.Capture_Local; }
  int32_t Capture_Delta() const { return m_Frame.Capture_Delta; }
  int16_t Data_Kind() const;
  // Data byte 0 (nullptr while there is no data).
  const uint8_t* Video_Adress() const { return m_Frame.Video_Adress; }
  const uint8_t* RGB_Buffer_Address() const { return m_Frame.Video_Adress; }
  // Header byte 0.
  const uint8_t* RGB_Sample_Address() const { return m_Header.data(); }
  int32_t RGB_Sample_Len() const { return RGB_Length() + kHeaderLength; }

  const kv::BufferedFrame& Frame() const { return m_Frame; }

 private:
  std::array<uint8_t, kHeaderLength> m_Header{};
  std::vector<uint8_t> m_Data;
  kv::BufferedFrame m_Frame;
};

namespace kv {

// The kept frames, positions from 1, with a memory budget: an item that would
// take the buffer past it is not made, and the buffer counts as full until it
// is emptied.
class CaptureFrameBuffers final : public RgbFrameBuffer {
 public:
  int32_t Count() const override { return static_cast<int32_t>(m_Items.size()); }
  const BufferedFrame* Item(int32_t n) const override;

  CVideobuff_RGB* At(int32_t n);
  // Adds a new item of `length` data bytes; nullptr (and Full) when the budget
  // does not allow it.
  CVideobuff_RGB* Add(int32_t length);
  // Gives item n `length` data bytes, within the budget; false when it cannot.
  bool Resize(int32_t n, int32_t length);
  void Clear();

  void Set_Budget(int64_t bytes) { m_Budget = bytes; }
  int64_t Budget() const { return m_Budget; }
  int64_t Bytes() const { return m_Bytes; }
  bool Full() const { return m_Full; }

 private:
  std::vector<std::unique_ptr<CVideobuff_RGB>> m_Items;
  int64_t m_Budget = 0;
  int64_t m_Bytes = 0;
  bool m_Full = false;
};

}  // namespace kv
