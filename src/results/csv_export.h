#pragma once
// The CSV result export: semicolon-separated lines in Windows-1252 with CR
// LF, a six-field head from the heat file, one line per result row and
// "end". Every line keeps its field count whatever the names hold, and no
// name reads as a formula in a spreadsheet. The whole file is built in
// memory and saved atomically.
#include "results/export_common.h"

namespace kvres {

inline constexpr QChar kCsvSeparator = u';';

// One field as a spreadsheet reads it back whole: a field holding the
// separator, a quote or a line break is quoted, its quotes doubled.
QString Csv_Field(const QString& text);
// A field of free text (names typed by an operator or read from a file):
// one that a spreadsheet would take for a formula (=, +, -, @, tab or CR
// first) is written with an apostrophe before it, then as Csv_Field.
QString Csv_Text(const QString& text);

// Frm_results::Export_CSV_file without the window: writes the rows into
// KV_Result_Heat<heat label>.csv (or the alternative name) in the export
// folder. Sets kv::Station().Event_Name to the file's event name when a file is open.
Export_Outcome Export_CSV_file(const Result_List& list, const Export_Heat_Info& heat,
                               const QString& alternative_name);

}  // namespace kvres
