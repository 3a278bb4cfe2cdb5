// The marathon registration file: its layout byte by byte where it matters,
// what a round trip keeps, and the files that are refused.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "marathon/marathon_file.h"
#include "support/file_bytes.h"

namespace {

using kvmar::Heat_Field;
using kvmar::Marathon_File;

// Each test gets its own temporary folder, and Path names a file inside it.
class RegistrationFile : public ::testing::Test {
 protected:
  QString Path(const char* name = "marathon.xml") const {
    return dir_.filePath(QString::fromLatin1(name));
  }
  // Creates a document for the race with a fixed creation time, saves it to Path() and returns the
  // bytes on disk; a failed save prints its reason.
  QByteArray Saved_New(const QString& race = QStringLiteral("Name of race")) {
    Marathon_File f;
    f.Create(race, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    QString why;
    EXPECT_TRUE(f.Save(Path(), &why)) << why.toStdString();
    return kvtest::File_Bytes(Path());
  }
  QTemporaryDir dir_;
};

// The line breaks are counted: 2 after the declaration and the comment, 4 after the three event
// fields and the closing root, and 4 inside each of the 60 heats, one after each field.
TEST_F(RegistrationFile, NewFileHasSixtyHeatsWithLineBreaksInsideHeatsOnly) {
  const QByteArray bytes = Saved_New();
  EXPECT_TRUE(
      bytes.startsWith("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
                       "<Kavelund_marathon_file><!--XML file containing Kavelund marathon "
                       "file, created at: "));
  EXPECT_TRUE(
      bytes.contains("-->\r\n<event_name>Name of race</event_name>\r\n<event_date/>\r\n"
                     "<event_day/>\r\n<heat id=\"1\"><heat_num/>\r\n<heat_name/>\r\n"
                     "<heat_highcompetitor/>\r\n<heat_start/>\r\n</heat><heat id=\"2\">"));
  EXPECT_TRUE(bytes.endsWith("<heat_start/>\r\n</heat></Kavelund_marathon_file>\r\n"));
  const QString text = QString::fromLatin1(bytes);
  const QRegularExpression heat(QStringLiteral("<heat id=\"(\\d+)\">"));
  int expected = 1;
  // Heat ids must run 1, 2, 3 and so on in file order; expected ends one past the last id found.
  for (auto it = heat.globalMatch(text); it.hasNext(); ++expected)
    EXPECT_EQ(it.next().captured(1).toInt(), expected);
  EXPECT_EQ(expected - 1, 60);
  // Heats follow one another on the same line, with no break between them.
  EXPECT_FALSE(bytes.contains("</heat>\r\n<heat"));
  EXPECT_EQ(bytes.count("\r\n"), 2 + 4 + 60 * 4);
}

TEST_F(RegistrationFile, RoundTripKeepsValuesAndEverythingElseOfTheFile) {
  QByteArray bytes = Saved_New();
  // Adds an element the format does not know, holding a Latin-1 byte, to check that loading and
  // saving keep it byte for byte.
  bytes.replace("<event_day/>", "<event_day/><sponsor>Vik \xe5s</sponsor>");
  kvtest::Write_File(Path(), bytes);
  Marathon_File f;
  QString why;
  ASSERT_TRUE(f.Load(Path(), &why)) << why.toStdString();
  ASSERT_TRUE(f.Set_Value(15, Heat_Field::Num, QStringLiteral("K1 Men")));
  ASSERT_TRUE(f.Set_Value(15, Heat_Field::Name, QStringLiteral("Kajakk \u00e5pen")));
  ASSERT_TRUE(f.Set_Value(60, Heat_Field::Start, QStringLiteral("09:05:00")));
  ASSERT_TRUE(f.Save(Path(), &why)) << why.toStdString();

  const QByteArray saved = kvtest::File_Bytes(Path());
  EXPECT_TRUE(saved.contains("<sponsor>Vik \xe5s</sponsor>"));
  EXPECT_TRUE(saved.contains("<heat_name>Kajakk \xe5pen</heat_name>"));  // ISO-8859-1 on disk
  // The .bak file holds the bytes as they were before this save.
  EXPECT_EQ(kvtest::File_Bytes(Path("marathon.xml.bak")), bytes);
  Marathon_File again;
  ASSERT_TRUE(again.Load(Path(), &why));
  EXPECT_EQ(again.Value(15, Heat_Field::Num), QStringLiteral("K1 Men"));
  EXPECT_EQ(again.Value(15, Heat_Field::Name), QStringLiteral("Kajakk \u00e5pen"));
  EXPECT_EQ(again.Value(60, Heat_Field::Start), QStringLiteral("09:05:00"));
  // A heat that was never set stays empty.
  EXPECT_EQ(again.Value(14, Heat_Field::Num), QString());
  EXPECT_EQ(again.Event_Name(), QStringLiteral("Name of race"));
}

// A registration as a front office may write it: the declaration's
// encoding, and heat 1's name in it.
QByteArray Office_File(const QByteArray& declaration, const QByteArray& name,
                       const QByteArray& extra = {}) {
  // The declaration, which may be empty, comes first and extra sits before the heats; all 60 heats
  // are on one line, and only heat 1 has a name.
  QByteArray bytes = declaration + "<Kavelund_marathon_file>" + extra;
  for (int n = 1; n <= 60; ++n)
    bytes += "<heat id=\"" + QByteArray::number(n) + "\"><heat_num/><heat_name>" +
             (n == 1 ? name : QByteArray()) +
             "</heat_name><heat_highcompetitor/><heat_start/></heat>";
  return bytes + "</Kavelund_marathon_file>";
}

TEST_F(RegistrationFile, EverySavedFileLoadsAgainWithTheSameValuesInTheEncodingItDeclares) {
  // The typed name holds characters outside Latin-1 and one outside the Basic Multilingual Plane,
  // so each encoding has to handle characters it may not hold.
  const QString typed = QStringLiteral("\u017Dilina \u20AC \u010Cr\u00E9 ") +
                        QString::fromUtf8("\xF0\x9F\x9A\xA3");  // a rowing boat
  // In the Latin-1 and US-ASCII cases, characters the encoding lacks are saved as hex character
  // references, while UTF-8 and Windows-1252 keep their own bytes; an unknown declaration over
  // UTF-8 bytes is saved as utf-8.
  const struct {
    const char* what;
    QByteArray file;
    QString name;           // heat 1's name as the file holds it
    QByteArray declared;    // the declaration after a save
    QByteArray saved_name;  // heat 1's name (then the typed one) in the saved bytes
  } cases[] = {
      {"ISO-8859-1, as this program makes it",
       Office_File("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "Kajakk \xE5pen"),
       QStringLiteral("Kajakk \u00E5pen"), "encoding=\"iso-8859-1\"",
       "Kajakk \xE5pen</heat_name>"
       "<heat_highcompetitor/><heat_start/></heat><heat id=\"2\"><heat_num/><heat_name>"
       "&#x17D;ilina &#x20AC; &#x10C;r\xE9 &#x1F6A3;"},
      {"UTF-8 from a front office",
       Office_File("<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                   "\xC4\x8C"
                   "esk\xC3\xBD"),
       QStringLiteral("\u010Cesk\u00FD"), "encoding=\"UTF-8\"",
       "\xC4\x8C"
       "esk\xC3\xBD</heat_name>"},
      {"no declaration: UTF-8",
       Office_File({}, "\xC3\xA5"),
       QStringLiteral("\u00E5"),
       {},
       "\xC3\xA5</heat_name>"},
      {"Windows-1252",
       Office_File("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "\x80 \x8E"),
       QStringLiteral("\u20AC \u017D"), "encoding=\"windows-1252\"", "\x80 \x8E</heat_name>"},
      {"US-ASCII", Office_File("<?xml version=\"1.0\" encoding=\"us-ascii\"?>", "Cafe"),
       QStringLiteral("Cafe"), "encoding=\"us-ascii\"", "&#x17D;ilina &#x20AC; &#x10C;r&#xE9;"},
      {"an encoding this program does not know, bytes of UTF-8",
       Office_File("<?xml version=\"1.0\" encoding=\"x-unknown\"?>", "\xC3\xA5"),
       QStringLiteral("\u00E5"), "encoding=\"utf-8\"", "\xC3\xA5</heat_name>"},
  };
  // Each case loads the office file, checks heat 1, types the name into heat 2, saves, checks the
  // declaration and bytes, and then loads the saved file again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::Write_File(Path(), c.file);
    Marathon_File f;
    QString why;
    ASSERT_TRUE(f.Load(Path(), &why)) << why.toStdString();
    EXPECT_EQ(f.Value(1, Heat_Field::Name), c.name);
    ASSERT_TRUE(f.Set_Value(2, Heat_Field::Name, typed));
    ASSERT_TRUE(f.Save(Path(), &why)) << why.toStdString();
    const QByteArray saved = kvtest::File_Bytes(Path());
    // A file that had no declaration must get none from the save.
    if (c.declared.isEmpty())
      EXPECT_FALSE(saved.contains("<?xml"));
    else
      EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" " + c.declared + "?>"))
          << saved.left(60).toStdString();
    EXPECT_TRUE(saved.contains(c.saved_name)) << saved.left(400).toStdString();
    Marathon_File again;
    ASSERT_TRUE(again.Load(Path(), &why)) << why.toStdString();
    EXPECT_EQ(again.Value(1, Heat_Field::Name), c.name);
    EXPECT_EQ(again.Value(2, Heat_Field::Name), typed);
  }
}

// An unknown declaration over an element name of UTF-8 bytes: the save declares utf-8 and writes
// the name back in the same bytes.
TEST_F(RegistrationFile, ANameTheDeclaredEncodingCannotHoldIsSavedInUtf8UnderItsDeclaration) {
  kvtest::Write_File(Path(), Office_File("<?xml version=\"1.0\" encoding=\"x-unknown\"?>", "x",
                                         "<sponsor_\xC4\x8C"
                                         "ez>Vik</sponsor_\xC4\x8C"
                                         "ez>"));
  Marathon_File f;
  QString why;
  ASSERT_TRUE(f.Load(Path(), &why)) << why.toStdString();
  ASSERT_TRUE(f.Set_Value(3, Heat_Field::Num, QStringLiteral("K3")));
  ASSERT_TRUE(f.Save(Path(), &why));
  const QByteArray saved = kvtest::File_Bytes(Path());
  EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
  EXPECT_TRUE(
      saved.contains("<sponsor_\xC4\x8C"
                     "ez>Vik</sponsor_\xC4\x8C"
                     "ez>"));
  Marathon_File again;
  ASSERT_TRUE(again.Load(Path(), &why)) << why.toStdString();
  EXPECT_EQ(again.Value(3, Heat_Field::Num), QStringLiteral("K3"));

  // Latin-1 declared, a name beyond it: the file becomes UTF-8 and says so.
  Marathon_File latin;
  // A file written by this program is changed to declare utf-8 and to carry a comment of non-ASCII
  // UTF-8 bytes; load and save must keep those bytes.
  latin.Create(QStringLiteral("Race"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
  ASSERT_TRUE(latin.Save(Path(), &why));
  QByteArray bytes = kvtest::File_Bytes(Path());
  bytes.replace("<event_day/>", "<event_day/><!--\xC5\xBD-->");
  kvtest::Write_File(Path(), bytes.replace("iso-8859-1", "utf-8"));
  ASSERT_TRUE(latin.Load(Path(), &why));
  ASSERT_TRUE(latin.Save(Path(), &why));
  // Reusing again checks that the file saved from latin still loads.
  ASSERT_TRUE(again.Load(Path(), &why)) << why.toStdString();
  EXPECT_TRUE(kvtest::File_Bytes(Path()).contains("<!--\xC5\xBD-->"));
}

// Byte 0xE5 followed by "p" is not valid UTF-8, so the unknown iso-8859-15 declaration is refused,
// and the reason names it.
TEST_F(RegistrationFile, AnEncodingNotKnownIsRefusedUnlessTheBytesAreUtf8) {
  const QByteArray bytes =
      Office_File("<?xml version=\"1.0\" encoding=\"iso-8859-15\"?>", "Kajakk \xE5pen");
  Marathon_File f;
  QString why;
  EXPECT_FALSE(f.Load_Bytes(bytes, &why));
  EXPECT_TRUE(why.contains(QStringLiteral("iso-8859-15"))) << why.toStdString();
}

// After each failed Load_Bytes the document loaded before stays in place, as its event name shows.
TEST_F(RegistrationFile, AFileThatIsNoRegistrationIsRefusedAndTheDocumentKept) {
  const QByteArray good = Saved_New(QStringLiteral("Birkebeiner"));
  Marathon_File f;
  QString why;
  ASSERT_TRUE(f.Load(Path(), &why));
  QByteArray fewer = good;
  // Cutting at heat 60 and closing the root gives a well-formed file with only 59 heats.
  fewer.truncate(good.indexOf("<heat id=\"60\">"));
  fewer += "</Kavelund_marathon_file>";
  const struct {
    const char* name;
    QByteArray bytes;
  } bad[] = {{"cut off", good.left(good.size() / 2)},
             {"other root", "<race><heat id=\"1\"/></race>"},
             {"59 heats", fewer},
             {"empty", QByteArray()}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    why.clear();
    EXPECT_FALSE(f.Load_Bytes(b.bytes, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(f.Event_Name(), QStringLiteral("Birkebeiner"));
  }
}

// A document never created or loaded will not save or take a value, and the file already on disk
// stays as it was.
TEST_F(RegistrationFile, AnEmptyDocumentIsNeverWritten) {
  const QByteArray good = Saved_New();
  Marathon_File empty;
  QString why;
  EXPECT_FALSE(empty.Save(Path(), &why));
  EXPECT_FALSE(empty.Set_Value(1, Heat_Field::Num, QStringLiteral("x")));
  EXPECT_EQ(kvtest::File_Bytes(Path()), good);
}

// Heats are numbered 1 to 60; 0, 61 and -1 refuse a value and read back empty.
TEST_F(RegistrationFile, HeatNumbersOutsideTheFileFindNothing) {
  Saved_New();
  Marathon_File f;
  ASSERT_TRUE(f.Load(Path(), nullptr));
  for (int heat : {0, 61, -1}) {
    EXPECT_FALSE(f.Set_Value(heat, Heat_Field::Num, QStringLiteral("x")));
    EXPECT_EQ(f.Value(heat, Heat_Field::Num), QString());
  }
}

}  // namespace
