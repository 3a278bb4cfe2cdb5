#pragma once
// The CSV result export: semicolon-separated lines in Windows-1252 with CR
// LF, a six-field head from the heat file, one line per result row and
// "end". The whole file is built in memory and saved atomically.
#include "results/export_common.h"

namespace kvres {

// Frm_results::Export_CSV_file without the window: writes the rows into
// KV_Result_Heat<heat label>.csv (or the alternative name) in the export
// folder. Sets kv::Station().Event_Name to the file's event name when a file is open.
Export_Outcome Export_CSV_file(const Result_List& list, const Export_Heat_Info& heat,
                               const QString& alternative_name);

}  // namespace kvres
