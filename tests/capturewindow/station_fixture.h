#pragma once
// A capture station on the stepped synthetic camera (1280 x 720 at 50 frames
// a second, a small crop), a settable clock, scripted dialogs and sounds, a
// data folder and a capture folder of the test's own.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "capture/cls_capture_hdmi.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/station_neighbours.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/settings_writer.h"
#include "core/station_settings.h"
#include "imaging/lane_settings.h"
#include "support/capture_fakes.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"

namespace kvtest {

// The windows beside the station as a test sets them.
struct FakeNeighbours final : kv::Capture_Neighbours {
  bool cancelled = false;
  bool limit_25_fps = false;
  bool replay_visible = false;
  bool selection_shown = false;
  bool Source_Selection_Cancelled() override { return cancelled; }
  bool Source_Selection_Shown() override { return selection_shown; }
  bool Limit_25_Fps() override { return limit_25_fps; }
  bool Replay_Visible() override { return replay_visible; }
};

class StationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.now = QDateTime(QDate(2024, 5, 1), QTime(13, 26, 15));
    kv::Station().Crop_X = 120;
    kv::Station().Crop_Y = 200;
    kv::Station().Rotated_Camera = false;
    kv::Station().JPEG_Quality = 80;
    g_Capture.Direct_Write = true;
    kv::Station().Marathon_Mode = false;
    g_Program.Program_Ending = false;
    g_Capture.Capturing = false;
    g_Capture.Init_Files_Count = 0;
    g_Capture.Started_Heats_Count = 0;
    g_Capture.Last_Captured_File = QStringLiteral("N/A");
    Module_Kavelund::Load_Lanes(heat_view);
    Ini(QStringLiteral("capturesettings"), QStringLiteral("friendlyname"),
        QStringLiteral("Kavelund synthetic camera"));
    Ini(QStringLiteral("capturesettings"), QStringLiteral("videoproperty"), QStringLiteral("2"));
    Ini(QStringLiteral("Canoe"), QStringLiteral("save_folder1"), capture_dir.path());
    Ini(QStringLiteral("Canoe"), QStringLiteral("event_name"), QStringLiteral("Regatta"));
    station = std::make_unique<Capture_Station>(heat_view);
    station->Set_Neighbours(&neighbours);
    station->Load_capture_folder();
    station->Load_Event_name();
  }
  void TearDown() override {
    station.reset();
    g_Capture.Capturing = false;
    g_Capture.Direct_Write = false;
  }

  static void Ini(const QString& section, const QString& key, const QString& value) {
    Non_dependant::Write_Ini_String(section, key, value, g_Program.Ini_File_Path);
  }
  static QString Read_Ini(const QString& section, const QString& key) {
    QString ini = g_Program.Ini_File_Path;
    return Non_dependant::Read_Ini_String(section, key, ini, QString());
  }

  // The camera found and running, as the window's activation leaves it.
  void Start_Camera() {
    station->Set_OBJ_Capture_Crop();
    ASSERT_TRUE(station->Set_Source_and_Property()) << dialogs.Last().toStdString();
    ASSERT_TRUE(station->Start_Camera());
  }
  // Lets n frames arrive and waits until the capture object has them all.
  void Frames(int n) {
    cls_Capture_HDMI& c = *station->Capture();
    const int32_t target = c.HDMI_events() + n;
    camera->Step(n);
    ASSERT_TRUE(WaitUntil([&] { return c.HDMI_events() >= target; }, 60000));
  }
  // Running and measured rates are known after 131 frames.
  void Measured_Camera() {
    Start_Camera();
    Frames(131);
  }
  // Until the writers have reported every start, abort and finish handed
  // to them: a start is then shown (or refused), an abort told, a finished
  // heat recorded.
  void Writer_Reported() {
    const auto pending = [&] {
      for (int i = 0; i < Capture_Station::kPanels; ++i)
        if (station->Start_Pending(i) || station->Finish_Pending(i) || station->Create_Pending(i))
          return true;
      return false;
    };
    // What one settles may hand more to the other.
    do {
      ASSERT_TRUE(WaitUntil([&] { return !pending(); }, 60000));
      Non_dependant::Wait_Settings_Written();
    } while (pending() || !kv::Settings_Writer::Instance().Idle());
  }
  // Finish with Alt: the panel free for a new file once the heat finished
  // is on the disk.
  void Free_Panel(int panel) {
    station->Finish_Heat(panel, false, true);
    Writer_Reported();
  }
  // The panel's Start button, once the writer has the start on the disk.
  void Start_Kept(int panel) {
    station->Start_Heat(panel);
    Writer_Reported();
  }
  // New file on the panel with this heat ID, past the debounce of any earlier one.
  void New_File(int panel, const QString& id) {
    clock.Advance(2500);
    station->Set_Heat_ID(panel, id);
    station->New_File(panel);
    // The file is made on the writer's thread.
    ASSERT_TRUE(WaitUntil([&] { return !station->Create_Pending(panel); }, 60000));
  }

  TempDataFolder data;
  QTemporaryDir capture_dir;
  FakeClock clock;
  FakeDialogs dialogs;
  FakeSounds sounds;
  SteppedCameraFactory cameras;
  kv::SyntheticCamera*& camera = cameras.camera;
  // The live preview's view, which new heats take.
  View_State heat_view;
  FakeNeighbours neighbours;
  std::unique_ptr<Capture_Station> station;
};

}  // namespace kvtest
