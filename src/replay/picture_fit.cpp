/*
 * Fit decides whether the video is shown 1:1 with a 4-pixel border or scaled down by height, width
 * or both. Scale_For recomputes the scale after a resize. To_Video maps picture coordinates back
 * through that scale and raises on a scale of zero or less.
 */
#include "replay/picture_fit.h"

#include <algorithm>

#include "core/vb.h"
#include "replay/replay_rules.h"

namespace Picture_Fit {

namespace {

// The scale at which `shown_width` (the picture's width at scale 1) fits.
double Width_Scale(double shown_width, int32_t max_picture_width) {
  // No limit, or a picture that already fits, keeps scale 1.
  if (max_picture_width <= 0 || shown_width <= max_picture_width) return 1.0;
  return max_picture_width / shown_width;
}

}  // namespace

Fitted_Picture Fit(int32_t video_width, int32_t video_height, int32_t max_picture_height,
                   int32_t inner_height_at_screen, int32_t max_picture_width) {
  Fitted_Picture f;
  const bool tall = video_height > max_picture_height && video_height > 0;
  const double height_scale =
      tall ? Replay_Rules::Picture_Scale_For(inner_height_at_screen, video_height) : 1.0;
  // Unscaled, the picture keeps its border.
  const double shown_width = tall ? video_width * height_scale : video_width + 4.0;
  const bool wide = max_picture_width > 0 && shown_width > max_picture_width;
  if (!tall && !wide) {
    f.width = video_width + 4;
    f.height = video_height + 4;
    return f;
  }
  f.scaled = true;
  // Video 1920 by 1080, height limit 900, inner height 880, width limit 1200: the height scale
  // 0.8148 leaves 1564 pixels, too wide, so 1200/1920 = 0.625 wins and the box is 1200 by 675.
  const double scale =
      wide ? std::min(height_scale, double(max_picture_width) / video_width) : height_scale;
  f.scale = static_cast<float>(scale);
  // The tiny addition keeps a product that is whole in exact arithmetic from truncating one pixel
  // short.
  f.width = static_cast<int32_t>(video_width * scale + 1e-9);
  f.height = wide ? static_cast<int32_t>(video_height * scale + 1e-9) : inner_height_at_screen;
  return f;
}

float Scale_For(int32_t inner_height, int32_t video_width, int32_t video_height, float stretch,
                int32_t max_picture_width) {
  const double scale = Replay_Rules::Picture_Scale_For(inner_height, video_height);
  // A negative stretch counts as 0, which leaves only the height limit in force.
  const double shown = double(video_width) * scale * std::max(stretch, 0.0f);
  return static_cast<float>(scale * Width_Scale(shown, max_picture_width));
}

int16_t To_Video(float picture_coordinate, float scale) {
  if (scale <= 0) vb::Raise(11, vb::Describe(11));
  // Coordinate 5 at scale 2 gives 2.5, which rounds to 2; 7 gives 3.5, which rounds to 4.
  const double v = vb::RoundHalfEven(static_cast<double>(picture_coordinate) / scale);
  return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

}  // namespace Picture_Fit
