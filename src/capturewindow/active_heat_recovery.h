#pragma once
// Heats left started by a run that ended abnormally. Each heat start records
// itself under [active_heats] "Heat<panel>" as
//   path,started,<local start ms>,<heat ID>,<JPEG record size>
// and Finish replaces the value. At the capture window's first activation the
// started records are offered back to the operator: OK reloads them into
// their panels, Cancel forgets all three records.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace kv {

inline constexpr int kHeatPanels = 3;
inline constexpr char kActiveHeatsSection[] = "active_heats";

// What a panel takes back from its record.
struct Recovered_Heat {
  int panel = 0;
  QString path;                // Label_filename, shown red
  int32_t start_local_ms = 0;  // m_Start_Local_Mill; the start label shows it
  QString heat_id;             // Text_Heat_ID
  int32_t record_size = 0;     // JPEG record size of this heat's own file
};

// The question asked when started heats are recorded.
QString Recovery_Question();

// One record read back; nullopt when it is not a started heat. A started
// record that cannot be read sets *problem. A heat ID or a path holding ","
// is read back whole: the fields are taken from both ends.
std::optional<Recovered_Heat> Parse_Active_Heat(int panel, const QString& value, QString* problem);

// The started heats recorded for the panels, lowest panel first. A record
// that cannot be read is skipped with an event-log line; the others count.
std::vector<Recovered_Heat> Started_Heats();

// True when at least one panel's record is a started heat.
bool Check_for_Active_Heats();

// Removes the [active_heats] keys of all panels, finished ones included.
void Delete_Heat_ini_entries();

// The activation step: when heats are recorded as started, asks the
// question; OK returns them for the panels to reload (the records stay
// "started" until each heat is finished), Cancel deletes the records.
std::vector<Recovered_Heat> Offer_Active_Heats();

}  // namespace kv
