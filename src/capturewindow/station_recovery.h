#pragma once
// The capture station's recovery of heats left started by a run that ended
// abnormally: the window's activation asks through the station's two hooks,
// which this fills.
class Capture_Station;

namespace kv {

// check_for_active_heats(false) looks, (true) reloads every started heat into
// its panel; delete_heat_ini_entries forgets the records.
void Connect_Heat_Recovery(Capture_Station& station);

}  // namespace kv
