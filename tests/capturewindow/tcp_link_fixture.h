#pragma once
// The start PC link of a fake station, on a free port and the computer's own
// clock, with panel A's heat "12" ready to start, logging into a data folder
// of the test's own.
#include <gtest/gtest.h>

#include <QString>

#include "capturewindow/tcp_link.h"
#include "core/event_log.h"
#include "core/text_codec.h"
#include "fake_station.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"

namespace kvtest {

class Tcp_Link_Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    station.panels[0] = {QStringLiteral("12"), true, false};
    station.link = &link;
    link.Set_Port(0);
  }
  // Panel A not started, and nothing the station was given kept: a table's
  // next case starts as the first did.
  void Next_Case() {
    station.panels[0].started = false;
    station.stamps.clear();
    station.calls.clear();
  }
  QString Event_Log() const { return kv::FromCp1252(data.Read(kv::kEventLogName)); }

  TempDataFolder data;
  FakeDialogs dialogs;
  FakeSounds sounds;
  FakeStation station;
  kv::Tcp_Link link{station};
};

}  // namespace kvtest
