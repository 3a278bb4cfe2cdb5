#pragma once
// The results' program-wide values that other parts (printing, the results
// window, the replay window) read by name.
#include <QString>
#include <cstdint>

struct Results_State {
  // Heat 1's start-time correction in ms as the results know it: loaded from
  // the file by every rebuild, changed by the correction panel. Positive
  // means the real start was later, so the shown race times become shorter.
  int32_t Heat_Start_Correction = 0;
  // The folder the exports write to ([Canoe] export_folder).
  QString Export_Folder;
  // Full path of the file the last successful export wrote.
  QString Export_File_Path;
};
inline Results_State g_Results_State;

namespace kvres {
inline void Reset_Results_State() {
  g_Results_State = {};
}
}  // namespace kvres
