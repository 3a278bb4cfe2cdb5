#pragma once
// The replay window's file tools without the window: the newest heats of a
// folder, a heat renamed within its own folder, and the settings file set
// aside. Nothing here asks the operator; the window asks and passes the
// answers on.
#include <QString>
#include <QStringList>
#include <optional>

namespace Replay_File_Tools {

// Files of more than this many bytes hold pictures; a heat file made but
// never recorded into is smaller.
inline constexpr qint64 kRecordedHeatBytes = 1048576;

// The file names of the folder's heats (".qd3" and ".qd2", any case, of more
// than kRecordedHeatBytes), newest first, at most `count`. None for a
// missing folder, "N/A" or the empty text.
QStringList Newest_Heats(const QString& folder, int count);

// What an answer to "New filename?" leads to for the heat at `current`.
struct Rename_Plan {
  QString target;   // the heat's new path; empty: nothing is to happen
  QString refusal;  // why not, for the operator; empty unless refused
};
// The answer names a file in the heat's own folder: a bare name or a path
// into that folder; without a suffix it gets ".qd3". Cancel, a blank answer
// and the heat's own name change nothing; another folder, a name that is
// not one file name and a file that exists already are refused.
Rename_Plan Plan_Rename(const QString& current, const std::optional<QString>& answer);

// Moves the file to `to`, never over an existing file. Empty when done,
// else why not (the file then stays where it was).
QString Move_Without_Replacing(const QString& from, const QString& to);

// The settings file set aside: the same path with "ini" in its suffix made
// "inx" (only the suffix changes). Empty when the suffix holds no "ini".
QString Set_Aside_Path(const QString& settings_path);

}  // namespace Replay_File_Tools
