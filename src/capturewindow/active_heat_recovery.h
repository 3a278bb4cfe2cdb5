#pragma once
// Heats left started by a run that ended abnormally, or by "Restart program"
// in this run. Each heat start records itself under [active_heats]
// "Heat<panel>" (format: active_heats_value.h) and Finish replaces the
// value. At the capture window's first activation the started records are
// offered back to the operator: OK reloads them into their panels (the
// records stay "started" until each heat is finished), Cancel forgets all
// three records.
#include <QString>
#include <functional>
#include <vector>

#include "capturewindow/active_heats_value.h"

namespace kv {

inline constexpr int kHeatPanels = 3;
inline constexpr char kActiveHeatsSection[] = "active_heats";

// What a panel takes back from its record: the path (shown red), the local
// start (m_Start_Local_Mill and the start label), the heat ID, and the JPEG
// record size, which goes to this heat's own file.
struct Recovered_Heat {
  int panel = 0;
  Active_Heat_Value value;
};

// The question asked when started heats are recorded. It says whether this
// run's "Restart program" left them (every one was started at the restart,
// Note_Restart) or an earlier run's end did.
QString Recovery_Question();
// "Restart program": the heats started now are the ones it leaves.
void Note_Restart();

// The started heats recorded for the panels, lowest panel first. A record
// that says "started" but cannot be read is skipped with an event-log line;
// the other panels still count.
std::vector<Recovered_Heat> Started_Heats();

// True when at least one panel's record is a started heat.
bool Check_for_Active_Heats();

// The file of the panel's record when it is a heat whose start was taken
// back (the record is the file's path alone); empty for any other record.
// Earlier versions left a finished heat's record so where its path held
// "finished": such a record is never read as an abort.
QString Aborted_Heat(int panel);

// Removes the [active_heats] keys of all panels, finished ones included.
void Delete_Heat_ini_entries();

// Writes the panel's [active_heats] record: a started heat's value
// (Format_Active_Heat), or the file of a heat no longer started. Reads have
// it at once; `done` runs on the UI thread once it is on the disk (true) or
// could not be written (false: told, and the record goes with the next
// settings write that succeeds).
void Write_Active_Heat(int panel, const QString& value,
                       std::function<void(bool written)> done = {});

}  // namespace kv
