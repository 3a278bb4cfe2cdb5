#pragma once
#include <QString>

namespace Module_eventlog {
// Appends "<date and time><text>" and CR LF to Kavelund_eventlog.txt in the
// data folder; the file is opened and closed on every call. Lines the log
// cannot take (a full disk, ...) are held in memory and written ahead of the
// next event once it can; the failure is reported once per spell.
// User-interface thread only.
void Log_Event(const QString& text);

// Lines held at most while the log cannot be written; later ones are only
// counted, and the count is logged when the log takes lines again.
inline constexpr int kMaxHeldLines = 1000;
}  // namespace Module_eventlog

namespace kv {
inline constexpr const char* kEventLogName = "Kavelund_eventlog.txt";
}
