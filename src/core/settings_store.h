#pragma once
// The settings file: one profile-format file in the data folder, read and
// written through on every call (no cache), names compared without regard to
// case, text in Windows-1252.
#include <QString>
#include <cstdint>
#include <functional>

namespace Module_AppUserData {
// The per-user data folder (~/.local/share/Kavelund, honouring XDG_DATA_HOME),
// created when missing; empty when it cannot be found or created.
QString Get_Local_AppData_Folder();
}  // namespace Module_AppUserData

namespace Non_dependant {

// Runs when a read finds the settings path empty (the program-wide
// initialisation installs itself here).
void Set_Initialization_Hook(std::function<void()> hook);

// The value (at most 511 characters); the default when missing or empty, and
// "N/A" when the default is empty too.
QString Read_Ini_String(const QString& section, const QString& key, QString& path,
                        const QString& default_text);
// How a failed write is told. Once: the critical message for the first
// failure of a cause (the file, and why it could not be written); later
// failures of that cause go to the event log only, until a write of the file
// succeeds again. Always: every failure opens the message, for a value the
// operator must not lose unawares.
enum class Ini_Failure_Told { Once, Always };
// What becomes of a value that could not be written. Dropped: the file keeps
// what it held. Written_Later: it is written with the next write of the file
// that succeeds (in this run), unless a later value of the key, which is then
// held the same way, or a deletion of the key comes first.
enum class Ini_Unwritten { Dropped, Written_Later };
// 1 on success, 0 on failure (told as `told` says). A write that succeeds
// also writes the values kept before, and the event log names each.
int16_t Write_Ini_String(const QString& section, const QString& key, const QString& value,
                         const QString& path, Ini_Failure_Told told = Ini_Failure_Told::Once,
                         Ini_Unwritten unwritten = Ini_Unwritten::Dropped);
void Delete_Ini_Key(const QString& section, const QString& key, const QString& path);
// The same on the program's own settings file (g_Program.Ini_File_Path).
QString Read_Setting(const QString& section, const QString& key, const QString& default_text);
int16_t Write_Setting(const QString& section, const QString& key, const QString& value);

QString Bool_To_Text(int16_t value);  // "True" for -1, else "False"
inline QString Bool_To_Text(bool value) {
  return Bool_To_Text(int16_t(value ? -1 : 0));
}
bool Text_To_Bool(const QString& text);         // exactly "True"
int16_t Checked_To_Value(const QString& text);  // 1 for exactly "Checked"
int16_t Bool_To_Check(int16_t value);
inline int16_t Bool_To_Check(bool value) {
  return value ? 1 : 0;
}

}  // namespace Non_dependant

namespace Module_dependant {
// Window positions in twips under [windowpos].
void Store_Form_Pos(const QString& name, int32_t left, int32_t top, int16_t width, int16_t height);
void Get_Form_Pos(const QString& name, int16_t& left, int16_t& top, int16_t& width, int16_t& height,
                  bool keep_off_screen);
}  // namespace Module_dependant

namespace kv {
// The settings file's name inside the data folder.
inline constexpr const char* kIniFileName = "Kavelund_HDMI.ini";
// Screen size in twips, for the off-screen rule (overridable by tests).
void SetScreenTwipsForTests(int width, int height);
}  // namespace kv
