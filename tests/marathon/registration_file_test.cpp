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

class RegistrationFile : public ::testing::Test {
 protected:
  QString Path(const char* name = "marathon.xml") const {
    return dir_.filePath(QString::fromLatin1(name));
  }
  QByteArray Saved_New(const QString& race = QStringLiteral("Name of race")) {
    Marathon_File f;
    f.Create(race, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    QString why;
    EXPECT_TRUE(f.Save(Path(), &why)) << why.toStdString();
    return kvtest::File_Bytes(Path());
  }
  QTemporaryDir dir_;
};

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
  for (auto it = heat.globalMatch(text); it.hasNext(); ++expected)
    EXPECT_EQ(it.next().captured(1).toInt(), expected);
  EXPECT_EQ(expected - 1, 60);
  EXPECT_FALSE(bytes.contains("</heat>\r\n<heat"));
  EXPECT_EQ(bytes.count("\r\n"), 2 + 4 + 60 * 4);
}

TEST_F(RegistrationFile, RoundTripKeepsValuesAndEverythingElseOfTheFile) {
  QByteArray bytes = Saved_New();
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
  EXPECT_EQ(kvtest::File_Bytes(Path("marathon.xml.bak")), bytes);
  Marathon_File again;
  ASSERT_TRUE(again.Load(Path(), &why));
  EXPECT_EQ(again.Value(15, Heat_Field::Num), QStringLiteral("K1 Men"));
  EXPECT_EQ(again.Value(15, Heat_Field::Name), QStringLiteral("Kajakk \u00e5pen"));
  EXPECT_EQ(again.Value(60, Heat_Field::Start), QStringLiteral("09:05:00"));
  EXPECT_EQ(again.Value(14, Heat_Field::Num), QString());
  EXPECT_EQ(again.Event_Name(), QStringLiteral("Name of race"));
}

TEST_F(RegistrationFile, AFileThatIsNoRegistrationIsRefusedAndTheDocumentKept) {
  const QByteArray good = Saved_New(QStringLiteral("Birkebeiner"));
  Marathon_File f;
  QString why;
  ASSERT_TRUE(f.Load(Path(), &why));
  QByteArray fewer = good;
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

TEST_F(RegistrationFile, AnEmptyDocumentIsNeverWritten) {
  const QByteArray good = Saved_New();
  Marathon_File empty;
  QString why;
  EXPECT_FALSE(empty.Save(Path(), &why));
  EXPECT_FALSE(empty.Set_Value(1, Heat_Field::Num, QStringLiteral("x")));
  EXPECT_EQ(kvtest::File_Bytes(Path()), good);
}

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
