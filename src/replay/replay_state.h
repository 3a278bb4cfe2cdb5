#pragma once
// The replay file object the replay window shows.
#include <QString>
#include <cstdint>

class cls_VideoFile_handler;

// The one replay file object; made on first use and kept for the whole run.
inline cls_VideoFile_handler* g_Replay_File = nullptr;
cls_VideoFile_handler& Replay_File();
