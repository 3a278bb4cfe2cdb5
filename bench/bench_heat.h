#pragma once
// A heat file for the benchmarks, written the capture window's way: the
// finish-line scene compressed at quality 80, distinct pictures repeating
// every 25 frames (each record is still read and decoded on its own).
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/bench_scene.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "videofile/video_file_handler.h"

namespace bench {

struct Heat_Spec {
  int width = 440;
  int height = 1080;
  int frames = 500;
  bool interlaced = true;
  int frame_ms = 40;
};

// The path, or the empty text when the file could not be created.
inline QString Write_Heat(const QString& path, const Heat_Spec& s) {
  QFile::remove(path);
  std::vector<std::vector<uint8_t>> jpegs;
  mIntelJPEGLibrary codec;
  cDIBSection dib;
  dib.Create(s.width, s.height);
  int32_t largest = 0;
  for (int n = 0; n < 25; ++n) {
    Paint_Scene(dib, n);
    std::vector<uint8_t> out(static_cast<size_t>(s.width) * s.height * 3);
    int32_t size = static_cast<int32_t>(out.size());
    codec.Save_JPG_To_Memory(dib, out.data(), size, 80);
    out.resize(static_cast<size_t>(size));
    largest = std::max(largest, size);
    jpegs.push_back(std::move(out));
  }
  cls_VideoFile_handler v;
  v.File_name(path);
  if (!v.Create_File()) return {};
  v.Cropped_X(s.width);
  v.Cropped_Y(s.height);
  v.RGB_interlaced(s.interlaced);
  v.Create_QD3_header();
  v.Set_JPG_Maxsize(largest + 4096);
  v.Write_XML_Header();
  v.Position_at_End();
  for (int n = 1; n <= s.frames; ++n) {
    const auto& j = jpegs[static_cast<size_t>(n % 25)];
    v.Append_Compressed_RGB_Frame(36000000 + s.frame_ms * n, 100000 + s.frame_ms * n, s.frame_ms,
                                  80, static_cast<int32_t>(j.size()), j.data(), n);
  }
  v.Close_File();
  return path;
}

// Opens the heat for reading as the replay window does; false when it did not open.
inline bool Open_Heat(cls_VideoFile_handler& file, const QString& path) {
  file.File_name(path);
  file.Open_RGB_File();
  return file.File_open();
}

}  // namespace bench
