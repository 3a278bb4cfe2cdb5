// The replay window's settings, diagnostics, test and special commands:
// what each stores, shows, asks and refuses.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>

#include "core/error_handler.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "replay/replay_picture.h"
#include "support/replay_fixture.h"

namespace {

// Each test gets a replay window, its station and a fake dialog queue; Open writes a heat under
// the fixed name below and shows it.
class ToolsMenu : public kvtest::ReplayWindow {
 protected:
  Frm_kanot_2& Open(const kvtest::Heat_Plan& plan = {}) {
    path = Heat(QStringLiteral("Regatta Heat5.qd3"), plan);
    return Window_Showing(path, "0");
  }
  // Gives "N/A" for a key never written, so a test can tell an untouched setting from one that was
  // stored.
  static QString Stored(const char* section, const char* key) {
    return Non_dependant::Read_Setting(QString::fromLatin1(section), QString::fromLatin1(key),
                                       QStringLiteral("N/A"));
  }
  // Joins the error form's lines so one contains() check can find a phrase anywhere in the report.
  static QString Report() { return QDX_error_form::Report_Lines().join(u'\n'); }

  QString path;
};

TEST_F(ToolsMenu, LaneLineLengthIsStoredInItsOwnSectionCancelAndNonsenseChangeNothing) {
  Frm_kanot_2& w = Shown_Window();
  const int16_t before = kv::Station().Lane_Line_Length;
  // Consumed one per trigger: a cancel, an empty answer and "long" change nothing, and only "long"
  // brings a message, quoting it and naming the unchanged length; "150" is left for the later
  // trigger.
  dialogs.inputs = {std::nullopt, QStringLiteral(""), QStringLiteral("long"),
                    QStringLiteral("150")};
  for (int i = 0; i < 3; ++i) w.item_lane_line_length->trigger();
  EXPECT_EQ(kv::Station().Lane_Line_Length, before);
  EXPECT_EQ(Stored("setting", "Lanelinelength"), QStringLiteral("N/A"));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.Last().contains(QStringLiteral("\"long\"")));
  EXPECT_TRUE(dialogs.Last().contains(QStringLiteral("stays ") + QString::number(before)));

  w.item_lane_line_length->trigger();
  EXPECT_EQ(dialogs.prompts.back(), QStringLiteral("Please give desired Lane line length!"));
  EXPECT_EQ(kv::Station().Lane_Line_Length, 150);
  EXPECT_EQ(Stored("setting", "Lanelinelength"), QStringLiteral("150"));
  // The length goes to the section "setting" only, never to "settings", where the dock mark is
  // kept.
  EXPECT_EQ(Stored("settings", "Lanelinelength"), QStringLiteral("N/A"));
  // The station settings are shared by every test, so the old length is put back.
  kv::Station().Lane_Line_Length = before;
}

TEST_F(ToolsMenu, DockResultsStoresItsMarkEachTimeAndTwoClicksRestoreIt) {
  Frm_kanot_2& w = Shown_Window();
  ASSERT_TRUE(w.item_dock_results->isChecked());
  // Each toggle writes the mark at once, as "False" or "True", rather than on closing.
  w.item_dock_results->trigger();
  EXPECT_EQ(Stored("settings", "resultsdocked"), QStringLiteral("False"));
  w.item_dock_results->trigger();
  EXPECT_EQ(Stored("settings", "resultsdocked"), QStringLiteral("True"));
  EXPECT_TRUE(w.item_dock_results->isChecked());
}

TEST_F(ToolsMenu, CommandsOnTheFileSayNoFileOpenWithoutOne) {
  Frm_kanot_2& w = Shown_Window();
  int properties = 0, reports = 0;
  QObject::connect(&w, &Frm_kanot_2::File_Properties_Wanted, &w, [&] { ++properties; });
  QObject::connect(&w, &Frm_kanot_2::Timing_Report_Wanted, &w, [&] { ++reports; });
  // Each of these nine commands must answer with exactly one "No file open!" message and emit
  // neither signal.
  for (QAction* a :
       {w.item_file_properties, w.item_lanes_visible_false, w.item_display_jpeg_bench,
        w.item_dump_xml_header, w.item_heat_start, w.item_Delete_File, w.item_timing_analyze,
        w.item_timing_method, w.item_timing_increment_analyze}) {
    SCOPED_TRACE(a->objectName().toStdString());
    dialogs.messages.clear();
    a->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.Last(), QStringLiteral("No file open!"));
  }
  EXPECT_EQ(properties + reports, 0);
  // The dump command must not have created its file in the data folder.
  EXPECT_FALSE(QFile::exists(data.File(QStringLiteral("xmldump.xml"))));
}

TEST_F(ToolsMenu, FilePropertiesHandsOverThePathAndTheStatisticsText) {
  Frm_kanot_2& w = Open();
  QString shown_path, shown_text;
  QObject::connect(&w, &Frm_kanot_2::File_Properties_Wanted, &w,
                   [&](const QString& p, const QString& t) {
                     shown_path = p;
                     shown_text = t;
                   });
  w.item_file_properties->trigger();
  EXPECT_EQ(shown_path, path);
  EXPECT_EQ(shown_text, station.File().QD3_Properties().toString());
  EXPECT_TRUE(shown_text.startsWith(QStringLiteral("File size: ")));
  // The default plan makes three frames, and the lines are joined with carriage return and line
  // feed.
  EXPECT_TRUE(shown_text.contains(QStringLiteral("\r\nFrames : 3\r\n")));
}

TEST_F(ToolsMenu, DumpXmlHeaderWritesItIntoTheDataFolderAndNamesIt) {
  Frm_kanot_2& w = Open();
  w.item_dump_xml_header->trigger();
  const QString dump = data.File(QStringLiteral("xmldump.xml"));
  EXPECT_EQ(dialogs.Last(), QStringLiteral("XML header dumped to: ") + dump);
  EXPECT_TRUE(data.Read(QStringLiteral("xmldump.xml")).contains("<kavelund"));
}

TEST_F(ToolsMenu, MisbehaveReportsErrorElevenAndTheWindowGoesOn) {
  Frm_kanot_2& w = Open();
  w.item_misbehave->trigger();
  // The error is reported with its location instead of ending the program; the slider still moves
  // the shown position afterwards.
  EXPECT_TRUE(Report().contains(QStringLiteral("error description: 11, Division by zero")));
  EXPECT_TRUE(Report().contains(
      QStringLiteral("Location of error: item_misbehave_Click of Sub Frm_kanot_2, line: 30")));
  w.Slider_play->setValue(3);
  EXPECT_EQ(station.Shown_Position(), 3);

  // Clearing between commands makes each contains() check see only that command's report.
  QDX_error_form::Clear_Text_Array();
  w.item_misbehave_uncaptured->trigger();
  EXPECT_TRUE(Report().contains(QStringLiteral("error description: 11")));
  QDX_error_form::Clear_Text_Array();
  w.item_induce_crash->trigger();
  EXPECT_TRUE(Report().contains(QStringLiteral("Induce_crash of Form Frm_kanot_2")));
  w.Slider_play->setValue(4);
  EXPECT_EQ(station.Shown_Position(), 4);
}

TEST_F(ToolsMenu, DeleteFileAsksNamingItAndMovesItAwayOnlyOnOk) {
  Frm_kanot_2& w = Open();
  dialogs.answers = {kv::vbCancel};
  w.item_Delete_File->trigger();
  // The question names the full path of the file.
  EXPECT_TRUE(dialogs.Last().contains(path));
  EXPECT_TRUE(station.File_Shown());
  EXPECT_TRUE(QFile::exists(path));

  dialogs.answers = {kv::vbOK};
  w.item_Delete_File->trigger();
  EXPECT_FALSE(station.File_Shown());
  EXPECT_FALSE(QFile::exists(path));
  // Once the file is removed, the title keeps only the program name, with its trailing space.
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Kavelund Video Replay "));
}

TEST_F(ToolsMenu, SetHeatStartIsOfferedOnlyForACarriedStartAndNeverWritesZero) {
  Frm_kanot_2& w = Open();
  const QByteArray before = kvtest::File_Bytes(path);
  // Emitting aboutToShow runs the menu's enabling; the default plan carries no heat start, so the
  // item is disabled.
  emit w.menu_specials->aboutToShow();
  EXPECT_FALSE(w.item_heat_start->isEnabled());
  // Run as though it were offered.
  w.item_heat_start_Click();
  EXPECT_EQ(dialogs.Last(), QStringLiteral("This file carries no heat start to set."));
  // Closing first means any pending write would already be in the bytes compared.
  station.File().Close_File();
  EXPECT_EQ(kvtest::File_Bytes(path), before);
}

TEST_F(ToolsMenu, LanesVisibleFalseCountsWhenTheFileIsNextOpened) {
  Frm_kanot_2& w = Open();
  ASSERT_TRUE(w.Chk_Show_lanemarks->isChecked());
  w.item_lanes_visible_false->trigger();
  // The checkbox keeps its mark now; the setting applies only when the file is opened next.
  EXPECT_TRUE(w.Chk_Show_lanemarks->isChecked());
  w.Handle_Open_File(path);
  EXPECT_FALSE(w.Chk_Show_lanemarks->isChecked());
}

TEST_F(ToolsMenu, ReportsOfModeClockComputerAndDisk) {
  Frm_kanot_2& w = Shown_Window();
  kv::Station().Marathon_Mode = false;
  w.item_display_mode->trigger();
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Mode = Sprint"));
  kv::Station().Marathon_Mode = true;
  w.item_display_mode->trigger();
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Mode = Marathon"));
  // Marathon mode is shared with later tests, so Sprint is restored.
  kv::Station().Marathon_Mode = false;
  w.item_display_time->trigger();
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("timeGetTime(): ")));
  w.item_computer_model->trigger();
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("Computer model : ")));

  w.item_disk_perf->trigger();
  EXPECT_TRUE(dialogs.Last().endsWith(QStringLiteral(" MBytes/sec")))
      << dialogs.Last().toStdString();
  // The test file was the data folder's and is gone again.
  EXPECT_TRUE(QDir(data.Folder()).entryList({QStringLiteral("perftest*")}, QDir::Files).isEmpty());
}

TEST_F(ToolsMenu, FileTimingAnalyzeHandsTheHistogramOverAndShowsThePositionAgain) {
  kvtest::Heat_Plan plan;
  plan.frames = 12;
  plan.start_mill = 1000;  // frame 1 a frame period and one event after the start
  plan.start_events = 100;
  Frm_kanot_2& w = Open(plan);
  w.Slider_play->setValue(5);
  std::vector<kv::File_Timing_Report> reports;
  QObject::connect(&w, &Frm_kanot_2::Timing_Report_Wanted, &w,
                   [&](const kv::File_Timing_Report& r) { reports.push_back(r); });
  w.item_timing_analyze->trigger();
  ASSERT_EQ(reports.size(), 1u);
  // Twelve frames, 40 ms apart, all land in bin 40.
  EXPECT_EQ(reports[0].histogram.Count(40), 12);
  EXPECT_EQ(reports[0].file_name, path);
  EXPECT_EQ(w.Slider_play->value(), 5);
  // In field mode position 5 is field 5, which lies in frame 3, so the analysis leaves the file at
  // that frame again.
  EXPECT_EQ(station.File().Current_Frame(), 3);

  // The two position passes on a heat whose times agree say nothing.
  dialogs.messages.clear();
  w.item_timing_method->trigger();
  w.item_timing_increment_analyze->trigger();
  EXPECT_TRUE(dialogs.messages.empty());
  // Both passes step to the last position and leave the slider at its maximum.
  EXPECT_EQ(w.Slider_play->value(), w.Slider_play->maximum());
}

TEST_F(ToolsMenu, MenusHoldTheCommandsWhereTheOfficialLooks) {
  Frm_kanot_2& w = Shown_Window();
  EXPECT_EQ(w.menu_diagnostics->title(), QStringLiteral("Diagnostics"));
  EXPECT_TRUE(w.menu_diagnostics->menuAction()->isVisible());
  EXPECT_EQ(w.item_timing_analyze->text(), QStringLiteral("File timing analyze"));
  // The mouse wheel item exists but stays hidden from the menu.
  EXPECT_FALSE(w.item_handle_mousewheel->isVisible());
  EXPECT_TRUE(w.item_check_timing->isCheckable());
  EXPECT_TRUE(w.item_export_form->isCheckable());
  bool export_shown = false;
  QObject::connect(&w, &Frm_kanot_2::Export_Window_Wanted, &w,
                   [&](bool visible) { export_shown = visible; });
  // The checkable item emits its new check state, so the first trigger asks to show the export
  // window and the second to hide it.
  w.item_export_form->trigger();
  EXPECT_TRUE(export_shown);
  w.item_export_form->trigger();
  EXPECT_FALSE(export_shown);
}

}  // namespace
