#pragma once
// What the replay window's settings, diagnostics and test commands compute
// or change, without the window: clock, computer and mode reports, the
// error test, the heat start an older file carries and the removal of a
// heat file.
#include <QString>
#include <cstdint>
#include <optional>

class cls_VideoFile_handler;

namespace Replay_Tools {

// "Display time": the multimedia tick, the uptime tick and the high
// resolution counter (in ten-thousands), CR LF between the five lines.
QString Display_Time_Text();
// "Computer_model": model, operating system and manufacturer.
QString Computer_Model_Text();
// "Display mode": "Mode = Marathon" or "Mode = Sprint".
QString Mode_Text(bool marathon);

// The line of the division the error test reports.
inline constexpr int kMisbehave_Line = 30;
// "Misbehave": 5 / (20 - 20), which raises error 11 at kMisbehave_Line.
int32_t Misbehave();

// "Set Heat start": the heat start the open file carries in the DV data of
// its last frame read; nothing for a file that carries none (a QD3 file).
std::optional<int32_t> Old_Heat_Start(const cls_VideoFile_handler& file);
// Stores a carried start as heat 1's start on the PC clock and rewrites the
// header; false (nothing written) for 0 or when the header did not reach
// the disk (reported by the writer).
bool Set_Heat_Start(cls_VideoFile_handler& file, int32_t start);

// "Delete file": the file goes to the desktop's trash where there is one,
// else it is deleted.
enum class Removed { Trashed, Deleted, Failed };
Removed Remove_Heat_File(const QString& path, QString* why = nullptr);

}  // namespace Replay_Tools
