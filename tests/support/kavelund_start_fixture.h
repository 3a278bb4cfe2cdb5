#pragma once
// A fresh run of the program for one test: empty data folder, scripted
// dialogs, settable clock, recorded sounds, a recorded ending, system facts
// from the fixture tree, and no initialisation yet.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <memory>
#include <vector>

#include "core/diagnostics.h"
#include "core/error_handler.h"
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

// A benchmark that answers at once and says whether it is still alive.
class QuickJpegTimer : public Module_Kavelund::Jpeg_Timer {
 public:
  int16_t Mean_Compression_ms(int32_t w, int32_t h) override {
    return static_cast<int16_t>((w + h) / 100);
  }
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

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
  std::unique_ptr<Module_Kavelund::Jpeg_Timer> Make_Timer() {
    ++benches_made;
    auto timer = std::make_unique<QuickJpegTimer>();
    bench_alive = timer->alive;
    return timer;
  }
  QString Last_Error_Report() const { return QDX_error_form::Report_Lines().join(u'\n'); }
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
  int benches_made = 0;
  std::weak_ptr<int> bench_alive;
};

}  // namespace kvtest
