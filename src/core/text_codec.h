#pragma once
// The single-byte code pages of the program's files: Windows-1252 for the
// settings file, logs, CSV and the TCP link; ISO-8859-1 for the XML header.
// Characters a code page cannot hold become "?". Every byte of either page
// reads and writes back as itself.
#include <QByteArray>
#include <QString>

namespace kv {

QByteArray ToCp1252(const QString& text);
QString FromCp1252(const QByteArray& bytes);
QString FromCp1252(const char* data, qsizetype size);

QByteArray ToLatin1(const QString& text);
QString FromLatin1(const QByteArray& bytes);

// One character of the 1252 page, '?' when it has none.
char Cp1252Byte(QChar c);

// The first character of the text that the 1252 page cannot hold (a whole
// surrogate pair, so an emoji is named as itself); empty when there is none.
QString First_Outside_Cp1252(const QString& text);
// What the operator is told when a text box refuses such a character; `what`
// names the box's text ("the heat ID").
QString Outside_Cp1252_Message(const QString& character, const QString& what);

}  // namespace kv
