#pragma once
#include <QString>
#include <cstdint>
#include <functional>

namespace Module_eventlog {
// Appends "<date and time><text>" and CR LF to Kavelund_eventlog.txt in the
// data folder. The line is dated now and handed to the logs' own thread,
// which writes the lines in the order they were logged; the caller never
// waits for the disk. Lines the log cannot take (a full disk, ...) are held
// in memory and written ahead of the next line once it can; the failure is
// reported once per spell. Safe from any thread once the data folder is set.
void Log_Event(const QString& text);
// The same; returns the line's place in the order lines are logged (0 where
// there is no data folder to log in).
uint64_t Log_Line(const QString& text);

// Lines held at most while the log cannot be written; later ones are only
// counted, and the count is logged when the log takes lines again. A
// frozen disk holds the lines that wait for it to the same bound; the
// newest line past it waits too, in case the log takes lines again.
inline constexpr int kMaxHeldLines = 1000;

// UI thread: until every line and error-log block handed over is on the
// disk, or held where the log cannot take it, and what the logs' thread had
// to tell is told (the program's end, a test that reads the logs).
void Wait_Logs_Written();
}  // namespace Module_eventlog

namespace kv {
inline constexpr const char* kEventLogName = "Kavelund_eventlog.txt";

// Appends `bytes` whole, or not at all, to the file at `path` on the logs'
// thread, after what was logged before. `done` runs on the UI thread once it
// is written (err 0) or failed (the errno and what it means). A missing file
// is not created in a folder that is read-only for everyone (EACCES).
void Append_To_Log(const QString& path, const QByteArray& bytes,
                   std::function<void(int err, const QString& why)> done);
}  // namespace kv
