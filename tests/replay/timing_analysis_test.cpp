// The timing checks of a heat without the window: the interval histogram
// and the difference report of the file check, and the two position passes.
#include "replay/timing_analysis.h"

#include <gtest/gtest.h>

#include "support/replay_station_fixture.h"

namespace {

using kvtest::Step_Heat;

class TimingAnalysis : public kvtest::ReplayStationTest {
 protected:
  void SetUp() override {
    ReplayStationTest::SetUp();
    settings.Set_Timing(kv::Timing_Method::Frametimestamp);
    ASSERT_TRUE(settings.Set_Video_Delay(QStringLiteral("0")));
  }
  void Open(const Step_Heat& plan) {
    path = Heat(plan);
    ASSERT_EQ(station.Open(path, box.hDC()), Replay_Station::Open_Result::Opened);
  }
  kv::File_Timing_Report Analyze(double mill_per_event) {
    return Timing_Analysis::Analyze_File(station.File(), mill_per_event, QStringLiteral("48*64"));
  }

  QString path;
};

TEST_F(TimingAnalysis, RecordsAllTwentyMsApartMakeOneBarAsHighAsTheFrameCount) {
  Step_Heat plan;
  plan.fps = 50;
  plan.frames = 30;
  for (int n = 1; n <= 30; ++n) plan.mills.push_back(5000 + 20 * n);
  Open(plan);
  const kv::File_Timing_Report r = Analyze(20);
  for (int bin = 1; bin <= kv::Timing_Histogram::kBins; ++bin)
    EXPECT_EQ(r.histogram.Count(bin), bin == 20 ? 30 : 0) << bin;
  EXPECT_EQ(r.histogram.Largest(), 30);
  EXPECT_EQ(r.histogram.Peak_Bin(), 20);
  EXPECT_EQ(r.histogram.Non_Positive(), 0);

  cls_VideoFile_handler& f = station.File();
  EXPECT_EQ(r.file_name, path);
  EXPECT_EQ(r.file_info, QStringLiteral("30 frames, 48*64 pixels"));
  EXPECT_EQ(r.cpu_info, f.Computer_name() + u' ' + f.Computer_CPUInfo());
  EXPECT_EQ(r.bitness,
            QStringLiteral("CPU: ") + f.CPU_bitness() + QStringLiteral(" OS:") + f.OS_bitness());
  EXPECT_EQ(r.capture_info, f.Capture_Info());
  EXPECT_EQ(r.timing_diff, QStringLiteral("Timing differences (High/low/last) = 0/0/0"));
}

TEST_F(TimingAnalysis, LongIntervalsCountInTheLastBinStillOnesApartAndLowStaysAtZero) {
  // Deltas 20 (the first frame's), 150, 0, -10 and 20; the stamps run ahead
  // of the count: 0, 130, 110, 80, 80.
  Step_Heat plan;
  plan.fps = 50;
  plan.mills = {5020, 5170, 5170, 5160, 5180};
  Open(plan);
  const kv::File_Timing_Report r = Analyze(20);
  EXPECT_EQ(r.histogram.Count(20), 2);
  EXPECT_EQ(r.histogram.Count(100), 1);
  EXPECT_EQ(r.histogram.Binned(), 3);
  EXPECT_EQ(r.histogram.Non_Positive(), 2);
  EXPECT_EQ(r.timing_diff, QStringLiteral("Timing differences (High/low/last) = 130/0/80, 2 "
                                          "intervals of 0 ms or less"));
}

TEST_F(TimingAnalysis, AHeatNeverStartedIsAnalysedWithItsWholeDifferences) {
  // Start at tick 0 and event 0: the stamps lie two thousand million ms on.
  Step_Heat plan;
  plan.start_mill = std::nullopt;
  plan.start_events = std::nullopt;
  plan.mills = {2147483000, 2147483040, 2147483080};
  plan.events = {1, 2, 3};
  Open(plan);
  const kv::File_Timing_Report r = Analyze(40);
  EXPECT_EQ(r.timing_diff,
            QStringLiteral("Timing differences (High/low/last) = 2147482960/0/2147482960"));
  EXPECT_EQ(r.histogram.Count(40), 3);
}

TEST_F(TimingAnalysis, MethodPassStopsAtTheFirstPositionWhereCountAndStampDisagree) {
  Step_Heat agree;
  agree.mills = {5040, 5080, 5120, 5160, 5200};
  Open(agree);
  Timing_Analysis::Pass pass = Timing_Analysis::Method_Pass(station, *box.hDC(), 1, 10);
  EXPECT_EQ(pass.errors, 0);
  EXPECT_EQ(pass.steps, 5);
  EXPECT_EQ(pass.last_position, 9);

  // A stamp a frame late no longer disagrees (the time base puts it where
  // it was taken); a counter that skipped a frame at frame 3 (fields 5 and
  // 6) does.
  Step_Heat skipped = agree;
  skipped.events = {101, 102, 104, 105, 106};
  Open(skipped);
  pass = Timing_Analysis::Method_Pass(station, *box.hDC(), 1, 10);
  EXPECT_EQ(pass.errors, 1);
  EXPECT_EQ(pass.first_error, 5);
  EXPECT_EQ(pass.last_position, 5);
}

TEST_F(TimingAnalysis, IncrementPassStepsTwentyMsByFieldAndFortyByFrame) {
  Step_Heat plan;
  plan.mills = {5040, 5080, 5120, 5160, 5200};
  Open(plan);
  ASSERT_TRUE(station.Field_Mode());
  // Whatever was on screen before, the first step is from position 1.
  ASSERT_TRUE(station.Show(7, *box.hDC()));
  station.Update_Race_Time();
  Timing_Analysis::Pass pass = Timing_Analysis::Increment_Pass(station, *box.hDC(), 1, 10);
  EXPECT_EQ(pass.errors, 0);
  EXPECT_EQ(pass.steps, 9);
  EXPECT_EQ(pass.last_position, 10);

  station.Field_Mode(false);
  pass = Timing_Analysis::Increment_Pass(station, *box.hDC(), 1, 5);
  EXPECT_EQ(pass.errors, 4);
  EXPECT_EQ(pass.steps, 4);
  EXPECT_EQ(pass.first_error, 2);
}

}  // namespace
