#pragma once
// What the video file object keeps to draw frames of the DV-based kinds
// (DV, SDV, QD1, QD2 and AVI): the decoder and its picture, the overlay
// pictures and settings, the open file's work and field pictures, and the
// DV test frame of the benchmark members.
#include <cstdint>
#include <memory>
#include <vector>

class cDIBSection;

namespace kv {
class DvDecoder;
}

namespace kv::older {

// Overlay modes: none, the two lighten/darken blends, and the blend that
// keeps the first frame as its reference.
enum Overlay_Mode : int16_t {
  kOverlayNone = 0,
  kOverlayLighten = 2,
  kOverlayDarken = 3,
  kOverlayMoving = 4
};

struct Drawing {
  Drawing();
  ~Drawing();
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  std::unique_ptr<DvDecoder> decoder;
  // The frame decoded last, at its own size.
  std::unique_ptr<cDIBSection> decoded;
  std::unique_ptr<cDIBSection> OL_source;
  std::unique_ptr<cDIBSection> OL_target;
  std::unique_ptr<cDIBSection> OL_first_frame;
  bool OL_sized = false;
  // The open file's work picture and the line-doubled field picture.
  std::unique_ptr<cDIBSection> work;
  std::unique_ptr<cDIBSection> field;
  int16_t overlay = kOverlayNone;
  int16_t blend_factor = 0;
  int16_t hue_tolerance = 0;
  int16_t saturation_tolerance = 0;
  int16_t luminance_tolerance = 0;
  // Field and stream drawn last; a repeated request repaints them.
  int32_t last_field = 0;
  int16_t last_stream = 0;
  // The benchmark members' DV test frame.
  std::vector<uint8_t> bench_frame;
  bool bench_prepared = false;
};

}  // namespace kv::older
