#pragma once
// Names of what a RIFF AVI file declares: video codec codes, WAVE audio
// format tags and the ids of the INFO list.
#include <QString>
#include <cstdint>
#include <span>

namespace kv::avi {

// One row of the codec list: a four-character code and its name. A row
// without a name (nullptr) shares the name of the row before it.
struct CodecRow {
  const char* code;  // 4 characters; may hold zero bytes
  const char* name;
};

// The codec list rows in lookup order (earlier rows win).
std::span<const CodecRow> Codec_Rows();

// Name of a WAVE format tag; "Unknown audio format" for an unregistered one.
QString Wave_Format_Name(uint16_t tag);
// How many tags have a name of their own.
int32_t Wave_Format_Count();

// Name of an INFO list id (case-sensitive); an unknown id gives its 32-bit
// value as decimal digits.
QString Info_Id_Name(int32_t id);

}  // namespace kv::avi
