#include "core/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <mutex>

#include "core/atomic_file.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/text_codec.h"
#include "core/vb.h"
#include "platform/dialog_provider.h"

namespace {

std::function<void()> g_init_hook;
int g_screen_w_twips = -1, g_screen_h_twips = -1;

// The settings file as read: each line keeps its own bytes, line end
// included, so a write changes only the line it must and every other byte
// (code page, line ends, a byte-order mark) stays as it was. The text of
// each line, without its line end, is what names are matched against.
struct IniFile {
  QByteArray bom;
  QList<QByteArray> raw;
  QStringList lines;

  void Insert(qsizetype at, const QString& line) {
    raw.insert(at, kv::ToCp1252(line) + "\r\n");
    lines.insert(at, line);
  }
  // A changed line keeps its own line end.
  void Set(qsizetype at, const QString& line) {
    const QByteArray& old = raw[at];
    const char* eol = old.endsWith("\r\n") ? "\r\n" : old.endsWith('\n') ? "\n" : "";
    raw[at] = kv::ToCp1252(line) + eol;
    lines[at] = line;
  }
  void Remove(qsizetype at) {
    raw.removeAt(at);
    lines.removeAt(at);
  }
};

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The error numbers a failed write reports, as the system's own API numbers
// them.
const QString kPathNotFound = QStringLiteral("3");
const QString kAccessDenied = QStringLiteral("5");
const QString kBadArguments = QStringLiteral("87");

// Reads the file (CR LF or LF lines); a missing file is empty. *readable is
// false when the file is there but cannot be read: a rewrite from such a read
// would lose every other key. An editor's UTF-8 byte-order mark is not part
// of the first line.
IniFile ReadIni(const QString& path, bool* readable = nullptr) {
  IniFile ini;
  QFile f(path);
  if (readable) *readable = true;
  if (!f.open(QIODevice::ReadOnly)) {
    if (readable) *readable = !f.exists();
    return ini;
  }
  QByteArray bytes = f.readAll();
  if (bytes.startsWith(kUtf8Bom)) {
    ini.bom = kUtf8Bom;
    bytes.remove(0, kUtf8Bom.size());
  }
  qsizetype from = 0;
  while (from < bytes.size()) {
    qsizetype to = bytes.indexOf('\n', from);
    to = to < 0 ? bytes.size() : to + 1;
    ini.raw << bytes.mid(from, to - from);
    qsizetype text_end = to;
    if (text_end > from && bytes[text_end - 1] == '\n') --text_end;
    if (text_end > from && bytes[text_end - 1] == '\r') --text_end;
    ini.lines << kv::FromCp1252(bytes.constData() + from, text_end - from);
    from = to;
  }
  return ini;
}

bool IsSection(const QString& line, QString* name) {
  QString t = line.trimmed();
  if (!t.startsWith(u'[')) return false;
  int close = t.indexOf(u']');
  if (close < 0) return false;
  *name = t.mid(1, close - 1).trimmed();
  return true;
}

// Key name of a "key=value" line; empty when the line holds none.
QString KeyOf(const QString& line, QString* value = nullptr) {
  int eq = line.indexOf(u'=');
  if (eq <= 0) return {};
  if (value) *value = line.mid(eq + 1);
  return line.left(eq).trimmed();
}

QString Unquote(QString v) {
  v = v.trimmed();
  if (v.size() >= 2 &&
      ((v.front() == u'"' && v.back() == u'"') || (v.front() == u'\'' && v.back() == u'\'')))
    v = v.mid(1, v.size() - 2);
  return v;
}

bool SameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Finds the key; returns its line index, or -1. *section_end is the index after
// the last line of the matching section (-1 when there is no such section).
int FindKey(const QStringList& lines, const QString& section, const QString& key,
            int* section_end) {
  *section_end = -1;
  bool inside = false;
  int found = -1;
  for (int i = 0; i < lines.size(); ++i) {
    QString name;
    if (IsSection(lines[i], &name)) {
      inside = SameName(name, section);
      if (inside && *section_end < 0) *section_end = i + 1;
      continue;
    }
    if (!inside) continue;
    if (!lines[i].trimmed().isEmpty()) *section_end = i + 1;
    if (found < 0 && SameName(KeyOf(lines[i]), key)) found = i;
  }
  return found;
}

bool SaveIni(const QString& path, const IniFile& ini, QString* error) {
  QByteArray bytes = ini.bom;
  for (qsizetype i = 0; i < ini.raw.size(); ++i) {
    bytes += ini.raw[i];
    // A last line without its line end gets one once a line follows it.
    if (i + 1 < ini.raw.size() && !ini.raw[i].endsWith('\n')) bytes += "\r\n";
  }
  return kv::AtomicWriteFile(path, bytes, error);
}

// The causes of failed writes told since the last write of their file that
// succeeded: path, then the error text.
std::mutex g_told_mutex;
QSet<QString> g_told_failures;

// True the first time a cause fails (and it is noted as told).
bool First_Failure_Of(const QString& cause) {
  std::lock_guard lock(g_told_mutex);
  if (g_told_failures.contains(cause)) return false;
  g_told_failures.insert(cause);
  return true;
}

void Forget_Told_Failures(const QString& path) {
  std::lock_guard lock(g_told_mutex);
  if (g_told_failures.isEmpty()) return;
  const QString prefix = path + u'\n';
  g_told_failures.removeIf([&](const QString& cause) { return cause.startsWith(prefix); });
}

// Values that could not be written and go with the next write of their file
// that succeeds, by path, oldest first.
struct Unwritten {
  QString section, key, value;
  bool Same_Key(const QString& s, const QString& k) const {
    return SameName(section.trimmed(), s.trimmed()) && SameName(key.trimmed(), k.trimmed());
  }
};
std::mutex g_unwritten_mutex;
QHash<QString, QList<Unwritten>> g_unwritten;

QList<Unwritten> Unwritten_Of(const QString& path) {
  std::lock_guard lock(g_unwritten_mutex);
  return g_unwritten.value(path);
}

bool Has_Unwritten(const QString& path, const QString& section, const QString& key) {
  std::lock_guard lock(g_unwritten_mutex);
  const QList<Unwritten> kept = g_unwritten.value(path);
  return std::any_of(kept.begin(), kept.end(),
                     [&](const Unwritten& u) { return u.Same_Key(section, key); });
}

// The key's value to write later; it takes the place of one kept before.
void Keep_Unwritten(const QString& path, const QString& section, const QString& key,
                    const QString& value) {
  std::lock_guard lock(g_unwritten_mutex);
  QList<Unwritten>& kept = g_unwritten[path];
  kept.removeIf([&](const Unwritten& u) { return u.Same_Key(section, key); });
  kept.append({section, key, value});
}

void Drop_Unwritten(const QString& path, const QString& section, const QString& key) {
  std::lock_guard lock(g_unwritten_mutex);
  if (auto it = g_unwritten.find(path); it != g_unwritten.end())
    it->removeIf([&](const Unwritten& u) { return u.Same_Key(section, key); });
}

// The values a save took, unless a newer value of the key was kept meanwhile.
void Forget_Written(const QString& path, const QList<Unwritten>& written) {
  std::lock_guard lock(g_unwritten_mutex);
  auto it = g_unwritten.find(path);
  if (it == g_unwritten.end()) return;
  it->removeIf([&](const Unwritten& u) {
    return std::any_of(written.begin(), written.end(), [&](const Unwritten& w) {
      return w.Same_Key(u.section, u.key) && w.value == u.value;
    });
  });
  if (it->isEmpty()) g_unwritten.erase(it);
}

void Log_Written_Late(const QString& path, const QList<Unwritten>& written) {
  for (const Unwritten& u : written)
    Module_eventlog::Log_Event(QStringLiteral(" Written to INI file after an earlier failure, [") +
                               u.section + QStringLiteral("] ") + u.key + QStringLiteral(" = ") +
                               u.value + QStringLiteral(". Path = ") + path);
}

// A value must stay on its own line.
QString OneLine(QString v) {
  v.replace(u'\r', u' ');
  v.replace(u'\n', u' ');
  return v;
}

// The key's line takes the value: in place, at the end of its section, or in
// a new section at the end of the file.
void Set_Value(IniFile& ini, const QString& section, const QString& key, const QString& value) {
  int end = -1;
  const int at = FindKey(ini.lines, section, key, &end);
  const QString line = key.trimmed() + u'=' + OneLine(value);
  if (at >= 0) {
    ini.Set(at, line);
  } else if (end >= 0) {
    ini.Insert(end, line);
  } else {
    if (!ini.lines.isEmpty() && !ini.lines.last().trimmed().isEmpty())
      ini.Insert(ini.lines.size(), QString());
    ini.Insert(ini.lines.size(), u'[' + section.trimmed() + u']');
    ini.Insert(ini.lines.size(), line);
  }
}

}  // namespace

namespace Module_AppUserData {
QString Get_Local_AppData_Folder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) return {};
  QString folder = QDir(base).filePath(QStringLiteral("Kavelund"));
  if (!QFileInfo(folder).isDir()) {
    // Not made inside a folder that is read-only for everyone.
    QString made_in = QFileInfo(folder).absolutePath();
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
  if (path.isEmpty() && g_init_hook) {
    g_init_hook();  // fills g_Program.Ini_File_Path, which most callers pass here
  }
  if (path.isEmpty()) {
    kv::MsgBox(QStringLiteral("Ini_file_path is empty!"));
    return {};
  }
  const IniFile ini = ReadIni(path);
  int end = -1;
  int at = FindKey(ini.lines, section, key, &end);
  QString value;
  if (at >= 0) {
    KeyOf(ini.lines[at], &value);
    value = Unquote(value).left(511);
  }
  if (value.isEmpty()) return default_text.isEmpty() ? QStringLiteral("N/A") : default_text;
  return value;
}

int16_t Write_Ini_String(const QString& section, const QString& key, const QString& value,
                         const QString& path, Ini_Failure_Told told, Ini_Unwritten unwritten) {
  bool ok = false;
  QString reason, why;
  QList<Unwritten> late;
  const bool arguments_ok =
      !path.isEmpty() && !section.trimmed().isEmpty() && !key.trimmed().isEmpty();
  if (arguments_ok) {
    // Held across the read and the rewrite, so a write from another process
    // in between is not lost.
    const kv::FileUpdateLock lock(path);
    bool readable = true;
    IniFile ini;
    if (lock.Held()) ini = ReadIni(path, &readable);
    // What could not be written before goes first; this value then wins.
    late = Unwritten_Of(path);
    for (const Unwritten& u : late) Set_Value(ini, u.section, u.key, u.value);
    Set_Value(ini, section, key, value);
    if (!lock.Held())
      why = lock.Error();
    else if (!readable)
      why = QStringLiteral("the file cannot be read");
    else
      ok = SaveIni(path, ini, &why);
    if (!ok) reason = QFile(path).exists() ? kAccessDenied : kPathNotFound;
  } else {
    reason = kBadArguments;
  }
  if (ok) {
    Forget_Told_Failures(path);
    Forget_Written(path, late);
    late.removeIf([&](const Unwritten& u) { return u.Same_Key(section, key); });
    Log_Written_Late(path, late);
    return 1;
  }
  // A later value of a key kept for later takes its place, whoever writes it.
  if (arguments_ok &&
      (unwritten == Ini_Unwritten::Written_Later || Has_Unwritten(path, section, key)))
    Keep_Unwritten(path, section, key, value);
  const QString error = reason + u' ' + why;
  if (told == Ini_Failure_Told::Always || First_Failure_Of(path + u'\n' + error)) {
    kv::MsgBox(QStringLiteral("Writing to INI file failed! Path = ") + path +
                   QStringLiteral("\r\n Error = ") + error,
               kv::vbCritical, QStringLiteral(" QDX Error"));
  } else {
    Module_eventlog::Log_Event(QStringLiteral(" Writing to INI file failed again, [") + section +
                               QStringLiteral("] ") + key +
                               QStringLiteral(" not written. Path = ") + path +
                               QStringLiteral(", Error = ") + error);
  }
  return 0;
}

QString Read_Setting(const QString& section, const QString& key, const QString& default_text) {
  return Read_Ini_String(section, key, g_Program.Ini_File_Path, default_text);
}

int16_t Write_Setting(const QString& section, const QString& key, const QString& value) {
  return Write_Ini_String(section, key, value, g_Program.Ini_File_Path);
}

void Delete_Ini_Key(const QString& section, const QString& key, const QString& path) {
  // A value kept for later is deleted with the key.
  Drop_Unwritten(path, section, key);
  if (!QFile::exists(path)) return;  // nothing to delete; the lock would create the file
  const kv::FileUpdateLock lock(path);
  if (!lock.Held()) return;
  bool readable = true;
  IniFile ini = ReadIni(path, &readable);
  if (!readable) return;
  int end = -1;
  int at = FindKey(ini.lines, section, key, &end);
  if (at < 0) return;
  ini.Remove(at);
  // What could not be written before goes with this save.
  const QList<Unwritten> late = Unwritten_Of(path);
  for (const Unwritten& u : late) Set_Value(ini, u.section, u.key, u.value);
  if (!SaveIni(path, ini, nullptr)) return;
  Forget_Told_Failures(path);
  Forget_Written(path, late);
  Log_Written_Late(path, late);
}

QString Bool_To_Text(int16_t value) {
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
  if (left < -150 && g_Program.Monitor_Count == 1) return;
  if (top < -150 && g_Program.Monitor_Count == 1) return;
  Non_dependant::Write_Setting(
      QStringLiteral("windowpos"), name,
      QStringLiteral("%1,%2,%3,%4").arg(left).arg(top).arg(width).arg(height));
}

void Get_Form_Pos(const QString& name, int16_t& left, int16_t& top, int16_t& width, int16_t& height,
                  bool keep_off_screen) {
  int step = 1;
  try {
    const QStringList f =
        Non_dependant::Read_Setting(QStringLiteral("windowpos"), name, QStringLiteral("0,0"))
            .split(u',');
    step = 2;
    if (vb::CDbl(f.value(0)) > 0) left = vb::CInt(f.value(0));
    step = 3;
    if (f.size() < 2) vb::Raise(vb::kSubscript);
    if (vb::CDbl(f.value(1)) > 0) top = vb::CInt(f.value(1));
    step = 4;
    if (f.size() >= 3) width = vb::CInt(f.value(2));
    step = 5;
    if (f.size() >= 4) height = vb::CInt(f.value(3));
    step = 6;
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
