// The CSV and XML result exports: their bytes and structure, their names,
// and every refusal leaving the export folder as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <pugixml.hpp>

#include "core/globals.h"
#include "core/heat_names.h"
#include "core/station_settings.h"
#include "core/time_utils.h"
#include "results/csv_export.h"
#include "results/results_state.h"
#include "results/xml_export.h"
#include "support/fakes.h"
#include "support/file_bytes.h"
#include "support/heat_builder.h"
#include "support/temp_data_folder.h"
#include "videofile/video_file_handler.h"

using kvres::Export_Outcome;
namespace Code = Lane_Result_Code;

namespace {

// Gives each test a fresh data folder, fake clock and dialogs, an out folder set as the export
// folder, and a four-row result list for heat "12".
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvres::Reset_Results_State();
    g_Results_State.Export_Folder = out_.path();
    kv::Station().Event_Name = QStringLiteral("Settings event");
    kvres::Active_Heat heat{};
    // Slot lane+1 holds each of the 16 lanes with no time; lanes 3, 1 and 5 then get times and
    // lane 4 is disqualified.
    for (int16_t lane = 0; lane < 16; ++lane) heat[size_t(lane) + 1] = {lane, Code::kNoTime, 0, 0};
    heat[4] = {3, 62340, 1, 0};
    heat[2] = {1, 63100, 2, 0};
    heat[6] = {5, 65000, 3, 0};
    heat[5] = {4, Code::kDisqualified, 4, 0};
    kvres::Sort_By_Time(heat);
    list_ = kvres::Fill_Results(heat, 0, QStringLiteral("12"));

    info_.file_open = true;
    info_.event_name = QStringLiteral("Regatta Växjö");
    info_.creation_date = QStringLiteral("20-08-18 10:15:30");
    // 09:05:03.250, which is exported as 09:05:03.
    info_.start_local_mill = 9 * 3600000 + 5 * 60000 + 3250;  // before 10:00
    // 36930990 ms is 10 h + 15 min + 30990 ms, so it is exported as 10:15:30.
    info_.last_capture_time = QStringLiteral("36930990");
    info_.capture_host = QStringLiteral("CAPTURE-PC");
    info_.heat_id = QStringLiteral("12");
    info_.heat_comment = QStringLiteral("Final A");
    info_.backoffice_host = QStringLiteral("JURY-PC");
  }
  // Export_Folder points into out_, which is deleted with the fixture, so the shared state is
  // reset.
  void TearDown() override { kvres::Reset_Results_State(); }

  QString Out(const QString& name) const { return QDir(out_.path()).filePath(name); }
  // Lists folders as well as files, so a stray folder or backup left by an export shows up.
  QStringList Folder() const {
    return QDir(out_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
  }

  kvtest::TempDataFolder data_;
  kvtest::FakeClock clock_;  // now: 2020-08-18 15:38:49
  kvtest::FakeDialogs dialogs_;
  QTemporaryDir out_;
  kvres::Result_List list_;
  kvres::Export_Heat_Info info_;
};

}  // namespace

TEST_F(ExportTest, CsvBytesEqualTheGoldenFile) {
  const Export_Outcome out = kvres::Export_CSV_file(list_, info_, {});
  ASSERT_TRUE(out.exported) << out.message.toStdString();
  EXPECT_EQ(out.path, Out("KV_Result_Heat12.csv"));
  EXPECT_EQ(kvtest::File_Bytes(out.path),
            kvtest::File_Bytes(KV_TEST_SOURCE_DIR "/results/fixtures/KV_Result_Heat12.csv"));
  // The returned message breaks its line with CRLF before the path.
  EXPECT_EQ(out.message, "Exported results to file:\r\n" + out.path);
  EXPECT_EQ(g_Results_State.Export_File_Path, out.path);
  // A successful export takes the file's event name over into the station settings.
  EXPECT_EQ(kv::Station().Event_Name, "Regatta Växjö") << "the file's event name is taken over";
}

TEST_F(ExportTest, CsvRefusalsLeaveTheFolderAsItWas) {
  const QString existing = Out("KV_Result_Heat12.csv");
  kvtest::Write_File(existing, "earlier");
  ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0444), 0);
  // Read-only for root too.
  const QString read_only = Out("read-only");
  ASSERT_TRUE(QDir().mkdir(read_only));
  ASSERT_EQ(::chmod(QFile::encodeName(read_only).constData(), 0555), 0);
  // Snapshot of the folder's listing that each refusal must leave unchanged.
  const QStringList before = Folder();

  struct Case {
    const char* what;
    QString folder;
    bool rows;
    QString alternative;
    QString message;
  } cases[] = {
      {"missing folder", Out("gone"), true, {}, "Can't find export folder!"},
      {"no rows", out_.path(), false, {}, "Nothing to export!"},
      {"write-protected file", out_.path(), true, {}, "A write-protected file already exists!"},
      {"name that climbs out", out_.path(), true, "../final", "may not name a folder"},
      {"name with a folder", out_.path(), true, "sub/final", "may not name a folder"},
      {"folder that grants write to nobody",
       read_only,
       true,
       {},
       "Check export folder, getting error: the folder " + read_only + " is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_Results_State.Export_Folder = c.folder;
    const Export_Outcome out =
        kvres::Export_CSV_file(c.rows ? list_ : kvres::Result_List{}, info_, c.alternative);
    EXPECT_FALSE(out.exported);
    EXPECT_TRUE(out.message.contains(c.message)) << out.message.toStdString();
    // No refusal may add, remove or change anything in the out folder or inside read_only.
    EXPECT_EQ(Folder(), before);
    EXPECT_EQ(kvtest::File_Bytes(existing), "earlier");
    EXPECT_TRUE(QDir(read_only).isEmpty());
  }
  // A refused export records no file path.
  EXPECT_TRUE(g_Results_State.Export_File_Path.isEmpty());
}

TEST_F(ExportTest, CsvNameIsCleanedButNeverItsFolder) {
  // The folder's own hyphen in "res-2020" must survive, while the names made inside it are
  // cleaned.
  ASSERT_TRUE(QDir(out_.path()).mkdir("res-2020"));
  g_Results_State.Export_Folder = Out("res-2020");
  struct Case {
    QString heat_label;
    QString alternative;
    QString file;
  } cases[] = {
      {"12", "final-A", "final_A.csv"},
      {"12", "final A", "final A.csv"},
      {"A-1, B:2", {}, "KV_Result_HeatA_1_ B_2.csv"},
  };
  for (const Case& c : cases) {
    list_.heat_label = c.heat_label;
    const Export_Outcome out = kvres::Export_CSV_file(list_, info_, c.alternative);
    ASSERT_TRUE(out.exported) << out.message.toStdString();
    EXPECT_EQ(out.path, Out("res-2020/" + c.file));
    EXPECT_TRUE(QFile::exists(out.path));
  }
}

// Python's csv module reads the file back as a spreadsheet would: its rows as
// JSON, or nothing when python3 cannot read it.
QJsonArray Python_Csv_Rows(const QString& path) {
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import csv, json, sys\n"
                               "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                               "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
                path});
  if (!python.waitForFinished(30000) || python.exitCode() != 0) return {};
  return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

TEST_F(ExportTest, CsvTextNeverBecomesAFormulaAndEveryRowKeepsItsFields) {
  struct Case {
    QString typed;
    QString read_back;  // what a spreadsheet's CSV reader gets
  } cases[] = {
      {"=1+1", "'=1+1"},
      {"+SUM(A1:A2)", "'+SUM(A1:A2)"},
      {"-3", "'-3"},
      {"@cmd", "'@cmd"},
      {"\tTab", "'\tTab"},
      {"\rCR", "'\rCR"},
      {"Kanot;SM", "Kanot;SM"},
      {"Say \"hi\"", "Say \"hi\""},
      {"two\r\nlines", "two\r\nlines"},
      {"K1 500m A", "K1 500m A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    info_.event_name = c.typed;
    info_.creation_date = c.typed;
    info_.backoffice_host = c.typed;
    list_.heat_label = QStringLiteral("12");
    const Export_Outcome out = kvres::Export_CSV_file(list_, info_, {});
    ASSERT_TRUE(out.exported) << out.message.toStdString();
    const QJsonArray rows = Python_Csv_Rows(out.path);
    // Six rows: the head, three timed lanes, the disqualified lane and "end".
    ASSERT_EQ(rows.size(), 6) << "python3 read no rows";
    const QJsonArray head = rows[0].toArray();
    ASSERT_EQ(head.size(), 6);
    // The event name, creation date and back-office host sit in head fields 0, 2 and 5; field 4 is
    // not checked here.
    EXPECT_EQ(head[0].toString(), c.read_back);
    EXPECT_EQ(head[1].toString(), "12");
    EXPECT_EQ(head[2].toString(), c.read_back);
    EXPECT_EQ(head[3].toString(), "09:05:03");
    EXPECT_EQ(head[5].toString(), c.read_back);
    // Times and differences stay as they are, "+" and all.
    EXPECT_EQ(rows[1].toArray(), QJsonArray({"1", "3", "01:02,34"}));
    EXPECT_EQ(rows[2].toArray(), QJsonArray({"2", "1", "01:03,10", "+0,76"}));
    // The disqualified lane has an empty place field.
    EXPECT_EQ(rows[4].toArray(), QJsonArray({"", "4", "DSQ"}));
    EXPECT_EQ(rows[5].toArray(), QJsonArray({"end"}));
  }
}

TEST(CsvFields, QuotedWhereTheyHoldTheSeparatorAQuoteOrALineBreak) {
  struct Case {
    QString field;
    // Csv_Field only quotes; Csv_Text also guards a leading formula character, so "=a;b" first
    // becomes "'=a;b" and is then quoted for its ';'.
    QString as_number;  // Csv_Field: the program's own times and numbers
    QString as_text;    // Csv_Text: names
  } cases[] = {
      {"01:02,34", "01:02,34", "01:02,34"},
      {"+0,76", "+0,76", "'+0,76"},
      {"a;b", "\"a;b\"", "\"a;b\""},
      {"a\"b", "\"a\"\"b\"", "\"a\"\"b\""},
      {"a\nb", "\"a\nb\"", "\"a\nb\""},
      {"=a;b", "\"=a;b\"", "\"'=a;b\""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kvres::Csv_Field(c.field), c.as_number) << c.field.toStdString();
    EXPECT_EQ(kvres::Csv_Text(c.field), c.as_text) << c.field.toStdString();
  }
}

TEST_F(ExportTest, BothFormatsNameTheirFileByOneRuleInTheExportFolder) {
  struct Case {
    QString heat_id;
    QString name;
  } cases[] = {
      {"12", "KV_Result_Heat12"},   {"K1:500-m,A", "KV_Result_HeatK1_500_m_A"},
      {"A/B", "KV_Result_HeatA_B"}, {"..\\x", "KV_Result_Heat.._x"},
      {" 7 ", "KV_Result_Heat7"},   {"", "KV_Result_Heat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heat_id.toStdString());
    list_.heat_label = c.heat_id;
    info_.heat_id = c.heat_id;
    Export_Outcome out = kvres::Export_CSV_file(list_, info_, {});
    ASSERT_TRUE(out.exported) << out.message.toStdString();
    EXPECT_EQ(out.path, Out(c.name + ".csv"));
    out = kvres::Export_New_XML_File(list_, info_, {});
    ASSERT_TRUE(out.exported) << out.message.toStdString();
    EXPECT_EQ(out.path, Out(c.name + ".xml"));
  }
  // Two files per case show that every case got its own name and none was written anywhere else.
  EXPECT_EQ(Folder().size(), 2 * std::size(cases)) << Folder().join(' ').toStdString();
  EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.Last().toStdString();
}

// The longest heat ID a heat file is made for, with no event name: each
// export, made again over the one before, keeps its name and its saves'
// names within 255 bytes.
TEST_F(ExportTest, AHeatIdAtTheLengthLimitExportsAgainInEitherFormat) {
  // The longest ID that keeps each export's name within 255 bytes, in 7s, with the event name
  // cleared.
  const QString id(kv::Heat_Id_Bytes_Max(255), u'7');
  list_.heat_label = id;
  info_.heat_id = id;
  info_.event_name.clear();
  // Each round replaces the round before. XML keeps a single .xml.bak and CSV leaves no backup, as
  // the final listing checks.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Export_Outcome out = kvres::Export_CSV_file(list_, info_, {});
    EXPECT_TRUE(out.exported) << out.message.toStdString();
    out = kvres::Export_New_XML_File(list_, info_, {});
    EXPECT_TRUE(out.exported) << out.message.toStdString();
  }
  const QString name = QStringLiteral("KV_Result_Heat") + id;
  EXPECT_EQ(Folder(), (QStringList{name + ".csv", name + ".xml", name + ".xml.bak"}));
  EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.Last().toStdString();
}

// A start's time of day is cut to its second, as every window shows it:
// 9:59:59.996 is no 10:00.
TEST_F(ExportTest, TimesOfDayAreCutToTheSecondTheyFallIn) {
  // 9:59:59.996; 86399999 is the last millisecond of a day and reads 23:59:59.
  info_.start_local_mill = 9 * 3600000 + 59 * 60000 + 59996;
  info_.last_capture_time = QStringLiteral("86399999");
  ASSERT_TRUE(kvres::Export_CSV_file(list_, info_, {}).exported);
  const QByteArray csv = kvtest::File_Bytes(Out("KV_Result_Heat12.csv"));
  EXPECT_TRUE(csv.contains(";09:59:59;23:59:59;")) << csv.toStdString();
  ASSERT_TRUE(kvres::Export_New_XML_File(list_, info_, {}).exported);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(QFile::encodeName(Out("KV_Result_Heat12.xml")).constData()));
  const pugi::xml_node race = doc.child("race");
  EXPECT_STREQ(race.child("raceinfo").child_value("heat_started_at"), "09:59:59");
  EXPECT_STREQ(race.child("raceinfo").child_value("last_capture_at"), "23:59:59");
  EXPECT_STREQ(race.child("heats").child("heat").attribute("start_time").value(), "09:59:59");
  // The on-screen time also cuts to hundredths, so .996 shows as ,99.
  EXPECT_EQ(Non_dependant::Display_Time_Of_Day(info_.start_local_mill), "9:59:59,99");
}

TEST_F(ExportTest, AnotherHeatsExportIsReplacedOnlyWhenTheOperatorAgrees) {
  using Export =
      Export_Outcome (*)(const kvres::Result_List&, const kvres::Export_Heat_Info&, const QString&);
  for (const auto& [suffix, exporter] :
       {std::pair<const char*, Export>{".csv", kvres::Export_CSV_file},
        std::pair<const char*, Export>{".xml", kvres::Export_New_XML_File}}) {
    SCOPED_TRACE(suffix);
    dialogs_.messages.clear();
    // Two exports of a heat with no ID and the same creation date count as the same heat and
    // replace each other without a question.
    list_.heat_label = info_.heat_id = QString();  // two heats without an ID
    info_.creation_date = QStringLiteral("20-08-18 10:15:30");
    ASSERT_TRUE(exporter(list_, info_, {}).exported);
    ASSERT_TRUE(exporter(list_, info_, {}).exported) << "the same heat again";
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.Last().toStdString();
    const QString path = Out(QStringLiteral("KV_Result_Heat") + suffix);
    const QByteArray first = kvtest::File_Bytes(path);

    // A different creation date makes it another heat's file, so the operator is asked.
    info_.creation_date = QStringLiteral("20-08-18 11:02:00");
    dialogs_.answers.push_back(kv::vbCancel);
    Export_Outcome out = exporter(list_, info_, {});
    EXPECT_FALSE(out.exported);
    EXPECT_TRUE(out.message.isEmpty()) << "called off: nothing more to say";
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].text.startsWith(QStringLiteral("KV_Result_Heat") + suffix +
                                                     " already holds the results of heat"))
        << dialogs_.messages[0].text.toStdString();
    EXPECT_TRUE(dialogs_.messages[0].text.contains("2020-08-18 10:15:30"));
    // The low four bits hold the button set: OK and Cancel, with Cancel (button 2) as the default.
    EXPECT_EQ(dialogs_.messages[0].style & 0xF, kv::vbOKCancel);
    EXPECT_EQ(dialogs_.messages[0].style & kv::vbDefaultButton2, kv::vbDefaultButton2);
    EXPECT_EQ(kvtest::File_Bytes(path), first);

    dialogs_.answers.push_back(kv::vbOK);
    out = exporter(list_, info_, {});
    EXPECT_TRUE(out.exported);
    EXPECT_TRUE(kvtest::File_Bytes(path).contains("2020-08-18 11:02:00"));
  }
  // A heat whose ID is guarded and quoted in the file is still known again.
  dialogs_.messages.clear();
  // The ID is stored guarded and quoted, as "'=2;3" in quotes, yet the second export still knows
  // the file as this heat's.
  list_.heat_label = info_.heat_id = QStringLiteral("=2;3");
  ASSERT_TRUE(kvres::Export_CSV_file(list_, info_, {}).exported);
  ASSERT_TRUE(kvres::Export_CSV_file(list_, info_, {}).exported);
  EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.Last().toStdString();

  // A file of that name that is no export of ours is asked about too.
  kvtest::Write_File(Out("KV_Result_Heat7.csv"), "kept");
  list_.heat_label = QStringLiteral("7");
  dialogs_.answers.push_back(kv::vbCancel);
  EXPECT_FALSE(kvres::Export_CSV_file(list_, info_, {}).exported);
  EXPECT_TRUE(dialogs_.Last().contains("something that is not this heat's export"));
  EXPECT_EQ(kvtest::File_Bytes(Out("KV_Result_Heat7.csv")), "kept");
}

TEST_F(ExportTest, FailedCsvLeavesTheEarlierExportWhole) {
  ASSERT_TRUE(kvres::Export_CSV_file(list_, info_, {}).exported);
  const QByteArray earlier = kvtest::File_Bytes(Out("KV_Result_Heat12.csv"));
  // A capture time that is not a number makes the second export fail after the first has
  // succeeded.
  info_.last_capture_time = QStringLiteral("not a time");
  const Export_Outcome out = kvres::Export_CSV_file(list_, info_, {});
  EXPECT_FALSE(out.exported);
  EXPECT_TRUE(out.message.startsWith("The results could not be exported"))
      << out.message.toStdString();
  EXPECT_EQ(kvtest::File_Bytes(Out("KV_Result_Heat12.csv")), earlier);
  // A failed export leaves neither a partial file nor a backup beside the earlier one.
  EXPECT_EQ(Folder(), QStringList{"KV_Result_Heat12.csv"});
}

TEST_F(ExportTest, XmlParsesToTheRaceWithItsCompetitors) {
  // Product name and version go into the XML comment that follows the race element.
  g_Program.Product_Name = QStringLiteral("Kavelund_HDMI, Full version");
  g_Program.Version = QStringLiteral("6.1.59");
  const Export_Outcome out = kvres::Export_New_XML_File(list_, info_, {});
  ASSERT_TRUE(out.exported) << out.message.toStdString();
  EXPECT_EQ(out.path, Out("KV_Result_Heat12.xml"));

  pugi::xml_document doc;
  // parse_comments is needed, or pugixml drops the trailing comment node.
  ASSERT_TRUE(doc.load_file(QFile::encodeName(out.path).constData(),
                            pugi::parse_default | pugi::parse_comments));
  const pugi::xml_node info = doc.child("race").child("raceinfo");
  // initiated_at comes from the fake clock; videofile_initiated_at is the creation date with its
  // year widened.
  const std::pair<const char*, const char*> fields[] = {
      {"initiated_at", "2020-08-18 15:38:49"},
      {"videofile_initiated_at", "2020-08-18 10:15:30"},
      {"heat_started_at", "09:05:03"},
      {"last_capture_at", "10:15:30"},
      {"lastfile", "True"},
      {"event", "Regatta Växjö"},
      {"racetype", "course"},
      {"capturehost", "CAPTURE-PC"},
      {"backofficehost", "JURY-PC"},
  };
  for (const auto& [name, text] : fields) EXPECT_STREQ(info.child_value(name), text) << name;

  const pugi::xml_node heat = doc.child("race").child("heats").child("heat");
  EXPECT_STREQ(heat.attribute("id").value(), "12");
  EXPECT_STREQ(heat.attribute("name").value(), "Final A");
  EXPECT_STREQ(heat.attribute("start_time").value(), "09:05:03");
  const pugi::xml_node result = doc.child("race").child("results").child("result");
  EXPECT_STREQ(result.attribute("id").value(), "12");
  struct Competitor {
    const char* nbr;
    const char* elapsed;
    const char* delta;  // nullptr: no element
    const char* place;
  } expected[] = {
      {"3", "01:02,34", nullptr, "1"},
      {"1", "01:03,10", "+0,76", "2"},
      {"5", "01:05,00", "+2,66", "3"},
      {"4", "DSQ", nullptr, nullptr},
  };
  pugi::xml_node c = result.child("competitor");
  for (const Competitor& e : expected) {
    SCOPED_TRACE(e.nbr);
    ASSERT_TRUE(c);
    EXPECT_STREQ(c.attribute("nbr").value(), e.nbr);
    EXPECT_STREQ(c.child_value("elapsed_time"), e.elapsed);
    EXPECT_EQ(bool(c.child("delta_time")), e.delta != nullptr);
    if (e.delta) EXPECT_STREQ(c.child_value("delta_time"), e.delta);
    EXPECT_EQ(bool(c.child("place")), e.place != nullptr);
    if (e.place) EXPECT_STREQ(c.child_value("place"), e.place);
    EXPECT_FALSE(c.child("video_file"));
    c = c.next_sibling("competitor");
  }
  EXPECT_FALSE(c);
  // The comment follows the race root element rather than sitting inside it.
  const pugi::xml_node comment = doc.child("race").next_sibling();
  ASSERT_EQ(comment.type(), pugi::node_comment);
  EXPECT_EQ(QString::fromUtf8(comment.value()),
            "XML file containing Kavelund result data for course race. Produced by : "
            "Kavelund_HDMI, Full version 6.1.59 Compiled at : " +
                kCompileDate);
}

TEST_F(ExportTest, XmlFailedSaveShowsNoSuccess) {
  // A folder with the export's name stands where the file would go; answering OK lets the export
  // try to replace it.
  ASSERT_TRUE(QDir(out_.path()).mkdir("KV_Result_Heat12.xml"));  // in the way of the file
  dialogs_.answers.push_back(kv::vbOK);                          // replace what is there
  const Export_Outcome out = kvres::Export_New_XML_File(list_, info_, {});
  EXPECT_FALSE(out.exported);
  EXPECT_TRUE(out.message.startsWith("Check export folder, getting error: "));
  EXPECT_FALSE(out.message.contains("Exported"));
  // The failed save records no export path.
  EXPECT_TRUE(g_Results_State.Export_File_Path.isEmpty());
}

TEST_F(ExportTest, ExportCommandUsesTheAlternativeNameOnceInEitherFormat) {
  QTemporaryDir heats;
  const QString path = heats.filePath(QStringLiteral("Regatta Heat12_2020.qd3"));
  kvheat::Heat plan;
  plan.header = [](cls_VideoFile_handler& v) {
    v.Event_name(QStringLiteral("Regatta"));
    v.Heat_ID(1, QStringLiteral("12"));
  };
  ASSERT_TRUE(kvheat::Write(path, plan));
  cls_VideoFile_handler file;
  file.File_name(path);
  file.Open_RGB_File();
  ASSERT_TRUE(file.File_open());
  QString alternative = QStringLiteral("final A");
  // Export_Results reads the heat's facts from the open file; the alternative name serves this one
  // export and is cleared.
  Export_Outcome out = kvres::Export_Results(kvres::Export_Format::kXml, list_, file, alternative);
  ASSERT_TRUE(out.exported) << out.message.toStdString();
  EXPECT_EQ(out.path, Out("final A.xml"));
  EXPECT_TRUE(alternative.isEmpty());

  out = kvres::Export_Results(kvres::Export_Format::kCsv, list_, file, alternative);
  ASSERT_TRUE(out.exported) << out.message.toStdString();
  EXPECT_EQ(out.path, Out("KV_Result_Heat12.csv"));
  // The head starts with the heat file's event, "Regatta", not the one in info_.
  EXPECT_TRUE(kvtest::File_Bytes(out.path).startsWith("Regatta;12;")) << "the heat file's event";

  alternative = QStringLiteral("later");
  g_Results_State.Export_Folder = Out("gone");
  // Even a refused export clears the alternative name.
  out = kvres::Export_Results(kvres::Export_Format::kCsv, list_, file, alternative);
  EXPECT_EQ(out.message, "Result export folder not found!");
  EXPECT_TRUE(alternative.isEmpty());
}

// Rows without the heat file they come from are under no heat's facts:
// neither format writes them, and the alternative name is used up.
TEST_F(ExportTest, WithoutAnOpenHeatFileNothingIsExported) {
  // A handler that was never opened gives no heat's facts.
  cls_VideoFile_handler no_file;
  for (const auto format : {kvres::Export_Format::kCsv, kvres::Export_Format::kXml}) {
    QString alternative = QStringLiteral("final A");
    const Export_Outcome out = kvres::Export_Results(format, list_, no_file, alternative);
    EXPECT_FALSE(out.exported);
    EXPECT_EQ(out.message, "Nothing to export!");
    EXPECT_TRUE(alternative.isEmpty());
  }
  EXPECT_EQ(Folder(), QStringList{});
  // No file's event name was taken over, so the station still has the one set in SetUp.
  EXPECT_EQ(kv::Station().Event_Name, "Settings event");
}
