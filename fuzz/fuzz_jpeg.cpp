// The JPEG adapter: decoding whatever a record holds, and encoding a
// picture into a room that may be too small.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/vb.h"
#include "fuzz_support.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kvfuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mIntelJPEGLibrary codec;
  // Decoding: capped as the heat reader caps it, by a picture size.
  cDIBSection picture;
  const bool decoded =
      codec.Load_JPG_From_Memory(picture, data, static_cast<int32_t>(size), int64_t(1920) * 1080);
  if (decoded && (picture.Width() <= 0 || picture.Height() <= 0 ||
                  int64_t(picture.Width()) * picture.Height() > int64_t(1920) * 1080))
    kvfuzz::Fail("a decoded picture passes the cap");
  // Encoding: the first bytes choose the size, quality and room; the rest
  // are the pixels.
  if (size < 4) return 0;
  const int w = 1 + data[0] % 64, h = 1 + data[1] % 64, quality = 1 + data[2] % 100;
  cDIBSection source;
  if (!source.Create(w, h)) return 0;
  const size_t bytes = static_cast<size_t>(source.SizeImage());
  uint8_t* bits = source.DIBSectionBitsPtr();
  const size_t pixels = size - 4;
  for (size_t i = 0; i < bytes; ++i) bits[i] = pixels > 0 ? data[4 + i % pixels] : 128;
  std::vector<uint8_t> room(static_cast<size_t>(64 + data[3] * 64) + 16, 0xA5);
  int32_t jpeg = static_cast<int32_t>(room.size()) - 16;
  try {
    codec.Save_JPG_To_Memory(source, room.data(), jpeg, quality);
  } catch (const vb::Error&) {
    jpeg = 0;  // too little room: refused by design
  }
  // Nothing is written past the room.
  for (size_t i = room.size() - 16; i < room.size(); ++i)
    if (room[i] != 0xA5) kvfuzz::Fail("the encoder wrote past the room");
  if (jpeg > 0) {
    cDIBSection back;
    if (!codec.Load_JPG_From_Memory(back, room.data(), jpeg) || back.Width() != w ||
        back.Height() != h)
      kvfuzz::Fail("an encoded picture does not decode to its size");
  }
  return 0;
}
