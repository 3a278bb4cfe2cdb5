#pragma once
// The replay station for one test, without its window: a fresh data folder,
// scripted dialogs, station settings of its own, a 48 x 64 picture box to
// draw into, and heat files with chosen stamps.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/station_settings.h"
#include "imaging/dib_section.h"
#include "replay/replay_station.h"
#include "support/fakes.h"
#include "support/overlay_scene.h"
#include "support/replay_step_fixture.h"
#include "support/temp_data_folder.h"

namespace kvtest {

class ReplayStationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Overlay_Globals();
    box.Create(48, 64);
  }
  void TearDown() override {
    station.File().Close_File();
    Reset_Overlay_Globals();
  }

  // A new heat file written as the given description says (each call its own file).
  QString Heat(const Step_Heat& plan) {
    const QString path = dir.path() + QStringLiteral("/heat_%1.qd3").arg(++heats);
    EXPECT_TRUE(Write_Step_Heat(path, plan));
    return path;
  }

  TempDataFolder data;
  FakeDialogs dialogs;
  QTemporaryDir dir;
  int heats = 0;
  kv::Station_Settings settings;
  Replay_Station station{settings};
  cDIBSection box;
};

}  // namespace kvtest
