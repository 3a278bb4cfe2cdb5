#pragma once
// Decodes DV frames (IEC 61834, 525 and 625 lines) into 24-bit pictures as
// cDIBSection holds them, through libavcodec's DV decoder and libswscale.
// One decoder per drawing object; it keeps its codec and scaler between
// frames.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class cDIBSection;

namespace kv {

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
  bool Decode(std::span<const uint8_t> frame);
  int Width() const;
  int Height() const;
  bool Put_Rows(uint8_t* top_line, int stride);

  // A DV frame of 625-line video made from an upright 720 x 576 picture; empty
  // when it cannot be encoded.
  static std::vector<uint8_t> Encode(const cDIBSection& picture);

 private:
  struct Codec;
  std::unique_ptr<Codec> m_Codec;
};

}  // namespace kv
