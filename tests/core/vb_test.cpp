/*
 * Tests the numeric conversions and text codecs: rounding half to even, the error numbers raised
 * for overflow (6) and type mismatch (13), reading the leading number of a text, and the
 * Windows-1252 and Latin-1 conversions with their replacement and refusal rules.
 */
#include "core/vb.h"

#include <gtest/gtest.h>

#include "core/text_codec.h"

namespace {

TEST(VbConversions, RoundHalfEvenAndRangeChecks) {
  struct Case {
    double in;
    int out;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {32767.4, 32767}};
  for (const auto& c : cases) EXPECT_EQ(vb::CInt(c.in), c.out) << c.in;
  EXPECT_EQ(vb::CLng(2147483647.0), 2147483647);
}

TEST(VbConversions, OverflowAndTypeMismatchCarryTheirNumbers) {
  // Returns the number of the error the call raises, or 0 if it raises none.
  auto number_of = [](auto&& f) {
    try {
      f();
    } catch (const vb::Error& e) {
      return e.number;
    }
    return 0;
  };
  // 32767.5 rounds to 32768, one past the 16-bit range, so it overflows.
  EXPECT_EQ(number_of([] { vb::CInt(32767.5); }), 6);
  EXPECT_EQ(number_of([] { vb::CInt(-32769.0); }), 6);
  EXPECT_EQ(number_of([] { vb::CLng(2147483648.0); }), 6);
  // Text that is not a number, or empty text, is a type mismatch, while a number too big for the
  // type is an overflow.
  EXPECT_EQ(number_of([] { vb::CInt(QStringLiteral("12a")); }), 13);
  EXPECT_EQ(number_of([] { vb::CInt(QString()); }), 13);
  EXPECT_EQ(number_of([] { vb::CInt(QStringLiteral("40000")); }), 6);
  // Surrounding spaces are ignored, and 12.5 rounds half to even to 12.
  EXPECT_EQ(vb::CInt(QStringLiteral(" 12.5 ")), 12);
  // The &H prefix is read as hexadecimal, giving 16.
  EXPECT_EQ(vb::CLng(QStringLiteral("&H10")), 16);
}

TEST(VbConversions, ValReadsTheLeadingNumber) {
  struct Case {
    const char* in;
    double out;
  } cases[] = {{"12abc", 12},  {"  -3.5x", -3.5}, {"abc", 0}, {"", 0},
               {"1 2 3", 123}, {"2e3", 2000},     {"7e", 7},  {".5", 0.5}};
  // Spaces between digits are skipped, so "1 2 3" is 123; an exponent without digits, as in "7e",
  // is ignored; text with no leading number gives 0.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(vb::Val(QString::fromLatin1(c.in)), c.out) << c.in;
}

TEST(TextCodec, Cp1252AndLatin1) {
  const QString text = QStringLiteral("G\u00f6teborg \u20ac5");
  const QByteArray cp = kv::ToCp1252(text);
  // The literal is split so that \x80 is not read together with the following 5 as one hex escape.
  EXPECT_EQ(cp, QByteArray("G\xf6teborg \x80"
                           "5"));
  EXPECT_EQ(kv::FromCp1252(cp), text);
  // The euro sign is outside Latin-1.
  EXPECT_EQ(kv::ToLatin1(text), QByteArray("G\xf6teborg ?5"));
  // A character the page lacks becomes a question mark.
  EXPECT_EQ(kv::ToCp1252(QStringLiteral("\u4e2d")), QByteArray("?"));
}

TEST(TextCodec, EveryByteReadsAndWritesBackAsItself) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Every byte value maps to a character and back to itself, in both codecs.
  EXPECT_EQ(kv::ToCp1252(kv::FromCp1252(all)), all);
  EXPECT_EQ(kv::ToLatin1(kv::FromLatin1(all)), all);
  // The unassigned bytes stay apart from the characters of their neighbours.
  EXPECT_EQ(kv::FromCp1252(QByteArray("\x81\x8d\x8f\x90\x9d")),
            QStringLiteral("\u0081\u008d\u008f\u0090\u009d"));
}

TEST(TextCodec, FirstCharacterOutsideWindows1252) {
  struct Case {
    QString text, refused;
  } cases[] = {
      {QStringLiteral("Regatta 2026"), {}},
      {QStringLiteral("\u20ac\u0160\u017d\u0178 \u00ff"), {}},  // the page's upper half
      {QStringLiteral("?"), {}},
      {QStringLiteral("Ra\u010Dice \u0107"), QStringLiteral("\u010D")},
      {QStringLiteral("a") + QString::fromUtf8("\xF0\x9F\x9A\xA3"),
       QString::fromUtf8("\xF0\x9F\x9A\xA3")},           // a whole emoji
      {QString(QChar(0xD83D)), QString(QChar(0xD83D))},  // half of one
  };
  // The first refused character is returned whole: both halves of a surrogate pair, or a lone half
  // by itself. A literal question mark is not refused.
  for (const Case& c : cases)
    EXPECT_EQ(kv::First_Outside_Cp1252(c.text), c.refused) << c.text.toStdString();
}

}  // namespace
