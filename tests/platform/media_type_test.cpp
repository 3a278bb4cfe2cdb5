/*
 * Checks MediaTypeText, which writes width*height/rate. The rate is 10^7 divided by the interval,
 * rounded to one decimal with half to even, and trailing zeros are dropped. For example, 320000
 * gives 31.25, which becomes 31.2. Height keeps its sign.
 */
#include "platform/media_type.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
  int32_t width;
  int32_t height;
  int64_t interval;
  const char* text;
};

TEST(MediaTypeText, WidthHeightAndRoundedRate) {
  const TextCase cases[] = {
      {1920, 1080, 400000, "1920*1080/25"},   {1280, 720, 333333, "1280*720/30"},  // 30.00003
      {1920, 1080, 166833, "1920*1080/59.9"},                                      // 59.94
      {720, 576, 320000, "720*576/31.2"},      // 31.25: half to even, not up
      {720, 576, 1600000, "720*576/6.2"},      // 6.25
      {1920, -1080, 400000, "1920*-1080/25"},  // top-down picture keeps its sign
      {640, 480, 333667, "640*480/30"},        // 29.97
  };
  for (const TextCase& c : cases) {
    QString error;
    EXPECT_EQ(kv::MediaTypeText(kv::VideoFormat{c.width, c.height, c.interval, "BGR"}, &error),
              QString::fromLatin1(c.text))
        << c.interval;
    EXPECT_TRUE(error.isEmpty());
  }
}

TEST(MediaTypeText, MissingFormatAndZeroInterval) {
  // A missing format reads as "Corrupt data!". A zero interval gives empty text and a
  // division-by-zero error.
  EXPECT_EQ(kv::MediaTypeText(std::nullopt), QStringLiteral("Corrupt data!"));
  QString error;
  EXPECT_EQ(kv::MediaTypeText(kv::VideoFormat{1920, 1080, 0, "BGR"}, &error), QString());
  EXPECT_TRUE(error.contains(QStringLiteral("Division by zero")));
}

}  // namespace
