#pragma once
// The replay window for one test: a fresh data folder, scripted dialogs, a
// lock name of its own (so tests never see each other as a running copy),
// a recorded ending, and heat files written by the capture road.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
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
#include "support/recording_ending.h"
#include "support/temp_data_folder.h"
#include "videofile/video_file_handler.h"

namespace kvtest {

// What a test heat holds besides its frames.
struct Heat_Spec {
  int32_t width = 440;  // stored frame size
  int32_t height = 1080;
  bool rotated = false;
  int frames = 3;
  int16_t fps = 25;
  QColor colour = QColor(0, 90, 0);  // every frame is this flat colour
  Goal_Line_Coords goal{200, 60, 200, 1000};
  std::vector<std::pair<int32_t, int32_t>> lanes{{120, 300}, {120, 500}, {120, 700}};
  bool marathon = false;
  bool show_goal_line = true;
  bool lanes_visible = true;
};

// Writes a heat the way the capture station does: new file, header, one
// segment of frames, close (which brings the counters up to date).
inline bool Write_Heat(const QString& path, const Heat_Spec& s) {
  cls_VideoFile_handler v;
  v.File_name(path);
  if (!v.Create_File()) return false;
  v.Cropped_X(s.width);
  v.Cropped_Y(s.height);
  v.Initial_Quality(80);
  v.RGB_Rotated(Truth(s.rotated));
  v.Create_QD3_header();
  v.Set_Goal_Line(s.goal.x1, s.goal.y1, s.goal.x2, s.goal.y2);
  v.Lane_count(int16_t(s.lanes.size()));
  for (size_t i = 0; i < s.lanes.size(); ++i)
    v.File_Lane_Pos(int16_t(i + 1), s.lanes[i].first, s.lanes[i].second);
  v.Running_Fps(s.fps);
  v.Show_goalline(Truth(s.show_goal_line));
  v.Lanes_Visible(Truth(s.lanes_visible));
  v.Heat_ID(1, QStringLiteral("H12"));
  if (s.marathon) {
    QString xml = v.XML_Header().XML_string();
    xml.replace(QStringLiteral("<marathon_mode>n</marathon_mode>"),
                QStringLiteral("<marathon_mode>y</marathon_mode>"));
    v.XML_Header().XML_string(xml);
  }
  v.Write_XML_Header();
  if (s.frames > 0) {
    cDIBSection picture;
    picture.Create(s.width, s.height);
    picture.Fill_with_RGB(s.colour.red() + 256 * s.colour.green() + 65536 * s.colour.blue());
    mIntelJPEGLibrary jpeg;
    std::vector<uint8_t> buffer(2000000);
    int32_t size = int32_t(buffer.size());
    jpeg.Save_JPG_To_Memory(picture, buffer.data(), size, 90);
    v.Set_JPG_Maxsize(size + 1000);
    v.Position_at_End();
    for (int f = 1; f <= s.frames; ++f)
      if (!v.Append_Compressed_RGB_Frame(36000000 + 40 * f, 1000 + 40 * f, 40, 90, size,
                                         buffer.data(), 100 + f))
        return false;
  }
  v.Close_File();
  return true;
}

class ReplayWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Overlay_Globals();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Replay_Instance::Set_Lock_Name(QStringLiteral("kv_replay_") +
                                   QString::number(QCoreApplication::applicationPid()) + u'_' +
                                   QString::fromLatin1(info->name()));
    // The start-up window has run the initialisation already.
    g_Program.Product_Name = kProductName;
    g_Program.Version = kVersion;
  }
  void TearDown() override {
    if (Frm_kanot_2* w = Frm_kanot_2::Existing()) w->hide();
    Frm_kanot_2::Destroy();
    station.File().Close_File();
    Replay_Instance::Release();
    Reset_Overlay_Globals();
  }

  QString Heat(const QString& name, const Heat_Spec& spec = {}) {
    const QString path = dir.path() + u'/' + name;
    EXPECT_TRUE(Write_Heat(path, spec));
    return path;
  }

  // Installed, loaded and shown, as "View recordings" leaves it.
  Frm_kanot_2& Shown_Window(const QString& command_line = {}) {
    g_Program.Command_Line = command_line;
    EXPECT_TRUE(Frm_kanot_2::Install(station));
    Frm_kanot_2::Load();
    Frm_kanot_2& w = Frm_kanot_2::Instance();
    w.Show_Window();
    QCoreApplication::processEvents();
    return w;
  }

  TempDataFolder data;
  FakeDialogs dialogs;
  QTemporaryDir dir;
  RecordingEnding ending;
  std::vector<int>& ended = ending.ended;
  // The station the window shows, with the station settings of the run.
  Replay_Station station{kv::Station()};
};

}  // namespace kvtest
