#include "core/error_handler.h"

#include "core/event_log.h"
#include "core/trace.h"

namespace QDX_error_form {

// Minimal handler until the report window is in place: the error reaches the
// event log and the trace.
void QDX_Error_Handler(const QString& description, int16_t number, int32_t line,
                       const QString& location, const QString& extra) {
  Module_dependant::Trace_Text(QStringLiteral("*QDX_error_handler1, ") + description);
  Module_eventlog::Log_Event(QStringLiteral(" Error ") + QString::number(number) + u' ' +
                             description + QStringLiteral(" in ") + location +
                             QStringLiteral(" line ") + QString::number(line) + u' ' + extra);
}

}  // namespace QDX_error_form
