// The RAM frame buffer of the capture object: the ring, the linear buffer of
// a capture segment with its memory budget, and what each item holds.
#include <gtest/gtest.h>

#include "capture_object_fixture.h"

namespace {

using kvtest::CaptureObjectTest;
using Result = cls_Capture_HDMI::StoreResult;

class RamBufferTest : public CaptureObjectTest {
 protected:
  // Stores every frame from now on and records what each store gave.
  void StoreEveryFrame() {
    QObject::connect(capture.get(), &cls_Capture_HDMI::HDMIreceived, [this] {
      results.push_back(capture->Store_HDMI_Buffer());
      stamps.push_back({capture->last_Capture_mill(), capture->last_Capture_local(),
                        capture->Raw_Capture_Delta()});
    });
  }
  // Frame number shown by item n (a raw crop of the default 440 x 1080).
  int64_t NumberOfItem(int32_t n) {
    CVideobuff_RGB* item = capture->Frame_Buffers().At(n);
    if (!item) return -2;
    cDIBSection picture;
    picture.Create(440, 1080);
    std::copy_n(item->Video_Adress(), item->RGB_Length(), picture.DIBSectionBitsPtr());
    return kvtest::FrameNumberOfCrop(picture, 740, 0, 1920, 1080);
  }

  std::vector<Result> results;
  std::vector<std::array<int32_t, 3>> stamps;
};

TEST_F(RamBufferTest, NothingIsKeptBeforeTheFirstFrameOrOutsideTheFrameEvent) {
  Start();
  EXPECT_EQ(capture->Store_HDMI_Buffer(), Result::kNoFrame);
  Step(1);
  EXPECT_EQ(capture->Store_HDMI_Buffer(), Result::kNoFrame);  // the frame has gone
  EXPECT_EQ(capture->Buff_Num(), 0);
}

TEST_F(RamBufferTest, ARingOfThreeRefillsItsItemsInTurn) {
  Start();
  capture->MaxFrames(3);
  StoreEveryFrame();
  Step(7);
  EXPECT_EQ(results,
            (std::vector<Result>{Result::kKept, Result::kKept, Result::kKept, Result::kRefilled,
                                 Result::kRefilled, Result::kRefilled, Result::kRefilled}));
  ASSERT_EQ(capture->Buff_Num(), 3);
  EXPECT_TRUE(capture->Buffer_Filled());
  EXPECT_EQ(capture->Store_Index(), 1);
  // Items 1, 2, 3 hold frames 7, 5, 6 (numbered from 1; the camera counts from 0).
  const int frame_of_item[] = {7, 5, 6};
  for (int32_t n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const int f = frame_of_item[n - 1];
    EXPECT_EQ(NumberOfItem(n), f - 1);
    const CVideobuff_RGB* item = capture->Frame_Buffers().At(n);
    EXPECT_EQ(item->RGB_Length(), capture->Crop_Picture().SizeImage());
    EXPECT_EQ(item->Capture_Mill(), stamps[f - 1][0]);
    EXPECT_EQ(item->Capture_Local(), stamps[f - 1][1]);
    EXPECT_EQ(item->Capture_Delta(), stamps[f - 1][2]);
    EXPECT_EQ(item->Data_Kind(), CVideobuff_RGB::kRawData);
  }
}

TEST_F(RamBufferTest, ARingOfOneKeepsTheLatestFrame) {
  Start();
  StoreEveryFrame();  // MaxFrames 1, as the window sets it
  Step(4);
  EXPECT_EQ(capture->Buff_Num(), 1);
  EXPECT_EQ(NumberOfItem(1), 3);
}

TEST_F(RamBufferTest, ASegmentKeepsEveryFrameInOrderWhateverMaxFrames) {
  Start();
  capture->MaxFrames(2);
  capture->Post_linear(true);
  StoreEveryFrame();
  Step(40);
  ASSERT_EQ(capture->Buff_Num(), 40);
  for (int32_t n = 1; n <= 40; n += 13) EXPECT_EQ(NumberOfItem(n), n - 1) << n;
  // The video file object reads the same frames for its buffered appends.
  ASSERT_EQ(g_Frame_Buffers, &capture->Frame_Buffers());
  EXPECT_EQ(g_Frame_Buffers->Item(40)->Capture_Mill, stamps[39][0]);
  // A new run empties the buffer.
  capture->Stop_Capture();
  ASSERT_TRUE(capture->Capture_Run());
  EXPECT_EQ(capture->Buff_Num(), 0);
}

TEST_F(RamBufferTest, AtItsBudgetTheBufferStopsWarnsOnceAndTheRestGoesDirect) {
  Make();
  kv::CaptureSettings settings;
  const int64_t item = 440 * 1080 * 3 + CVideobuff_RGB::kHeaderLength;
  settings.buffer_budget = item * 5 / 2;
  capture->Set_Settings(settings);
  Start();
  capture->Post_linear(true);
  StoreEveryFrame();
  Step(5);
  EXPECT_EQ(results, (std::vector<Result>{Result::kKept, Result::kKept, Result::kOverBudget,
                                          Result::kOverBudget, Result::kOverBudget}));
  EXPECT_EQ(capture->Buff_Num(), 2);
  EXPECT_EQ(NumberOfItem(2), 1);
  Idle();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("written straight")));
  // Emptied after the segment: it keeps frames again.
  capture->Frame_Buffers().Clear();
  Step(1);
  EXPECT_EQ(results.back(), Result::kKept);
}

TEST_F(RamBufferTest, ItemsHoldTheJpegOrTheTurnedPictureAsSet) {
  Start();
  capture->Post_linear(true);
  capture->Direct_Compress(true);
  StoreEveryFrame();
  Step(1);
  const CVideobuff_RGB* jpeg = capture->Frame_Buffers().At(1);
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->RGB_Length(), capture->Last_JPG_Compressed_Size());
  EXPECT_EQ(jpeg->Data_Kind(), CVideobuff_RGB::kJpegData);
  EXPECT_TRUE(std::equal(jpeg->Video_Adress(), jpeg->Video_Adress() + jpeg->RGB_Length(),
                         capture->Last_JPG_addr()));

  // A turned picture wins over the JPEG.
  capture->Stop_Capture();
  capture->Capture_Rotate_RGB(true);
  ASSERT_TRUE(capture->set_HDMI_Crop(1400, 400));
  ASSERT_TRUE(capture->Capture_Run());
  capture->Post_linear(true);
  Step(1);
  const CVideobuff_RGB* turned = capture->Frame_Buffers().At(1);
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->RGB_Length(), capture->Rotated_Picture().SizeImage());
  EXPECT_EQ(capture->Rotated_Picture().Width(), 400);
  EXPECT_TRUE(std::equal(turned->Video_Adress(), turned->Video_Adress() + turned->RGB_Length(),
                         capture->Rotated_Picture().DIBSectionBitsPtr()));
}

}  // namespace
