#pragma once
#include <QString>

namespace Module_eventlog {
// Appends "<date and time><text>" and CR LF to Kavelund_eventlog.txt in the
// data folder; the file is opened and closed on every call.
void Log_Event(const QString& text);
}  // namespace Module_eventlog

namespace kv {
inline constexpr const char* kEventLogName = "Kavelund_eventlog.txt";
}
