// The JPEG compression benchmark and the report the start-up window makes
// with it.
#include <gtest/gtest.h>

#include "capture/class_jpg_bench.h"
#include "core/diagnostics.h"
#include "core/globals.h"
#include "core/vb.h"
#include "imaging/dib_section.h"
#include "platform/synthetic_camera.h"
#include "support/fakes.h"

namespace {

// Each read of the tick is `step` ms after the one before.
class SteppingClock : public kvtest::FakeClock {
 public:
  explicit SteppingClock(uint32_t step) : step_(step) {}
  // Returns the current tick and then advances it, so two reads around a run differ by exactly
  // step_ ms.
  uint32_t TickMs() override {
    const uint32_t now = tick;
    tick += step_;
    return now;
  }

 private:
  uint32_t step_;
};

// Sizes go from the largest down, so a picture or buffer left over from a larger size would show
// up as a wrong width or height on a smaller one.
TEST(JpgBench, EveryCaptureCropIsTheFinishLineSceneAndFitsTheBuffer) {
  kvtest::FakeDialogs dialogs;
  Class_JPG_Bench bench;
  // Largest first: each size is made afresh, nothing of the one before stays.
  const int32_t sizes[][2] = {{1920, 1080}, {660, 1080}, {440, 1080}, {332, 1080}, {332, 880}};
  for (const auto& size : sizes) {
    int32_t width = size[0], height = size[1];
    // width and height are passed by reference, and the run must leave them as asked.
    const int16_t ms = bench.JPG_Bench(width, height);
    EXPECT_GE(ms, 0);
    EXPECT_EQ(width, size[0]);
    EXPECT_EQ(height, size[1]);
    const cDIBSection& picture = bench.Test_Picture();
    ASSERT_EQ(picture.Width(), size[0]);
    ASSERT_EQ(picture.Height(), size[1]);
    // The benchmark's picture must carry the synthetic scene's frame-number stamp, read back here
    // with the picture's own row stride.
    EXPECT_EQ(kv::SyntheticScene::ReadFrameNumber(picture.DIBSectionBitsPtr(), size[0], size[1],
                                                  picture.BytesPerScanLine()),
              75);
    // A scene, not a flat field: it compresses to some kilobytes.
    EXPECT_GT(bench.Last_JPEG_Size(), 2000) << width << "x" << height;
    EXPECT_LE(bench.Last_JPEG_Size(), 100000);
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST(JpgBench, TheMeanTimeOfOneCompressionIsRoundedDown) {
  kvtest::FakeDialogs dialogs;
  // The expected means are the elapsed ms divided by ten, rounded down and capped at 32767, the
  // int16 maximum: 47 gives 4, 9 gives 0, and 400000 gives 40000, capped.
  const std::pair<uint32_t, int16_t> cases[] = {{0, 0}, {9, 0}, {10, 1}, {47, 4}, {400000, 32767}};
  for (const auto& [elapsed, mean] : cases) {
    SteppingClock clock(elapsed);
    Class_JPG_Bench bench;
    int32_t width = 64, height = 48;
    EXPECT_EQ(bench.JPG_Bench(width, height), mean) << elapsed;
  }
}

TEST(JpgBench, TheLoopLineKeepsTheParameterTextsAndTimesTheRun) {
  kvtest::FakeDialogs dialogs;
  const struct {
    const char* parameters;
    uint32_t step;
    const char* line;
  } cases[] = {
      {" 10, 20,0", 0, "Image size =  10* 20, 0 compressions in 0 ms"},
      {"64,48, 3,extra", 0, "Image size = 64*48,  3 compressions in 0 ms"},
      {"64,48,3", 7, "Image size = 64*48, 3 compressions in 7 ms"},
      {"64,48,-2", 7, "Image size = 64*48, -2 compressions in 7 ms"},
  };
  // The fields are copied into the line as typed. " 10" and " 20" keep their spaces, "extra" after
  // the count is ignored, a negative count is printed as given, and the ms figure is one clock
  // step.
  for (const auto& c : cases) {
    SteppingClock clock(c.step);
    Class_JPG_Bench bench;
    EXPECT_EQ(bench.JPG_Bench_Loop(QString::fromLatin1(c.parameters)).toStdString(), c.line);
    // The picture is made at the first field's width, spaces trimmed, even when the count is zero
    // or negative.
    EXPECT_EQ(bench.Test_Picture().Width(),
              QString::fromLatin1(c.parameters).split(u',')[0].trimmed().toInt());
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST(JpgBench, TheLoopRaisesForParametersItCannotRead) {
  Class_JPG_Bench bench;
  // Fewer than three fields raise kSubscript, and a field that is not a number raises
  // kTypeMismatch. A count of 40000, past the int16 maximum, raises kOverflow.
  const std::pair<const char*, int> cases[] = {{"", vb::kSubscript},
                                               {"10,20", vb::kSubscript},
                                               {"10,x,1", vb::kTypeMismatch},
                                               {"10,20,40000", vb::kOverflow}};
  for (const auto& [parameters, number] : cases) {
    try {
      bench.JPG_Bench_Loop(QString::fromLatin1(parameters));
      // Reached only when the call returned instead of raising.
      ADD_FAILURE() << parameters << " gave no error";
    } catch (const vb::Error& e) {
      EXPECT_EQ(e.number, number) << parameters;
    }
  }
}

TEST(JpgBench, APictureTooLargeForTheBufferIsToldOncePerRunAndTheRunGoesOn) {
  kvtest::FakeDialogs dialogs;
  Class_JPG_Bench bench;
  int32_t width = 4000, height = 4000;
  // The too-large picture still returns a time instead of stopping the run, and its JPEG length is
  // left at 0.
  EXPECT_GE(bench.JPG_Bench(width, height), 0);
  EXPECT_EQ(bench.Last_JPEG_Size(), 0);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("JPEG comp error!"));
  // The loop is a second run, so it adds exactly one more message however many of its 3
  // compressions fail.
  EXPECT_TRUE(bench.JPG_Bench_Loop(QStringLiteral("4000,4000,3")).startsWith("Image size = "));
  EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST(JpgBench, TheStartupReportTakesItsFiveSizesFromTheBenchmark) {
  kvtest::FakeDialogs dialogs;
  g_Program.JPEG_Report.clear();
  // The report is given a factory that makes a new benchmark object on each call.
  Module_Kavelund::JPEG_bench_to_mess([] { return std::make_unique<Class_JPG_Bench>(); });
  const QStringList lines = g_Program.JPEG_Report.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 10) << g_Program.JPEG_Report.toStdString();
  const char* sizes[] = {"332*880", "332*1080", "440*1080", "660*1080", "1920*1080"};
  for (int i = 0; i < 5; ++i) {
    const QString line = lines[4 + i];
    const QString head = QString::fromLatin1(sizes[i]) + QStringLiteral(" =  ");
    ASSERT_TRUE(line.startsWith(head)) << line.toStdString();
    ASSERT_TRUE(line.endsWith(QStringLiteral("ms"))) << line.toStdString();
    bool number = false;
    // Between "W*H =  " and the trailing "ms" only a whole number may stand.
    line.mid(head.size()).chopped(2).toInt(&number);
    EXPECT_TRUE(number) << line.toStdString();
  }
  EXPECT_TRUE(dialogs.messages.empty());
  // JPEG_Report is global, so it is cleared again to leave nothing for later cases.
  g_Program.JPEG_Report.clear();
}

}  // namespace
