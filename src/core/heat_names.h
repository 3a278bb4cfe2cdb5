#pragma once
// The names of the files made from a heat ID beside its heat file: the
// result exports and the exported frames. They are made here, so that the
// length limit of a heat ID covers every one of them.
#include <QString>
#include <cstdint>

namespace kv {

// "KV_Result_Heat" and the heat ID (trimmed), then the suffix, with ":",
// "-", "," and every character a file name on a Windows share cannot hold
// made "_" (Non_dependant::File_Name_Part).
QString Result_Export_Name(const QString& heat_id, const QString& suffix);

// "Heat<id>_<position, at least four digits>.jpg", made one file name the
// same way.
QString Frame_Export_Name(const QString& heat_id, int32_t position);

// The most bytes of UTF-8 a heat ID may take so that each name above, and
// each file a save of it writes beside it (the XML export keeps a backup),
// takes at most `name_limit` bytes.
qsizetype Heat_Id_Bytes_Max(qsizetype name_limit);

}  // namespace kv
