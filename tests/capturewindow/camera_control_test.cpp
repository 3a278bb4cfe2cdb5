// Camera control: the capture object kept across crops, the saved source,
// start, stop, pause and release.
#include "station_fixture.h"

namespace kvtest {
namespace {

// Set_OBJ_Capture_Crop makes the capture object on the first call and reuses it after that. The
// rotation flag is read only during that call: RGB width is 120 with rotation, then Crop_X's 100
// without.
TEST_F(StationTest, TheCaptureObjectIsMadeOnceAndTakesRotationBeforeCrop) {
  station->Set_Capture_Rotate(true);
  station->Set_OBJ_Capture_Crop();
  cls_Capture_HDMI* first = station->Capture();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Capture_Rotate_RGB());
  EXPECT_EQ(first->RGB_width(), 120);
  station->Set_Capture_Rotate(false);
  EXPECT_TRUE(first->Capture_Rotate_RGB()) << "the flag waits for the next crop";
  kv::Station().Crop_X = 100;
  station->Set_OBJ_Capture_Crop();
  EXPECT_EQ(station->Capture(), first);
  EXPECT_FALSE(first->Capture_Rotate_RGB());
  EXPECT_EQ(first->RGB_width(), 100);
}

// The saved source "gone" is not found, so Source_Selection_Wanted fires once and a message asks
// for a new source. After the neighbours cancel, the second call fails with "No video source
// selected!" and does not fire the signal again.
TEST_F(StationTest, AMissingSourceAfterACancelledSelectionSaysSoAndStartsNothing) {
  Ini(QStringLiteral("capturesettings"), QStringLiteral("friendlyname"), QStringLiteral("gone"));
  station->Set_OBJ_Capture_Crop();
  int offered = 0;
  QObject::connect(station.get(), &Capture_Station::Source_Selection_Wanted, [&] { ++offered; });
  EXPECT_FALSE(station->Set_Source_and_Property());
  EXPECT_EQ(offered, 1);
  EXPECT_EQ(
      dialogs.Last(),
      QStringLiteral("Could not find the saved Video source! Please re-select Video source!"));
  neighbours.cancelled = true;
  EXPECT_FALSE(station->Set_Source_and_Property());
  EXPECT_EQ(offered, 1);
  EXPECT_EQ(dialogs.Last(), QStringLiteral("No video source selected!"));
  EXPECT_FALSE(station->Capture()->SourcePropFound());
}

TEST_F(StationTest, CapturingIsSetOnlyWhenTheCameraReallyRuns) {
  // A crop of 1500 is wider than the 1280-pixel source, so Start_Camera fails, Capturing stays
  // false and a message is shown.
  kv::Station().Crop_X = 1500;  // wider than the 1280 pixels of the source
  station->Set_OBJ_Capture_Crop();
  ASSERT_TRUE(station->Set_Source_and_Property());
  dialogs.messages.clear();
  EXPECT_FALSE(station->Start_Camera());
  EXPECT_FALSE(g_Capture.Capturing);
  EXPECT_FALSE(dialogs.messages.empty());
}

// Pausing, resuming, stopping and restarting all keep the same capture object. Terminate releases
// it and leaves nullptr, and a second Terminate has nothing to release.
TEST_F(StationTest, StopPauseAndRestartKeepTheSameCaptureObject) {
  Start_Camera();
  cls_Capture_HDMI* c = station->Capture();
  station->Pause_Camera(true);
  EXPECT_TRUE(c->Is_Paused());
  station->Pause_Camera(false);
  EXPECT_FALSE(c->Is_Paused());
  EXPECT_TRUE(c->Is_Running());
  station->Stop_Capture();
  EXPECT_FALSE(c->Is_Running());
  EXPECT_TRUE(station->Start_Camera());
  EXPECT_EQ(station->Capture(), c);
  Frames(2);
  station->Terminate_obj_Capture_HDMI();
  EXPECT_EQ(station->Capture(), nullptr);
  station->Terminate_obj_Capture_HDMI();  // nothing left to release
}

}  // namespace
}  // namespace kvtest
