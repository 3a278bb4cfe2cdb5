// The JPEG size limit: the lock, the quality ladder and what happens to a
// frame that does not fit.
#include "capture/jpeg_size_control.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using kv::JpegSizeControl;

// Each expected step is four fifths of the one before, rounded to the nearest whole number: 51 ×
// 0.8 = 40.8 gives 41 and 9 × 0.8 = 7.2 gives 7. All four ladders end at 2.
TEST(JpegSizeControl, TheLadderFromEachOfferedQuality) {
  const std::map<int16_t, std::vector<int16_t>> ladders = {
      {70, {70, 56, 45, 36, 29, 23, 18, 14, 11, 9, 7, 6, 5, 4, 3, 2}},
      {80, {80, 64, 51, 41, 33, 26, 21, 17, 14, 11, 9, 7, 6, 5, 4, 3, 2}},
      {85, {85, 68, 54, 43, 34, 27, 22, 18, 14, 11, 9, 7, 6, 5, 4, 3, 2}},
      {90, {90, 72, 58, 46, 37, 30, 24, 19, 15, 12, 10, 8, 6, 5, 4, 3, 2}},
  };
  for (const auto& [start, expected] : ladders) {
    std::vector<int16_t> got{start};
    // The walk stops when Next_Quality returns its own input, so every ladder must reach a quality
    // that maps to itself (here 2), or this loop would never end.
    while (JpegSizeControl::Next_Quality(got.back()) != got.back())
      got.push_back(JpegSizeControl::Next_Quality(got.back()));
    EXPECT_EQ(got, expected) << start;
  }
}

TEST(JpegSizeControl, ThresholdIsTheLargestSizeTimes1Point2) {
  // 50000 × 1.2 = 60000 and 12345 × 1.2 = 14814 exactly, while 41667 × 1.2 = 50000.4 must come out
  // as 50000.
  const int32_t cases[][2] = {{50000, 60000}, {41667, 50000}, {12345, 14814}};
  for (const auto& c : cases) EXPECT_EQ(JpegSizeControl::Threshold_For(c[0]), c[1]) << c[0];
}

// An encoder whose JPEG length depends on the quality only, from a table.
struct Encoder {
  std::map<int16_t, int32_t> size_at;
  std::vector<int16_t> tried;
  // Records each quality asked for, so a case can check both the order and the number of attempts.
  int32_t operator()(int16_t q) {
    tried.push_back(q);
    auto it = size_at.find(q);
    // A quality missing from the table gives 1000000 bytes, more than any limit these cases set,
    // so it never fits.
    return it == size_at.end() ? 1000000 : it->second;
  }
};

struct Locked : ::testing::Test {
  JpegSizeControl control;
  void SetUp() override {
    control.Reset();
    Encoder measure{{{80, 50000}}, {}};
    // std::ref hands Compress a reference, so the attempts are recorded in this Encoder even if
    // Compress copies the callable it is given.
    control.Compress(80, std::ref(measure));
    ASSERT_TRUE(control.Lock());
    ASSERT_EQ(control.Threshold(), 60000);
  }
};

// With the 60000 limit, 90000 at 80, 75000 at 64 and 61000 at 51 are too long and 59000 at 41
// fits. That is three steps down the ladder.
TEST_F(Locked, AFrameThatFitsOnlyAt41CountsThreeReductions) {
  Encoder e{{{80, 90000}, {64, 75000}, {51, 61000}, {41, 59000}}, {}};
  EXPECT_EQ(control.Compress(80, std::ref(e)), JpegSizeControl::Outcome::kKept);
  EXPECT_EQ(e.tried, (std::vector<int16_t>{80, 64, 51, 41}));
  EXPECT_EQ(control.Reduced_Num(), 3);
  EXPECT_EQ(control.Last_Quality(), 41);
  EXPECT_EQ(control.Last_Size(), 59000);
  // The next frame starts again at the set quality.
  Encoder small{{{80, 30000}}, {}};
  control.Compress(80, std::ref(small));
  EXPECT_EQ(small.tried, std::vector<int16_t>{80});
  EXPECT_EQ(control.Last_Quality(), 80);
  // Reduced_Num counts across frames. The small frame needs no step, so the count stays at 3.
  EXPECT_EQ(control.Reduced_Num(), 3);
}

TEST_F(Locked, AJpegExactlyAsLongAsTheLimitIsKeptAtTheStartQuality) {
  Encoder e{{{80, 60000}}, {}};
  EXPECT_EQ(control.Compress(80, std::ref(e)), JpegSizeControl::Outcome::kKept);
  EXPECT_EQ(control.Reduced_Num(), 0);
  EXPECT_EQ(control.Last_Size(), 60000);
}

TEST_F(Locked, AFrameTooLargeAtTheLowestQualityIsDroppedNotLoopedOn) {
  Encoder never;  // every quality gives 1 MB
  EXPECT_EQ(control.Compress(80, std::ref(never)), JpegSizeControl::Outcome::kDropped);
  // The ladder from 80 has 17 qualities and ends at 2, which maps to itself, so the control gives
  // up there instead of trying again.
  EXPECT_EQ(never.tried.size(), 17u);  // 80 down to 2, once each
  EXPECT_EQ(never.tried.back(), 2);
  EXPECT_EQ(control.Dropped_Num(), 1);
  EXPECT_EQ(control.Last_Size(), 0);       // nothing to hand on
  EXPECT_EQ(control.Compressed_Num(), 1);  // only the measuring frame
  // Locked compressions leave the measured sizes alone.
  EXPECT_EQ(control.Max_Seen(), 50000);
  EXPECT_EQ(control.Min_Seen(), 50000);
}

TEST(JpegSizeControl, UnlockedFramesAreMeasuredAndCarryTheQualityTheyWereMadeWith) {
  JpegSizeControl c;
  c.Reset();
  // Unlocked, every frame is kept at the quality asked for and adds its size to the sum, maximum
  // and minimum: 30000 + 45000 + 20000 = 95000.
  for (int32_t size : {30000, 45000, 20000}) {
    Encoder e{{{85, size}}, {}};
    c.Compress(85, std::ref(e));
  }
  EXPECT_EQ(c.Max_Seen(), 45000);
  EXPECT_EQ(c.Min_Seen(), 20000);
  EXPECT_EQ(c.Compressed_Num(), 3);
  EXPECT_EQ(c.Size_Sum(), 95000.0f);
  EXPECT_EQ(c.Last_Size(), 20000);
  EXPECT_EQ(c.Last_Quality(), 85);
  EXPECT_EQ(c.Reduced_Num(), 0);
}

TEST(JpegSizeControl, LockBeforeAnyFrameIsRefusedAndLeavesItUnlocked) {
  JpegSizeControl c;
  c.Reset();
  QString why;
  EXPECT_FALSE(c.Lock(&why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_FALSE(c.Locked());
  Encoder e{{{80, 70000}}, {}};
  // With the lock refused there is no limit, so a 70000-byte frame is kept.
  EXPECT_EQ(c.Compress(80, std::ref(e)), JpegSizeControl::Outcome::kKept);
  EXPECT_EQ(c.Last_Size(), 70000);
}

TEST(JpegSizeControl, ResetUnlocksAndEveryLaterLockGivesTheSameLimit) {
  JpegSizeControl c;
  c.Reset();
  Encoder e{{{80, 40000}}, {}};
  c.Compress(80, std::ref(e));
  ASSERT_TRUE(c.Lock());
  Encoder bigger{{{80, 55000}}, {}};
  // Compressed after the lock, the 55000-byte frame does not raise the measured maximum, so
  // locking again still gives 40000 × 1.2 = 48000.
  c.Compress(80, std::ref(bigger));
  ASSERT_TRUE(c.Lock());
  EXPECT_EQ(c.Threshold(), 48000);
  c.Reset();
  EXPECT_FALSE(c.Locked());
  EXPECT_EQ(c.Min_Seen(), 999999);
  EXPECT_EQ(c.Compressed_Num(), 0);
}

}  // namespace
