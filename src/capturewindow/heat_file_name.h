#pragma once
// The name of a new heat file, and the check that a heat ID or event name
// can stand inside a file name.
#include <QString>

namespace kv {

// "<folder>/<event>Heat<id> <now>.qd3" where every ":", "-", "," and every
// character a file name cannot hold (Non_dependant::File_Name_Part) of the
// file name (never of the folder) becomes "_". `now` is "yyyy-mm-dd hh:nn:ss".
QString Heat_File_Name(const QString& folder, const QString& event, const QString& heat_id,
                       const QString& now);

// Empty when the text may stand in a file name; else why not. A separator
// or ".." would put the heat file into another folder.
QString Unsafe_Name_Part(const QString& text);

}  // namespace kv
