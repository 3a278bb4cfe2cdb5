#pragma once
// The picture at a slider position drawn into the replay picture box: the
// field or frame at video size, stretched nearest-pixel over the box when
// the box is of another size (a 1080-line video in a lower window), in one
// pass from the decoded frame. The file object keeps the frame it decoded
// last, so the second field of the same frame costs no second decode, and
// the frames the next steps will want are decoded ahead.
#include <cstdint>

#include "imaging/device_context.h"

class cls_VideoFile_handler;

namespace Replay_Scale {

class Slider_Picture {
 public:
  // `video_width` x `video_height`: the picture as shown (exchanged for a
  // turned file). Fields while `field_mode`, else frames.
  void Draw(cls_VideoFile_handler& file, bool field_mode, int32_t position, kv::DeviceContext& box,
            int32_t video_width, int32_t video_height);

 private:
  int32_t last_position_ = 0;
  int32_t direction_ = 1;
};

}  // namespace Replay_Scale
