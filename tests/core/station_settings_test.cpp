// The station settings on their own, with no window: loading the saved
// choices, and changes that are refused before anything moves.
#include "core/station_settings.h"

#include <gtest/gtest.h>

#include "core/event_log.h"
#include "core/settings_store.h"
#include "core/vb.h"
#include "support/fakes.h"
#include "support/fresh_globals.h"
#include "support/temp_data_folder.h"

namespace {

// Resets the core globals before and after each test and counts each Crop_Changed signal the
// settings emit. The receiver is the connection's context, so the counter's connection ends with
// it.
class StationSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::Reset_Core_Globals();
    QObject::connect(&settings, &kv::Station_Settings::Crop_Changed, &receiver,
                     [this] { ++crops_announced; });
  }
  void TearDown() override { kvtest::Reset_Core_Globals(); }

  // Writes a value straight to the settings file before the code under test reads it.
  void Preset(const char* section, const char* key, const char* value) {
    Non_dependant::Write_Ini_String(QString::fromLatin1(section), QString::fromLatin1(key),
                                    QString::fromLatin1(value), g_Program.Ini_File_Path);
  }
  // Gives "N/A" for a key that was never written.
  QString Stored(const char* section, const char* key) {
    return Non_dependant::Read_Ini_String(QString::fromLatin1(section), QString::fromLatin1(key),
                                          g_Program.Ini_File_Path, QStringLiteral("N/A"));
  }

  kvtest::TempDataFolder data;
  kvtest::FakeDialogs dialogs;
  kv::Station_Settings settings;
  QObject receiver;
  int crops_announced = 0;
};

// Index 7 with customcrop "600*1200" gives Crop_X 1200 and Crop_Y 600 with a rotated camera, a
// 600×1200 video and one crop announcement. "FrameTimestamp" is not the exact text for time
// stamps, so timing falls back to frame count and "framecount" is written back.
TEST_F(StationSettings, SavedChoicesLoadIntoTheSettings) {
  Preset("settings", "customcrop", "600*1200");
  Preset("settings", "cropsizeindex", "7");
  Preset("settings", "operatingmode", "Marathon");
  Preset("settings", "videodelay", "40");
  Preset("settings", "initial_q", "90");
  Preset("Settings", "timing", "FrameTimestamp");
  Preset("Canoe", "event_name", "Regatta");
  settings.Load();
  settings.Load_JPEG_Quality();
  settings.Load_Timing();
  settings.Load_Event_Name();
  EXPECT_EQ(settings.Crop_Index, 7);
  EXPECT_EQ(settings.Crop_X, 1200);
  EXPECT_EQ(settings.Crop_Y, 600);
  EXPECT_TRUE(settings.Rotated_Camera);
  EXPECT_EQ(g_Current_File.Video_Width, 600);
  EXPECT_EQ(g_Current_File.Video_Height, 1200);
  EXPECT_EQ(crops_announced, 1);
  EXPECT_TRUE(settings.Marathon_Mode);
  EXPECT_EQ(settings.Video_Delay, "40");
  EXPECT_EQ(settings.JPEG_Quality, 90);
  // Only the exact text selects the time stamps; the choice is written back.
  EXPECT_EQ(settings.Timing, kv::Timing_Method::Framecount);
  EXPECT_EQ(Stored("Settings", "timing"), "framecount");
  EXPECT_EQ(settings.Event_Name, "Regatta");
  EXPECT_EQ(settings.Saved_Settings_Text(),
            "Cropping: 600*1200 (Needs rotated camera!)\r\nOperating mode = Marathon\r\n");
}

// After choosing crop 3 (Crop_X 1400), index 8 and -1 raise a subscript error. Index 7 with the
// custom text "12*abc" raises a type mismatch. After each refusal, the index, the width, the
// stored index and the announcement count stay as they were.
TEST_F(StationSettings, RefusedChangesLeaveEverythingAsItWas) {
  settings.Choose_Crop(3);
  ASSERT_EQ(crops_announced, 1);
  settings.Custom_Crop = QStringLiteral("12*abc");
  struct Case {
    int index;
    int error;
  } cases[] = {{8, vb::kSubscript}, {-1, vb::kSubscript}, {7, vb::kTypeMismatch}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    try {
      settings.Choose_Crop(c.index);
      ADD_FAILURE() << "no error";
    } catch (const vb::Error& e) {
      EXPECT_EQ(e.number, c.error);
    }
    EXPECT_EQ(settings.Crop_Index, 3);
    EXPECT_EQ(settings.Crop_X, 1400);
    EXPECT_EQ(Stored("settings", "cropsizeindex"), "3");
    EXPECT_EQ(crops_announced, 1);
  }
  QString why;
  // "2000*1000" is refused, the reason names 1920*1080, and nothing is stored.
  EXPECT_FALSE(settings.Set_Custom_Crop(QStringLiteral("2000*1000"), &why));
  EXPECT_TRUE(why.contains("1920*1080"));
  EXPECT_EQ(Stored("settings", "customcrop"), "N/A");

  EXPECT_TRUE(settings.Set_Video_Delay(QStringLiteral("350")));
  // "35O" ends in the letter O, so it is refused and the earlier 350 stays in memory and in the
  // file.
  EXPECT_FALSE(settings.Set_Video_Delay(QStringLiteral("35O")));
  EXPECT_EQ(settings.Video_Delay, "350");
  EXPECT_EQ(Stored("settings", "videodelay"), "350");
}

// A fractional answer is cut toward zero: "150.5" gives 150 and "-40.5" gives -40. Text, trailing
// units, an empty answer and anything outside -32768..32767 are refused and keep the last length.
// The length is stored under "setting", never "settings".
TEST_F(StationSettings, LaneLineLengthTakesA16BitNumberIntoItsOwnSection) {
  const struct {
    const char* answer;
    bool taken;
    int16_t length;
  } cases[] = {{"150", true, 150},   {"150.5", true, 150},   {"-40.5", true, -40},
               {"abc", false, -40},  {"40000", false, -40},  {"-32769", false, -40},
               {"12 m", false, -40}, {"32767", true, 32767}, {"", false, 32767}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(settings.Set_Lane_Line_Length(QString::fromLatin1(c.answer)), c.taken);
    EXPECT_EQ(settings.Lane_Line_Length, c.length);
    EXPECT_EQ(Stored("setting", "Lanelinelength"), QString::number(c.length));
  }
  EXPECT_EQ(Stored("settings", "Lanelinelength"), "N/A");
}

// A delay that would overflow the race time it is taken off is refused
// where it is typed and replaced (and logged) where the file holds it.
TEST_F(StationSettings, VideoDelayTakesA16BitNumberOfMilliseconds) {
  const struct {
    const char* text;
    bool taken;
  } cases[] = {{"350", true},          {"-40.5", true},  {"32767", true},       {"-32768", true},
               {"32767.5", false},     {"32768", false}, {"2147483648", false}, {"1e10", false},
               {"-4294967296", false}, {"35O", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromLatin1(c.text);
    // Starting each row from 120 lets a refusal be seen to leave 120 untouched.
    ASSERT_TRUE(settings.Set_Video_Delay(QStringLiteral("120")));
    EXPECT_EQ(settings.Set_Video_Delay(text), c.taken);
    EXPECT_EQ(settings.Video_Delay, c.taken ? text : QStringLiteral("120"));
    EXPECT_EQ(Stored("settings", "videodelay"), c.taken ? text : QStringLiteral("120"));

    // Presetting bypasses Set_Video_Delay, so even refused text reaches the file for Load to meet.
    Preset("settings", "videodelay", c.text);
    settings.Load();
    EXPECT_EQ(settings.Video_Delay, c.taken ? text : QStringLiteral("200"));
    EXPECT_EQ(data.Read(kv::kEventLogName).contains("videodelay = \"" + QByteArray(c.text) + '"'),
              !c.taken);
  }
}

}  // namespace
