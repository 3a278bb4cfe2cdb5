// The export folder and format settings, and the time and date texts the
// exports write.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/globals.h"
#include "core/settings_store.h"
#include "results/export_common.h"
#include "results/results_state.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"

namespace {

// Reads a Canoe key; "(none)" tells a key that was never written from an empty one.
QString Stored(const char* key) {
  return Non_dependant::Read_Ini_String(QStringLiteral("Canoe"), QLatin1String(key),
                                        g_Program.Ini_File_Path, QStringLiteral("(none)"));
}

}  // namespace

TEST(ExportSettings, FolderDefaultsToHomeAndAChoiceIsStored) {
  // A fresh data folder holds no stored export folder, so loading falls back to the home folder
  // and sets the shared state to it too.
  kvtest::TempDataFolder data;
  kvtest::FakeDialogs dialogs;
  EXPECT_EQ(kvres::Load_Export_Folder(), QDir::homePath());
  EXPECT_EQ(g_Results_State.Export_Folder, QDir::homePath());

  QTemporaryDir chosen;
  // An empty choice counts as cancelled: it returns false and stores nothing.
  EXPECT_FALSE(kvres::Choose_Export_Folder({})) << "a cancelled choice";
  EXPECT_EQ(Stored("export_folder"), "(none)");
  EXPECT_TRUE(kvres::Choose_Export_Folder(chosen.path()));
  EXPECT_EQ(Stored("export_folder"), chosen.path());
  EXPECT_EQ(g_Results_State.Export_Folder, chosen.path());
  QString message;
  EXPECT_TRUE(kvres::Check_Export_Folder(&message));

  // A folder that does not exist fails the check and fills in its message.
  g_Results_State.Export_Folder = chosen.path() + QStringLiteral("/gone");
  EXPECT_FALSE(kvres::Check_Export_Folder(&message));
  EXPECT_EQ(message, "Result export folder not found!");
  // g_Results_State is global, so it is reset before the next test runs.
  kvres::Reset_Results_State();
}

TEST(ExportSettings, FormatIsCsvUnlessXmlIsStored) {
  kvtest::TempDataFolder data;
  kvtest::FakeDialogs dialogs;
  EXPECT_EQ(kvres::Load_Export_format(), kvres::Export_Format::kCsv);
  kvres::Store_Export_format(kvres::Export_Format::kXml);
  EXPECT_EQ(Stored("expformat"), "2");
  EXPECT_EQ(kvres::Load_Export_format(), kvres::Export_Format::kXml);
  // An unknown stored value such as "7" reads as CSV.
  Non_dependant::Write_Ini_String(QStringLiteral("Canoe"), QStringLiteral("expformat"),
                                  QStringLiteral("7"), g_Program.Ini_File_Path);
  EXPECT_EQ(kvres::Load_Export_format(), kvres::Export_Format::kCsv);
}

// 45296789 ms is 12 h (43200000) + 34 min (2040000) + 56789 ms, so it reads 12:34:56; the .789 is
// cut, not rounded.
TEST(ExportTexts, TimesOfDayAndFullYears) {
  struct Case {
    int32_t ms;
    const char* text;
  } times[] = {
      {0, "00:00:00"},
      {9 * 3600000 + 5 * 60000 + 3250, "09:05:03"},
      {45296789, "12:34:56"},
      {36000999, "10:00:00"},  // cut to the second it falls in, as every time of day is
      {59 * 60000 + 59990, "00:59:59"},
  };
  for (const Case& c : times) EXPECT_EQ(kvres::Time_Of_Day_Text(c.ms), c.text) << c.ms;
  // A two-digit year is widened with "20"; a four-digit year is kept as it is.
  EXPECT_EQ(kvres::Full_Year_Date(QStringLiteral("20-08-18 10:15:30")), "2020-08-18 10:15:30");
  EXPECT_EQ(kvres::Full_Year_Date(QStringLiteral("2020-08-18 10:15:30")), "2020-08-18 10:15:30");
}
