#pragma once
// Small procedures several windows share: the heat number in a file name,
// the start sound, the uptime text.
#include <QString>

namespace Module_Kavelund {

// The text between the last "Heat" (or, when there is none, the last "heat")
// of the file name and the next "_"; empty when either is missing. Only the
// file name counts, never the folders above it.
QString Heat_number_from_Filename(const QString& name);
// Plays the built-in sound; wait: return when it has ended.
void PlayPOP(bool wait);
// Time since the initialisation began, as "hh:mm:ss,cc" with a sign column.
QString Get_Program_Uptime();

}  // namespace Module_Kavelund
