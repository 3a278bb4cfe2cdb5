// Writing one key rewrites the whole settings file: whatever else the file
// holds must read the same afterwards.
#include <gtest/gtest.h>

#include <QFile>

#include "core/globals.h"
#include "core/settings_store.h"
#include "core/text_codec.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"

namespace {

using Non_dependant::Read_Ini_String;
using Non_dependant::Write_Ini_String;

TEST(SettingsRewrite, BytesOutsideTheCodePageSurviveWritingAnotherKey) {
  kvtest::TempDataFolder data;
  kvtest::FakeDialogs dialogs;
  // A section name with bytes the code page leaves unused, as a file edited
  // elsewhere may hold.
  const QByteArray before(
      "[Canoe]\r\nlast_dir=/data/heat\r\n\r\n"
      "[windo\x81\x8f\x90\x8c\xa2\xf2\x90\x9d]\r\nEvent=\"Regatta 2024\"\r\n");
  {
    QFile f(g_Program.Ini_File_Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before);
  }
  const QString section = kv::FromCp1252(QByteArray("windo\x81\x8f\x90\x8c\xa2\xf2\x90\x9d"));
  ASSERT_EQ(Read_Ini_String(section, "Event", g_Program.Ini_File_Path, "-"), "Regatta 2024");
  ASSERT_EQ(Write_Ini_String("Canoe", "probe", "value 1", g_Program.Ini_File_Path), 1);
  EXPECT_EQ(Read_Ini_String(section, "Event", g_Program.Ini_File_Path, "-"), "Regatta 2024");
  QFile f(g_Program.Ini_File_Path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains(before.mid(before.indexOf("[windo"))));
}

}  // namespace
