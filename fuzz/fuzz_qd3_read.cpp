// A heat file as the replay window meets it: open, read and decode frames
// at both ends and in the middle, draw fields and a frame, make the
// statistics text.
#include <cstdint>

#include "core/vb.h"
#include "fuzz_support.h"
#include "imaging/dib_section.h"
#include "videofile/video_file_handler.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kvfuzz::Init();
  return 0;
}

namespace {

void Open_And_Show(cls_VideoFile_handler& v, const QString& path) {
  v.File_name(path);
  v.Open_RGB_File();
  if (v.File_open()) {
    const int32_t n = v.num_Frames();
    for (int32_t f : {0, 1, 2, n / 2, n, n + 1}) v.Read_RGB_sample(f, true);
    cDIBSection box;
    box.Create(32, 24);
    for (int32_t f : {1, 2, 3, v.Num_fields()}) v.Draw_RGB_Field(f, *box.hDC());
    v.Draw_RGB_frame(n, *box.hDC());
    // Raises for a header without frames; its callers trap that.
    try {
      (void)v.QD3_Properties();
    } catch (const vb::Error&) {
    }
  }
  v.Close_File();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString path = kvfuzz::Scratch_File(QStringLiteral("heat.qd3"));
  // One object for every file, as the replay window keeps one: each open
  // starts from what the file before left.
  static cls_VideoFile_handler& v = *new cls_VideoFile_handler;
  kvfuzz::Write(path, data, size);
  Open_And_Show(v, path);
  // The same bytes at the start of a heat of more than 1 MB (the rest
  // zeros, a sparse file): records and marks beyond the part the open
  // measures.
  QFile::resize(path, static_cast<qint64>(size) + (2 << 20));
  Open_And_Show(v, path);
  return 0;
}
