// The start-up window's Debug header test, through the real video file object.
#include "capture/header_round_trip.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/station_settings.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"
#include "videofile/video_file_handler.h"

namespace {

TEST(HeaderRoundTrip, ReplacesTheTestFileWithAHeatThatOpensWithItsEventName) {
  kvtest::TempDataFolder data;
  kvtest::FakeDialogs dialogs;
  const QString path = data.File(QStringLiteral("testfile.qd3"));
  {
    // A test file left from an earlier run, not even a heat.
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("left over");
  }
  // The crop of the station settings gives the heat its picture size.
  kv::Station_Settings settings;
  settings.Choose_Crop(0);
  EXPECT_TRUE(kv::Header_Round_Trip(path, settings));
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();

  cls_VideoFile_handler reader;
  reader.File_name(path);
  reader.Open_RGB_File();
  ASSERT_TRUE(reader.File_open());
  EXPECT_TRUE(reader.Has_XML_header());
  EXPECT_EQ(reader.Event_name(), QStringLiteral("test_event"));
  EXPECT_EQ(reader.Width(), 332);
  EXPECT_EQ(reader.Height(), 756);
  reader.Close_File();
}

TEST(HeaderRoundTrip, AFolderThatCannotHoldTheFileFailsWithTheFilesMessage) {
  kvtest::FakeDialogs dialogs;
  EXPECT_FALSE(
      kv::Header_Round_Trip(QStringLiteral("/nonexistent-folder/testfile.qd3"), kv::Station()));
  EXPECT_FALSE(dialogs.messages.empty());
}

}  // namespace
