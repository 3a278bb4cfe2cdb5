#pragma once
// A picture copied over another with one key colour left out (a transparent
// block transfer). The pixels that are not the key colour are found once,
// as runs per row, when the picture changes; each copy then touches only
// those runs, so a mostly transparent overlay costs little per shown frame
// even when stretched.
#include <cstdint>
#include <vector>

#include "imaging/device_context.h"

namespace kv {

class Transparent_Layer {
 public:
  // Finds the runs of pixels of `source` that are not `key`.
  void Build(const DeviceContext& source, ColorRef key);
  bool Built_For(const DeviceContext& source, ColorRef key) const;
  void Reset() { width_ = height_ = 0; }

  // Copies `source` (the picture Build read, unchanged since) stretched
  // over dest's rectangle (dx, dy, dw, dh), key pixels left out. Each
  // destination pixel takes the source pixel its position maps down to.
  void Blit(DeviceContext& dest, int dx, int dy, int dw, int dh, const DeviceContext& source) const;

  // How many source pixels are opaque (for checks and measurements).
  int64_t Opaque_Pixels() const;

 private:
  struct Run {
    int32_t x0;  // first opaque column
    int32_t x1;  // one past the last
  };
  std::vector<Run> runs_;
  std::vector<int32_t> row_start_;  // height + 1 offsets into runs_
  int width_ = 0;
  int height_ = 0;
  ColorRef key_ = 0;
  const DeviceContext* source_ = nullptr;
  mutable std::vector<int32_t> x_map_;
  mutable int x_map_dw_ = -1;
  mutable int x_map_sw_ = -1;
};

// A one-off transparent copy of the source rectangle over the destination
// rectangle, stretched (nearest pixel), `key` pixels left out.
void Transparent_Blt(DeviceContext& dest, int dx, int dy, int dw, int dh,
                     const DeviceContext& source, int sx, int sy, int sw, int sh, ColorRef key);

}  // namespace kv
