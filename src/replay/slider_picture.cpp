#include "replay/slider_picture.h"

#include "videofile/video_file_handler.h"

namespace Replay_Scale {

void Slider_Picture::Draw(cls_VideoFile_handler& file, bool field_mode, int32_t position,
                          kv::DeviceContext& box, int32_t video_width, int32_t video_height) {
  kv::DeviceContext* target = &box;
  const bool stretch = video_width > 0 && video_height > 0 &&
                       (box.Width() != video_width || box.Height() != video_height);
  if (stretch) {
    if (stage_.width() != video_width || stage_.height() != video_height) {
      stage_ = QImage(video_width, video_height, QImage::Format_BGR888);
      stage_.fill(Qt::black);
      stage_dc_ = std::make_unique<kv::DeviceContext>(&stage_, false);
    }
    target = stage_dc_.get();
  }
  if (field_mode)
    file.Draw_RGB_Field(position, *target);
  else
    file.Draw_RGB_frame(position, *target);
  if (stretch) scaler_.Stretch(*target, box);
}

}  // namespace Replay_Scale
