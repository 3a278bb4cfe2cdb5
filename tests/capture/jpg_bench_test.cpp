// The JPEG compression benchmark and the report the start-up window makes
// with it.
#include <gtest/gtest.h>

#include "capture/class_jpg_bench.h"
#include "core/diagnostics.h"
#include "core/globals.h"
#include "support/fakes.h"

namespace {

TEST(JpgBench, EveryCaptureCropFitsTheBufferAndKeepsItsSize) {
  kvtest::FakeDialogs dialogs;
  Class_JPG_Bench bench;
  const int32_t sizes[][2] = {{332, 880}, {332, 1080}, {440, 1080}, {660, 1080}, {1920, 1080}};
  for (const auto& size : sizes) {
    int32_t width = size[0], height = size[1];
    const int16_t ms = bench.JPG_Bench(width, height);
    EXPECT_GE(ms, 0);
    EXPECT_EQ(width, size[0]);
    EXPECT_EQ(height, size[1]);
    // A real picture, not a flat field: it compresses to some kilobytes.
    EXPECT_GT(bench.Last_JPEG_Size(), 2000) << width << "x" << height;
    EXPECT_LE(bench.Last_JPEG_Size(), 100000);
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST(JpgBench, APictureTooLargeForTheBufferIsToldOnceAndTheRunGoesOn) {
  kvtest::FakeDialogs dialogs;
  Class_JPG_Bench bench;
  int32_t width = 4000, height = 4000;
  EXPECT_GE(bench.JPG_Bench(width, height), 0);
  EXPECT_EQ(bench.Last_JPEG_Size(), 0);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("JPEG comp error!"));
}

TEST(JpgBench, TheStartupReportTakesItsTimesFromTheBenchmark) {
  kvtest::FakeDialogs dialogs;
  g_Program.JPEG_Report.clear();
  Module_Kavelund::JPEG_bench_to_mess([] { return std::make_unique<Class_JPG_Bench>(); });
  const QStringList lines = g_Program.JPEG_Report.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 10) << g_Program.JPEG_Report.toStdString();
  EXPECT_TRUE(lines[8].startsWith(QStringLiteral("1920*1080 =  ")));
  EXPECT_TRUE(lines[8].endsWith(QStringLiteral("ms")));
  bool number = false;
  lines[8].mid(13).chopped(2).toInt(&number);
  EXPECT_TRUE(number);
  EXPECT_TRUE(dialogs.messages.empty());
  g_Program.JPEG_Report.clear();
}

}  // namespace
