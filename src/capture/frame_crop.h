#pragma once
// The centred crop of a camera frame: where it lies, and the two things made
// of it. The JPEG is encoded straight out of the frame's own memory (BGR rows
// or YUV planes), so no picture is copied for it; a BGR picture of the crop
// is made only when someone asks for one (preview, turned picture, RAM buffer).
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/frame_delivery.h"

class cDIBSection;
class mIntelJPEGLibrary;

namespace kv {

// Top-left corner of the crop on one axis: source / 2 - crop / 2, rounded
// half to even (1920 and 441 give 740).
int32_t Centred_Offset(int32_t source, int32_t crop);

// Why a crop of crop_w x crop_h cannot be cut from a source_w x source_h
// frame; empty when it can.
QString Crop_Fit_Error(int32_t crop_w, int32_t crop_h, int32_t source_w, int32_t source_h);

class FrameCrop {
 public:
  FrameCrop();
  ~FrameCrop();
  FrameCrop(const FrameCrop&) = delete;
  FrameCrop& operator=(const FrameCrop&) = delete;

  // Source frame size and crop size; the crop must fit (Crop_Fit_Error).
  void Setup(int32_t source_w, int32_t source_h, int32_t crop_w, int32_t crop_h);
  int32_t X0() const { return m_X0; }
  int32_t Y0() const { return m_Y0; }

  // Takes the frame whose crop the calls below use; the frame must have the
  // set-up size and stay valid until the next Prepare. A YUY2 frame's crop is
  // turned into 4:2:0 a strip at a time while it is encoded (so the strips
  // stay in the cache), and into whole planes only for To_Picture.
  void Prepare(const CaptureFrame& frame);
  // Encodes the prepared crop into buffer (room bytes); returns the JPEG's
  // length. Raises 26001 when the encoder fails or the room is too small.
  int32_t Encode(mIntelJPEGLibrary& codec, uint8_t* buffer, int32_t room, int32_t quality);
  // Draws the prepared crop into picture, which has the crop's size.
  void To_Picture(mIntelJPEGLibrary& codec, cDIBSection& picture);

 private:
  int32_t m_Source_W = 0, m_Source_H = 0, m_Crop_W = 0, m_Crop_H = 0;
  int32_t m_X0 = 0, m_Y0 = 0;
  // The prepared crop: BGR rows (bottom row first) or 4:2:0 planes.
  bool m_Planar = false;
  const uint8_t* m_Rows = nullptr;
  int32_t m_Pitch = 0;
  const uint8_t* m_Planes[3] = {};
  int32_t m_Strides[3] = {};
  // A packed 4:2:2 frame whose crop is not yet made into planes of our own.
  const uint8_t* m_Packed = nullptr;
  int32_t m_Packed_Stride = 0;
  void Make_Own_Planes();
  std::vector<uint8_t> m_Own_Planes;
};

}  // namespace kv
