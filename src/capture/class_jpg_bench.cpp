#include "capture/class_jpg_bench.h"

#include <vector>

#include "core/time_utils.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"

namespace {
constexpr int32_t kRuns = 10;
constexpr int32_t kQuality = 80;
constexpr int32_t kBufferSize = 100000;
}  // namespace

Class_JPG_Bench::Class_JPG_Bench()
    : m_Picture(std::make_unique<cDIBSection>()), m_Codec(std::make_unique<mIntelJPEGLibrary>()) {}

Class_JPG_Bench::~Class_JPG_Bench() = default;

void Class_JPG_Bench::Prepare_Picture(int32_t width, int32_t height) {
  m_Picture->Create(width, height);
  // Water with slow swells and a few boats with sharp edges: a picture that
  // compresses like a finish-line frame, neither like noise nor a flat field.
  uint8_t* bits = m_Picture->DIBSectionBitsPtr();
  const int32_t stride = m_Picture->BytesPerScanLine();
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = bits + static_cast<size_t>(y) * stride;
    const int swell_y = (y % 48) < 24 ? y % 24 : 23 - y % 24;
    for (int32_t x = 0; x < width; ++x) {
      const int swell_x = (x % 64) < 32 ? (x % 32) / 4 : (31 - x % 32) / 4;
      const int swell = swell_y / 2 + swell_x;
      uint8_t b = static_cast<uint8_t>(150 + swell + (y * 60) / height);
      uint8_t g = static_cast<uint8_t>(100 + swell / 2 + (x * 40) / width);
      uint8_t r = static_cast<uint8_t>(40 + swell / 3);
      const bool boat = ((y / 120) % 3 == 1) && ((x + y / 4) % 240) < 70;
      if (boat) {
        b = 30;
        g = 60;
        r = 220;
      }
      row[x * 3] = b;
      row[x * 3 + 1] = g;
      row[x * 3 + 2] = r;
    }
  }
}

int16_t Class_JPG_Bench::JPG_Bench(int32_t& width, int32_t& height) {
  Prepare_Picture(width, height);
  std::vector<uint8_t> buffer(kBufferSize);
  bool reported = false;
  m_Last_Size = 0;
  const int32_t start = Non_dependant::Get_Time_ms();
  for (int32_t i = 0; i < kRuns; ++i) {
    int32_t size = kBufferSize;
    try {
      if (m_Codec->Save_JPG_To_Memory(*m_Picture, buffer.data(), size, kQuality))
        m_Last_Size = size;
    } catch (...) {
      if (!reported) kv::MsgBox(QStringLiteral("JPEG comp error!"));
      reported = true;
    }
  }
  const int32_t elapsed = kv::TickDiff(static_cast<uint32_t>(Non_dependant::Get_Time_ms()),
                                       static_cast<uint32_t>(start));
  return static_cast<int16_t>(std::min(elapsed / kRuns, 32767));
}
