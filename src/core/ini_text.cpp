/*
 * Keeps a settings file as two lists of the same length: the raw bytes of each line, line end
 * included, and its CP1252 text without the line end. Read_File fills both lists and Save_File
 * joins them behind the byte-order mark and writes them in one atomic write. Value_Of, Set_Value
 * and Remove_Key find a key through FindKey over the text lines, with names compared without
 * regard to case. Their edits go through Insert, Set and Remove, which change both lists at the
 * same index, so a line that is not edited goes back byte for byte.
 */
#include "core/ini_text.h"

#include <QFile>

#include "core/atomic_file.h"
#include "core/text_codec.h"

namespace kv::ini {
namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The name is the trimmed text between "[" and the first "]", and anything after "]" is ignored,
// so "[ Settings ] ;x" gives "Settings".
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
  // No "=" at all, or "=" as the first character, gives no key. The value is everything after the
  // first "=", untrimmed.
  if (eq <= 0) return {};
  if (value) *value = line.mid(eq + 1);
  return line.left(eq).trimmed();
}

QString Unquote(QString v) {
  v = v.trimmed();
  // Only one matching pair of outer quotes is taken off, after trimming: "\"abc\"" gives abc,
  // while "\"abc'" stays as it is.
  if (v.size() >= 2 &&
      ((v.front() == u'"' && v.back() == u'"') || (v.front() == u'\'' && v.back() == u'\'')))
    v = v.mid(1, v.size() - 2);
  return v;
}

// Finds the key; returns its line index, or -1. *section_end is the index after
// the last line of the matching section (-1 when there is no such section).
int FindKey(const QStringList& lines, const QString& section, const QString& key,
            int* section_end) {
  *section_end = -1;
  bool inside = false;
  int found = -1;
  // found is the first match in any section of that name. section_end moves past each non-blank
  // line inside such a section, so trailing blank lines stay after an inserted key. For lines
  // "[A]", "x=1", "", "[B]" and section A, end is 2 and a new key goes in before the blank line.
  for (int i = 0; i < lines.size(); ++i) {
    QString name;
    if (IsSection(lines[i], &name)) {
      inside = Same_Name(name, section);
      if (inside && *section_end < 0) *section_end = i + 1;
      continue;
    }
    if (!inside) continue;
    if (!lines[i].trimmed().isEmpty()) *section_end = i + 1;
    if (found < 0 && Same_Name(KeyOf(lines[i]), key)) found = i;
  }
  return found;
}

// A value must stay on its own line.
QString OneLine(QString v) {
  // Otherwise a value holding CR or LF would split into extra lines, which a later read could take
  // as keys or sections.
  v.replace(u'\r', u' ');
  v.replace(u'\n', u' ');
  return v;
}

}  // namespace

void Ini_Text::Insert(qsizetype at, const QString& line) {
  // A new line always ends in CR LF, whatever ends the file's other lines.
  raw.insert(at, kv::ToCp1252(line) + "\r\n");
  lines.insert(at, line);
}

void Ini_Text::Set(qsizetype at, const QString& line) {
  const QByteArray& old = raw[at];
  // A last line that had no line end keeps none.
  const char* eol = old.endsWith("\r\n") ? "\r\n" : old.endsWith('\n') ? "\n" : "";
  raw[at] = kv::ToCp1252(line) + eol;
  lines[at] = line;
}

void Ini_Text::Remove(qsizetype at) {
  raw.removeAt(at);
  lines.removeAt(at);
}

Ini_Text Read_File(const QString& path, bool* readable) {
  Ini_Text ini;
  QFile f(path);
  if (readable) *readable = true;
  if (!f.open(QIODevice::ReadOnly)) {
    // A file that cannot be opened counts as readable only when it does not exist.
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
    // The last piece runs to the end of the data when no LF follows it.
    to = to < 0 ? bytes.size() : to + 1;
    ini.raw << bytes.mid(from, to - from);
    qsizetype text_end = to;
    // LF comes off first and then CR, so both CR LF and LF lines give the bare text.
    if (text_end > from && bytes[text_end - 1] == '\n') --text_end;
    if (text_end > from && bytes[text_end - 1] == '\r') --text_end;
    ini.lines << kv::FromCp1252(bytes.constData() + from, text_end - from);
    from = to;
  }
  return ini;
}

bool Save_File(const QString& path, const Ini_Text& ini, QString* error) {
  QByteArray bytes = ini.bom;
  for (qsizetype i = 0; i < ini.raw.size(); ++i) {
    bytes += ini.raw[i];
    // A last line without its line end gets one once a line follows it.
    if (i + 1 < ini.raw.size() && !ini.raw[i].endsWith('\n')) bytes += "\r\n";
  }
  return kv::AtomicWriteFile(path, bytes, error);
}

bool Same_Name(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<QString> Value_Of(const Ini_Text& ini, const QString& section, const QString& key) {
  int end = -1;
  const int at = FindKey(ini.lines, section, key, &end);
  if (at < 0) return std::nullopt;
  QString value;
  KeyOf(ini.lines[at], &value);
  // Set_Value stores OneLine(value), and this read trims, unquotes and cuts it at 511 characters.
  // Stored_Value does the same steps, so the two agree.
  return Unquote(value).left(511);
}

QString Stored_Value(const QString& value) {
  return Unquote(OneLine(value)).left(511);
}

void Set_Value(Ini_Text& ini, const QString& section, const QString& key, const QString& value) {
  int end = -1;
  const int at = FindKey(ini.lines, section, key, &end);
  const QString line = key.trimmed() + u'=' + OneLine(value);
  if (at >= 0) {
    ini.Set(at, line);
  } else if (end >= 0) {
    ini.Insert(end, line);
  } else {
    // A blank line goes in before the new section unless the file already ends in one.
    if (!ini.lines.isEmpty() && !ini.lines.last().trimmed().isEmpty())
      ini.Insert(ini.lines.size(), QString());
    ini.Insert(ini.lines.size(), u'[' + section.trimmed() + u']');
    ini.Insert(ini.lines.size(), line);
  }
}

bool Remove_Key(Ini_Text& ini, const QString& section, const QString& key) {
  int end = -1;
  const int at = FindKey(ini.lines, section, key, &end);
  if (at < 0) return false;
  // Only the first matching line is removed. A later duplicate in the section then becomes the one
  // that is read.
  ini.Remove(at);
  return true;
}

}  // namespace kv::ini
