// A video file of the older kinds as the program meets it: the first byte
// picks the suffix (DV, SDV, QD1, QD2, QD4 or AVI), the rest is the file.
// Open, read frames at both ends and in the middle, draw frames and fields,
// make the information texts and traces; an AVI is also walked chunk by
// chunk, its indexes read and its information gathered.
extern "C" {
#include <libavutil/log.h>
}

#include <array>
#include <cstdint>

#include "core/vb.h"
#include "fuzz_support.h"
#include "imaging/dib_section.h"
#include "videofile/cls_avi_info.h"
#include "videofile/video_file_handler.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kvfuzz::Init();
  // Damaged DV frames make libavcodec say so on every block.
  av_log_set_level(AV_LOG_QUIET);
  return 0;
}

namespace {

const std::array<const char*, 6> kSuffixes = {"dv", "sdv", "qd1", "qd2", "qd4", "avi"};

void Show(cls_VideoFile_handler& v) {
  const int32_t n = v.num_Frames();
  cDIBSection box;
  box.Create(48, 32);
  for (int32_t f : {0, 1, 2, n / 2, n, n + 1}) {
    (void)v.Read_Frame(f, 1);
    (void)v.Read_Frame(f, 2);
    v.Draw_Frame(f, *box.hDC());
    v.Draw_Frame(f, *box.hDC(), true, 1, nullptr, true);
  }
  for (int32_t f : {1, 2, 2 * n}) v.Draw_field_3(f, *box.hDC(), false, 1, false);
  (void)v.Property_String();
  (void)v.Timecode_string();
  v.Read_Trace_Array();
}

void Walk_Avi(const QString& path) {
  cls_VideoFile_handler v;
  v.File_name(path);
  v.Open_File_Clean();
  if (!v.File_open()) return;
  v.Parse_Chunks();
  v.read_AVI_XML_string();
  (void)v.Data_Channel_Name(1);
  (void)v.Data_Channel_Name(8);
  if (v.Get_AVI_indexes(path) || v.Read_OpenDML_Index()) {
    const int32_t count = v.Avi_Frame_Count();
    for (int32_t f : {0, 1, count / 2, count, count + 1}) {
      int32_t length = 0;
      const uint8_t* at = nullptr;
      v.Get_Frame(f, length, at);
      (void)v.Timecode_string();
      if (f >= 1 && f <= v.Frame_Index_Count()) (void)v.Index_flag(f);
    }
  }
  // The OpenDML reader on its own, from wherever the reads left the file.
  (void)v.Read_OpenDML_Index();
  v.Close_File_clean();
  clsAVIInfo info;
  (void)info.ReadFile(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* suffix = kSuffixes[data[0] % kSuffixes.size()];
  const QString path = kvfuzz::Scratch_File(QStringLiteral("older.") + QLatin1String(suffix));
  kvfuzz::Write(path, data + 1, size - 1);
  // One object for every file, as the replay window keeps one.
  static cls_VideoFile_handler& v = *new cls_VideoFile_handler;
  try {
    if (v.Open_File(path)) Show(v);
    v.Close_File();
    if (data[0] % kSuffixes.size() == 5) Walk_Avi(path);
  } catch (const vb::Error&) {
    // Raised where the program traps it too: a message, not a crash.
  }
  return 0;
}
