#pragma once
// Start-up state kept by the program-wide initialisation and the settings
// window, beside the shared globals of core/globals.h.
#include <QString>
#include <cstdint>

#include "core/globals.h"

// Compatibility-layer text of the program file, less its first two characters.
inline QString g_AppCompatFlags;
inline QString g_System_Directory;
// The program's title as print jobs list it, kept before anything changes it.
inline QString g_App_Title;

// Marathon files live in the data folder.
inline QString g_Marathon_Folder;
inline QString g_Marathon_Results_CSV_Path;
inline QString g_Marathon_XML_Path;
inline QString g_Marathon_Results_XML_Path;

// [Settings] timingcorrection, in milliseconds.
inline int32_t g_Timing_Correction = 0;

// The picture as shown and stored (the crop turned back for a turned camera).
inline int32_t g_Video_Width = 440;
inline int32_t g_Video_Height = 1080;
