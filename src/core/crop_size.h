#pragma once
// A crop size as the settings window shows it: "W*H", the picture's width and
// height as shown, in pixels. The camera delivers 1920 x 1080 frames; a crop
// taller than 1080 is taken from a camera mounted turned by 90 degrees.
#include <QString>
#include <cstdint>
#include <optional>

namespace kv {

inline constexpr int32_t kCameraWidth = 1920;
inline constexpr int32_t kCameraHeight = 1080;

struct CropSize {
  int16_t width = 0;
  int16_t height = 0;
  bool NeedsTurnedCamera() const { return height > kCameraHeight; }
  // The crop in the camera's own frame (width and height swap when turned).
  int32_t CameraX() const { return NeedsTurnedCamera() ? height : width; }
  int32_t CameraY() const { return NeedsTurnedCamera() ? width : height; }
};

// The crop, or nothing with the reason in *why: a text that is not two whole
// positive numbers joined by one "*", or a crop the camera frame cannot hold.
std::optional<CropSize> Try_Parse_Crop(const QString& text, QString* why = nullptr);
// As Try_Parse_Crop, raising a vb::Error 13 (type mismatch) with the reason.
CropSize Parse_Crop(const QString& text);

// An operator's custom crop answer, trimmed, when it is a crop; otherwise
// nothing, after a message that says why.
std::optional<QString> Accept_Custom_Crop(const QString& answer);

}  // namespace kv
