#pragma once
// The name of a new heat file, and the checks that a heat ID or event name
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

// Empty when every name made from the heat ID fits the longest file name
// the folder's file system takes (at most 255 bytes of UTF-8, where "é"
// takes two and "€" three): the one Heat_File_Name makes, and the exports'
// and the exported frames' with the names their saves write beside them
// (kv::Heat_Id_Bytes_Max); else the message. It names the text to shorten
// and how many of its characters fit beside the other one.
QString Heat_File_Name_Too_Long(const QString& folder, const QString& event, const QString& heat_id,
                                const QString& now);

}  // namespace kv
