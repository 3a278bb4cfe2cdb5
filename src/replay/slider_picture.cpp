#include "replay/slider_picture.h"

#include <cmath>
#include <vector>

#include "videofile/video_file_handler.h"

namespace Replay_Scale {

void Slider_Picture::Draw(cls_VideoFile_handler& file, bool field_mode, int32_t position,
                          kv::DeviceContext& box, int32_t video_width, int32_t video_height) {
  const bool stretch = video_width > 0 && video_height > 0 &&
                       (box.Width() != video_width || box.Height() != video_height);
  if (field_mode) {
    if (stretch)
      file.Draw_RGB_Field_Stretched(position, box, video_width, video_height);
    else
      file.Draw_RGB_Field(position, box);
  } else {
    if (stretch)
      file.Draw_RGB_frame_Stretched(position, box, video_width, video_height);
    else
      file.Draw_RGB_frame(position, box);
  }
  // The official steps on the way he went: the next frames that way, five
  // of them, so the second core still finds work while this one decodes a
  // frame itself.
  if (position != last_position_) direction_ = position > last_position_ ? 1 : -1;
  last_position_ = position;
  const int32_t frame =
      field_mode ? static_cast<int32_t>(std::floor(position / 2.0 + 0.5)) : position;
  std::vector<int32_t> next;
  for (int32_t n = 1; n <= 5; ++n) next.push_back(frame + n * direction_);
  file.Decode_Next(next);
}

}  // namespace Replay_Scale
