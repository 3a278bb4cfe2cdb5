#include "core/text_codec.h"

namespace kv {
namespace {
// Code points of bytes 0x80..0x9F in Windows-1252; 0 where the byte is unused.
// An unused byte reads as the control character of the same number and
// writes back as that byte, so a file passes through unchanged.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

char Cp1252Byte(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
  // The page's five unused bytes are read as the control characters of the
  // same number; they are written back as they were read.
  if (u < 0xA0 && kHigh[u - 0x80] == 0) return static_cast<char>(u);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == u && u != 0) return static_cast<char>(0x80 + i);
  return '?';
}

QString First_Outside_Cp1252(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'?' || Cp1252Byte(c) != '?') continue;
    const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    return text.mid(i, pair ? 2 : 1);
  }
  return {};
}

QString Outside_Cp1252_Message(const QString& character, const QString& what) {
  const uint code = character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1])
                    : character.isEmpty() ? 0u
                                          : character[0].unicode();
  return QStringLiteral(
             "The character \"%1\" (U+%2) cannot be used in %3: heat files, exports "
             "and the start PC link hold Western European (Windows-1252) characters "
             "only.")
      .arg(character, QString::number(code, 16).toUpper().rightJustified(4, u'0'), what);
}

QByteArray ToCp1252(const QString& text) {
  QByteArray out;
  out.resize(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) out[i] = Cp1252Byte(text[i]);
  return out;
}

QString FromCp1252(const char* data, qsizetype size) {
  QString out;
  out.resize(size);
  for (qsizetype i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned char>(data[i]);
    char16_t u = b;
    if (b >= 0x80 && b < 0xA0) u = kHigh[b - 0x80] ? kHigh[b - 0x80] : b;
    out[i] = QChar(u);
  }
  return out;
}

QString FromCp1252(const QByteArray& bytes) {
  return FromCp1252(bytes.constData(), bytes.size());
}

QByteArray ToLatin1(const QString& text) {
  QByteArray out;
  out.resize(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    out[i] = u <= 0xFF ? static_cast<char>(u) : '?';
  }
  return out;
}

QString FromLatin1(const QByteArray& bytes) {
  return QString::fromLatin1(bytes);
}

}  // namespace kv
