#pragma once
// What the capture object needs to know of the station's settings. The
// caller fills it (from the station settings); the object never reads a
// window or the settings file itself.
#include <cstdint>

namespace kv {

struct CaptureSettings {
  // Quality every frame starts from; 0 means the default 80.
  int16_t jpeg_quality = 80;
  // The camera is mounted on its side: the crop is also kept turned by 90
  // degrees for the preview and the RAM buffer.
  bool rotated_camera = false;
  // Frames are compressed to JPEG for direct writing into the heat file.
  bool direct_write = true;
  // "Limit capture to 25 fps": sent to the camera at each start.
  bool limit_25_fps = false;
  // Largest number of bytes the RAM frame buffer may hold; 0: the default,
  // a quarter of the computer's memory.
  int64_t buffer_budget = 0;
};

// A quarter of the physical memory (1 GiB when it cannot be read).
int64_t Default_Buffer_Budget();

}  // namespace kv
