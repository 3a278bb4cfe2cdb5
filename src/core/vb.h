#pragma once
// The program's numeric and error rules: errors carry a number (6 overflow,
// 11 division by zero, 13 type mismatch, 91 no object, 26001 codec),
// conversions round half to even, and a lenient reader takes the number a
// text starts with.
#include <QString>
#include <cstdint>
#include <exception>

namespace vb {

enum ErrorNumber : int {
  kInvalidCall = 5,
  kOverflow = 6,
  kSubscript = 9,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kFileNotFound = 53,
  kDeviceIO = 57,
  kFileAccess = 75,
  kBadFileName = 52,
  kPathNotFound = 76,
  kNoObject = 91,
  kCodec = 26001,
};

class Error : public std::exception {
 public:
  Error(int number, QString description, QString source = {}, int line = 0);
  const char* what() const noexcept override { return what_.constData(); }
  int number;
  QString description;
  QString source;
  int line;

 private:
  QByteArray what_;
};

// The standard description of an error number ("Overflow", "Type mismatch", ...).
QString Describe(int number);

// The program's file error number for an errno value: 53 file not found,
// 61 disk full, 75 no access, and so on.
int File_Error_Number(int err);

[[noreturn]] void Raise(int number, const QString& description = {}, const QString& source = {},
                        int line = 0);

// Nearest integer, ties to the even neighbour.
double RoundHalfEven(double v);

// Numeric conversions that raise 6 when the rounded value does not fit.
int16_t CInt(double v);
int32_t CLng(double v);
uint8_t CByte(double v);

// Text conversions: 13 when the text is not a number, 6 when it does not fit.
// Leading and trailing blanks are allowed; "." is the decimal point.
bool IsNumeric(const QString& text);
double CDbl(const QString& text);
int16_t CInt(const QString& text);
int32_t CLng(const QString& text);

// The lenient reader: the number at the start of the text (blanks skipped),
// 0 when there is none. "12abc" gives 12, "abc" gives 0.
double Val(const QString& text);

// A number as text: a whole number below 10^15 without a decimal point, any
// other with up to 15 significant digits ("5", "-3", "2.5").
QString Str(double v);

}  // namespace vb
