#pragma once
// Heats with chosen time stamps for the replay display tests: every frame
// carries the capture millisecond stamp, event count and JPEG quality the
// test gives, and a picture that tells the frame (flat grey) or the row
// (16-row colour bands) apart after decoding.
#include <QString>
#include <cstdint>
#include <vector>

#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "replay_fixture.h"
#include "videofile/video_file_handler.h"

namespace kvtest {

struct Step_Heat {
  int32_t width = 48;
  int32_t height = 64;
  int16_t fps = 25;  // 40 or less: the slider counts fields
  bool interlaced = false;
  int32_t start_mill = 5000;
  int32_t start_events = 100;
  std::vector<int32_t> mills;   // one per frame
  std::vector<int32_t> events;  // empty: start_events + frame number
  std::vector<int16_t> qualities;
  bool bands = false;
};

// Grey of frame n's flat picture.
inline int Frame_Grey(int n) {
  return 30 + 40 * (n % 6);
}

// The colour of band b (rows 16 b .. 16 b + 15) and the band a colour tells.
inline uint32_t Band_Colour(int b) {
  return uint32_t((b % 16) * 16) | (uint32_t((b / 16) * 50) << 8);
}
inline int Band_Of(uint32_t colour) {
  const int red = int(colour & 0xFF), green = int((colour >> 8) & 0xFF);
  return (red + 8) / 16 + 16 * ((green + 25) / 50);
}

inline bool Write_Step_Heat(const QString& path, const Step_Heat& s) {
  cls_VideoFile_handler v;
  v.File_name(path);
  if (!v.Create_File()) return false;
  v.Cropped_X(s.width);
  v.Cropped_Y(s.height);
  v.Initial_Quality(90);
  v.RGB_interlaced(s.interlaced);
  v.Create_QD3_header();
  v.Running_Fps(s.fps);
  v.Start_PC_mill(1, s.start_mill);
  v.Start_HDMI_events(1, s.start_events);
  v.Heat_ID(1, QStringLiteral("H7"));
  v.Write_XML_Header();
  mIntelJPEGLibrary jpeg;
  std::vector<std::vector<uint8_t>> pictures;
  int32_t largest = 0;
  for (size_t f = 0; f < s.mills.size(); ++f) {
    cDIBSection picture;
    picture.Create(s.width, s.height);
    if (s.bands) {
      for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) picture.hDC()->SetPixelV(x, y, Band_Colour(y / 16));
    } else {
      const int g = Frame_Grey(int(f) + 1);
      picture.Fill_with_RGB(g + 256 * g + 65536 * g);
    }
    std::vector<uint8_t> buffer(size_t(s.width) * s.height * 3 + 10000);
    int32_t size = int32_t(buffer.size());
    jpeg.Save_JPG_To_Memory(picture, buffer.data(), size, 98);
    buffer.resize(size_t(size));
    largest = std::max(largest, size);
    pictures.push_back(std::move(buffer));
  }
  v.Set_JPG_Maxsize(largest + 1000);
  v.Position_at_End();
  for (size_t f = 0; f < s.mills.size(); ++f) {
    const int32_t events = f < s.events.size() ? s.events[f] : s.start_events + int32_t(f) + 1;
    const int16_t quality = f < s.qualities.size() ? s.qualities[f] : int16_t(90);
    const auto& j = pictures[f];
    if (!v.Append_Compressed_RGB_Frame(36000000 + s.mills[f], s.mills[f], 40, quality,
                                       int32_t(j.size()), j.data(), events))
      return false;
  }
  v.Close_File();
  return true;
}

}  // namespace kvtest
