// The export panel on its own under the offscreen platform: its buttons and
// options pressed, its boxes read, the files it writes and the messages it
// shows.
#include "results/export_panel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>
#include <vector>

#include "coreui/picture_box.h"
#include "coreui/window_utils.h"
#include "results/header_write.h"
#include "results/lane_results.h"
#include "results/results_state.h"
#include "support/fakes.h"
#include "support/file_bytes.h"
#include "support/qd3_read_fixture.h"
#include "videoheader/cls_xml_header.h"

namespace {

// Key code put into the fake key state's held keys so that the export takes its Alt path.
constexpr int kAltKey = 18;

// Opens a real heat file, points the panel at a one-disk mount table inside the temporary folder,
// counts beeps and records both panel signals; each test starts with a new panel.
class ExportPanelTest : public qd3read::ReadTest {
 protected:
  void SetUp() override {
    // Clears any global results an earlier test left before the heat is opened.
    Reset();
    kvheat::Heat heat = qd3read::Read_Heat();
    // Event "Regatta" and heat ID "12" name the exports KV_Result_Heat12 and head the CSV with
    // "Regatta;12;".
    heat.header = [](cls_VideoFile_handler& v) {
      v.Event_name(QStringLiteral("Regatta"));
      v.Heat_ID(1, QStringLiteral("12"));
    };
    // path_ is kept so that a test that closes the file can open it again.
    path_ = Write_Heat(QStringLiteral("Regatta Heat12_2020.qd3"), heat);
    file_.File_name(path_);
    file_.Open_RGB_File();
    ASSERT_TRUE(file_.File_open());
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("out")));
    out_ = Path(QStringLiteral("out"));
    // Flag "0": the whole temporary folder is on a fixed disk, so the drive kind reads "Local".
    Write_Mount_Table(QStringLiteral("0"));
    // Routes beeps to the counter; TearDown sets the hook back to nullptr so that no later test
    // calls into this fixture once it is gone.
    Non_dependant::Set_Beep([this] { ++beeps_; });
    Make_Panel();
  }
  // Builds a new panel from file_ and mounts_ as they are now and connects it to the counters
  // again; the old panel, if any, is destroyed when the pointer is replaced. Tests call it again
  // to see what a fresh start loads.
  void Make_Panel() {
    panel_ = std::make_unique<kvres::Export_Panel>(file_, nullptr, mounts_);
    using P = kvres::Export_Panel;
    QObject::connect(panel_.get(), &P::Focus_Slider_Wanted, [this] { ++heard_.focus; });
    QObject::connect(panel_.get(), &P::Print_Target_Changed,
                     [this](bool preview) { heard_.preview.push_back(preview); });
  }
  void TearDown() override {
    panel_.reset();
    Non_dependant::Set_Beep(nullptr);
    Reset();
  }
  // The lane arrays, the active heat and the results state are globals shared by every test, so
  // they are cleared at both ends of each test.
  static void Reset() {
    g_Results.Lane_All_Heats_Array.clear();
    g_Results.Lane_Active_Heat_Array = {};
    kvres::Reset_Results_State();
  }

  // The whole temporary folder lies on one disk whose removable flag is
  // `removable`.
  void Write_Mount_Table(const QString& removable) {
    const QString sys = Path(QStringLiteral("sys"));
    QDir().mkpath(sys + QStringLiteral("/block/sda"));
    QDir().mkpath(sys + QStringLiteral("/dev/block"));
    // QFile::link does not replace an existing name, so the old link is removed to let this run
    // more than once in a test.
    QFile::remove(sys + QStringLiteral("/dev/block/8:0"));
    ASSERT_TRUE(
        QFile::link(sys + QStringLiteral("/block/sda"), sys + QStringLiteral("/dev/block/8:0")));
    kvtest::Write_File(sys + QStringLiteral("/block/sda/removable"), removable.toLatin1());
    const QString root = QFileInfo(dir_.path()).canonicalFilePath();
    mounts_.mountinfo = Path(QStringLiteral("mountinfo"));
    mounts_.sys = sys;
    // One mount line covers the whole temporary folder: 8:0 leads through dev/block/8:0 to
    // block/sda and its removable flag.
    kvtest::Write_File(mounts_.mountinfo,
                       "30 1 8:0 / " + QFile::encodeName(root) + " rw - ext4 /dev/sda rw\n");
  }

  // Lanes 3, 1 and 5 timed, as the results window shows them.
  void Judge() {
    // Attaches three times, in milliseconds, through Heat_Results, as the results window would,
    // then hands the rebuilt list to the panel. Lane 3 at 62340 wins with 01:02,34; lane 1 is
    // 63100 - 62340 = 760 ms behind (+0,76) and lane 5 is 2660 ms behind (+2,66).
    kvres::Heat_Results results(file_);
    for (const auto& [lane, time] : {std::pair{3, 62340}, {1, 63100}, {5, 65000}}) {
      kvres::Attach_Request r;
      r.lane = int16_t(lane);
      r.race_time = time;
      // Each attach must report that its write to the heat file was done.
      ASSERT_TRUE(results.Attach_Time(r).write.Written());
    }
    const kvres::Rebuild_Outcome rebuilt = results.Complete_Result_Array();
    ASSERT_EQ(rebuilt.list.rows.size(), 3u);
    panel_->Show_Results(rebuilt.list);
  }

  // Queues the folder as the fake browser's answer and clicks the folder box; an empty string
  // answers as a cancelled browse.
  void Choose_Folder(const QString& folder) {
    dialogs_.files.push_back(folder);
    Click(panel_->Pict_export_folder);
  }
  // Only a button release is sent, and that alone makes the box act.
  static void Click(QWidget* w) {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
  }
  // Takes every CRLF out of the printed text so it compares with a plain path.
  static QString Shown(const kv::PictureBox* box) {
    return QString(box->Printed_Text()).remove(QStringLiteral("\r\n"));
  }
  QString Out(const QString& name) const { return out_ + u'/' + name; }
  QStringList Out_Files() const { return QDir(out_).entryList(QDir::Files); }
  // Reads a key of the ini's Canoe section; "(none)" comes back when the key was never written.
  static QString Stored(const char* key) {
    return Non_dependant::Read_Ini_String(QStringLiteral("Canoe"), QLatin1String(key),
                                          g_Program.Ini_File_Path, QStringLiteral("(none)"));
  }
  // isHidden is used because isVisible would stay false while the panel itself is not shown on
  // screen.
  bool Message_Shown() const { return !panel_->Frm_export_mess->isHidden(); }

  // Declared before file_ and panel_, so the fakes are built before them and destroyed after them.
  kvtest::FakeClock clock_;
  kvtest::FakeDialogs dialogs_;
  kvtest::FakeKeys keys_;
  QString path_;
  QString out_;
  kvres::Mount_Table_Paths mounts_;
  cls_VideoFile_handler file_;
  std::unique_ptr<kvres::Export_Panel> panel_;
  int beeps_ = 0;
  // focus counts Focus_Slider_Wanted; preview records each Print_Target_Changed value in order.
  struct Heard {
    int focus = 0;
    std::vector<bool> preview;
  } heard_;
};

}  // namespace

// With nothing stored, the panel starts on CSV (format 1) and printer option 0, the preview, and
// shows the home folder as its text and as its tooltip.
TEST_F(ExportPanelTest, FirstStartShowsCsvPreviewAndTheHomeFolder) {
  EXPECT_TRUE(panel_->Opt_exp_format[1]->isChecked());
  EXPECT_TRUE(panel_->Opt_printer[0]->isChecked());
  EXPECT_EQ(Shown(panel_->Pict_export_folder), QDir::homePath());
  EXPECT_EQ(panel_->Pict_export_folder->toolTip(), QDir::homePath());
  // Every control by its own name.
  for (const char* name :
       {"Frm_printer", "Opt_printer(0)", "Opt_printer(1)", "Frm_export", "Frm_export_format",
        "Opt_exp_format(1)", "Opt_exp_format(2)", "Frm_export_folder", "Pict_export_folder",
        "Pict_remote", "Cmd_export", "Frm_export_mess", "Text_export_mess", "Cmd_result_export_OK"})
    EXPECT_NE(panel_->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
  EXPECT_FALSE(Message_Shown());
}

TEST_F(ExportPanelTest, ChosenFolderIsStoredAndShownWithItsDriveKind) {
  Choose_Folder(out_);
  // file_dirs records the folder each browse starts in.
  EXPECT_EQ(dialogs_.file_dirs.value(0), QDir::homePath()) << "the browser starts at the folder";
  EXPECT_EQ(Stored("export_folder"), out_);
  EXPECT_EQ(g_Results_State.Export_Folder, out_);
  EXPECT_EQ(Shown(panel_->Pict_export_folder), out_);
  EXPECT_EQ(Shown(panel_->Pict_remote), "Local");

  // A cancelled browse keeps the folder and refreshes the drive kind.
  Write_Mount_Table(QStringLiteral("1"));
  Choose_Folder({});
  EXPECT_EQ(Stored("export_folder"), out_);
  EXPECT_EQ(Shown(panel_->Pict_remote), "Removable");

  // A folder whose drive cannot be named leaves the box as it was, silently.
  mounts_.mountinfo = Path(QStringLiteral("no-such-table"));
  Make_Panel();
  EXPECT_EQ(Shown(panel_->Pict_export_folder), out_) << "the stored folder is loaded";
  EXPECT_TRUE(Shown(panel_->Pict_remote).isEmpty());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(ExportPanelTest, ExportWritesTheFileAndShowsItsPathInTheMessagePanel) {
  Choose_Folder(out_);
  Judge();

  panel_->Cmd_export->click();
  // On failure the fake dialog's last message is printed to show why no file appeared.
  ASSERT_EQ(Out_Files(), QStringList{"KV_Result_Heat12.csv"}) << dialogs_.Last().toStdString();
  const QByteArray csv = kvtest::File_Bytes(Out("KV_Result_Heat12.csv"));
  EXPECT_TRUE(csv.startsWith("Regatta;12;")) << csv.constData();
  // Rows end in CRLF, fields are split by ';' and decimals use a comma; the winner has no
  // difference field and the list closes with "end".
  EXPECT_TRUE(
      csv.contains("\r\n1;3;01:02,34\r\n2;1;01:03,10;+0,76\r\n3;5;01:05,00;+2,66\r\nend\r\n"))
      << csv.constData();
  // Success goes to the panel's own message box rather than a dialog; OK hides it again.
  EXPECT_TRUE(Message_Shown());
  EXPECT_EQ(panel_->Text_export_mess->toPlainText(),
            "Exported results to file:\n" + Out("KV_Result_Heat12.csv"));
  panel_->Cmd_result_export_OK->click();
  EXPECT_FALSE(Message_Shown());

  // Choosing XML stores expformat "2" and asks once for the slider's focus.
  panel_->Opt_exp_format[2]->click();
  EXPECT_EQ(Stored("expformat"), "2");
  EXPECT_EQ(heard_.focus, 1);
  panel_->Cmd_export->click();
  EXPECT_TRUE(QFile::exists(Out("KV_Result_Heat12.xml")));
  EXPECT_EQ(panel_->Text_export_mess->toPlainText(),
            "Exported results to file:\n" + Out("KV_Result_Heat12.xml"));
  EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.Last().toStdString();

  // The next start comes back with XML.
  kvres::Export_Panel again(file_, nullptr, mounts_);
  EXPECT_TRUE(again.Opt_exp_format[2]->isChecked());
}

// A heat ID set in the header after the rows were shown (Set heat ID) names
// and heads both exports: the header is read at the moment of the export.
TEST_F(ExportPanelTest, TheHeatIdTheHeaderHoldsNowNamesAndHeadsBothExports) {
  Choose_Folder(out_);
  Judge();
  // The rows were shown with "12" before the header was changed to "H8", so the H8 names below
  // show that each export reads the header when it is made.
  ASSERT_TRUE(kvres::Change_Header(file_, kvres::kFileReadOnly, [](Cls_XML_header& header) {
                header.Heat_ID(1, QStringLiteral("H8"));
              }).Written());

  panel_->Cmd_export->click();
  ASSERT_EQ(Out_Files(), QStringList{"KV_Result_HeatH8.csv"}) << dialogs_.Last().toStdString();
  const QByteArray csv = kvtest::File_Bytes(Out("KV_Result_HeatH8.csv"));
  EXPECT_TRUE(csv.startsWith("Regatta;H8;")) << csv.constData();
  panel_->Opt_exp_format[2]->click();
  panel_->Cmd_export->click();
  const QByteArray xml = kvtest::File_Bytes(Out("KV_Result_HeatH8.xml"));
  EXPECT_TRUE(xml.contains("<heat id=\"H8\"") && xml.contains("<result id=\"H8\"") &&
              !xml.contains("id=\"12\""))
      << xml.constData();
  EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.Last().toStdString();
}

TEST_F(ExportPanelTest, AltAsksForANameThatServesOneExport) {
  Choose_Folder(out_);
  Judge();
  keys_.down.insert(kAltKey);
  // With no input queued, the fake prompt returns the proposal, "Heat12", which becomes the file
  // name.
  panel_->Cmd_export->click();  // the proposal taken as it is
  EXPECT_EQ(dialogs_.prompts.last(), "Give alternative export file name");
  EXPECT_EQ(Out_Files(), QStringList{"Heat12.csv"});

  dialogs_.inputs.push_back(QStringLiteral("final A"));
  panel_->Cmd_export->click();
  EXPECT_TRUE(QFile::exists(Out("final A.csv")));
  dialogs_.inputs.push_back(std::nullopt);  // Cancel: the standard name
  panel_->Cmd_export->click();
  EXPECT_TRUE(QFile::exists(Out("KV_Result_Heat12.csv")));

  // A name with a folder part is refused with a message and nothing is written above the out
  // folder.
  dialogs_.inputs.push_back(QStringLiteral("../final B"));
  panel_->Cmd_export->click();
  EXPECT_TRUE(dialogs_.Last().contains("may not name a folder")) << dialogs_.Last().toStdString();
  EXPECT_FALSE(QFile::exists(Path("final B.csv")));

  keys_.down.clear();
  QFile::remove(Out("KV_Result_Heat12.csv"));
  panel_->Cmd_export->click();
  EXPECT_TRUE(QFile::exists(Out("KV_Result_Heat12.csv"))) << "the refused name is not kept";
  // Heat12.csv, final A.csv and KV_Result_Heat12.csv.
  EXPECT_EQ(Out_Files().size(), 3);
}

TEST_F(ExportPanelTest, RefusedExportsShowTheirMessageAndChangeNoFile) {
  Choose_Folder(out_);
  const QString existing = Out("KV_Result_Heat12.csv");
  kvtest::Write_File(existing, "earlier");
  // The earlier export is made read-only so that the third case is refused.
  ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0444), 0);
  struct Case {
    const char* what;
    bool judged;
    QString folder;
    const char* message;
  } cases[] = {
      {"nothing judged", false, out_, "Nothing to export!"},
      {"folder gone", true, Out("gone"), "Result export folder not found!"},
      {"write-protected file", true, out_, "A write-protected file already exists!"},
  };
  // The cases run in order on one panel: the first runs before anything is judged, and the others
  // judge first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.judged) Judge();
    // The folder is set in the shared state directly, without a browse, so that it can point at a
    // folder that is gone.
    g_Results_State.Export_Folder = c.folder;
    dialogs_.messages.clear();
    panel_->Cmd_export->click();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.Last(), c.message);
    EXPECT_FALSE(Message_Shown());
    EXPECT_EQ(Out_Files(), QStringList{"KV_Result_Heat12.csv"});
    // Each refusal shows exactly one dialog message, keeps the message box hidden and leaves the
    // read-only file unchanged.
    EXPECT_EQ(kvtest::File_Bytes(existing), "earlier");
  }
}

// Rows are exported only under the facts of the heat they come from: with no
// rows (a refused open), or with the rows of a heat whose file is closed,
// either format says "Nothing to export!" and writes nothing.
TEST_F(ExportPanelTest, WithoutRowsOrWithoutTheirHeatEitherFormatHasNothingToExport) {
  Choose_Folder(out_);
  Judge();
  // The judged rows are kept so the closed-heat case can show them again.
  const kvres::Result_List judged = panel_->Shown_Results();
  const struct {
    const char* what;
    bool rows;
    bool open;
  } cases[] = {{"no rows", false, true}, {"the rows of a closed heat", true, false}};
  for (const auto& c : cases) {
    for (int format : {1, 2}) {
      SCOPED_TRACE(std::string(c.what) + (format == 1 ? ", CSV" : ", XML"));
      // The open case runs first, so the file is opened again only if a round before it closed it.
      if (c.open && !file_.File_open()) {
        file_.File_name(path_);
        file_.Open_RGB_File();
      }
      if (!c.open) file_.Close_File();
      panel_->Show_Results(c.rows ? judged : kvres::Result_List{});
      // Index 1 is CSV and 2 is XML; the format is chosen again for each round.
      panel_->Opt_exp_format[size_t(format)]->click();
      dialogs_.messages.clear();
      panel_->Cmd_export->click();
      EXPECT_EQ(dialogs_.Last(), "Nothing to export!");
      EXPECT_EQ(Out_Files(), QStringList{});
      EXPECT_FALSE(Message_Shown());
    }
  }
}

// A printer name enables option 1 and becomes its tooltip; an empty name relabels it "No printer",
// disables it and falls back to the preview, which is signalled as true.
TEST_F(ExportPanelTest, PrinterOptionFollowsTheDefaultPrinter) {
  panel_->Show_Printer(QStringLiteral("Office laser"));
  EXPECT_TRUE(panel_->Opt_printer[1]->isEnabled());
  EXPECT_EQ(panel_->Opt_printer[1]->toolTip(), "Office laser");
  panel_->Opt_printer[1]->click();
  EXPECT_FALSE(panel_->Print_Preview());
  EXPECT_EQ(heard_.preview, std::vector<bool>{false});

  panel_->Show_Printer({});
  EXPECT_EQ(panel_->Opt_printer[1]->text(), "No printer");
  EXPECT_FALSE(panel_->Opt_printer[1]->isEnabled());
  EXPECT_TRUE(panel_->Print_Preview());
  EXPECT_EQ(heard_.preview, (std::vector<bool>{false, true}));
}

TEST_F(ExportPanelTest, AnOptionToggledByKeysOrAnAssistiveToolCountsAsChosen) {
  panel_->Show_Printer(QStringLiteral("Office laser"));
  // An assistive tool toggles the option; no click reaches it.
  QAccessibleInterface* printer = QAccessible::queryAccessibleInterface(panel_->Opt_printer[1]);
  ASSERT_TRUE(printer && printer->actionInterface());
  // The accessibility toggle action reaches the button without a click, yet the printer choice and
  // its signal must still follow.
  printer->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  ASSERT_TRUE(panel_->Opt_printer[1]->isChecked());
  EXPECT_FALSE(panel_->Print_Preview());
  EXPECT_EQ(heard_.preview, std::vector<bool>{false});
  panel_->Opt_printer[0]->setChecked(true);  // as the arrow keys move it
  EXPECT_EQ(heard_.preview, (std::vector<bool>{false, true}));

  // toggle() stores the format and asks for focus, just as a click does.
  panel_->Opt_exp_format[2]->toggle();
  EXPECT_EQ(Stored("expformat"), "2");
  EXPECT_EQ(heard_.focus, 1);
}
