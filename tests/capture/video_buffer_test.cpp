// The buffered frame record's byte layout and the buffer's memory budget.
#include "capture/video_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies the bytes from RGB_Sample_Address up to kHeaderLength. The 44-byte vectors compared below
// only match if that length is 44.
std::vector<uint8_t> Header(const CVideobuff_RGB& item) {
  return {item.RGB_Sample_Address(), item.RGB_Sample_Address() + CVideobuff_RGB::kHeaderLength};
}

// On a fresh item the expected layout is "RGBS" at offset 0 and the header length 44 at offset 4
// as a 16-bit little-endian value. "RGBE" sits at offset 40 and every other header byte is zero.
TEST(VideoBuffer, HeaderBytesMatchTheSampleRecordLayout) {
  CVideobuff_RGB item;
  std::vector<uint8_t> expected(44, 0);
  std::memcpy(expected.data(), "RGBS", 4);
  expected[4] = 44;  // header length, 16-bit little-endian
  std::memcpy(expected.data() + 40, "RGBE", 4);
  EXPECT_EQ(Header(item), expected);

  const uint8_t jpeg[3] = {0xFF, 0xD8, 0xFF};
  item.RGB_Length(3);
  item.FillData_RGB(jpeg, true);
  // The second argument lands at offset 16 and is read back by Capture_Local; the third lands at
  // offset 12 as Capture_Delta. So 0x01020304 is stored as 04 03 02 01, and -2 as the
  // two's-complement bytes FE FF FF FF.
  item.PutTimestamp(0x01020304, 0x0A0B0C0D, -2);
  // FillData_RGB with true marks the data as JPEG, kind -1, which is FF FF at offsets 6 and 7.
  expected[6] = expected[7] = 0xFF;  // data kind -1: JPEG bytes
  const uint8_t mill[4] = {0x04, 0x03, 0x02, 0x01};
  const uint8_t delta[4] = {0xFE, 0xFF, 0xFF, 0xFF};
  const uint8_t local[4] = {0x0D, 0x0C, 0x0B, 0x0A};
  std::memcpy(expected.data() + 8, mill, 4);
  std::memcpy(expected.data() + 12, delta, 4);
  std::memcpy(expected.data() + 16, local, 4);
  EXPECT_EQ(Header(item), expected);
  EXPECT_EQ(item.Capture_Mill(), 0x01020304);
  EXPECT_EQ(item.Capture_Local(), 0x0A0B0C0D);
  EXPECT_EQ(item.Capture_Delta(), -2);
  EXPECT_EQ(std::memcmp(item.Video_Adress(), jpeg, 3), 0);
}

// RGB_Length(1000) gives a sample of 1044 bytes, 1000 data bytes plus the 44-byte header, with the
// data zeroed. After filling with ones, RGB_Length(500) gives 500 zero bytes, so the earlier data
// is not kept.
TEST(VideoBuffer, LengthMakesZeroedDataAndASecondLengthDiscardsTheFirst) {
  CVideobuff_RGB item;
  item.RGB_Length(1000);
  EXPECT_EQ(item.RGB_Sample_Len(), 1044);
  std::vector<uint8_t> zeros(1000, 0);
  EXPECT_EQ(std::memcmp(item.Video_Adress(), zeros.data(), 1000), 0);
  std::vector<uint8_t> ones(1000, 1);
  item.FillData_RGB(ones.data(), false);
  EXPECT_EQ(item.Data_Kind(), CVideobuff_RGB::kRawData);
  item.RGB_Length(500);
  EXPECT_EQ(item.RGB_Length(), 500);
  EXPECT_EQ(std::memcmp(item.Video_Adress(), zeros.data(), 500), 0);
}

// A budget of 3 × 1044 = 3132 bytes fits exactly three 1000-byte frames. The fourth Add fails and
// sets Full, after which even Add(1) and Resize fail until Clear. Items are numbered 1 to Count,
// so 0 and 4 give nullptr.
TEST(VideoBuffer, TheBudgetStopsTheBufferUntilItIsEmptied) {
  kv::CaptureFrameBuffers buffers;
  buffers.Set_Budget(3 * (1000 + 44));
  for (int i = 0; i < 3; ++i) ASSERT_NE(buffers.Add(1000), nullptr) << i;
  EXPECT_FALSE(buffers.Full());
  EXPECT_EQ(buffers.Add(1000), nullptr);
  EXPECT_TRUE(buffers.Full());
  EXPECT_EQ(buffers.Add(1), nullptr);  // full stays full: frames stay in order
  EXPECT_FALSE(buffers.Resize(1, 2000));
  EXPECT_EQ(buffers.Count(), 3);
  ASSERT_NE(buffers.Item(3), nullptr);
  EXPECT_EQ(buffers.Item(4), nullptr);
  EXPECT_EQ(buffers.Item(0), nullptr);
  buffers.Clear();
  EXPECT_FALSE(buffers.Full());
  EXPECT_EQ(buffers.Bytes(), 0);
  EXPECT_NE(buffers.Add(1000), nullptr);
}

}  // namespace
