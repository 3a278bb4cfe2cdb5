#pragma once
// Paths, files, texts, fixed-width byte fields, small number helpers, the
// colour conversion of the finish detection and sounds held in memory.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>

struct HslColor {
  int32_t hue = 0;         // 0..360 (0 and 360 both red)
  int32_t saturation = 0;  // 0..100
  int32_t lightness = 0;   // 0..100: the largest channel
};

namespace Non_dependant {

// `part` 16 gives the folder with its trailing separator (without it when
// no_slash), 0 the file name, any other value the path. Splits at the last
// "/" or "\".
QString ParsePath(const QString& path, int16_t part, bool no_slash = false);
// The text after the last "." of the file name; empty when it has none.
QString File_Suffix(const QString& path);
// compare: 0 exact, 1 without regard to case. Positions from 1; 0 when none.
int32_t InStrRev_Text(const QString& text, const QString& sought, int32_t last, int32_t compare);
int32_t Last_InStr_From(int32_t first, const QString& text, const QString& sought, int32_t compare);
QString File_Safe_Text(QString& text);
// The text as one file name, also on a Windows share: ":", "-", ",", folder
// separators, "*?\"<>|" and control characters become "_".
QString File_Name_Part(const QString& text);
QString Winsock_State_Text(int16_t state);

int64_t File_Size(const QString& path);  // raises 53 for a missing file
QString FileDate();
QString Get_System_Directory();
QString Get_Computer_Name();
inline bool In_IDE() {
  return false;
}

// Byte fields: text as Windows-1252 bytes padded with zeros; a longer text is
// cut to the field.
void String_To_Byte_Array(const QString& text, std::span<uint8_t> field);
QString Byte_Array_To_String(std::span<const uint8_t> field);
// First index (in the array's own numbering, lowest index `lo`, tried from 1)
// where the bytes equal the text; 0 when none.
int32_t Find_Byte_Array(std::span<const uint8_t> array, int32_t lo, const QString& text);
QString Long_To_Text4(int32_t value);
QString FourCC_Text(int32_t code);

int32_t Min_Of(int32_t a, int32_t b);
int32_t Max_Of(double a, double b);
bool Is_Odd(int32_t value);
int32_t Field_Number(int32_t value);
int32_t Half_Up(int32_t value);
int32_t Round_To_Step(int32_t value, int16_t step);  // raises 11 for step 0
int16_t Random_Int(int16_t n);
int16_t Random_Between(int16_t low, int16_t high);
// Rounded half to even to `decimals` places, without trailing zeros, in the
// user's decimal sign and without grouping ("25", "1.5").
QString Decimal_Text(double value, int decimals);

HslColor& RGB_To_HSL(HslColor& out, int32_t colour);

// Plays a WAV image; wait: until it has ended.
void PlaySOUND(const QByteArray& wav, bool wait);

}  // namespace Non_dependant

namespace Module_dependant {
bool FileExists(const QString& path);
bool FolderExists(const QString& path);
void Kill_File(const QString& path);
void Check_Frame_Header(const void* buffer);
}  // namespace Module_dependant
