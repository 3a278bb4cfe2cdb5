// The capture source selection window: listing, the saved row, the row that
// is clicked, Select Done, Cancel and the clipboard.
#include "capture/form_select_video.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

#include "capture/cls_capture_hdmi.h"
#include "capture/saved_source.h"
#include "core/error_handler.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "scripted_camera.h"
#include "support/error_window_fixture.h"

namespace {

using kvtest::Format;
using kvtest::ScriptedSource;
using kvtest::SourceScript;

// Two formats the scripted sources offer; the window lists each as width*height/rate, so these
// become "1920*1080/25" and "1280*720/50".
const kv::VideoFormat kFullHd = Format(1920, 1080, 25);
const kv::VideoFormat kHd = Format(1280, 720, 50);

// Each test runs against scripted cameras. The factory hands every camera the same `sources` and
// `log`, and counts how many it has made. `exits` and `dialogs` come from the error-window base
// fixture.
class SelectVideo : public kvtest::ErrorWindowTest {
 protected:
  void SetUp() override {
    ErrorWindowTest::SetUp();
    // The lambda captures `this`, so a camera made later in a test sees whatever `sources` holds
    // at that moment, not what it held at SetUp.
    kv::SetCaptureFactory([this] {
      ++instances;
      return std::make_unique<kvtest::ScriptedCamera>(sources, &log);
    });
    // The compiled flag is forced on for the test and saved here, so TearDown can put it back.
    saved_compiled = g_Program.Compiled;
    g_Program.Compiled = true;
    // The saved choice starts as a name and property that no scripted row has. Without this, a row
    // would be marked or selected where a test expects none.
    kv::Station().Capture_Friendly_Name = QStringLiteral("noname");
    kv::Station().Capture_Video_Property = QStringLiteral("-1");
  }
  void TearDown() override {
    // The window is deleted before the factory is cleared and the globals are restored. Deleting
    // the null pointer left behind by a window that is already gone does nothing. The posted
    // DeferredDelete events are then flushed, so nothing queued with deleteLater outlives the
    // test.
    delete form_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The factory is cleared so no later test calls a lambda that still holds this fixture's
    // `this`.
    kv::SetCaptureFactory({});
    g_Program.Compiled = saved_compiled;
    ErrorWindowTest::TearDown();
  }
  // The window shown and "Enumerate Video sources" pressed.
  // The window as the program makes it, loaded, once per test.
  Form_select_Video& Form() {
    // The window is built and loaded on the first call only; every later call in the same test
    // returns that same window.
    if (!form_) {
      form_ = new Form_select_Video();
      form_->Form_Load();
    }
    return *form_;
  }
  // Each call presses Enumerate again on the one window, so calling it in a loop relists with the
  // current `sources` and makes a new camera each time.
  Form_select_Video& Listed() {
    Form_select_Video& form = Form();
    form.show();
    form.Command_enum2->click();
    return form;
  }
  // Four columns, in the order the header names them: Sn, Video Source, Pn, Properties.
  static QStringList Cells(const QTreeWidgetItem* item) {
    QStringList cells;
    for (int c = 0; c < 4; ++c) cells << item->text(c);
    return cells;
  }
  static QList<QStringList> Rows(const Form_select_Video& form) {
    QList<QStringList> rows;
    for (int i = 0; i < form.ListView_prop->topLevelItemCount(); ++i)
      rows << Cells(form.ListView_prop->topLevelItem(i));
    return rows;
  }
  static void Click_Row(Form_select_Video& form, int row) {
    // Column 1 is the Video Source column. The signal is emitted directly, so no mouse event is
    // involved.
    emit form.ListView_prop->itemClicked(form.ListView_prop->topLevelItem(row), 1);
  }
  // A key the window never wrote reads back as "(missing)", so an unwritten key is told apart from
  // an empty one.
  static QString Stored(const char* key) {
    return Non_dependant::Read_Ini_String(QStringLiteral("capturesettings"),
                                          QString::fromLatin1(key), g_Program.Ini_File_Path,
                                          QStringLiteral("(missing)"));
  }
  static QString Report() { return QDX_error_form::Report_Lines().join(u'\n'); }

  SourceScript sources;
  QStringList log;
  int instances = 0;
  bool saved_compiled = true;
  QPointer<Form_select_Video> form_;
};

TEST_F(SelectVideo, ListsEverySourceWithItsDistinctFormatsUntilAGap) {
  // Pn is the format's index within its source. Index 1 equals index 0 and is left out. Index 3
  // equals index 0 but follows index 2, which differs, so it is listed. Only a repeat of the
  // format just before is folded.
  const ScriptedSource grabber{"HDMI Grabber", {kFullHd, kFullHd, kHd, kFullHd}};
  const struct {
    const char* what;
    SourceScript sources;
    QList<QStringList> rows;
    bool reported;
  } cases[] = {
      {"no source", {}, {}, false},
      {"formats A A B A, a second source, a gap",
       {grabber, ScriptedSource{"USB Cam", {kHd}}, std::nullopt,
        ScriptedSource{"Beyond the gap", {kHd}}},
       {{"1", "HDMI Grabber", "0", "1920*1080/25"},
        {"1", "HDMI Grabber", "2", "1280*720/50"},
        {"1", "HDMI Grabber", "3", "1920*1080/25"},
        {"2", "USB Cam", "0", "1280*720/50"}},
       false},
      {"a format without a text",
       {ScriptedSource{"Odd", {kFullHd, Format(640, 480, 0), kHd}}},
       {{"1", "Odd", "0", "1920*1080/25"}, {"1", "Odd", "2", "1280*720/50"}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The report is cleared for each case, so the check below sees only this case's entries.
    QDX_error_form::Clear_Text_Array();
    sources = c.sources;
    log.clear();
    const int before = instances;
    Form_select_Video& form = Listed();
    EXPECT_EQ(Rows(form), c.rows);
    EXPECT_EQ(instances, before + 1);  // a component instance of its own per listing
    // The source after the gap, the fourth, is never selected.
    EXPECT_FALSE(log.contains(QStringLiteral("select 4")));
    EXPECT_EQ(Report().contains(QStringLiteral("Process_AMT of Module Module_HDMI_Support")),
              c.reported);
    EXPECT_TRUE(form.isVisible());
  }
  EXPECT_EQ(exits, 0);
  // All the cases shared one window, so the header is read from it once at the end.
  const QTreeWidgetItem* header = form_->ListView_prop->headerItem();
  EXPECT_EQ(Cells(header), QStringList({"Sn", "Video Source", "Pn", "Properties"}));
}

TEST_F(SelectVideo, OpeningTheWindowListsTheSourcesAtOnce) {
  sources = {ScriptedSource{"HDMI Grabber", {kFullHd, kHd}}};
  kv::Station().Capture_Friendly_Name = QStringLiteral("HDMI Grabber");
  kv::Station().Capture_Video_Property = QStringLiteral("1");
  Form_select_Video& form = Form();
  // Opening a hidden window lists at once. The saved name plus property "1" makes row 1 current.
  form.Show_Modeless();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(Rows(form), (QList<QStringList>{{"1", "HDMI Grabber", "0", "1920*1080/25"},
                                            {"1", "HDMI Grabber", "1", "1280*720/50"}}));
  EXPECT_EQ(form.ListView_prop->indexOfTopLevelItem(form.ListView_prop->currentItem()), 1);
  EXPECT_EQ(instances, 1);

  // Raised while it is shown, it keeps the list it has.
  form.Show_Modeless();
  EXPECT_EQ(instances, 1);

  // Opened again later: a camera plugged in meanwhile is there.
  form.Command_Cancel->click();
  sources.push_back(ScriptedSource{"USB Cam", {kHd}});
  form.Show_Modeless();
  EXPECT_EQ(instances, 2);
  EXPECT_EQ(Rows(form).size(), 3);
  EXPECT_EQ(exits, 0);
}

TEST_F(SelectVideo, TheSavedRowIsSelectedWithItsNameInBlue) {
  // The rows are: first source Pn 0, 2, 3 (rows 0–2), second source Pn 0, 1 (rows 3–4); its Pn 2
  // repeats Pn 1 and is folded.
  sources = {ScriptedSource{"HDMI Grabber", {kFullHd, kFullHd, kHd, kFullHd}},
             ScriptedSource{"HDMI Grabber", {kFullHd, kHd, kHd}}};
  const struct {
    const char* property;
    std::vector<int> blue;
    int current;
  } cases[] = {
      {"2", {1}, 1},
      {"1", {4}, 4},     // folded into row 0 for the first source, a row of the second
      {"0", {0, 3}, 3},  // both sources have that name: the last row stays selected
      {"9", {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property);
    kv::Station().Capture_Friendly_Name = QStringLiteral("HDMI Grabber");
    kv::Station().Capture_Video_Property = QString::fromLatin1(c.property);
    Form_select_Video& form = Listed();
    QTreeWidget* list = form.ListView_prop;
    std::vector<int> blue;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->foreground(1).color() == QColor(Qt::blue)) blue.push_back(i);
    EXPECT_EQ(blue, c.blue);
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), c.current);
  }
  EXPECT_EQ(Stored("friendlyname"), QStringLiteral("(missing)"));  // marking saves nothing
}

TEST_F(SelectVideo, ARowClickStoresBothKeysAndSelectDoneHandsTheChoiceOn) {
  sources = {ScriptedSource{"HDMI Grabber", {kFullHd, kFullHd, kHd}}};
  Form_select_Video& form = Listed();
  int handed_on = 0;
  QObject::connect(&form, &Form_select_Video::Source_Selected, [&] { ++handed_on; });

  // Pressed before any row is clicked, Select Done shows the message, keeps the window open and
  // emits nothing.
  form.Command_select_done->click();
  EXPECT_EQ(dialogs.Last(), QStringLiteral("No video source selected!"));
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(handed_on, 0);

  // Row 1 is Pn 2, because Pn 1 repeated Pn 0 and was folded away.
  Click_Row(form, 1);
  EXPECT_EQ(form.Label_selected_friendly->text(), QStringLiteral("HDMI Grabber"));
  EXPECT_EQ(form.Label_video_source->text(), QStringLiteral("1"));
  EXPECT_EQ(form.Label_property_num->text(), QStringLiteral("2"));
  EXPECT_EQ(form.Label_property_string->text(), QStringLiteral("1280*720/50"));
  EXPECT_EQ(Stored("friendlyname"), QStringLiteral("HDMI Grabber"));
  EXPECT_EQ(Stored("videoproperty"), QStringLiteral("2"));
  // The lookup reads the keys; the globals wait for it.
  EXPECT_EQ(kv::Station().Capture_Friendly_Name, QStringLiteral("noname"));

  dialogs.messages.clear();
  form.Command_select_done->click();
  EXPECT_EQ(handed_on, 1);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(dialogs.messages.empty());

  // Shown again, it keeps its list, labels and choice.
  form.show();
  EXPECT_EQ(form.ListView_prop->topLevelItemCount(), 2);
  EXPECT_EQ(form.Label_property_num->text(), QStringLiteral("2"));
  form.Command_select_done->click();
  EXPECT_EQ(handed_on, 2);
}

TEST_F(SelectVideo, CancelKeepsTheStoredKeysAndIsForgottenAtTheNextActivation) {
  sources = {ScriptedSource{"HDMI Grabber", {kFullHd, kHd}}};
  Form_select_Video& form = Listed();
  // The keys are written at the row click, so Cancel afterwards leaves them stored.
  Click_Row(form, 0);
  form.Command_Cancel->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.m_was_Cancelled);
  EXPECT_EQ(Stored("friendlyname"), QStringLiteral("HDMI Grabber"));
  EXPECT_EQ(Stored("videoproperty"), QStringLiteral("0"));

  form.show();
  QEvent activate(QEvent::WindowActivate);
  // sendEvent delivers the activation at once; that activation is what clears the cancelled flag.
  QCoreApplication::sendEvent(&form, &activate);
  EXPECT_FALSE(form.m_was_Cancelled);
}

TEST_F(SelectVideo, TheLimitBoxDecidesWhetherTheLookupLimitsTheFrameRate) {
  sources = {ScriptedSource{"HDMI Grabber", {kFullHd, kHd}}};
  Form_select_Video& form = Listed();
  // The limit box starts checked.
  EXPECT_TRUE(form.Check_limit_fps->isChecked());
  Click_Row(form, 1);

  // What the capture window does with "Select Done".
  QStringList object_log;
  // This capture object owns its own camera. It reads the same sources but logs into `object_log`,
  // apart from the window's log.
  cls_Capture_HDMI capture(std::make_unique<kvtest::ScriptedCamera>(sources, &object_log));
  bool found = false;
  // Stands in for the capture window: on Source_Selected it passes the box's state on and looks up
  // the stored keys.
  QObject::connect(&form, &Form_select_Video::Source_Selected, [&] {
    kv::CaptureSettings settings;
    settings.limit_25_fps = form.Check_limit_fps->isChecked();
    capture.Set_Settings(settings);
    found = capture.Set_Source_from_Saved();
  });
  for (const bool limit : {false, true}) {
    SCOPED_TRACE(limit);
    object_log.clear();
    form.Check_limit_fps->setChecked(limit);
    form.Command_select_done->click();
    EXPECT_TRUE(found);
    EXPECT_EQ(object_log,
              QStringList({"select 1", "name", "formats",
                           limit ? "setformat 1 fps=25" : "setformat 1 fps=0", "current"}));
    EXPECT_EQ(capture.Current_PropertyString(), QStringLiteral("1280*720/50"));
  }
}

TEST_F(SelectVideo, TheFormMenuCopiesTheListOrTheWindowAndAltShowsTheDebugMenu) {
  // Keys listed in `keys.down` count as held while the test runs.
  kvtest::FakeKeys keys;
  g_Program.Product_Name = QStringLiteral("Kavelund_HDMI, Full version");
  g_Program.Version = QStringLiteral("6.1.59");
  g_Program.Computer_Name = QStringLiteral("FINISH-PC");
  sources = {ScriptedSource{"HDMI Grabber", {kFullHd, kHd}}};
  Form_select_Video& form = Listed();

  form.item_list_clipboard->trigger();
  // The copied list starts with two header lines built from the program globals set above, then
  // one row per line. Cells are joined by two spaces and every line ends in CR LF.
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("Video source enumeration at 2020-08-18 15:38:49\r\n"
                           "Program version Kavelund_HDMI, Full version 6.1.59 Computer name "
                           "FINISH-PC\r\n"
                           "1  HDMI Grabber  0  1920*1080/25\r\n"
                           "1  HDMI Grabber  1  1280*720/50\r\n"));

  form.item_form_capture->trigger();
  const QImage snapshot = QGuiApplication::clipboard()->image();
  // Dividing by the device pixel ratio compares in logical pixels, so the check holds on high-DPI
  // screens as well.
  EXPECT_EQ(snapshot.size() / snapshot.devicePixelRatio(), form.size());

  QAction* debug = form.menu_debug->menuAction();
  EXPECT_FALSE(debug->isVisible());
  emit form.menu_form->aboutToShow();
  EXPECT_FALSE(debug->isVisible());
  // The debug menu's visibility is decided anew at each aboutToShow. It is shown only when the key
  // is held at that moment and hidden again once it is released.
  keys.down = {18};
  emit form.menu_form->aboutToShow();
  EXPECT_TRUE(debug->isVisible());
  emit form.menu_form->aboutToShow();
  EXPECT_FALSE(debug->isVisible());
}

}  // namespace
