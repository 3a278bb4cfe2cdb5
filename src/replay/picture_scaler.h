#pragma once
// The shown picture stretched into the replay picture box, nearest pixel,
// on one core: the per-step cost of a 1080-line video shown in a window
// smaller than the video must stay well under the decode.
#include <cstdint>
#include <vector>

#include "imaging/device_context.h"

namespace Replay_Scale {

class Picture_Scaler {
 public:
  // Stretches all of `source` over all of `dest`; both 24-bit (blue, green,
  // red) pictures. Other formats go through the drawing context's stretch.
  void Stretch(const kv::DeviceContext& source, kv::DeviceContext& dest);

 private:
  std::vector<int32_t> x_offsets_;  // source byte offset of each dest column
  int map_sw_ = -1;
  int map_dw_ = -1;
  int fast_columns_ = 0;
};

}  // namespace Replay_Scale
