#pragma once
// The settings file: one profile-format file in the data folder, names
// compared without regard to case, text in Windows-1252. Reads come from
// memory: the values the program changed, else the file as last read (read
// again once it changed). Writes go to the settings file's own thread
// (kv::Settings_Writer), in the order they were made: Set_Ini_String and
// Write_Setting change the value and go on; Write_Ini_String and
// Delete_Ini_Key wait until their change is on the disk or failed.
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
// what it held, and reads give that again. Written_Later: memory keeps it
// (reads give it) and it is written with the next write of the file that
// succeeds (in this run), unless a later value of the key, which is then
// held the same way, or a deletion of the key comes first.
enum class Ini_Unwritten { Dropped, Written_Later };
// The value is changed in memory at once, and written by the settings
// file's own thread; a failure is told (as `told` says) on the UI thread
// when the writer meets it. `done` then runs on the UI thread: true once the
// value is on the disk, false when it could not be written. A save that
// succeeds also writes the values kept before, and the event log names
// each. Returns the change's place in the writer's order.
uint64_t Set_Ini_String(const QString& section, const QString& key, const QString& value,
                        const QString& path, Ini_Failure_Told told = Ini_Failure_Told::Once,
                        Ini_Unwritten unwritten = Ini_Unwritten::Dropped,
                        std::function<void(bool written)> done = {});
// The same, waiting until the value is on the disk: 1 once it is, 0 on
// failure (told before it returns).
int16_t Write_Ini_String(const QString& section, const QString& key, const QString& value,
                         const QString& path, Ini_Failure_Told told = Ini_Failure_Told::Once,
                         Ini_Unwritten unwritten = Ini_Unwritten::Dropped);
// Waits until the key is gone from the file (a value kept for later goes
// with it).
void Delete_Ini_Key(const QString& section, const QString& key, const QString& path);
// The same on the program's own settings file (g_Program.Ini_File_Path);
// Write_Setting changes the value and goes on.
QString Read_Setting(const QString& section, const QString& key, const QString& default_text);
void Write_Setting(const QString& section, const QString& key, const QString& value);
// UI thread: until every change handed to the settings file's writer is on
// the disk or failed, and told (the program's end, a test).
void Wait_Settings_Written();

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
