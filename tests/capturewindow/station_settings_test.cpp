// Event name, capture folder, timing correction; the two selections.
#include "coreui/error_form.h"
#include "station_fixture.h"

namespace kvtest {
namespace {

// Exercises the fixture's station settings and reads the ini file back after each change. It
// covers the event name kept in the station settings and the ini file, the capture folder read
// from the ini and chosen through scripted folder dialogs, and the timing correction entered
// through a scripted input dialog. The last test checks how choosing the active capture heat moves
// the active start heat.
TEST_F(StationTest, EventNameIsStoredAsTypedAndAnEmptyOneReadsNoEvent) {
  EXPECT_EQ(station->Event_Name(), QStringLiteral("Regatta"));
  station->save_Event(QStringLiteral("Sprint Cup"));
  EXPECT_EQ(kv::Station().Event_Name, QStringLiteral("Sprint Cup"));
  EXPECT_EQ(Read_Ini(QStringLiteral("Canoe"), QStringLiteral("event_name")),
            QStringLiteral("Sprint Cup"));
  // An empty name is kept as "NOEVENT".
  station->save_Event(QString());
  EXPECT_EQ(kv::Station().Event_Name, QStringLiteral("NOEVENT"));
}

TEST_F(StationTest, CaptureFolderComesFromTheFolderDialog) {
  // An empty save_folder1 reads back as "NoFolder".
  Ini(QStringLiteral("Canoe"), QStringLiteral("save_folder1"), QString());
  station->Load_capture_folder();
  EXPECT_EQ(station->Capture_Folder(), QStringLiteral("NoFolder"));

  Ini(QStringLiteral("Canoe"), QStringLiteral("last_dir"), QStringLiteral("/replay/here"));
  // No answer is queued, so the dialog is cancelled. It still opens at last_dir, and the folder
  // and last_dir stay as they were.
  station->Choose_Capture_Folder();  // cancelled
  EXPECT_EQ(dialogs.file_dirs.value(0), QStringLiteral("/replay/here"));
  EXPECT_EQ(station->Capture_Folder(), QStringLiteral("NoFolder"));
  EXPECT_EQ(Read_Ini(QStringLiteral("Canoe"), QStringLiteral("last_dir")),
            QStringLiteral("/replay/here"));

  // The queued folder is taken, and both save_folder1 and last_dir get it.
  dialogs.files.push_back(capture_dir.path());
  station->Choose_Capture_Folder();
  EXPECT_EQ(station->Capture_Folder(), capture_dir.path());
  EXPECT_EQ(Read_Ini(QStringLiteral("Canoe"), QStringLiteral("save_folder1")), capture_dir.path());
  EXPECT_EQ(Read_Ini(QStringLiteral("Canoe"), QStringLiteral("last_dir")), capture_dir.path());
}

TEST_F(StationTest, TimingCorrectionTakesOnlyWholeNumbers) {
  kv::Station().Timing_Correction = 0;
  dialogs.inputs.push_back(QStringLiteral("150"));
  station->Enter_Timing_Correction();
  EXPECT_EQ(kv::Station().Timing_Correction, 150);
  EXPECT_EQ(Read_Ini(QStringLiteral("Settings"), QStringLiteral("timingcorrection")),
            QStringLiteral("150"));
  // Clears earlier error lines so that the report checked below comes from this test.
  QDX_error_form::Clear_Text_Array();
  // A cancelled input and the non-number "x" each leave 150 in place and in the ini. The bad entry
  // is reported to the error form.
  for (const std::optional<QString> answer :
       {std::optional<QString>(), std::optional<QString>("x")}) {
    dialogs.inputs.push_back(answer);
    station->Enter_Timing_Correction();
    EXPECT_EQ(kv::Station().Timing_Correction, 150);
  }
  EXPECT_EQ(Read_Ini(QStringLiteral("Settings"), QStringLiteral("timingcorrection")),
            QStringLiteral("150"));
  EXPECT_TRUE(QDX_error_form::Report_Lines().join(u'\n').contains(
      QStringLiteral("item_timing_correction_Click of Form Form_capture_multi_file")));
  // The report left an error form loaded, and the test deletes it.
  delete QDX_error_form::Loaded_Form();
}

TEST_F(StationTest, AClickOnTheActiveCaptureHeatKeepsAStartHeatChosenElsewhere) {
  station->Clear_Selection();
  station->Set_Active_heat(0);
  EXPECT_EQ(station->Active_Capture_Heat(), 0);
  EXPECT_EQ(station->Active_Start_Heat(), 0);
  // Start heat 2 is chosen on its own. Clicking capture heat 0 again keeps it, while choosing
  // capture heat 1 moves the start heat to 1 as well.
  station->Set_Active_Heat_Start(2);
  station->Set_Active_heat(0);
  EXPECT_EQ(station->Active_Start_Heat(), 2);
  station->Set_Active_heat(1);
  EXPECT_EQ(station->Active_Capture_Heat(), 1);
  EXPECT_EQ(station->Active_Start_Heat(), 1);
}

}  // namespace
}  // namespace kvtest
