/*
 * Tests the string, path, byte-field, number, colour, file and sound helpers through their public
 * calls, each one pinning worked inputs to exact outputs. Text positions are 1-based, and 0 means
 * not found. The byte-field tests fill, cut and read back fixed-size arrays up to the first zero
 * byte. Dialogs, temporary folders and sound playback go through fakes from the support code, each
 * created before the calls it observes.
 */
#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <array>

#include "core/vb.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"

namespace {

TEST(Paths, ParsePathSplitsAtEitherSeparator) {
  using Non_dependant::ParsePath;
  // Mode 16 keeps the folder with its trailing separator; passing true as well drops that
  // separator.
  EXPECT_EQ(ParsePath(QStringLiteral("C:\\data\\heat1.qd3"), 16), QStringLiteral("C:\\data\\"));
  EXPECT_EQ(ParsePath(QStringLiteral("C:\\data\\heat1.qd3"), 16, true), QStringLiteral("C:\\data"));
  EXPECT_EQ(ParsePath(QStringLiteral("C:\\data\\heat1.qd3"), 0), QStringLiteral("heat1.qd3"));
  // The dot in a folder name does not disturb the split at the last slash.
  EXPECT_EQ(ParsePath(QStringLiteral("/home/a.b/heat1.qd3"), 16), QStringLiteral("/home/a.b/"));
  EXPECT_EQ(ParsePath(QStringLiteral("/home/x/"), 0), QString());
  // Mode 3 hands the path back unchanged.
  EXPECT_EQ(ParsePath(QStringLiteral("/home/x/h.qd3"), 3), QStringLiteral("/home/x/h.qd3"));
  EXPECT_EQ(ParsePath(QString(), 0), QString());
  // The fake is created before the call so that it records the error box raised for a path with no
  // separator.
  kvtest::FakeDialogs dialogs;
  EXPECT_EQ(ParsePath(QStringLiteral("noseparator"), 0), QString());
  EXPECT_TRUE(dialogs.Shown(QStringLiteral("*Error in ParsePath")));
}

TEST(Paths, SuffixIsTakenFromTheFileNameOnly) {
  using Non_dependant::File_Suffix;
  // Only the part after the last dot counts, and its letters keep their case, as the last check
  // shows.
  EXPECT_EQ(File_Suffix(QStringLiteral("a.b.qd3")), QStringLiteral("qd3"));
  EXPECT_EQ(File_Suffix(QStringLiteral("heat")), QString());
  // Dots in folder names, with either separator style, are not taken for a suffix when the file
  // name has none.
  EXPECT_EQ(File_Suffix(QStringLiteral("/data/event.2020/heat")), QString());
  EXPECT_EQ(File_Suffix(QStringLiteral("C:\\event.2020\\heat")), QString());
  EXPECT_EQ(File_Suffix(QStringLiteral("/data/Heat.QD3")), QStringLiteral("QD3"));
}

TEST(Texts, SafeTextSearchAndSocketStates) {
  QString t = QStringLiteral("Heat 2020-08-18 15:38:07");
  // Hyphens and the colons of the time become underscores.
  EXPECT_EQ(Non_dependant::File_Safe_Text(t), QStringLiteral("Heat 2020_08_18 15_38_07"));
  // The argument itself is changed, not only the returned text.
  EXPECT_EQ(t, QStringLiteral("Heat 2020_08_18 15_38_07"));
  QString drive = QStringLiteral("C:\\a-b");
  // The drive colon right after the letter stays while the hyphen is replaced.
  EXPECT_EQ(Non_dependant::File_Safe_Text(drive), QStringLiteral("C:\\a_b"));

  // Positions are 1-based: the last "bc" starts at 5, and a start of 0 searches from the end.
  EXPECT_EQ(Non_dependant::InStrRev_Text(QStringLiteral("abcabc"), QStringLiteral("bc"), 0, 0), 5);
  // From start 4, the match at 5 would run past it, so the earlier match at 2 is found.
  EXPECT_EQ(Non_dependant::InStrRev_Text(QStringLiteral("abcabc"), QStringLiteral("bc"), 4, 0), 2);
  // Compare mode 1 ignores case.
  EXPECT_EQ(Non_dependant::InStrRev_Text(QStringLiteral("abcabc"), QStringLiteral("BC"), 0, 1), 5);
  // An empty search text returns the start when it lies inside the text, and 0 when it lies beyond
  // it, as with start 9 on a 3-character text.
  EXPECT_EQ(Non_dependant::InStrRev_Text(QStringLiteral("abc"), QString(), 2, 0), 2);
  EXPECT_EQ(Non_dependant::InStrRev_Text(QStringLiteral("abc"), QString(), 9, 0), 0);
  // Searching from 2, the only "a" at or after it is at 4; from 5 there is none, so the result is
  // 0.
  EXPECT_EQ(Non_dependant::Last_InStr_From(2, QStringLiteral("abcabc"), QStringLiteral("a"), 0), 4);
  EXPECT_EQ(Non_dependant::Last_InStr_From(5, QStringLiteral("abcabc"), QStringLiteral("a"), 0), 0);

  EXPECT_EQ(Non_dependant::Winsock_State_Text(7), QStringLiteral("Connected"));
  // A state without a name is shown as its number.
  EXPECT_EQ(Non_dependant::Winsock_State_Text(12), QStringLiteral("Status : 12"));
}

TEST(ByteFields, CopyTruncateAndSearch) {
  std::array<uint8_t, 4> field{9, 9, 9, 9};
  Non_dependant::String_To_Byte_Array(QString(), field);
  EXPECT_EQ(field[0], 9);  // an empty text leaves the field alone
  Non_dependant::String_To_Byte_Array(QStringLiteral("ab"), field);
  // A shorter text fills the field from the front and zeroes the rest.
  EXPECT_EQ(field, (std::array<uint8_t, 4>{'a', 'b', 0, 0}));
  // A longer text is cut to the field instead of zeroing it.
  Non_dependant::String_To_Byte_Array(QStringLiteral("QDX3X"), field);
  EXPECT_EQ(field, (std::array<uint8_t, 4>{'Q', 'D', 'X', '3'}));
  // With no zero in the field, all four bytes are read.
  EXPECT_EQ(Non_dependant::Byte_Array_To_String(field), QStringLiteral("QDX3"));
  const std::array<uint8_t, 5> g{'G', 0xF6, 0, 'x', 'y'};
  // Reading stops at the first zero, so the bytes after it are dropped, and byte 0xF6 is read as
  // ö.
  EXPECT_EQ(Non_dependant::Byte_Array_To_String(g), QStringLiteral("G\u00f6"));

  // Buffer indexed 0..9; index 0 is never tried.
  const std::array<uint8_t, 10> buf{'R', 'G', 'B', 'S', 0, 'R', 'G', 'B', 'E', 0};
  // Found at 5, the first index whose bytes match.
  EXPECT_EQ(Non_dependant::Find_Byte_Array(buf, 0, QStringLiteral("RGBE")), 5);
  // The match at index 0 is never tried, so 0 here means not found, the same value a miss gives.
  EXPECT_EQ(Non_dependant::Find_Byte_Array(buf, 0, QStringLiteral("RGBS")), 0);
  // The literal holds the E and its zero byte, so it matches the last two bytes, at 8 and 9.
  EXPECT_EQ(Non_dependant::Find_Byte_Array(buf, 0, QStringLiteral("E\0")), 8);
  // The last zero byte would need a byte past the end to match.
  EXPECT_EQ(Non_dependant::Find_Byte_Array(buf, 0, QString(QChar(0)) + u'Q'), 0);
  EXPECT_EQ(Non_dependant::Find_Byte_Array(buf, 0, QStringLiteral("XYZW")), 0);
  // An empty pattern matches at the first index tried.
  EXPECT_EQ(Non_dependant::Find_Byte_Array(buf, 0, QString()), 1);
  // The byte order of the number is pinned against the same four letters the field test wrote.
  EXPECT_EQ(Non_dependant::Long_To_Text4(0x33584451), QStringLiteral("QDX3"));
}

TEST(Numbers, RoundingHelpers) {
  // Halves go toward the larger value: 3 gives 1.5, then 2; 1 gives 0.5, then 1; -3 gives -1.5,
  // then -1.
  EXPECT_EQ(Non_dependant::Half_Up(3), 2);
  EXPECT_EQ(Non_dependant::Half_Up(4), 2);
  EXPECT_EQ(Non_dependant::Half_Up(1), 1);
  EXPECT_EQ(Non_dependant::Half_Up(-3), -1);
  // The number of steps rounds half to even: 25/10 is 2.5 and becomes 2 steps, while 35/10 is 3.5
  // and becomes 4.
  EXPECT_EQ(Non_dependant::Round_To_Step(25, 10), 20);
  EXPECT_EQ(Non_dependant::Round_To_Step(35, 10), 40);
  // A zero step raises the shared error type.
  EXPECT_THROW(Non_dependant::Round_To_Step(5, 0), vb::Error);
  EXPECT_EQ(Non_dependant::Field_Number(3), 1);
  EXPECT_EQ(Non_dependant::Field_Number(-4), 2);
  EXPECT_TRUE(Non_dependant::Is_Odd(-3));
  // The larger value comes back rounded to a whole number, half to even: 2.5 gives 2 and 3.5 gives
  // 4.
  EXPECT_EQ(Non_dependant::Max_Of(2.5, 2.5), 2);
  EXPECT_EQ(Non_dependant::Max_Of(1, 3.5), 4);
  // Two hundred draws check the ranges; the bound of 11 allows Random_Between to return one past
  // its upper argument.
  for (int i = 0; i < 200; ++i) {
    int v = Non_dependant::Random_Between(3, 10);
    EXPECT_GE(v, 3);
    EXPECT_LE(v, 11);
    int n = Non_dependant::Random_Int(6);
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 6);
  }
}

TEST(Colour, RgbToHslWorkedExamples) {
  struct Case {
    int r, g, b, h, s, l;
  } cases[] = {
      {255, 0, 0, 0, 100, 100},
      {255, 255, 0, 60, 100, 100},
      {0, 255, 255, 180, 100, 100},
      {255, 0, 255, 300, 100, 100},
      {128, 128, 128, 0, 0, 50},
      {0, 0, 0, 0, 0, 0},
      {255, 255, 255, 0, 0, 100},
      {255, 0, 1, 360, 100, 100},
      // 60/56 held as a 32-bit float times 7 is 7.4999998: 7, not 8.
      {200, 151, 144, 7, 28, 78},
      {0, 0, 255, 240, 100, 100},
      {10, 200, 50, 133, 95, 78},
  };
  // A hue just under a full turn, as for 255,0,1, comes out as 360 rather than wrapping to 0.
  for (const auto& c : cases) {
    HslColor hsl;
    // Red sits in the low byte, green is times 256 and blue times 65536. For 10,200,50, green is
    // largest, so the hue is 60 × (2 + 40/190) ≈ 132.6 → 133 and the saturation is (200-10)/200 =
    // 95. The lightness field is 200/255 ≈ 78, so it follows the largest channel rather than the
    // mean of the largest and smallest.
    Non_dependant::RGB_To_HSL(hsl, c.r + 256 * c.g + 65536 * c.b);
    EXPECT_EQ(hsl.hue, c.h) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(hsl.saturation, c.s) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(hsl.lightness, c.l) << c.r << "," << c.g << "," << c.b;
  }
}

TEST(Files, ExistsSizeAndKill) {
  kvtest::TempDataFolder data;
  const QString path = data.File(QStringLiteral("x.bin"));
  // A missing file is not found and asking its size raises an error, yet an empty path gives size
  // 0 without one.
  EXPECT_FALSE(Module_dependant::FileExists(path));
  EXPECT_THROW(Non_dependant::File_Size(path), vb::Error);
  EXPECT_EQ(Non_dependant::File_Size(QString()), 0);
  {
    // The inner scope closes the file, so its five bytes are on disk before the checks.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12345");
  }
  // Made read-only so that the removal below is shown to cover a read-only file.
  QFile::setPermissions(path, QFileDevice::ReadOwner);
  EXPECT_TRUE(Module_dependant::FileExists(path));
  // A folder is not reported as a file.
  EXPECT_FALSE(Module_dependant::FileExists(data.Folder()));
  EXPECT_TRUE(Module_dependant::FolderExists(data.Folder()));
  EXPECT_EQ(Non_dependant::File_Size(path), 5);
  Module_dependant::Kill_File(path);  // read-only files go too
  EXPECT_FALSE(Module_dependant::FileExists(path));
  // The call must not throw, or the test would fail.
  Module_dependant::Kill_File(path);  // a missing file is not an error
}

TEST(Sound, PlaysThroughTheSeam) {
  // PlaySOUND reaches this fake, which records each call; the pair's second member holds the flag
  // passed as true.
  kvtest::FakeSounds sounds;
  Non_dependant::PlaySOUND(QByteArray("RIFF"), true);
  ASSERT_EQ(sounds.played.size(), 1u);
  EXPECT_TRUE(sounds.played[0].second);
}

}  // namespace
