/*
 * Implements the numbered error scheme and the numeric conversions declared with it. Raise throws
 * vb::Error and fills in Describe's text when no description is given. File_Error_Number maps
 * errno values onto the same numbers. The integer conversions round with RoundHalfEven and raise
 * overflow outside the target range. The strict text conversions parse through ParseWhole before
 * converting, while Val reads leniently.
 */
#include "core/vb.h"

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <limits>

namespace vb {

Error::Error(int number_, QString description_, QString source_, int line_)
    : number(number_),
      description(std::move(description_)),
      source(std::move(source_)),
      line(line_) {
  // The message is kept inside the object, so the pointer what() returns stays valid as long as
  // the error does.
  what_ = QStringLiteral("Error %1: %2").arg(number).arg(description).toUtf8();
}

QString Describe(int number) {
  switch (number) {
    case kInvalidCall:
      return QStringLiteral("Invalid procedure call or argument");
    case kOverflow:
      return QStringLiteral("Overflow");
    case 7:
      return QStringLiteral("Out of memory");
    case kSubscript:
      return QStringLiteral("Subscript out of range");
    case kDivisionByZero:
      return QStringLiteral("Division by zero");
    case kTypeMismatch:
      return QStringLiteral("Type mismatch");
    case kBadFileName:
      return QStringLiteral("Bad file name or number");
    case kFileNotFound:
      return QStringLiteral("File not found");
    case 55:
      return QStringLiteral("File already open");
    case kDeviceIO:
      return QStringLiteral("Device I/O error");
    case 58:
      return QStringLiteral("File already exists");
    case 61:
      return QStringLiteral("Disk full");
    case 62:
      return QStringLiteral("Input past end of file");
    case 70:
      return QStringLiteral("Permission denied");
    case kFileAccess:
      return QStringLiteral("Path/File access error");
    case kPathNotFound:
      return QStringLiteral("Path not found");
    case kNoObject:
      return QStringLiteral("Object variable or With block variable not set");
    case kCodec:
      return QStringLiteral("JPEG codec error");
    // Numbers without a case of their own, 67 among them, get this generic text.
    default:
      return QStringLiteral("Application-defined or object-defined error");
  }
}

int File_Error_Number(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EEXIST:
      return 58;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kFileAccess;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 61;
    case EMFILE:
    case ENFILE:
      return 67;
    case EBADF:
      return kBadFileName;
    // Any errno value not listed becomes 57.
    default:
      return kDeviceIO;
  }
}

void Raise(int number, const QString& description, const QString& source, int line) {
  throw Error(number, description.isEmpty() ? Describe(number) : description, source, line);
}

double RoundHalfEven(double v) {
  // nearbyint follows the current rounding mode, which is to-nearest-even
  // unless someone changed it; do not depend on that.
  double f = std::floor(v);
  double diff = v - f;
  // Examples: 2.5 gives 2 and 3.5 gives 4, while -2.5 has floor -3, a diff of 0.5 and an odd
  // floor, so it gives -2.
  if (diff > 0.5) return f + 1.0;
  if (diff < 0.5) return f;
  return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

namespace {
template <typename T>
T Checked(double v) {
  // NaN raises 6. Infinity also ends as 6, since it rounds to infinity and then fails the range
  // test.
  if (std::isnan(v)) Raise(kOverflow);
  double r = RoundHalfEven(v);
  // The range is tested after rounding: for int16_t, 32767.4 gives 32767, while 32767.5 rounds to
  // 32768 and raises 6.
  if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
      r > static_cast<double>(std::numeric_limits<T>::max()))
    Raise(kOverflow);
  return static_cast<T>(r);
}

// Parses the whole text as a number; false when it is not one.
bool ParseWhole(const QString& text, double* out) {
  QString t = text.trimmed();
  if (t.isEmpty()) return false;
  // A "&H" prefix reads the rest as hexadecimal, so "&HFF" gives 255.
  if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
    bool ok = false;
    qlonglong v = t.mid(2).toLongLong(&ok, 16);
    if (!ok) return false;
    *out = static_cast<double>(v);
    return true;
  }
  bool ok = false;
  double v = t.toDouble(&ok);  // C locale: "." decimal point, exponent allowed
  if (!ok || std::isnan(v) || std::isinf(v)) return false;
  *out = v;
  return true;
}
}  // namespace

int16_t CInt(double v) {
  return Checked<int16_t>(v);
}
int32_t CLng(double v) {
  return Checked<int32_t>(v);
}
uint8_t CByte(double v) {
  return Checked<uint8_t>(v);
}

bool IsNumeric(const QString& text) {
  double v;
  return ParseWhole(text, &v);
}

double CDbl(const QString& text) {
  double v = 0;
  // Anything ParseWhole rejects, blank text included, raises 13.
  if (!ParseWhole(text, &v)) Raise(kTypeMismatch);
  return v;
}

// Text that parses but does not fit raises 6 from the double conversion.
int16_t CInt(const QString& text) {
  return CInt(CDbl(text));
}
int32_t CLng(const QString& text) {
  return CLng(CDbl(text));
}

double Val(const QString& text) {
  QString digits;
  int i = 0;
  const int n = text.size();
  auto skip = [&] {
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
      ++i;
  };
  skip();
  if (i < n && (text[i] == u'-' || text[i] == u'+')) digits += text[i++];
  bool seen_digit = false, seen_dot = false;
  // Blanks and tabs inside the number are skipped and a second "." ends it: "  -1 2.5x" gives
  // -12.5, and "1.2.3" gives 1.2.
  for (; i < n; ++i) {
    QChar c = text[i];
    if (c == u' ' || c == u'\t') continue;
    if (c.isDigit() && c.unicode() < 128) {
      digits += c;
      seen_digit = true;
    } else if (c == u'.' && !seen_dot) {
      digits += c;
      seen_dot = true;
    } else {
      break;
    }
  }
  // An exponent is taken only after a digit and only when digits follow it: "2e3" gives 2000, but
  // "2e" gives 2.
  if (seen_digit && i < n && (text[i] == u'e' || text[i] == u'E')) {
    QString exp = QStringLiteral("e");
    int j = i + 1;
    if (j < n && (text[j] == u'-' || text[j] == u'+')) exp += text[j++];
    int start = exp.size();
    while (j < n && text[j].isDigit() && text[j].unicode() < 128) exp += text[j++];
    if (exp.size() > start) digits += exp;
  }
  // No digit at all, as in "-." or "abc", gives 0.
  if (!seen_digit) return 0.0;
  bool ok = false;
  double v = digits.toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0.0;
}

QString Str(double v) {
  // Values of 1e15 and above, and any fraction, go through 15 significant digits, so 1e15 shows as
  // "1e+15".
  if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(static_cast<qlonglong>(v));
  return QString::number(v, 'g', 15);
}

}  // namespace vb
