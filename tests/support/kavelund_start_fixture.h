#pragma once
// A fresh run of the program for one test: empty data folder, scripted
// dialogs, settable clock, recorded sounds, a recorded ending, system facts
// from the fixture tree, and no initialisation yet.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <vector>

#include "core/kavelund_init.h"
#include "core/settings_store.h"
#include "core/system_info.h"
#include "fakes.h"
#include "fresh_globals.h"
#include "platform/capture_component.h"
#include "platform/control_box.h"
#include "recording_ending.h"
#include "temp_data_folder.h"

namespace kvtest {

class KavelundStart : public ::testing::Test {
 protected:
  void SetUp() override {
    Module_Kavelund::Reset_Initialization_For_Tests();
    kv::SetSystemInfoRoot(QStringLiteral(KV_TEST_SOURCE_DIR "/core/fixtures/sysroot"));
    Reset_Core_Globals();
  }
  void TearDown() override {
    kv::SetControlBoxFactory({});
    kv::SetCaptureFactory({});
    kv::SetSystemInfoRoot(QStringLiteral("/"));
    Module_Kavelund::Reset_Initialization_For_Tests();
  }

  // Settings written before the program starts.
  void Preset(const QString& section, const QString& key, const QString& value) {
    Non_dependant::Write_Ini_String(section, key, value, g_Program.Ini_File_Path);
  }
  QString Stored(const QString& section, const QString& key) {
    return Non_dependant::Read_Ini_String(section, key, g_Program.Ini_File_Path,
                                          QStringLiteral("N/A"));
  }
  QStringList Event_Lines() {
    return QString::fromLatin1(data.Read(QStringLiteral("Kavelund_eventlog.txt")))
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }

  TempDataFolder data;
  FakeDialogs dialogs;
  FakeClock clock;
  FakeSounds sounds;
  RecordingEnding ending;
  std::vector<int>& ended = ending.ended;
  std::vector<int>& quits = ending.quits;
};

}  // namespace kvtest
