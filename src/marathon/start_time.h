#pragma once
// The time texts of a marathon heat: a start time as the operator types it
// ("9:5", "09:05:07"), kept as "hh:mm:ss", and the elapsed time of a
// picture against it.
#include <QString>
#include <cstdint>
#include <optional>

namespace kvmar {

// Seconds after midnight of a time of day written as hours and minutes, with
// or without seconds, separated by colons (blanks around it allowed).
// Nothing for any other text: a date, a lone number, letters, hour 24.
std::optional<int32_t> Seconds_Of_Day(const QString& text);

// The start time as it is kept: "hh:mm:ss", or the empty text when the text
// is no time of day ("9:5" gives "09:05:00", "abc" the empty text).
QString Format_Start_Time(const QString& text);

// The elapsed time of a picture taken at `local_ms` (milliseconds since
// midnight) against the start text, as the replay labels write times
// (" 05:03,40", "-00:05,00"). Nothing when the start is no time of day.
std::optional<QString> Elapsed_Text(const QString& start, int32_t local_ms);

}  // namespace kvmar
