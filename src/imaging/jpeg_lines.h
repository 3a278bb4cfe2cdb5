#pragma once
// The JPEG library's line interface, for the two jobs the whole-picture
// TurboJPEG calls cannot do without a full-size picture in between:
// decoding line by line into rows of our choosing (a field rebuilt to full
// height as it is decoded), and encoding 4:2:0 planes that are handed over
// a strip at a time (a camera frame converted while it is still in the
// cache). Both give exactly the pixels and bytes of the TurboJPEG calls with
// the adapter's settings. Used only by mIntelJPEGLibrary.
#include <cstdint>
#include <functional>
#include <memory>

namespace kv {

// Up to 16 picture lines of 4:2:0 planes: Y rows `first_line` ..
// first_line + lines - 1 and the U and V rows first_line / 2 onwards,
// (lines + 1) / 2 of them; each plane's rows its stride apart.
struct Plane_Strip {
  int32_t first_line = 0;
  int32_t lines = 0;
  uint8_t* planes[3] = {};
  int32_t strides[3] = {};
};

class Jpeg_Lines {
 public:
  Jpeg_Lines();
  ~Jpeg_Lines();
  Jpeg_Lines(const Jpeg_Lines&) = delete;
  Jpeg_Lines& operator=(const Jpeg_Lines&) = delete;

  // The most rows one decoded line may go to.
  static constexpr int kMostRows = 4;
  // Decodes a JPEG of exactly width x height into blue-green-red rows:
  // `rows(y, into)` names the rows picture line y (from the top) goes to and
  // gives their number (0 drops the line). False on any failure or warning
  // (the rows then undefined), as the TurboJPEG decode reports them.
  bool Decode(const uint8_t* jpeg, int32_t length, int32_t width, int32_t height,
              const std::function<int(int32_t y, uint8_t* into[kMostRows])>& rows);

  // Encodes width x height pixels at `quality` from 4:2:0 planes that `fill`
  // writes one strip at a time (it fills exactly the rows the strip names,
  // `width` and (width + 1) / 2 samples each). The JPEG goes into `buffer`
  // of `room` bytes; its length, or -1 when the room is too small or the
  // encoder fails.
  int64_t Encode(int32_t width, int32_t height, int32_t quality,
                 const std::function<void(const Plane_Strip&)>& fill, uint8_t* buffer,
                 int64_t room);

 private:
  struct Decoder;
  struct Encoder;
  std::unique_ptr<Decoder> decoder_;
  std::unique_ptr<Encoder> encoder_;
};

}  // namespace kv
