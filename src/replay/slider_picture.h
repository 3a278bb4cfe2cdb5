#pragma once
// The picture at a slider position drawn into the replay picture box: the
// video file object draws the field or frame at video size, and when the box
// is smaller (a 1080-line video in a lower window) one nearest-pixel stretch
// brings it to the box. The file object keeps the frame it decoded last, so
// the second field of the same frame costs no second decode.
#include <QImage>
#include <cstdint>
#include <memory>

#include "imaging/device_context.h"
#include "replay/picture_scaler.h"

class cls_VideoFile_handler;

namespace Replay_Scale {

class Slider_Picture {
 public:
  // `video_width` x `video_height`: the picture as shown (exchanged for a
  // turned file). Fields while `field_mode`, else frames.
  void Draw(cls_VideoFile_handler& file, bool field_mode, int32_t position, kv::DeviceContext& box,
            int32_t video_width, int32_t video_height);

 private:
  QImage stage_;
  std::unique_ptr<kv::DeviceContext> stage_dc_;
  Picture_Scaler scaler_;
};

}  // namespace Replay_Scale
