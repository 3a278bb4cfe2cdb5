#pragma once
// The text of a settings file as the settings store reads and writes it:
// each line keeps its own bytes, line end included, so a write changes only
// the line it must and every other byte (code page, line ends, a byte-order
// mark) stays as it was. Names compare without regard to case.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kv::ini {

struct Ini_Text {
  QByteArray bom;
  QList<QByteArray> raw;
  // The text of each line, without its line end: what names are matched against.
  QStringList lines;

  void Insert(qsizetype at, const QString& line);
  // A changed line keeps its own line end.
  void Set(qsizetype at, const QString& line);
  void Remove(qsizetype at);
};

// Reads the file (CR LF or LF lines); a missing file is empty. *readable is
// false when the file is there but cannot be read: a rewrite from such a read
// would lose every other key. An editor's UTF-8 byte-order mark is not part
// of the first line.
Ini_Text Read_File(const QString& path, bool* readable = nullptr);
// The whole file saved at once (kv::AtomicWriteFile).
bool Save_File(const QString& path, const Ini_Text& ini, QString* error);

bool Same_Name(const QString& a, const QString& b);
// The key's value as a read gives it (quotes taken off, at most 511
// characters); none when the key is missing.
std::optional<QString> Value_Of(const Ini_Text& ini, const QString& section, const QString& key);
// The value as the file will hold it and a read give it back.
QString Stored_Value(const QString& value);
// The key's line takes the value: in place, at the end of its section, or in
// a new section at the end of the file.
void Set_Value(Ini_Text& ini, const QString& section, const QString& key, const QString& value);
// False when the key was not there.
bool Remove_Key(Ini_Text& ini, const QString& section, const QString& key);

}  // namespace kv::ini
