#pragma once
// The common error handler every handler boundary reports to, and the latest
// report it keeps.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace QDX_error_form {

// Reports one error: description, number, line, location text
// ("<procedure> of Form <name>", "... of Module ...", ...) and extra
// information. The report is logged, kept as the latest, and shown by the
// report presenter without blocking; then the handler returns.
void QDX_Error_Handler(const QString& description, int16_t number, int32_t line,
                       const QString& location, const QString& extra);

// The same for a failure found behind the reports made meanwhile (the event
// log's own, found on its thread). Where the latest report logged its line
// at or after `first_line` (as Module_eventlog::Log_Line numbers them), that
// line waits for the log because of this failure: the report stays the one
// shown, and this failure is logged behind it, as where the failure had been
// found while that report logged its line.
void Report_Behind(uint64_t first_line, const QString& description, int16_t number, int32_t line,
                   const QString& location, const QString& extra);

// Report lines 1..20 (index 0 unused); lines 1..7 hold the latest report.
const QStringList& Report_Lines();
void Clear_Text_Array();
// Puts a report into lines 1..7 (the handler builds it first).
void Store_Report(const QStringList& lines);

// Shows the latest report; the program's error report window does. Without
// one, reports are logged and kept only.
class Report_Presenter {
 public:
  virtual ~Report_Presenter() = default;
  virtual void Present() = 0;
};
// Installs the presenter (not owned); nullptr removes it.
void Set_Report_Presenter(Report_Presenter* presenter);

}  // namespace QDX_error_form
