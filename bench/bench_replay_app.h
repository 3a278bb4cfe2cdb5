#pragma once
// The replay window of a benchmark run: one station and one window for the
// whole run, loaded and shown on the offscreen platform over a temporary
// data folder, with the heat the benchmark writes open in it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "core/globals.h"
#include "core/station_settings.h"
#include "replay/frm_kanot_2.h"
#include "replay/replay_station.h"
#include "replay/single_instance.h"

namespace bench {

inline Replay_Station& Replay() {
  static Replay_Station station(kv::Station());
  return station;
}

inline std::unique_ptr<Frm_kanot_2>& Replay_Window_Held() {
  static std::unique_ptr<Frm_kanot_2> window;
  return window;
}

// The window, made on the first call over the run's own folders;
// `write_heat(folder)` writes the heat into the run's folder and gives its
// path.
template <typename F>
Frm_kanot_2& Replay_Window(F write_heat) {
  static QTemporaryDir dir;
  std::unique_ptr<Frm_kanot_2>& w = Replay_Window_Held();
  if (!w) {
    g_Program.AppData_Folder = dir.path();
    g_Program.Ini_File_Path = dir.path() + QStringLiteral("/Kavelund_HDMI.ini");
    g_Program.Product_Name = kProductName;
    g_Program.Version = kVersion;
    // The one-program locks of the run's own folders: a program running
    // on the user's data folder meets none of them.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    Replay_Instance::Claim();
    w = std::make_unique<Frm_kanot_2>(Replay());
    w->Form_Load();
    w->show();
    QCoreApplication::processEvents();
    w->Handle_Open_File(write_heat(dir.path()));
  }
  return *w;
}

// main() of a benchmark over the replay window: the window goes before the
// application.
inline int Run_With_Replay_Window(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Replay_Window_Held().reset();
  Replay_Instance::Release();
  return 0;
}

}  // namespace bench
