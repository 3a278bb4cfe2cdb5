/*
 * Puts the program's settings calls on top of Settings_Writer: reads go through its Value with a
 * default, and writes are handed over to it, with Write_Ini_String and Delete_Ini_Key then waiting
 * on their ticket. It also finds or makes the data folder and converts the boolean and check
 * texts. It stores window positions as "left,top,width,height" under [windowpos], bounding them by
 * the screen size in twips on reading.
 */
#include "core/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include "core/atomic_file.h"
#include "core/globals.h"
#include "core/settings_writer.h"
#include "core/vb.h"
#include "platform/dialog_provider.h"

namespace {

std::function<void()> g_init_hook;
// -1 means no test size was set, so ScreenTwips measures the primary screen.
int g_screen_w_twips = -1, g_screen_h_twips = -1;

}  // namespace

namespace Module_AppUserData {
QString Get_Local_AppData_Folder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) return {};
  QString folder = QDir(base).filePath(QStringLiteral("Kavelund"));
  if (!QFileInfo(folder).isDir()) {
    // Not made inside a folder that is read-only for everyone.
    QString made_in = QFileInfo(folder).absolutePath();
    // Walks up to the nearest ancestor that exists. For example, with both the Kavelund folder and
    // its parent missing, made_in ends two levels up. The isRoot test ends the walk at the root.
    while (!QFileInfo::exists(made_in) && !QDir(made_in).isRoot())
      made_in = QFileInfo(made_in).absolutePath();
    if (kv::IsReadOnlyFile(made_in)) return {};
  }
  if (!QDir().mkpath(folder)) return {};
  return folder;
}
}  // namespace Module_AppUserData

namespace Non_dependant {

void Set_Initialization_Hook(std::function<void()> hook) {
  g_init_hook = std::move(hook);
}

QString Read_Ini_String(const QString& section, const QString& key, QString& path,
                        const QString& default_text) {
  // The hook runs only while the path is still empty, and path is a reference, so a path the hook
  // fills is seen by the check below.
  if (path.isEmpty() && g_init_hook) {
    g_init_hook();  // fills g_Program.Ini_File_Path, which most callers pass here
  }
  if (path.isEmpty()) {
    kv::MsgBox(QStringLiteral("Ini_file_path is empty!"));
    return {};
  }
  const QString value =
      kv::Settings_Writer::Instance().Value(path, section, key).value_or(QString());
  // A missing key and a stored empty value both give the default.
  if (value.isEmpty()) return default_text.isEmpty() ? QStringLiteral("N/A") : default_text;
  return value;
}

uint64_t Set_Ini_String(const QString& section, const QString& key, const QString& value,
                        const QString& path, Ini_Failure_Told told, Ini_Unwritten unwritten,
                        std::function<void(bool written)> done) {
  return kv::Settings_Writer::Instance().Hand_Over(
      {path, section, key, value, false, told, unwritten, std::move(done)});
}

int16_t Write_Ini_String(const QString& section, const QString& key, const QString& value,
                         const QString& path, Ini_Failure_Told told, Ini_Unwritten unwritten) {
  kv::Settings_Writer& writer = kv::Settings_Writer::Instance();
  // The true flag makes the writer record this ticket's outcome, which Wait then reads and
  // removes.
  const uint64_t ticket =
      writer.Hand_Over({path, section, key, value, false, told, unwritten, {}}, true);
  return writer.Wait(ticket) ? 1 : 0;
}

QString Read_Setting(const QString& section, const QString& key, const QString& default_text) {
  return Read_Ini_String(section, key, g_Program.Ini_File_Path, default_text);
}

void Write_Setting(const QString& section, const QString& key, const QString& value) {
  Set_Ini_String(section, key, value, g_Program.Ini_File_Path);
}

void Delete_Ini_Key(const QString& section, const QString& key, const QString& path) {
  kv::Settings_Writer& writer = kv::Settings_Writer::Instance();
  // An erase always uses Once and Dropped, and Tell skips erased changes on failure, so a failed
  // deletion shows no message.
  writer.Wait(writer.Hand_Over(
      {path, section, key, QString(), true, Ini_Failure_Told::Once, Ini_Unwritten::Dropped, {}},
      true));
}

void Wait_Settings_Written() {
  kv::Settings_Writer::Instance().Wait_All();
}

QString Bool_To_Text(int16_t value) {
  // Only -1 counts as true, so 1 gives "False".
  return value == -1 ? QStringLiteral("True") : QStringLiteral("False");
}
bool Text_To_Bool(const QString& text) {
  return text == QLatin1String("True");
}
int16_t Checked_To_Value(const QString& text) {
  return text == QLatin1String("Checked") ? 1 : 0;
}
int16_t Bool_To_Check(int16_t value) {
  return value == -1 ? 1 : 0;
}

}  // namespace Non_dependant

namespace kv {
void SetScreenTwipsForTests(int width, int height) {
  g_screen_w_twips = width;
  g_screen_h_twips = height;
}
}  // namespace kv

namespace {
// Twips are taken as 15 per pixel. The 1920 by 1080 fallback, used without a GUI application or
// primary screen, gives 28800 by 21600.
void ScreenTwips(int* w, int* h) {
  if (g_screen_w_twips >= 0) {
    *w = g_screen_w_twips;
    *h = g_screen_h_twips;
    return;
  }
  *w = 1920 * 15;
  *h = 1080 * 15;
  if (QGuiApplication::instance()) {
    if (auto* s = QGuiApplication::primaryScreen()) {
      *w = s->geometry().width() * 15;
      *h = s->geometry().height() * 15;
    }
  }
}
}  // namespace

namespace Module_dependant {

void Store_Form_Pos(const QString& name, int32_t left, int32_t top, int16_t width, int16_t height) {
  // With one monitor, a window far left of or above the screen is not stored, so the position
  // stored before stays.
  if (left < -150 && g_Program.Monitor_Count == 1) return;
  if (top < -150 && g_Program.Monitor_Count == 1) return;
  Non_dependant::Write_Setting(
      QStringLiteral("windowpos"), name,
      QStringLiteral("%1,%2,%3,%4").arg(left).arg(top).arg(width).arg(height));
}

void Get_Form_Pos(const QString& name, int16_t& left, int16_t& top, int16_t& width, int16_t& height,
                  bool keep_off_screen) {
  // step holds the last stage reached, so the error message names where the conversion failed.
  int step = 1;
  try {
    const QStringList f =
        Non_dependant::Read_Setting(QStringLiteral("windowpos"), name, QStringLiteral("0,0"))
            .split(u',');
    step = 2;
    // Only positive stored values replace the caller's left and top. The default "0,0" leaves both
    // as they were passed in.
    if (vb::CDbl(f.value(0)) > 0) left = vb::CInt(f.value(0));
    step = 3;
    // A text with no comma raises the subscript error, which is reported as step 3.
    if (f.size() < 2) vb::Raise(vb::kSubscript);
    if (vb::CDbl(f.value(1)) > 0) top = vb::CInt(f.value(1));
    step = 4;
    if (f.size() >= 3) width = vb::CInt(f.value(2));
    step = 5;
    if (f.size() >= 4) height = vb::CInt(f.value(3));
    step = 6;
    // A position below -150 is always reset to 0. Unless keep_off_screen is set, one beyond the
    // screen's width or height is reset too.
    if (left < -150) left = 0;
    if (top < -150) top = 0;
    if (!keep_off_screen) {
      int w, h;
      ScreenTwips(&w, &h);
      if (left > w) left = 0;
      if (top > h) top = 0;
    }
  } catch (const vb::Error&) {
    kv::MsgBox(QStringLiteral("Get_Form_Pos error ") + QString::number(step));
  }
}

}  // namespace Module_dependant
