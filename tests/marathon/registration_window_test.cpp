// The heat registration window as the operator uses it: without a file,
// creating one, typing into the rows of a page, start times, duplicate IDs,
// choosing heats and the control box's start.
#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "core/settings_store.h"
#include "marathon/form_kavelund_marathon.h"
#include "marathon_window_fixture.h"
#include "platform/key_state.h"
#include "support/screen_size.h"

namespace kvtest {
namespace {

using kvmar::Heat_Field;

// Each test builds a new Form_Kavelund_marathon and drives it through its public boxes, menu items
// and buttons. It then checks the recorded dialogs, beeps, sounds, the clipboard and the
// marathon.xml on disk.
class RegistrationWindow : public MarathonWindows {
 protected:
  void SetUp() override {
    MarathonWindows::SetUp();
    // The form is built before any test body runs. A test that writes a setting or a file first,
    // such as the window place or an unreadable marathon.xml, still does so before show(), and
    // show() is where the tests see the window react to them.
    form = std::make_unique<Form_Kavelund_marathon>(Data("marathon.xml"),
                                                    Data("marathon_results.csv"));
  }
  void TearDown() override {
    form.reset();
    MarathonWindows::TearDown();
  }
  // The window shown with a new file (no message left over).
  void Show_With_File() {
    form->show();
    dialogs.messages.clear();
    // The file is created through the same menu item the operator uses. The assertion prints the
    // last dialog text, so a failed creation shows why.
    form->item_create_marathon_file->trigger();
    ASSERT_TRUE(form->Registration().Has_File()) << dialogs.Last().toStdString();
    dialogs.messages.clear();
  }
  QString Stored(int heat, Heat_Field field) {
    // The file is read afresh from disk into a new Marathon_File, so Stored shows only what has
    // been saved. Registration().Value, by contrast, gives the window's in-memory heat.
    kvmar::Marathon_File f;
    f.Load(Data("marathon.xml"), nullptr);
    return f.Value(heat, field);
  }
  // One click of the down arrow moves the page on by ten heats, so from the start the first row
  // shows heat 11.
  void Page_Down() { form->UpDown1_Down->click(); }

  // Reset in TearDown before the base fixture's own teardown. The tests reach the rows, menu items
  // and Registration through it.
  std::unique_ptr<Form_Kavelund_marathon> form;
};

TEST_F(RegistrationWindow, WithoutAFileTheRowsKeepTheirDesignAndNothingIsWritten) {
  form->show();
  // With no marathon.xml in the data folder, show() reports the missing file. It leaves every row
  // with its design text and colour, including the green base seen later on chosen rows.
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Kavelund Marathon Heat Registration"));
  EXPECT_TRUE(dialogs.Shown(QStringLiteral("No Marathon XML file found!")));
  EXPECT_EQ(form->Text_heat[1]->text(), QStringLiteral("text"));
  EXPECT_EQ(form->Text_heat[30]->text(), QStringLiteral("text"));
  EXPECT_EQ(form->Text_start[17]->text(), QStringLiteral("00:00:00"));
  EXPECT_EQ(form->Text_heat[1]->palette().color(QPalette::Base), QColor(128, 255, 128));
  std::vector<kvmar::Chosen_Heat> chosen;
  QObject::connect(form.get(), &Form_Kavelund_marathon::Heat_Chosen,
                   [&](const kvmar::Chosen_Heat& h) { chosen.push_back(h); });
  // Without a file there is no heat to choose, so a click on a heat ID emits no Heat_Chosen.
  Click(form->Text_heat[2]);
  EXPECT_TRUE(chosen.empty());

  // A key typed into a row box without a file is refused with exactly one beep and never reaches
  // the text.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QApplication::sendEvent(form->Text_heat_name[1], &key);
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(form->Text_heat_name[1]->text().isEmpty());
  // Leaving a box that took no edit says nothing (the Form menu, with
  // "Create marathon file", opens while a box has the focus).
  dialogs.messages.clear();
  Leave(form->Text_heat_name[1]);
  Leave(form->Text_start[1]);
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  // Only an edit that would be written reports the missing file, and no marathon.xml is created by
  // it.
  Type(form->Text_start[1], QStringLiteral("9:5"));
  EXPECT_EQ(dialogs.Last(), QStringLiteral("No Marathon file! (smf)"));
  EXPECT_FALSE(QFile::exists(Data("marathon.xml")));
}

TEST_F(RegistrationWindow, CreatingAskesBeforeReplacingAFileAndKeepsItsBackup) {
  form->Text_racename->setText(QStringLiteral("Vansjø Rundt"));
  Show_With_File();
  EXPECT_EQ(form->Text_heat[1]->text(), QString());
  // A new file gives the 30 rows heats 1 to 30, with empty IDs and no heat selected.
  EXPECT_EQ(form->Label_marathon_item[30]->text(), QStringLiteral("30"));
  EXPECT_EQ(form->Registration().Selected_Heat(), 0);
  EXPECT_EQ(form->Registration().File().Event_Name(), QStringLiteral("Vansj\u00f8 Rundt"));
  Type(form->Text_heat[1], QStringLiteral("K1"));
  // The bytes are taken after K1 is saved, to compare with what each answer to the replace
  // question leaves on disk.
  const QByteArray before = File_Bytes(Data("marathon.xml"));

  // The recorded answer No leaves the file byte for byte as it was and the row still showing K1.
  dialogs.answers = {kv::vbNo};
  form->item_create_marathon_file->trigger();
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("A marathon file exists:")));
  EXPECT_EQ(File_Bytes(Data("marathon.xml")), before);
  EXPECT_EQ(form->Text_heat[1]->text(), QStringLiteral("K1"));

  // Yes replaces the file. The previous bytes move to marathon.xml.bak, and both the rows and the
  // stored heat 1 become empty.
  dialogs.answers = {kv::vbYes};
  form->item_create_marathon_file->trigger();
  EXPECT_EQ(File_Bytes(Data("marathon.xml.bak")), before);
  EXPECT_EQ(form->Text_heat[1]->text(), QString());
  EXPECT_EQ(Stored(1, Heat_Field::Num), QString());
}

TEST_F(RegistrationWindow, TypingIntoARowWritesTheHeatItShows) {
  Show_With_File();
  Page_Down();
  EXPECT_EQ(form->Registration().First_Heat(), 11);
  EXPECT_EQ(form->Label_marathon_item[5]->text(), QStringLiteral("15"));
  // A focus event, then setText with setModified, acts like typing without leaving the box. Heat
  // 15 changes in memory at once, while the file is written only when the box is left.
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(form->Text_heat[5], &in);
  form->Text_heat[5]->setText(QStringLiteral("X"));
  form->Text_heat[5]->setModified(true);
  EXPECT_EQ(form->Registration().Value(15, Heat_Field::Num), QStringLiteral("X"));
  EXPECT_EQ(Stored(15, Heat_Field::Num), QString());  // on disk when the box is left
  Leave(form->Text_heat[5]);
  EXPECT_EQ(Stored(15, Heat_Field::Num), QStringLiteral("X"));
  // Type both enters the text and leaves the box, as the Stored checks right after it show.
  Type(form->Text_heat_name[5], QStringLiteral("Men K1 veteran"));
  Type(form->Text_competitor[5], QStringLiteral("150"));
  EXPECT_EQ(Stored(15, Heat_Field::Name), QStringLiteral("Men K1 veteran"));
  EXPECT_EQ(Stored(15, Heat_Field::High_Competitor), QStringLiteral("150"));

  // A competitor number of a heat without a name is refused in words.
  Type(form->Text_competitor[6], QStringLiteral("200"));
  // Heat 16, row 6 of the page starting at 11, has no name. So its competitor number is refused
  // with a message, cleared from the box and not stored.
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("Heat 16 has no name")));
  EXPECT_EQ(form->Text_competitor[6]->text(), QString());
  EXPECT_EQ(Stored(16, Heat_Field::High_Competitor), QString());

  // The last page is heats 31 to 60, each once.
  Page_Down();
  Page_Down();
  Page_Down();
  // From first heat 11 the three clicks go to 21, then 31, and then stay at 31, because 31 to 60
  // fills the last page of 30 rows. One click up returns to 21.
  EXPECT_EQ(form->Label_marathon_item[1]->text(), QStringLiteral("31"));
  EXPECT_EQ(form->Label_marathon_item[30]->text(), QStringLiteral("60"));
  form->UpDown1_Up->click();
  EXPECT_EQ(form->Label_marathon_item[1]->text(), QStringLiteral("21"));
}

TEST_F(RegistrationWindow, StartTimesAreKeptAsHoursMinutesSecondsInMarathonMode) {
  Show_With_File();
  // "9:5" is completed to "09:05:00", shown in blue (0,0,255), written for heat 3 and also put on
  // the clipboard.
  Type(form->Text_start[3], QStringLiteral("9:5"));
  EXPECT_EQ(form->Text_start[3]->text(), QStringLiteral("09:05:00"));
  EXPECT_EQ(form->Text_start[3]->palette().color(QPalette::Text), QColor(0, 0, 255));
  EXPECT_EQ(Stored(3, Heat_Field::Start), QStringLiteral("09:05:00"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("09:05:00"));
  // While the box still has focus, an unreadable start turns the text red at once, before any
  // leave or message.
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(form->Text_start[4], &in);
  form->Text_start[4]->setText(QStringLiteral("abc"));
  EXPECT_EQ(form->Text_start[4]->palette().color(QPalette::Text), QColor(255, 0, 0));
  // Emptied by the operator, the start is taken away.
  Type(form->Text_start[3], QString());
  // An emptied start is not refused as a bad time. It removes heat 3's stored start.
  EXPECT_EQ(Stored(3, Heat_Field::Start), QString());

  // Ctrl+click stamps the time; the file gets it when the box is left.
  keys.down.insert(0x11);
  // The stamp is the fixture clock's time, 15:38:49 here. As with a typed edit, the file gets it
  // only when the box is left.
  Click(form->Text_start[5]);
  keys.down.clear();
  EXPECT_EQ(form->Text_start[5]->text(), QStringLiteral("15:38:49"));
  EXPECT_EQ(Stored(5, Heat_Field::Start), QString());
  Leave(form->Text_start[5]);
  EXPECT_EQ(Stored(5, Heat_Field::Start), QStringLiteral("15:38:49"));

  // Sprint mode with a marathon recording open: leaving stores nothing.
  kv::Station().Marathon_Mode = false;
  // With Marathon_Mode off, leaving keeps the text exactly as typed ("9:5", not completed) and
  // stores nothing, even though the current recording is a marathon file.
  g_Current_File.Marathon_File = true;
  Type(form->Text_start[6], QStringLiteral("9:5"));
  EXPECT_EQ(form->Text_start[6]->text(), QStringLiteral("9:5"));
  EXPECT_EQ(Stored(6, Heat_Field::Start), QString());
}

TEST_F(RegistrationWindow, AMistypedStartTimeIsRefusedAndTheOldStartKept) {
  Show_With_File();
  Type(form->Text_start[2], QStringLiteral("10:00"));
  // ASSERT gives the loop a known start, 10:00:00, that every refusal must keep.
  ASSERT_EQ(Stored(2, Heat_Field::Start), QStringLiteral("10:00:00"));
  // Each entry breaks a different rule: hour and minute out of range, a dot for a colon, no
  // digits, minute 60, and four parts. Each gives exactly one message and puts 10:00:00 back in
  // blue, in memory and on disk.
  for (const char* typed : {"25:99", "10.05", "abc", "10:60", "1:2:3:4"}) {
    SCOPED_TRACE(typed);
    dialogs.messages.clear();
    Type(form->Text_start[2], QString::fromLatin1(typed));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.Last(), QStringLiteral("\"") + QString::fromLatin1(typed) +
                                  QStringLiteral("\" is no start time! Type hours and minutes, "
                                                 "with or without seconds, as 9:05 or "
                                                 "09:05:07.\r\nHeat 2 keeps its start 10:00:00."));
    EXPECT_EQ(form->Text_start[2]->text(), QStringLiteral("10:00:00"));
    EXPECT_EQ(form->Text_start[2]->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(form->Registration().Value(2, Heat_Field::Start), QStringLiteral("10:00:00"));
    EXPECT_EQ(Stored(2, Heat_Field::Start), QStringLiteral("10:00:00"));
  }
  // Heat 4 had no start, so the same refusal ends "still has no start time" and the box is emptied
  // rather than restored.
  Type(form->Text_start[4], QStringLiteral("abc"));
  EXPECT_TRUE(dialogs.Last().endsWith(QStringLiteral("Heat 4 still has no start time.")));
  EXPECT_EQ(form->Text_start[4]->text(), QString());
}

TEST_F(RegistrationWindow, CharactersOutsideWindows1252AreRefusedWhereTyped) {
  Show_With_File();
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  const struct {
    QLineEdit* box;
    const char* what;
  } boxes[] = {{form->Text_heat[1], "the heat ID"},
               {form->Text_heat_name[1], "the heat name"},
               {form->Text_start[1], "the start time"},
               {form->Text_competitor[1], "the highest competitor number"},
               {form->Text_racename, "the race name"}};
  // For each box, including the race name, the insert is undone so the text stays "K". The message
  // names the refused character and the box it was typed into.
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.what);
    b.box->setText(QStringLiteral("K"));
    dialogs.messages.clear();
    for (const QString& c : {QStringLiteral("\u010C"), emoji}) {
      // end(false) puts the cursor after "K" without selecting, so insert() appends rather than
      // replaces.
      b.box->end(false);
      b.box->insert(c);
      EXPECT_EQ(b.box->text(), QStringLiteral("K"));
      // The refusal message comes through the event queue, so it is only seen after processEvents.
      QCoreApplication::processEvents();
      ASSERT_FALSE(dialogs.messages.empty());
      EXPECT_TRUE(
          dialogs.Last().startsWith(QStringLiteral("The character \"") + c + QStringLiteral("\"")));
      EXPECT_TRUE(dialogs.Last().contains(QString::fromLatin1(b.what)));
    }
  }
  // What the page holds is typed as it is, and no two IDs become "?".
  Type(form->Text_heat[1], QStringLiteral("\u017D1"));
  Type(form->Text_heat[2], QStringLiteral("\u01521"));
  EXPECT_EQ(Stored(1, Heat_Field::Num), QStringLiteral("\u017D1"));
  EXPECT_EQ(Stored(2, Heat_Field::Num), QStringLiteral("\u01521"));
  EXPECT_FALSE(dialogs.Last().startsWith(QStringLiteral("Duplicate Heat ID")));
}

TEST_F(RegistrationWindow, AReadOnlyFileIsToldOnceForEachChangeAndNeverForLeavingABox) {
  Show_With_File();
  Type(form->Text_heat_name[1], QStringLiteral("Men K1"));
  // Owner-read-only makes the file unwritable. kept holds its bytes to show that nothing is
  // written until permission returns.
  ASSERT_TRUE(QFile::setPermissions(Data("marathon.xml"), QFileDevice::ReadOwner));
  const QByteArray kept = File_Bytes(Data("marathon.xml"));
  // Focus going round the boxes, nothing changed: no save, no message.
  for (QLineEdit* box : {form->Text_heat[1], form->Text_heat_name[1], form->Text_start[1],
                         form->Text_competitor[1], form->Text_heat[1]}) {
    // A FocusIn and then a leave on each box with no edit tries no save, so the read-only file
    // gives no message.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(box, &in);
    Leave(box);
  }
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();

  // One real change gives exactly one "not saved" message, and the leaves after it add none.
  Type(form->Text_heat_name[1], QStringLiteral("Men K1 veteran"));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("The marathon file was not saved")));
  Leave(form->Text_heat_name[1]);
  Leave(form->Text_start[1]);
  // The race name saves at each key: one message for the name typed.
  form->Text_racename->setText(QStringLiteral("Vansj"));
  // The two race-name changes add one message, not two, so the count goes from 1 to 2. The start
  // time then makes 3, and the file bytes stay unchanged.
  form->Text_racename->setText(QStringLiteral("Vansjø"));
  EXPECT_EQ(dialogs.messages.size(), 2u);
  Type(form->Text_start[1], QStringLiteral("10:00"));
  EXPECT_EQ(dialogs.messages.size(), 3u);
  EXPECT_EQ(File_Bytes(Data("marathon.xml")), kept);

  // Writable again: the next change saves them all.
  ASSERT_TRUE(QFile::setPermissions(Data("marathon.xml"),
                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  // With write permission back, this one change saves every edit made while the file was
  // read-only: the name, the start and the event name. No new message comes.
  Type(form->Text_heat[1], QStringLiteral("M1"));
  EXPECT_EQ(dialogs.messages.size(), 3u);
  EXPECT_EQ(Stored(1, Heat_Field::Name), QStringLiteral("Men K1 veteran"));
  EXPECT_EQ(Stored(1, Heat_Field::Start), QStringLiteral("10:00:00"));
  EXPECT_EQ(form->Registration().File().Event_Name(), QStringLiteral("Vansjø"));
}

TEST_F(RegistrationWindow, ADuplicateHeatIdOnAnotherPageIsReported) {
  Show_With_File();
  // Heat 3 is on the first page. Three page-downs show heats 31 to 60, so row 15 is heat 45.
  Type(form->Text_heat[3], QStringLiteral("K1"));
  Page_Down();
  Page_Down();
  Page_Down();
  Type(form->Text_heat[15], QStringLiteral("K1"));  // heat 45
  // The ID is found on the other page. There is one beep and the message, the box is cleared, heat
  // 45 stays empty on disk and heat 3 keeps K1.
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("Duplicate Heat ID! K1")));
  EXPECT_EQ(form->Text_heat[15]->text(), QString());
  EXPECT_EQ(Stored(45, Heat_Field::Num), QString());
  EXPECT_EQ(Stored(3, Heat_Field::Num), QStringLiteral("K1"));
  // The comparison is case-sensitive, so "k1" is accepted for heat 45.
  Type(form->Text_heat[15], QStringLiteral("k1"));
  EXPECT_EQ(Stored(45, Heat_Field::Num), QStringLiteral("k1"));
}

TEST_F(RegistrationWindow, AHeatClickGoesToTheSetTimeWindowAndFindHeatPagesToIt) {
  Show_With_File();
  Type(form->Text_heat[7], QStringLiteral("M7"));
  Type(form->Text_heat_name[7], QStringLiteral("Men seniors"));
  Type(form->Text_start[7], QStringLiteral("10:00"));
  int again = 0;
  std::vector<kvmar::Chosen_Heat> chosen;
  // A click on a heat should both choose it and ask once for the replay to be shown again, so both
  // signals are counted.
  QObject::connect(form.get(), &Form_Kavelund_marathon::Replay_Show_Again_Wanted, [&] { ++again; });
  QObject::connect(form.get(), &Form_Kavelund_marathon::Heat_Chosen,
                   [&](const kvmar::Chosen_Heat& h) { chosen.push_back(h); });
  // The chosen heat carries number 7, its ID, its name and the completed start. Its row turns
  // green (128,255,128) while other rows turn white.
  Click(form->Text_heat[7]);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(again, 1);
  const kvmar::Chosen_Heat heat = chosen.back();
  chosen.clear();
  EXPECT_EQ(heat.number, 7);
  EXPECT_EQ(heat.id, QStringLiteral("M7"));
  EXPECT_EQ(heat.name, QStringLiteral("Men seniors"));
  EXPECT_EQ(heat.start, QStringLiteral("10:00:00"));
  EXPECT_EQ(form->Text_heat_name[7]->palette().color(QPalette::Base), QColor(128, 255, 128));
  EXPECT_EQ(form->Text_heat[1]->palette().color(QPalette::Base), QColor(Qt::white));

  // Write sets heat values directly; heat 45 lies off the shown page.
  form->Registration().Write(7, Heat_Field::High_Competitor, QStringLiteral("100"));
  form->Registration().Write(45, Heat_Field::High_Competitor, QStringLiteral("300"));
  form->Registration().Write(45, Heat_Field::Num, QStringLiteral("W45"));
  // Competitor 250 is above heat 7's highest number, 100, and within heat 45's, 300. So Find_Heat
  // chooses heat 45 and pages to 31 to 60 so that it is shown.
  form->Find_Heat(QStringLiteral("250"));
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen.back().id, QStringLiteral("W45"));
  chosen.clear();
  EXPECT_EQ(form->Registration().First_Heat(), 31);
  EXPECT_EQ(form->Registration().Selected_Heat(), 45);
  // 301 is above every highest number, so nothing is emitted and the message names the competitor.
  form->Find_Heat(QStringLiteral("301"));
  EXPECT_TRUE(chosen.empty());
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("No heat found for competitor 301")));

  // A click on the frame deselects all heats.
  Click(form->Frame_classes);
  EXPECT_EQ(form->Registration().Selected_Heat(), 0);
}

TEST_F(RegistrationWindow, TheBoxStartStampsTheChosenHeatAfterPagingAndAsksBeforeOverwriting) {
  Show_With_File();
  Page_Down();
  // Heat 17 is row 7 of the page 11 to 40. After the next page-down row 7 shows heat 27, yet the
  // box start still stamps heat 17.
  Click(form->Text_heat[7]);  // heat 17
  Page_Down();                // rows now show 21..50
  // Five seconds past the fixture clock's 15:38:49 gives 15:38:54. That time is stored for heat 17
  // and put on the clipboard, with one sound and no dialog.
  clock.Advance(5000);
  form->Start_From_Box();
  EXPECT_EQ(Stored(17, Heat_Field::Start), QStringLiteral("15:38:54"));
  ASSERT_EQ(sounds.played.size(), 1u);
  EXPECT_FALSE(sounds.played[0].second);
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("15:38:54"));

  clock.Advance(300);  // the contact bouncing
  // A second start 300 ms after the first is ignored: no question and no message.
  form->Start_From_Box();
  EXPECT_TRUE(dialogs.messages.empty());

  // Five seconds later heat 17 already has a start, so the box asks before overwriting. No keeps
  // 15:38:54.
  clock.Advance(5000);
  dialogs.answers = {kv::vbNo};
  form->Start_From_Box();
  EXPECT_TRUE(dialogs.Last().contains(QStringLiteral("was started at 15:38:54")));
  EXPECT_EQ(Stored(17, Heat_Field::Start), QStringLiteral("15:38:54"));
  // Yes overwrites. The clock now stands at 15:38:49 plus 5, 0.3, 5 and 5 seconds, which is stored
  // as 15:39:04.
  clock.Advance(5000);
  dialogs.answers = {kv::vbYes};
  form->Start_From_Box();
  EXPECT_EQ(Stored(17, Heat_Field::Start), QStringLiteral("15:39:04"));

  // With no heat selected, a box start has nothing to stamp and says so.
  form->Deselect_all_Heats();
  clock.Advance(5000);
  form->Start_From_Box();
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("No heat selected!")));
}

TEST_F(RegistrationWindow, APlaceStoredOnALargerScreenStillShowsTheWholeWindow) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  // The stored x is (room.right() - 50) * 15, with the last two fields zero. After show(), the
  // window's left and right edges must lie inside the screen's available area and its height must
  // fit it.
  Non_dependant::Write_Setting(QStringLiteral("windowpos"),
                               QStringLiteral("Form_Kavelund_marathon"),
                               QStringLiteral("%1,%2,0,0").arg((room.right() - 50) * 15).arg(0));
  form->show();
  EXPECT_LE(form->x() + form->width(), room.right() + 1);
  EXPECT_GE(form->x(), room.left());
  EXPECT_LE(form->height(), room.height());
}

// Taller than the screen allows, the rows scroll with one bar beside them;
// the arrows still go ten heats back and on.
TEST_F(RegistrationWindow, OnALaptopScreenTheRowsHaveOneScrollBar) {
  // When On_Screen(1366, 768) is false the test returns at once.
  if (!On_Screen(1366, 768)) return;
  Show_With_File();
  QCoreApplication::processEvents();
  QList<QScrollBar*> bars;
  // Every vertical scroll bar visible within the form is counted; exactly one must show for the
  // rows.
  for (QScrollBar* b : form->findChildren<QScrollBar*>())
    if (b->orientation() == Qt::Vertical && b->isVisibleTo(form.get())) bars.append(b);
  ASSERT_EQ(bars.size(), 1);
  // The one bar reaches the last row.
  bars[0]->setValue(bars[0]->maximum());
  QCoreApplication::processEvents();
  // The row box's grandparent is taken as the scrolled viewport, and row 30's rectangle is mapped
  // into it.
  QWidget* viewport = form->Text_heat[30]->parentWidget()->parentWidget();
  const QRect row =
      QRect(form->Text_heat[30]->mapTo(viewport, QPoint(0, 0)), form->Text_heat[30]->size());
  // Shown whole but for the bottom line of its frame.
  EXPECT_GE(viewport->rect().intersected(row).height(), row.height() - 1)
      << row.y() << " in " << viewport->height();
  // On the first page the up arrow is disabled. One page-down shows heat 11 first and enables it.
  EXPECT_FALSE(form->UpDown1_Up->isEnabled());
  Page_Down();
  EXPECT_EQ(form->Label_marathon_item[1]->text(), QStringLiteral("11"));
  EXPECT_TRUE(form->UpDown1_Up->isEnabled());
}

// "Restart program" unloads the window; loaded again it shows the first page
// from its top and chooses its first heat, as at the program's start.
TEST_F(RegistrationWindow, LoadedAgainItShowsTheFirstPageAndChoosesItsFirstHeat) {
  Show_With_File();
  Page_Down();
  Page_Down();
  // Row 3 on the page 21 to 50 is heat 23.
  Click(form->Text_heat[3]);
  ASSERT_EQ(form->Registration().Selected_Heat(), 23);
  // The rows scrolled down where the window is too low for them.
  form->resize(form->width(), 300);
  QScrollBar* rows = form->findChild<QScrollArea*>()->verticalScrollBar();
  QCoreApplication::processEvents();
  rows->setValue(rows->maximum());
  ASSERT_GT(rows->value(), 0);
  std::vector<int> chosen;
  // Connected before the reload, so the heat chosen by loading is recorded.
  QObject::connect(form.get(), &Form_Kavelund_marathon::Heat_Chosen,
                   [&](const kvmar::Chosen_Heat& h) { chosen.push_back(h.number); });
  // The same object is shown after Unload_Form. It shows the first page from its top, with heat 1
  // selected and exactly one Heat_Chosen, for heat 1.
  ASSERT_TRUE(Non_dependant::Unload_Form(form.get()));
  form->show();
  EXPECT_EQ(form->Label_marathon_item[1]->text(), QStringLiteral("1"));
  EXPECT_EQ(rows->value(), 0);
  EXPECT_EQ(form->Registration().Selected_Heat(), 1);
  EXPECT_EQ(chosen, std::vector<int>{1});
}

TEST_F(RegistrationWindow, TheUnreadableFileIsLeftAndReported) {
  // An unclosed root element cannot be parsed. The window reports it and keeps no file, so
  // Save_Marathon_File leaves the bytes untouched.
  Write_File(Data("marathon.xml"), "<Kavelund_marathon_file>");
  form->show();
  EXPECT_TRUE(dialogs.Last().contains(QStringLiteral("could not be read")));
  EXPECT_FALSE(form->Registration().Has_File());
  form->Save_Marathon_File();
  EXPECT_EQ(File_Bytes(Data("marathon.xml")), QByteArray("<Kavelund_marathon_file>"));
}

TEST_F(RegistrationWindow, TheResultsCsvIsSetAsideUnderATimeStampedName) {
  form->show();
  // There is no results csv in the data folder yet, so the first click only reports.
  form->item_rename_result_file_Click();
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Found no result file to rename!"));
  Write_File(Data("marathon_results.csv"), "1;2;3\r\n");
  form->item_rename_result_file_Click();
  // The new name appends the fixture clock's time stamp, written with underscores and a space, to
  // the csv's base name. The content moves unchanged.
  const QString renamed = Data("marathon_results2020_08_18 15_38_49.csv");
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Renamed: \r\n") + Data("marathon_results.csv") +
                                QStringLiteral("\r\nto : \r\n") + renamed);
  EXPECT_EQ(File_Bytes(renamed), QByteArray("1;2;3\r\n"));
}

}  // namespace
}  // namespace kvtest
