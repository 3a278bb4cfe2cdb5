#pragma once
// The main of a benchmark that runs station code: the offscreen platform,
// a data folder of its own (the stations read and write their settings)
// and the settings file in it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/globals.h"
#include "core/settings_store.h"

namespace bench {

inline int Run_In_Data_Folder(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kavelund"));
  g_Program.AppData_Folder = Module_AppUserData::Get_Local_AppData_Folder();
  g_Program.Ini_File_Path = g_Program.AppData_Folder + u'/' + QString::fromLatin1(kv::kIniFileName);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
