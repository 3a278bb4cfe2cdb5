// The header document of a heat file: parse it as the reader does, read the
// values the program reads, and serialise it again.
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "core/vb.h"
#include "fuzz_support.h"
#include "videoheader/cls_xml_header.h"

namespace {

// A value that does not fit its type raises by design; nothing else may.
void Read(const std::function<void()>& get) {
  try {
    get();
  } catch (const vb::Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kvfuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Cls_XML_header h;
  h.XML_bytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (!h.Has_XML()) return 0;
  Read([&] { (void)h.RGB_X(); });
  Read([&] { (void)h.RGB_Y(); });
  Read([&] { (void)h.G_Frames_no(); });
  Read([&] { (void)h.Segments_no(); });
  Read([&] { (void)h.RGB_Sample_Size(); });
  Read([&] { (void)h.RGB_Image_size(); });
  Read([&] { (void)h.RGB_fourcc(); });
  Read([&] { (void)h.RGB_JPEG_Quality(); });
  Read([&] { (void)h.RGB_interlaced(); });
  Read([&] { (void)h.RGB_Rotated(); });
  Read([&] { (void)h.Hdr_spare1(); });
  Read([&] { (void)h.Start_lane(); });
  Read([&] { (void)h.Lanes_Visible(); });
  Read([&] { (void)h.Event_name(); });
  Read([&] { (void)h.Creation_date(); });
  Read([&] { (void)h.Last_Capture_time(); });
  for (int16_t heat : {int16_t(0), int16_t(1), int16_t(9)}) {
    Read([&] { (void)h.Start_local_mill(heat); });
    Read([&] { (void)h.Start_HDMI_events(heat); });
  }
  Read([&] { (void)h.is_Kavelund(); });
  // What was parsed serialises into bytes that parse again to themselves:
  // the file layer rewrites headers this way.
  const QByteArray once = h.XML_bytes();
  Cls_XML_header again;
  again.XML_bytes(once);
  if (!again.Has_XML()) kvfuzz::Fail("a serialised header does not parse");
  if (again.XML_bytes() != once) kvfuzz::Fail("a serialised header parses to another document");
  return 0;
}
