#include "replay/picture_fit.h"

#include <algorithm>

#include "core/vb.h"

namespace Picture_Fit {

Fitted_Picture Fit(int32_t video_width, int32_t video_height, int32_t max_picture_height,
                   int32_t inner_height_at_screen) {
  Fitted_Picture f;
  if (video_height > max_picture_height && video_height > 0) {
    f.scaled = true;
    f.height = inner_height_at_screen;
    f.scale = static_cast<float>(inner_height_at_screen) / static_cast<float>(video_height);
    f.width = static_cast<int32_t>(video_width * f.scale);
  } else {
    f.width = video_width + 4;
    f.height = video_height + 4;
    f.scale = 1;
  }
  return f;
}

int16_t To_Video(float picture_coordinate, float scale) {
  if (scale <= 0) vb::Raise(11, vb::Describe(11));
  const double v = vb::RoundHalfEven(static_cast<double>(picture_coordinate) / scale);
  return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

}  // namespace Picture_Fit
