#pragma once
// Decodes DV frames (IEC 61834, 525 and 625 lines) into 24-bit pictures as
// cDIBSection holds them, through libavcodec's DV decoder and libswscale.
// One decoder per drawing object; it keeps its codec and scaler between
// frames.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class cDIBSection;

namespace kv {

// Bytes read from a file with the zeroed tail the decoder may read past the
// end of its input, so a frame is decoded where it was read, without a copy.
// Only the first size() bytes are the caller's; the tail stays zero.
class Dv_Frame_Bytes {
 public:
  static constexpr size_t kPadding = 64;

  void assign(size_t n, uint8_t value) {
    m_Bytes.assign(n + kPadding, 0);
    std::fill_n(m_Bytes.begin(), n, value);
    m_Size = n;
  }
  uint8_t* data() { return m_Bytes.data(); }
  const uint8_t* data() const { return m_Bytes.data(); }
  size_t size() const { return m_Size; }
  bool empty() const { return m_Size == 0; }
  uint8_t* begin() { return m_Bytes.data(); }
  uint8_t* end() { return m_Bytes.data() + m_Size; }
  operator std::span<const uint8_t>() const { return {m_Bytes.data(), m_Size}; }
  // True when `part` ends where these bytes end, so the zeroed tail follows it.
  bool Padded(std::span<const uint8_t> part) const {
    return m_Size > 0 && part.data() + part.size() == m_Bytes.data() + m_Size;
  }

 private:
  std::vector<uint8_t> m_Bytes;
  size_t m_Size = 0;
};

class DvDecoder {
 public:
  DvDecoder();
  ~DvDecoder();
  DvDecoder(const DvDecoder&) = delete;
  DvDecoder& operator=(const DvDecoder&) = delete;

  // Decodes one whole DV frame into `picture`, which becomes the frame's
  // size (720 x 576 or 720 x 480). False, with the picture untouched, when
  // the bytes are no DV frame the decoder can read.
  bool Decode(std::span<const uint8_t> frame, cDIBSection& picture);

  // The same in two steps, for a caller that has its own rows to fill:
  // Decode keeps the decoded frame, Put_Rows converts it into width x height
  // 24-bit rows (blue, green, red) starting at the top line, `stride` bytes
  // apart (negative for a bottom-up picture).
  // `padded` says the bytes are followed by Dv_Frame_Bytes::kPadding zero
  // bytes, so the decoder reads them where they are.
  bool Decode(std::span<const uint8_t> frame, bool padded = false);
  int Width() const;
  int Height() const;
  bool Put_Rows(uint8_t* top_line, int stride);
  // The frame decoded last into `picture`, which becomes the frame's size.
  bool Put_Picture(cDIBSection& picture);

  // A DV frame of 625-line video made from an upright 720 x 576 picture; empty
  // when it cannot be encoded.
  static std::vector<uint8_t> Encode(const cDIBSection& picture);

  // Slices of each frame decoded on this many threads (1: on the caller's
  // own); takes effect from the next frame. The pictures are the same.
  void Threads(int count);

 private:
  struct Codec;
  std::unique_ptr<Codec> m_Codec;
  int m_Threads = 1;
};

}  // namespace kv
