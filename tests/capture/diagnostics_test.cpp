// The capture diagnostics' plain parts: the JPEG figures, the performance
// counters and plot, the source's frame rates, the file timing histogram and
// its picture.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "capture/capture_performance.h"
#include "capture/jpeg_statistics.h"
#include "capture/timing_histogram_picture.h"
#include "capture_object_fixture.h"
#include "support/heat_builder.h"
#include "videofile/file_timing_histogram.h"
#include "videofile/video_file_handler.h"

namespace kvtest {
namespace {

TEST_F(CaptureObjectTest, TheJpegFiguresCountFromTheCropAndTheRateFromFrame21) {
  Start(440, 1080);
  Step(20);
  kv::Jpeg_Statistics s = kv::Jpeg_Statistics::Of(*capture, clock.tick);
  EXPECT_EQ(s.compressed, 20);
  EXPECT_EQ(s.fps, 0) << "no rate before frame 21";
  Step(11);
  s = kv::Jpeg_Statistics::Of(*capture, clock.tick);
  EXPECT_EQ(s.compressed, 31);
  EXPECT_EQ(s.largest, capture->Max_Seen_Compressed_Size());
  EXPECT_EQ(s.smallest, capture->Min_Seen_Compressed_Size());
  EXPECT_LE(s.smallest, s.average);
  EXPECT_LE(s.average, s.largest);
  // Ten frames after frame 21 at 40 ms each.
  EXPECT_EQ(s.fps, 25);
  // The same moment as frame 21's: no time, no rate, no division by zero.
  const uint32_t t21 = capture->Rate().Tick_21();
  EXPECT_EQ(kv::Jpeg_Statistics::Of(*capture, t21).fps, 0);
}

TEST(CapturePerformance, CalculatedFramesRoundHalfToEvenAndLostIsReceivedLessCalculated) {
  struct Case {
    int received;
    uint32_t elapsed;
    int calculated;
    int lost;
  };
  for (const Case c : {Case{247, 10000, 250, -3}, Case{1, 20, 0, 1}, Case{1, 60, 2, -1},
                       Case{0, 0, 0, 0}, Case{260, 10000, 250, 10}}) {
    SCOPED_TRACE(c.received);
    kv::Capture_Performance p;
    const uint32_t start = 0xFFFFF000u;  // the tick wraps meanwhile
    p.Reset_Counters(start);
    for (int i = 0; i < c.received; ++i) p.Frame();
    EXPECT_EQ(p.Received(), c.received);
    EXPECT_EQ(p.Calculated(start + c.elapsed), c.calculated);
    EXPECT_EQ(p.Lost(start + c.elapsed), c.lost);
  }
}

TEST(CapturePerformance, SourceRatesFromIntervalsAndTheTenIntervalRate) {
  EXPECT_EQ(kv::Interval_Rate(QStringLiteral("400000")), 25.0);
  EXPECT_EQ(kv::Interval_Rate(QStringLiteral("200000")), 50.0);
  EXPECT_EQ(kv::Interval_Rate(QStringLiteral("333333")), 30.0);
  EXPECT_EQ(kv::Interval_Rate(QStringLiteral("333667")), 30.0);  // 29.97
  EXPECT_EQ(kv::Interval_Rate(QStringLiteral("416666")), 24.0);
  for (const char* bad : {"", "0", "-400000", "abc"})
    EXPECT_FALSE(kv::Interval_Rate(QString::fromLatin1(bad))) << bad;
  EXPECT_EQ(kv::Min_Max_Text(QStringLiteral("400000"), QStringLiteral("200000")),
            QStringLiteral("min max fps: 25/50"));
  EXPECT_EQ(kv::Min_Max_Text(QString(), QStringLiteral("200000")), QString());
  EXPECT_EQ(kv::Ten_Interval_Rate(399), 25);
  EXPECT_EQ(kv::Ten_Interval_Rate(400), 25);
  EXPECT_EQ(kv::Ten_Interval_Rate(401), 24);
  EXPECT_EQ(kv::Ten_Interval_Rate(0), 0);
}

bool Blue(const QImage& image, int x, int y) {
  return image.pixel(x, y) == qRgb(0, 0, 255);
}
bool Yellow(const QImage& image, int x, int y) {
  return image.pixel(x, y) == qRgb(255, 255, 0);
}

TEST(DeltaPlot, EachFrameScrollsOneColumnInAtOnePixelPerMillisecond) {
  kv::Delta_Plot plot(60, 100);
  plot.Set_Scale_Text_Width(10);
  plot.Plot_Delta(40);
  plot.Plot_Delta(0);
  plot.Plot_Delta(150);  // runs off the top
  const QImage& image = plot.Picture();
  // The 40 ms column has moved two to the left: 40 rows up from the bottom,
  // its top under the 40 ms line.
  EXPECT_TRUE(Blue(image, 57, 99));
  EXPECT_TRUE(Blue(image, 57, 61));
  EXPECT_TRUE(Yellow(image, 57, 60));
  EXPECT_FALSE(Blue(image, 57, 58));
  EXPECT_FALSE(Blue(image, 58, 99));
  EXPECT_TRUE(Blue(image, 59, 0));
  // The reference lines lie over the columns.
  for (const int level : {20, 40, 80}) {
    EXPECT_TRUE(Yellow(image, 30, 100 - level)) << level;
    EXPECT_TRUE(Yellow(image, 57, 100 - level)) << level;
    EXPECT_FALSE(Yellow(image, 30, 100 - level + 1)) << level;
  }
}

TEST(TimingHistogram, WholeMillisecondBinsTheLastTakesTheLongOnesAndNonPositiveCountApart) {
  kv::Timing_Histogram h;
  for (const int64_t delta : {40, 40, 39, 1, 100, 101, 5000, 0, -20}) h.Add(delta);
  EXPECT_EQ(h.Count(40), 2);
  EXPECT_EQ(h.Count(39), 1);
  EXPECT_EQ(h.Count(1), 1);
  EXPECT_EQ(h.Count(100), 3);
  EXPECT_EQ(h.Count(0), 0);
  EXPECT_EQ(h.Non_Positive(), 2);
  EXPECT_EQ(h.Binned(), 7);
  EXPECT_EQ(h.Largest(), 3);
  EXPECT_EQ(h.Peak_Bin(), 100);
  EXPECT_EQ(kv::File_Timing_Report::Timing_Diff_Text(12, -3, 4),
            QStringLiteral("Timing differences (High/low/last) = 12/-3/4"));
}

// The capture deltas of every record of a heat file, as a timing check reads them.
kv::Timing_Histogram Histogram_Of(const QString& path) {
  cls_VideoFile_handler file;
  EXPECT_TRUE(file.Open_File(path));
  kv::Timing_Histogram h;
  for (int32_t n = 2; n <= file.QD3_Num_fields(); ++n) {
    file.Read_RGB_sample(n, false);
    h.Add(file.RGB_Read_UDT().Capture_Delta);
  }
  file.Close_File();
  return h;
}

TEST(TimingHistogramPicture, A25FpsHeatPeaksOnThe40MarkerAtFullHeight) {
  FakeDialogs dialogs;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Heat25.qd3"));
  kvheat::Heat heat;
  heat.frames = 30;
  heat.fps = 25;
  ASSERT_TRUE(kvheat::Write(path, heat));
  const kv::Timing_Histogram h = Histogram_Of(path);
  EXPECT_EQ(h.Peak_Bin(), 40);
  QImage picture = kv::New_Histogram_Picture(660, 180);
  kv::Draw_Timing_Histogram(picture, h);
  EXPECT_EQ(kv::Histogram_Bar_X(h.Peak_Bin()), 160);
  EXPECT_EQ(kv::Histogram_Bar_Height(h, 40, 180), 160);
  // The bar at x = 160 reaches the top of the drawing area, above the
  // dashed marker that stops at half the height.
  EXPECT_TRUE(Blue(picture, 159, 1));
  EXPECT_TRUE(Blue(picture, 159, 159));
  EXPECT_FALSE(Blue(picture, 155, 100));
  EXPECT_EQ(picture.pixel(300, 170), qRgb(255, 255, 255)) << "the white band";
  EXPECT_EQ(picture.pixel(300, 161), qRgb(0, 0, 0)) << "the axis";
  EXPECT_EQ(picture.pixel(500, 50), kv::kHistogramGround.rgb());
}

TEST(TimingHistogramPicture, LongIntervalsMakeOneFullBarAtBin100AndASecondDrawingLiesOverTheFirst) {
  kv::Timing_Histogram slow;
  for (int i = 0; i < 10; ++i) slow.Add(120 + i);
  QImage picture = kv::New_Histogram_Picture(660, 180);
  kv::Draw_Timing_Histogram(picture, slow);
  EXPECT_TRUE(Blue(picture, 399, 1));
  for (int x = 10; x < 390; x += 4) EXPECT_FALSE(Blue(picture, x, 60)) << x;
  kv::Timing_Histogram fast;
  fast.Add(20);
  kv::Draw_Timing_Histogram(picture, fast);
  EXPECT_TRUE(Blue(picture, 79, 1));
  EXPECT_TRUE(Blue(picture, 399, 1)) << "the first histogram stays under the second";
}

}  // namespace
}  // namespace kvtest
