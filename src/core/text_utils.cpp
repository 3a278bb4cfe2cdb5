/*
 * Holds helpers used across the program. There are path splitting and 1-based search functions
 * that return 0 for not found. Other functions copy text into fixed zero-padded byte fields, and
 * search those fields, in Windows-1252. The rest cover file names, random numbers, RGB-to-HSL
 * conversion, locale decimal text and file checks. Failures are reported through vb::Raise, a
 * message box or the error handler, as each function chooses.
 */
#include "core/text_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <cmath>
#include <random>

#include "core/error_handler.h"
#include "core/text_codec.h"
#include "core/time_utils.h"
#include "core/vb.h"
#include "platform/dialog_provider.h"
#include "platform/sound_player.h"

namespace Non_dependant {
namespace {
// Accepts both '/' and '\\' as separators and gives -1 when the path has neither.
int LastSeparator(const QString& path) {
  return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}
}  // namespace

// Part 16 gives the folder and part 0 the file name. For "C:\a\b.jpg", part 16 is "C:\a\" ("C:\a"
// with no_slash) and part 0 is "b.jpg". Any other part returns the whole path.
QString ParsePath(const QString& path, int16_t part, bool no_slash) {
  if (path.isEmpty()) return {};
  const int at = LastSeparator(path);
  if (at < 0) {
    kv::MsgBox(QStringLiteral("5 5 *Error in ParsePath"));
    return {};
  }
  if (part == 16) return no_slash ? path.left(at) : path.left(at + 1);
  if (part == 0) return path.mid(at + 1);
  return path;
}

QString File_Suffix(const QString& path) {
  // The dot is looked for only in the name, so "d.x/file" has no suffix and ".bashrc" gives
  // "bashrc".
  const QString name = path.mid(LastSeparator(path) + 1);
  const int dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot + 1);
}

// `last` is the 1-based position a match must end at or before, and 0 or less means the whole
// text. For "abcabc", "bc" with last 4: from = 2, the match found starts at index 1, and the
// result is 2.
int32_t InStrRev_Text(const QString& text, const QString& sought, int32_t last, int32_t compare) {
  const auto cs = compare == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
  if (last <= 0) last = static_cast<int32_t>(text.size());
  if (sought.isEmpty()) return last <= text.size() ? last : 0;
  if (last > text.size()) return 0;
  const int from = last - static_cast<int>(sought.size());
  if (from < 0) return 0;
  const int at = static_cast<int>(text.lastIndexOf(sought, from, cs));
  return at < 0 ? 0 : at + 1;
}

int32_t Last_InStr_From(int32_t first, const QString& text, const QString& sought,
                        int32_t compare) {
  const auto cs = compare == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
  if (first < 1) first = 1;
  // Only the last match in the whole text is tested against `first`. For "a-b-c", "-" gives 4 with
  // first 3 and 0 with first 5.
  const int at = static_cast<int>(text.lastIndexOf(sought, -1, cs));
  return at >= first - 1 ? at + 1 : 0;
}

QString File_Safe_Text(QString& text) {
  // Starts at index 2, so the first two characters are kept: "12:30-x" becomes "12_30_x". The
  // argument itself is changed too.
  for (qsizetype i = 2; i < text.size(); ++i)
    if (text[i] == u':' || text[i] == u'-' || text[i] == u',') text[i] = u'_';
  return text;
}

QString File_Name_Part(const QString& text) {
  static const QString kNotInNames = QStringLiteral(":-,/\\*?\"<>|");
  QString name = text;
  // Besides the listed characters, control characters below 32 and DEL become '_'.
  for (QChar& c : name)
    if (kNotInNames.contains(c) || c.unicode() < 32 || c.unicode() == 127) c = u'_';
  return name;
}

QString Winsock_State_Text(int16_t state) {
  static const char* const names[] = {
      "Closed",        "Open",       "Listening", "Connection pending", "Resolving host",
      "Host resolved", "Connecting", "Connected", "Peer closing",       "Error"};
  // States 0 to 9 get a name; any other value reads "Status : n".
  if (state >= 0 && state <= 9) return QString::fromLatin1(names[state]);
  return QStringLiteral("Status : ") + QString::number(state);
}

int64_t File_Size(const QString& path) {
  if (path.isEmpty()) return 0;
  QFileInfo fi(path);
  // An empty path gives 0, but a non-empty path that does not exist raises file not found.
  if (!fi.exists()) vb::Raise(vb::kFileNotFound);
  return fi.size();
}

QString FileDate() {
  const QString exe =
      QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
  QFileInfo fi(exe);
  if (exe.isEmpty() || !fi.exists()) return QStringLiteral("(no program file)");
  return General_Date_Text(fi.lastModified());
}

QString Get_System_Directory() {
  return QStringLiteral("/usr/lib");
}
QString Get_Computer_Name() {
  return QSysInfo::machineHostName();
}

void String_To_Byte_Array(const QString& text, std::span<uint8_t> field) {
  // An empty text leaves the field as it was rather than zeroing it. Otherwise a text as long as
  // the field fills it with no ending zero.
  if (text.isEmpty()) return;
  std::fill(field.begin(), field.end(), 0);
  const QByteArray bytes = kv::ToCp1252(text.left(static_cast<qsizetype>(field.size())));
  std::copy(bytes.begin(), bytes.end(), field.begin());
}

QString Byte_Array_To_String(std::span<const uint8_t> field) {
  size_t n = 0;
  while (n < field.size() && field[n] != 0) ++n;
  return kv::FromCp1252(reinterpret_cast<const char*>(field.data()), static_cast<qsizetype>(n));
}

// `lo` is the 1-based number of array[0], and the result uses that numbering. With lo 1, "AB" in
// "xxAB" gives 3. An empty text gives 1.
int32_t Find_Byte_Array(std::span<const uint8_t> array, int32_t lo, const QString& text) {
  if (text.isEmpty()) return 1;
  const QByteArray want = kv::ToCp1252(text);
  const int64_t k = want.size();
  const int64_t hi = lo + static_cast<int64_t>(array.size()) - 1;
  // Candidates run from index 1; the last one tried is the last that fits, so
  // no comparison reads past the array.
  for (int64_t i = std::max<int64_t>(1, lo); i + k - 1 <= hi; ++i) {
    if (std::equal(want.begin(), want.end(), array.begin() + (i - lo),
                   [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }))
      return static_cast<int32_t>(i);
  }
  return 0;
}

QString Long_To_Text4(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  // The low byte comes first, so 0x34333231 reads "1234".
  const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                     char((v >> 24) & 0xFF)};
  return kv::FromCp1252(b, 4);
}
QString FourCC_Text(int32_t code) {
  return Long_To_Text4(code);
}

int32_t Min_Of(int32_t a, int32_t b) {
  return a < b ? a : b;
}
int32_t Max_Of(double a, double b) {
  return vb::CLng(a >= b ? a : b);
}
bool Is_Odd(int32_t value) {
  return value % 2 != 0;
}
int32_t Field_Number(int32_t value) {
  // Odd values give 1 and even values give 2.
  return Is_Odd(value) ? 1 : 2;
}
int32_t Half_Up(int32_t value) {
  return vb::CLng(value / 2.0 + 0.4);
}

int32_t Round_To_Step(int32_t value, int16_t step) {
  // A zero step raises division by zero. 17 with step 5 gives 3.4, rounded to 3, so 15; 25 with
  // step 10 gives 2.5, rounded half to even to 2, so 20.
  if (step == 0) vb::Raise(vb::kDivisionByZero);
  return vb::CLng(vb::RoundHalfEven(static_cast<double>(value) / step) * step);
}

namespace {
std::mt19937& Rng() {
  // Seeded once from the millisecond clock on first use; both random functions draw from it.
  static std::mt19937 rng(static_cast<uint32_t>(Get_Time_ms()));
  return rng;
}
float NextRandom() {
  return std::uniform_real_distribution<float>(0.0f, 1.0f)(Rng());
}
}  // namespace

int16_t Random_Int(int16_t n) {
  // Scales a draw in [0, 1) to [1, n+1) and floors it, so n = 6 gives 1 to 6.
  return static_cast<int16_t>(std::floor(n * static_cast<double>(NextRandom()) + 1));
}

int16_t Random_Between(int16_t low, int16_t high) {
  const float r = NextRandom();
  const float v = static_cast<float>(high - low + 1) * r + static_cast<float>(low);
  return vb::CInt(static_cast<double>(v));
}

HslColor& RGB_To_HSL(HslColor& out, int32_t colour) {
  // The tables are filled on the first call and kept for every later call.
  static int32_t level[256];
  static float sixty_over[256];
  static bool filled = false;
  if (!filled) {
    for (int i = 0; i < 256; ++i) {
      level[i] = i < 2 ? 0 : static_cast<int32_t>(vb::RoundHalfEven(i * 100.0 / 255.0));
      // 60 / d worked out in double and then stored as a 32-bit float.
      sixty_over[i] = i == 0 ? 0.0f : static_cast<float>(60.0 / i);
    }
    filled = true;
  }
  // The low byte is red, then green, then blue.
  const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  int max, min;
  if (r > g) {
    max = r;
    min = g;
  } else {
    max = g;
    min = r;
  }
  // After red and green are ordered, blue can replace only one end: it is tested against max
  // first.
  if (b > max)
    max = b;
  else if (b < min)
    min = b;
  out.lightness = level[max];
  const int d = max - min;
  if (d == 0) {
    out.hue = 0;
    out.saturation = 0;
    return out;
  }
  out.saturation = static_cast<int32_t>(vb::RoundHalfEven(d * 100.0 / max));
  const double s = static_cast<double>(sixty_over[d]);
  double hue;
  // For 0xFF00FF, red and blue are both 255, so max == r and hue is 60/255 × −255 + 360 = 300.
  if (max == r)
    hue = s * (g - b) + (b > g ? 360.0 : 0.0);
  else if (max == g)
    hue = s * (b - r) + 120.0;
  else
    hue = s * (r - g) + 240.0;
  out.hue = static_cast<int32_t>(vb::RoundHalfEven(hue));
  return out;
}

void PlaySOUND(const QByteArray& wav, bool wait) {
  kv::Sounds().Play(wav, wait);
}

QString Decimal_Text(double value, int decimals) {
  // 2.25 to 1 place gives 22.5, rounded half to even to 22, so "2.2". 3.0 gives "3". The '.' then
  // becomes the locale's decimal point.
  const double scale = std::pow(10.0, decimals);
  QString text = QString::number(vb::RoundHalfEven(value * scale) / scale, 'f', decimals);
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  text.replace(u'.', QLocale::system().decimalPoint());
  return text;
}

}  // namespace Non_dependant

namespace Module_dependant {

bool FileExists(const QString& path) {
  QFileInfo fi(path);
  return fi.exists() && fi.isFile();
}

bool FolderExists(const QString& path) {
  return !path.isEmpty() && QFileInfo(path).isDir();
}

void Kill_File(const QString& path) {
  QFile f(path);
  if (!f.exists()) return;
  // Owner write permission is added first, so a read-only file can still be removed. A failed
  // remove goes to the error handler as number 70.
  f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
  if (!f.remove()) {
    QString d = f.errorString(), p = path,
            loc = QStringLiteral("Kill_File of Module Module_dependant"), extra;
    int16_t n = 70;
    int32_t line = 0;
    QDX_error_form::QDX_Error_Handler(d, n, line, loc, extra);
  }
}

void Check_Frame_Header(const void*) {}

}  // namespace Module_dependant
