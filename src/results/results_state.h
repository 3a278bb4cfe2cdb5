#pragma once
// The results' program-wide values that other parts (printing, the results
// window, the replay window) read by name.
#include <QString>
#include <cstdint>

// Heat 1's start-time correction in ms as the results know it: loaded from
// the file by every rebuild, changed by the correction panel. Positive means
// the real start was later, so the shown race times become shorter.
inline int32_t g_Heat_Start_Correction = 0;
// The folder the exports write to ([Canoe] export_folder).
inline QString g_Export_Folder;
// Full path of the file the last successful export wrote.
inline QString g_Export_File_Path;

namespace kvres {
inline void Reset_Results_State() {
  g_Heat_Start_Correction = 0;
  g_Export_Folder.clear();
  g_Export_File_Path.clear();
}
}  // namespace kvres
