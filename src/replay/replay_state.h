#pragma once
// State the replay window shares with the windows around it: the replay file
// object and the globals that describe the file shown and the window's start.
#include <QString>
#include <cstdint>

#include "imaging/lane_settings.h"

class cls_VideoFile_handler;

// The one replay file object; made on first use and kept for the whole run.
inline cls_VideoFile_handler* g_Replay_File = nullptr;
cls_VideoFile_handler& Replay_File();

// The file shown is a marathon file (its header says so).
inline bool g_Marathon_File = false;
// Path of the last finished capture file; "N/A" when none is stored.
inline QString g_Last_Captured_File = QStringLiteral("N/A");
inline bool g_Replay_Activated = false;
// Stored frame size of the file shown (g_Video_Width/Height hold the shown
// size, exchanged for turned files).
inline int16_t g_File_Frame_Width = 0;
inline int16_t g_File_Frame_Height = 0;
// Version with the build date, for print footers.
inline QString g_Version_Text;
// The desktop's sizing-border width in pixels.
inline int16_t g_Sizing_Border_Width = 4;
