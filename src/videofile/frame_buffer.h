#pragma once
// What buffered appends need of the capture engine's RAM frame buffer: the
// frames in arrival order, numbered from 1, each with its time stamps and
// its pixels. The capture engine owns the buffer and implements this view;
// the video file object only reads it.
#include <cstdint>

namespace kv {

struct BufferedFrame {
  int32_t Capture_Local = 0;  // local time of day, ms
  int32_t Capture_Mill = 0;   // millisecond tick at arrival
  int32_t Capture_Delta = 0;  // ms since the previous frame
  // Bottom-up 24-bit picture of the crop size (blue, green, red; rows padded
  // to a multiple of 4 bytes), valid while the frame stays in the buffer.
  const uint8_t* Video_Adress = nullptr;
};

class RgbFrameBuffer {
 public:
  virtual ~RgbFrameBuffer() = default;
  virtual int32_t Count() const = 0;
  // Frame n (1..Count); nullptr for a number outside the buffer.
  virtual const BufferedFrame* Item(int32_t n) const = 0;
};

}  // namespace kv

// The capture engine's buffer while it exists; nullptr otherwise.
inline kv::RgbFrameBuffer* g_Frame_Buffers = nullptr;
