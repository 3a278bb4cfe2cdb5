#pragma once
// The program-wide groups of the core back at their start for one test: the
// run, the capture status, the picture shown and the station settings. The
// data folder and settings path a TempDataFolder chose stay.
#include <QString>

#include "core/globals.h"
#include "core/station_settings.h"

namespace kvtest {

inline void Reset_Core_Globals() {
  const QString folder = g_Program.AppData_Folder;
  const QString ini = g_Program.Ini_File_Path;
  g_Program = {};
  g_Program.AppData_Folder = folder;
  g_Program.Ini_File_Path = ini;
  g_Capture = {};
  g_Current_File = {};
  kv::Station().Reset();
}

}  // namespace kvtest
