#pragma once
// The replay window for one test: a fresh data folder, scripted dialogs, a
// lock name of its own (so tests never see each other as a running copy),
// a recorded ending, and heat files written by the capture road.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "core/globals.h"
#include "core/station_settings.h"
#include "coreui/startup_window.h"
#include "coreui/window_utils.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "overlay_scene.h"
#include "replay/frm_kanot_2.h"
#include "replay/replay_station.h"
#include "replay/single_instance.h"
#include "support/fakes.h"
#include "support/heat_builder.h"
#include "support/recording_ending.h"
#include "support/temp_data_folder.h"
#include "videofile/video_file_handler.h"

namespace kvtest {

// A heat of the window tests: 440 x 1080, three frames of one flat colour,
// and a goal line, lanes and display flags in its header.
struct Heat_Plan : kvheat::Heat {
  Heat_Plan() {
    width = 440;
    height = 1080;
    frames = 3;
    initial_quality = 80;
    jpeg_quality = 90;
    distinct = 1;
    first_mill = 1040;
    first_event = 101;
  }
  QColor colour = QColor(0, 90, 0);  // every frame is this flat colour
  Goal_Line_Coords goal{200, 60, 200, 1000};
  std::vector<std::pair<int32_t, int32_t>> lanes{{120, 300}, {120, 500}, {120, 700}};
  bool marathon = false;
  bool show_goal_line = true;
  bool lanes_visible = true;
  // As the capture window makes them: the markers are for judging only.
  bool lanes_locked = true;
  QString heat_id = QStringLiteral("H12");
  int32_t start_local = 0;  // heat 1's start, ms after midnight; 0: none
};

inline bool Write_Heat(const QString& path, const Heat_Plan& s) {
  kvheat::Heat heat = s;
  heat.paint = kvheat::Flat(s.colour.red() + 256 * s.colour.green() + 65536 * s.colour.blue());
  heat.header = [&s](cls_VideoFile_handler& v) {
    v.Set_Goal_Line(s.goal.x1, s.goal.y1, s.goal.x2, s.goal.y2);
    v.Lane_count(int16_t(s.lanes.size()));
    for (size_t i = 0; i < s.lanes.size(); ++i)
      v.File_Lane_Pos(int16_t(i + 1), s.lanes[i].first, s.lanes[i].second);
    v.Show_goalline(Truth(s.show_goal_line));
    v.Lanes_Visible(Truth(s.lanes_visible));
    v.Lanes_locked(Truth(s.lanes_locked));
    v.Heat_ID(1, s.heat_id);
    if (s.start_local) v.Start_local_mill(1, s.start_local);
    if (s.marathon) {
      QString xml = v.XML_Header().XML_string();
      xml.replace(QStringLiteral("<marathon_mode>n</marathon_mode>"),
                  QStringLiteral("<marathon_mode>y</marathon_mode>"));
      v.XML_Header().XML_string(xml);
    }
  };
  return kvheat::Write(path, heat);
}

class ReplayWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Overlay_Globals();
    // The start-up window has run the initialisation already.
    g_Program.Product_Name = kProductName;
    g_Program.Version = kVersion;
  }
  void TearDown() override {
    if (window) window->hide();
    window.reset();
    station.File().Close_File();
    Replay_Instance::Release();
    Reset_Overlay_Globals();
  }

  QString Heat(const QString& name, const Heat_Plan& plan = {}) {
    const QString path = dir.path() + u'/' + name;
    EXPECT_TRUE(Write_Heat(path, plan));
    return path;
  }

  // The window as the composition root makes it (not loaded), once per test.
  Frm_kanot_2& Window() {
    if (!window) window = std::make_unique<Frm_kanot_2>(station);
    return *window;
  }
  // Made, loaded and shown, as "View recordings" leaves it.
  Frm_kanot_2& Shown_Window(const QString& command_line = {}) {
    g_Program.Command_Line = command_line;
    Frm_kanot_2& w = Window();
    if (!w.Loaded()) w.Form_Load();
    w.Show_Window();
    QCoreApplication::processEvents();
    return w;
  }

  // The shown window with this video delay, the heat at `path` opened in it.
  Frm_kanot_2& Window_Showing(const QString& path, const QString& delay) {
    Frm_kanot_2& w = Shown_Window();
    EXPECT_TRUE(kv::Station().Set_Video_Delay(delay));
    w.Handle_Open_File(path);
    EXPECT_TRUE(station.File().File_open());
    return w;
  }

  TempDataFolder data;
  FakeDialogs dialogs;
  QTemporaryDir dir;
  RecordingEnding ending;
  std::vector<int>& ended = ending.ended;
  // The station the window shows, with the station settings of the run.
  Replay_Station station{kv::Station()};
  std::unique_ptr<Frm_kanot_2> window;
};

}  // namespace kvtest
