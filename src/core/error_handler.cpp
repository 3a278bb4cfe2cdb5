/*
 * Keeps the latest error report in a 21-slot line array and decides whether a new error replaces
 * it or is only logged behind it. QDX_Error_Handler builds the report lines, logs one line through
 * the event log, stores the lines from slot 1 and asks the installed presenter to show them.
 * Report_Behind compares the log line number recorded for the shown report with the caller's
 * first_line to choose between those two paths.
 */
#include "core/error_handler.h"

#include "core/error_report.h"
#include "core/event_log.h"
#include "core/text_utils.h"
#include "core/trace.h"
#include "core/vb.h"
#include "platform/dialog_provider.h"

namespace QDX_error_form {
namespace {

// Index 0 stays unused, and slots 1..20 hold the lines.
QStringList m_Report_Lines(21);
Report_Presenter* g_presenter = nullptr;
// A value of 0 means no report is held, and Report_Behind then reports the new failure afresh.
uint64_t g_report_log_line = 0;  // the event-log line of the latest report

QString Log_Text(const QString& description, int16_t number, int32_t line, const QString& location,
                 const QString& extra) {
  return QStringLiteral(" Error ") + QString::number(number) + u' ' + description +
         QStringLiteral(" in ") + location + QStringLiteral(" line ") + QString::number(line) +
         u' ' + extra;
}

}  // namespace

const QStringList& Report_Lines() {
  return m_Report_Lines;
}

void Clear_Text_Array() {
  m_Report_Lines = QStringList(21);
  g_report_log_line = 0;
}

void Store_Report(const QStringList& lines) {
  Clear_Text_Array();
  // At most 20 lines are kept, with lines[0] going to slot 1, so a longer report is cut off.
  for (int i = 0; i < lines.size() && i < 20; ++i) m_Report_Lines[i + 1] = lines[i];
}

void Set_Report_Presenter(Report_Presenter* presenter) {
  g_presenter = presenter;
}

void QDX_Error_Handler(const QString& description, int16_t number, int32_t line,
                       const QString& location, const QString& extra) {
  // A vb::Error or std::exception raised while reporting ends in a plain message box instead of
  // going back to the caller.
  try {
    mTrace::Trace_Items({QStringLiteral("*QDX_error_handler1, ") + QString::number(number) + u',' +
                         QString::number(line) + u',' + location});
    // Built before anything can let events run, so no other error can mix in.
    const QStringList lines = Build_Report_Lines(description, number, line, location, extra);
    const uint64_t log_line =
        Module_eventlog::Log_Line(Log_Text(description, number, line, location, extra));
    Store_Report(lines);
    // This is set after Store_Report, because Store_Report calls Clear_Text_Array, which resets it
    // to 0.
    g_report_log_line = log_line;
    // Without a presenter, the report is only logged and stored.
    if (g_presenter) g_presenter->Present();
  } catch (const vb::Error& e) {
    kv::MsgBox(QStringLiteral("*Error in Error_form ") + e.description +
               QStringLiteral(" err nbr = ") + QString::number(e.number) +
               QStringLiteral(" erl =") + QString::number(e.line));
  } catch (const std::exception& e) {
    kv::MsgBox(QStringLiteral("*Error in Error_form ") + QString::fromLocal8Bit(e.what()) +
               QStringLiteral(" err nbr = 5 erl =0"));
  }
}

void Report_Behind(uint64_t first_line, const QString& description, int16_t number, int32_t line,
                   const QString& location, const QString& extra) {
  if (g_report_log_line == 0 || g_report_log_line < first_line) {
    QDX_Error_Handler(description, number, line, location, extra);
    return;
  }
  // The report in front of the operator stays: its line waits for the log
  // with this one.
  mTrace::Trace_Items({QStringLiteral("*QDX_error_handler1, ") + QString::number(number) + u',' +
                       QString::number(line) + u',' + location});
  // The result of Log_Event is not kept, so g_report_log_line still names the report being shown.
  Module_eventlog::Log_Event(Log_Text(description, number, line, location, extra));
}

}  // namespace QDX_error_form
