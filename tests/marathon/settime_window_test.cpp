// The set-time window and its duplicate entry dialog as the marathon judge
// uses them: timing competitors against the chosen heat, duplicates,
// refusals, closing the result file and taking over the last run's file.
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include "core/error_handler.h"
#include "marathon/frm_dualentry.h"
#include "marathon/frm_kavelund_marathon_settime.h"
#include "marathon_window_fixture.h"

namespace kvtest {
namespace {

class SetTimeWindow : public MarathonWindows {
 protected:
  void SetUp() override {
    MarathonWindows::SetUp();
    // The replay reports this recording and frame 123 as shown. Set time stores them as video_file
    // and as the zero-padded video_frame 0123.
    replay.file = QStringLiteral("/heats/marathon1.qd3");
    replay.frame = 123;
  }
  void TearDown() override {
    window.reset();
    MarathonWindows::TearDown();
  }
  // Open builds the window on the data folder and shows it. Showing is when the window reports its
  // result file.
  Frm_Kavelund_Marathon_settime& Open() {
    window = std::make_unique<Frm_Kavelund_Marathon_settime>(data.Folder(), replay);
    window->show();
    return *window;
  }
  // Heat X started at 10:00:00 chosen, and the frame at 10:05:03.40 shown.
  void Heat_X_At_5_03_40() {
    window->Take_Heat(
        {12, QStringLiteral("X"), QStringLiteral("Men K1"), QStringLiteral("10:00:00")});
    // 36303400 ms is 10 h 5 min 3.4 s. Against the 10:00:00 start the elapsed label shows "
    // 05:03,40": a leading space for a positive time, and no hours field.
    window->Set_Heattime(QStringLiteral(" 10:05:03,40"), 36303400);
  }
  // The competitor number is typed and Set time (Command_XML) clicked, as the judge stores a time.
  void Set_Time(const char* competitor) {
    window->Text_kanoe_num->setText(QString::fromLatin1(competitor));
    window->Command_XML->click();
  }
  // Reads the working result file, KavelundMarathon_Temp.xml, from disk.
  QByteArray Temp() const { return data.Read(QStringLiteral("KavelundMarathon_Temp.xml")); }

  std::unique_ptr<Frm_Kavelund_Marathon_settime> window;
};

TEST_F(SetTimeWindow, SetTimeStoresTheCompetitorUnderItsHeat) {
  Open();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Kavelund Marathon Set Time"));
  // A data folder without a result file makes the window create one when shown.
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Created a new Marathon result file"));
  EXPECT_EQ(window->Label_num_competitors->text(), QStringLiteral("0 entries"));
  Heat_X_At_5_03_40();
  EXPECT_EQ(window->Label_elapsed->text(), QStringLiteral(" 05:03,40"));
  EXPECT_EQ(window->Label_heattime->text(), QStringLiteral(" 10:05:03,40"));
  // The entry goes under a result element carrying the heat ID, and the count label switches to
  // the singular "1 entry".
  Set_Time("17");
  EXPECT_TRUE(
      Temp().contains("<result id=\"X\">\r\n<competitor nbr=\"17\"><elapsed_time>05:03,40"
                      "</elapsed_time><video_file>/heats/marathon1.qd3</video_file>"
                      "<video_frame>0123</video_frame></competitor>"));
  EXPECT_EQ(window->Label_num_competitors->text(), QStringLiteral("1 entry"));
  // After storing, the replay is focused once, and no message appears beyond the creation one.
  EXPECT_EQ(replay.focused, 1);
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(SetTimeWindow, WhatCannotBeStoredIsRefusedInWords) {
  Open();
  // Refusals come in order as each missing piece is supplied: no heat, then no start for heat Y,
  // then no frame shown, then no competitor. None of them stores an entry.
  Set_Time("17");
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("No heat selected!")));
  window->Take_Heat({3, QStringLiteral("Y"), QStringLiteral("Women"), QString()});
  Set_Time("17");
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("Heat Y has no start time!")));
  window->Take_Heat({3, QStringLiteral("Y"), QStringLiteral("Women"), QStringLiteral("11:00:00")});
  Set_Time("17");
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("No video frame shown!")));
  // 39595000 ms is 10:59:55, five seconds before the 11:00:00 start. The elapsed time is therefore
  // "-00:05,00" and is stored with its minus sign.
  window->Set_Heattime(QStringLiteral(" 10:59:55,00"), 39595000);
  EXPECT_EQ(window->Label_elapsed->text(), QStringLiteral("-00:05,00"));
  Set_Time("");
  EXPECT_EQ(dialogs.Last(), QStringLiteral("No competitor entered!"));
  EXPECT_EQ(window->Label_num_competitors->text(), QStringLiteral("0 entries"));
  Set_Time("17");
  EXPECT_TRUE(Temp().contains("<elapsed_time>-00:05,00</elapsed_time>"));
}

TEST_F(SetTimeWindow, TheDuplicateDialogShowsEarlierAndCurrentAndOverridesOrDoesNothing) {
  Open();
  Heat_X_At_5_03_40();
  Set_Time("17");
  frm_dualentry& dual = window->Dual_Entry();
  // At once again: a double click, ignored.
  Set_Time("17");
  // The same competitor again at once is ignored as a double click, with no dialog.
  EXPECT_FALSE(dual.isVisible());
  // Two seconds later the same competitor is a duplicate. The new recording, frame 456 and heat
  // time 10:06:00 form the current entry.
  clock.Advance(2000);
  replay.file = QStringLiteral("/heats/marathon2.qd3");
  replay.frame = 456;
  window->Set_Heattime(QStringLiteral(" 10:06:00,00"), 36360000);
  Set_Time("17");
  // The dialog opens modal with only the show-old button enabled. Each show button asks the replay
  // for its recording and frame, then disables itself and enables the other.
  ASSERT_TRUE(dual.isVisible());
  EXPECT_TRUE(dual.isModal());
  EXPECT_EQ(dual.windowTitle(), QStringLiteral("Kavelund/Marathon Duplicate entry"));
  EXPECT_TRUE(dual.Command_show_old->isEnabled());
  EXPECT_FALSE(dual.Command_show_current->isEnabled());

  dual.Command_show_old->click();
  ASSERT_EQ(replay.shows.size(), 1u);
  EXPECT_EQ(replay.shows[0],
            (std::pair<QString, int32_t>{QStringLiteral("/heats/marathon1.qd3"), 123}));
  EXPECT_FALSE(dual.Command_show_old->isEnabled());
  dual.Command_show_current->click();
  EXPECT_EQ(replay.shows.back(),
            (std::pair<QString, int32_t>{QStringLiteral("/heats/marathon2.qd3"), 456}));
  // Cancelling keeps the earlier entry: still one entry with frame 0123.
  dual.CancelButton->click();
  EXPECT_FALSE(dual.isVisible());
  EXPECT_EQ(window->Label_num_competitors->text(), QStringLiteral("1 entry"));
  EXPECT_TRUE(Temp().contains("<video_frame>0123</video_frame>"));

  // Earlier shown, then Do nothing: the replay stays there, and the dialog
  // keeps its buttons for the next duplicate.
  Set_Time("17");
  // After the earlier frame is shown and the dialog cancelled, the replay stays on marathon1. The
  // button state carries over, so the next duplicate opens with only show-current enabled.
  dual.Command_show_old->click();
  dual.CancelButton->click();
  EXPECT_EQ(replay.file, QStringLiteral("/heats/marathon1.qd3"));
  Set_Time("17");
  EXPECT_FALSE(dual.Command_show_old->isEnabled());
  EXPECT_TRUE(dual.Command_show_current->isEnabled());
  dual.Command_show_current->click();
  EXPECT_EQ(replay.file, QStringLiteral("/heats/marathon2.qd3"));

  dialogs.messages.clear();
  // Override replaces the earlier entry with the current time and video, says "New result saved"
  // and closes. The count stays at one.
  dual.Override->click();
  EXPECT_EQ(dialogs.Last(), QStringLiteral("New result saved"));
  EXPECT_FALSE(dual.isVisible());
  EXPECT_TRUE(
      Temp().contains("<elapsed_time>06:00,00</elapsed_time><video_file>"
                      "/heats/marathon2.qd3</video_file><video_frame>0456</video_frame>"));
  EXPECT_EQ(window->Label_num_competitors->text(), QStringLiteral("1 entry"));
}

TEST_F(SetTimeWindow, AMovedRecordingLeavesTheEarlierEntryAsItWas) {
  Open();
  Heat_X_At_5_03_40();
  Set_Time("17");
  clock.Advance(2000);
  frm_dualentry& dual = window->Dual_Entry();
  Set_Time("17");
  ASSERT_TRUE(dual.isVisible());
  // The dialog opens on the choice that changes nothing.
  EXPECT_EQ(dual.focusWidget(), dual.CancelButton);
  // Holds the file bytes that the moved recording and the refused override must leave unchanged.
  const QByteArray stored = Temp();

  // The earlier recording was moved: the replay stays where it was, and so
  // do the dialog's buttons.
  replay.missing << QStringLiteral("/heats/marathon1.qd3");
  dual.Command_show_old->click();
  EXPECT_TRUE(replay.shows.empty());
  EXPECT_TRUE(dual.Command_show_old->isEnabled());
  EXPECT_FALSE(dual.Command_show_current->isEnabled());
  EXPECT_EQ(replay.file, QStringLiteral("/heats/marathon1.qd3"));

  // No frame on screen any more: the override is refused, as Set time is.
  window->Frame_Gone();
  dialogs.messages.clear();
  dual.Override->click();
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("No video frame shown!")));
  EXPECT_FALSE(dialogs.Shown(QStringLiteral("New result saved")));
  EXPECT_EQ(Temp(), stored);
  EXPECT_TRUE(dual.isVisible());
  dual.CancelButton->click();
}

TEST_F(SetTimeWindow, AnOverrideThatFailsSaysWhyAndNothingElse) {
  Open();
  Heat_X_At_5_03_40();
  Set_Time("17");
  clock.Advance(2000);
  Set_Time("17");
  ASSERT_TRUE(window->Dual_Entry().isVisible());
  const QString temp = data.File(QStringLiteral("KavelundMarathon_Temp.xml"));
  // With the result file read-only, Override gives exactly one message naming the file. Nothing is
  // written, and the dialog stays open for another choice.
  QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::ReadOther);
  const QByteArray before = Temp();
  dialogs.messages.clear();
  window->Dual_Entry().Override->click();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.Last(),
            QStringLiteral("Override failed!\r\n") + temp + QStringLiteral(" is read-only"));
  EXPECT_FALSE(dialogs.Shown(QStringLiteral("New result saved")));
  EXPECT_EQ(Temp(), before);
  EXPECT_TRUE(window->Dual_Entry().isVisible());
  window->Dual_Entry().CancelButton->click();
  QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(SetTimeWindow, InMarathonModeTheDialogCannotBeClosedButByItsButtons) {
  Open();
  Heat_X_At_5_03_40();
  Set_Time("17");
  clock.Advance(2000);
  Set_Time("17");
  frm_dualentry& dual = window->Dual_Entry();
  ASSERT_TRUE(dual.isVisible());
  // In marathon mode the dialog has no close button and Escape does not close it, so only its
  // buttons end it.
  EXPECT_FALSE(dual.windowFlags() & Qt::WindowCloseButtonHint);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&dual, &esc);
  EXPECT_TRUE(dual.isVisible());
  dual.CancelButton->click();
}

TEST_F(SetTimeWindow, CloseMovesTheFileAwayAndStartsANewOne) {
  Open();
  Heat_X_At_5_03_40();
  Set_Time("17");
  // Close moves the result file to a name built from the fixture clock's time stamp and starts an
  // empty file. The closed file is marked lastfile true and keeps competitor 17; the new one is
  // marked false.
  window->Command_close->click();
  const QString closed = data.File(QStringLiteral("MarathonResults200818153849 .xml"));
  EXPECT_EQ(dialogs.Last(), QStringLiteral("The result file is now closed: ") + closed);
  EXPECT_EQ(window->Label_num_competitors->text(), QStringLiteral("0 entries"));
  EXPECT_TRUE(File_Bytes(closed).contains("<lastfile>true</lastfile>"));
  EXPECT_TRUE(File_Bytes(closed).contains("nbr=\"17\""));
  EXPECT_TRUE(Temp().contains("<lastfile>false</lastfile>"));
  // A second close within the same second finds that name taken and adds "_2", leaving the first
  // closed file in place.
  window->Command_close->click();  // the same second
  EXPECT_TRUE(QFile::exists(data.File(QStringLiteral("MarathonResults200818153849_2 .xml"))));
  EXPECT_TRUE(QFile::exists(closed));
}

TEST_F(SetTimeWindow, TheLastRunsFileIsTakenOverAndACorruptOneSetAside) {
  Open();
  Heat_X_At_5_03_40();
  Set_Time("17");
  // Destroying and reopening the window loads the file the first one left, with its one entry.
  window.reset();
  Open();
  EXPECT_EQ(dialogs.Last(),
            QStringLiteral("Loaded existing Marathon results file\r\n1 competitor entry"));
  EXPECT_EQ(window->Label_num_competitors->text(), QStringLiteral("1 entry"));
  window.reset();
  // An unparsable result file is moved aside, bytes unchanged, under a time-stamped "_unreadable_"
  // name, and a new empty file is started.
  Write_File(data.File(QStringLiteral("KavelundMarathon_Temp.xml")), "<race><heats>");
  Open();
  EXPECT_TRUE(dialogs.Last().contains(QStringLiteral("could not be read")));
  EXPECT_TRUE(
      dialogs.Last().contains(QStringLiteral("KavelundMarathon_Temp_unreadable_200818153849.xml")));
  EXPECT_EQ(
      File_Bytes(data.File(QStringLiteral("KavelundMarathon_Temp_unreadable_200818153849.xml"))),
      QByteArray("<race><heats>"));
  EXPECT_EQ(window->Label_num_competitors->text(), QStringLiteral("0 entries"));
}

// The file of the usual name does not load and cannot be moved (immutable):
// the times go into a file of a name of its own, which the next load ("Restart
// program") takes over and names; a competitor timed in it is a duplicate,
// and Close names the closed file before the one new times go into.
TEST_F(SetTimeWindow, AFileOfANameOfItsOwnIsTakenOverAfterARestartAndClosedWithEveryTime) {
  const QString temp = data.File(QStringLiteral("KavelundMarathon_Temp.xml"));
  Write_File(temp, "<race><raceinfo/><heats/><results/></race>");
  window = std::make_unique<Frm_Kavelund_Marathon_settime>(data.Folder(), replay);
  // Move_With replaces the window's file move. Moving the usual name fails with "Operation not
  // permitted" and other moves rename. With that file also failing to load, times go to a
  // time-stamped file of their own.
  window->Results().Move_With([](const QString& from, const QString& to) {
    return from.endsWith(QStringLiteral("/KavelundMarathon_Temp.xml"))
               ? QStringLiteral("Operation not permitted")
               : (QFile::rename(from, to) ? QString() : QStringLiteral("failed"));
  });
  window->show();
  const QString own = data.File(QStringLiteral("KavelundMarathon_Temp_200818153849.xml"));
  ASSERT_EQ(window->Results().File_Path(), own);
  Heat_X_At_5_03_40();
  Set_Time("17");
  ASSERT_TRUE(File_Bytes(own).contains("nbr=\"17\""));

  // Unload_Form and a show 60 s later act as the restart. The one message says the usual file is
  // left as it is and the own-named file is taken over with its entry, and the event log records
  // it.
  ASSERT_TRUE(Non_dependant::Unload_Form(window.get()));
  clock.Advance(60000);
  dialogs.messages.clear();
  window->show();
  QCoreApplication::processEvents();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  const QString said = dialogs.Last();
  EXPECT_TRUE(said.contains(QStringLiteral("It is left as it is"))) << said.toStdString();
  EXPECT_TRUE(said.endsWith(
      QStringLiteral("Took over the Marathon result file left open by an earlier run:\r\n") + own +
      QStringLiteral("\r\n1 competitor entry")))
      << said.toStdString();
  const QString log = QString::fromLatin1(data.Read(QStringLiteral("Kavelund_eventlog.txt")));
  EXPECT_TRUE(log.contains(QStringLiteral("taken over: ") + own)) << log.toStdString();
  EXPECT_EQ(window->Label_num_competitors->text(), QStringLiteral("1 entry"));

  Heat_X_At_5_03_40();
  // Five seconds after the restart, competitor 17 is a duplicate rather than a double click.
  // Cancelling keeps one entry, and 18 adds the second.
  clock.Advance(5000);
  Set_Time("17");
  ASSERT_TRUE(window->Dual_Entry().isVisible());
  window->Dual_Entry().CancelButton->click();
  Set_Time("18");
  dialogs.messages.clear();
  // Close gives two messages. One names the closed file, stamped 15:38:49 plus 60 s plus 5 s,
  // which is 15:39:54. The other names the new own-named file for later times. The log records the
  // move with both entries.
  window->Command_close->click();
  const QString closed = data.File(QStringLiteral("MarathonResults200818153954 .xml"));
  ASSERT_EQ(dialogs.messages.size(), 2u) << dialogs.Last().toStdString();
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("The result file is now closed: ") + closed);
  EXPECT_EQ(dialogs.messages[1].text,
            QStringLiteral("New times go into ") +
                data.File(QStringLiteral("KavelundMarathon_Temp_200818153954.xml")));
  EXPECT_TRUE(File_Bytes(closed).contains("nbr=\"17\"") &&
              File_Bytes(closed).contains("nbr=\"18\""));
  EXPECT_TRUE(
      QString::fromLatin1(data.Read(QStringLiteral("Kavelund_eventlog.txt")))
          .contains(QStringLiteral("closed: %1 was moved to %2 (2 entries)").arg(own, closed)));
}

// Loaded by the first heat click while hidden (as in the capture window's
// marathon mode), the window tells at once of a file it sets aside, and the
// event log names both files; the day's timing and closing go on.
TEST_F(SetTimeWindow, AResultFileWithoutItsPartsIsSetAsideAndTheDaysTimingGoesOn) {
  const struct {
    QByteArray bytes;
    const char* missing;
  } cases[] = {
      {File_Bytes(QStringLiteral(KV_TEST_SOURCE_DIR
                                 "/marathon/fixtures/KavelundMarathon_Temp_without_heats.xml")),
       "<heats>"},
      {"<race><raceinfo><lastfile>false</lastfile></raceinfo><heats/></race>", "<results>"},
      {"<race><raceinfo/><heats/><results/></race>", "<lastfile>"},
  };
  const QString temp = data.File(QStringLiteral("KavelundMarathon_Temp.xml"));
  const QString aside =
      data.File(QStringLiteral("KavelundMarathon_Temp_unreadable_200818153849.xml"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    // aside and the event log are removed on each pass, so every case checks only its own move and
    // its own log line.
    QFile::remove(aside);
    QFile::remove(data.File(QStringLiteral("Kavelund_eventlog.txt")));
    // Each case lacks one part the window requires: heats, results or the lastfile flag.
    Write_File(temp, c.bytes);
    dialogs.messages.clear();
    // The window is built but not shown. Take_Heat loads it, and processEvents delivers its one
    // message at once.
    window = std::make_unique<Frm_Kavelund_Marathon_settime>(data.Folder(), replay);
    Heat_X_At_5_03_40();
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QString said = dialogs.Last();
    EXPECT_TRUE(said.contains(QStringLiteral("could not be read"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromLatin1(c.missing))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("It was moved to ") + aside)) << said.toStdString();
    // Moved, so not "left as it is".
    EXPECT_FALSE(said.contains(QStringLiteral("left as it is"))) << said.toStdString();
    EXPECT_EQ(File_Bytes(aside), c.bytes);
    const QString log = QString::fromLatin1(data.Read(QStringLiteral("Kavelund_eventlog.txt")));
    EXPECT_TRUE(log.contains(temp + QStringLiteral(" could not be loaded")) && log.contains(aside))
        << log.toStdString();
    // Shown later, it says no more about it.
    window->show();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    Set_Time("17");
    EXPECT_EQ(window->Label_num_competitors->text(), QStringLiteral("1 entry"));
    window->Command_close->click();
    EXPECT_EQ(dialogs.Last(), QStringLiteral("The result file is now closed: ") +
                                  data.File(QStringLiteral("MarathonResults200818153849 .xml")));
    EXPECT_TRUE(File_Bytes(data.File(QStringLiteral("MarathonResults200818153849 .xml")))
                    .contains("nbr=\"17\""));
    // The closed file is removed so the next case can close under the same time-stamped name.
    QFile::remove(data.File(QStringLiteral("MarathonResults200818153849 .xml")));
    window.reset();
  }
}

// A folder the program may not write to, holding a result file that does not
// load: the operator hears that it stays and that times are kept in memory;
// Set time keeps each time and says so, Close has nothing to close, and
// nothing reaches the error report. Once the folder can be written, the next
// time goes into a file with the kept ones, and the operator is told which.
TEST_F(SetTimeWindow, InAFolderThatCannotBeWrittenSetTimeKeepsTheTimesAndSaysWhere) {
  const QString folder = data.File(QStringLiteral("results"));
  QDir().mkpath(folder);
  const QString temp = folder + QStringLiteral("/KavelundMarathon_Temp.xml");
  Write_File(temp, "<race><raceinfo/><heats/><results/></race>");
  // Owner read and search without write means nothing can be created, renamed or removed in the
  // folder.
  const auto rx = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
  QFile::setPermissions(folder, rx);  // read-only for root too
  // Cleared so the later check sees only what this test adds to the error report.
  QDX_error_form::Clear_Text_Array();
  window = std::make_unique<Frm_Kavelund_Marathon_settime>(folder, replay);
  window->show();
  QString said = dialogs.Last();
  EXPECT_TRUE(said.contains(QStringLiteral("It is left as it is"))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("kept in memory"))) << said.toStdString();

  // With no file open, Close has nothing to close. Once a time is kept in memory, it refuses with
  // "not closed" instead.
  window->Command_close->click();
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("There is no result file to close")))
      << dialogs.Last().toStdString();
  Heat_X_At_5_03_40();
  // Competitor 17 is kept in memory and counted, and the message says the time is not in a file.
  Set_Time("17");
  said = dialogs.Last();
  EXPECT_TRUE(said.startsWith(QStringLiteral("The time of competitor 17 was not saved in a file")))
      << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("kept in memory"))) << said.toStdString();
  EXPECT_EQ(window->Label_num_competitors->text(), QStringLiteral("1 entry"));
  window->Command_close->click();
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("The result file was not closed")))
      << dialogs.Last().toStdString();
  // None of these refusals goes to the error report; they are told to the operator only.
  EXPECT_TRUE(QDX_error_form::Report_Lines().join(QString()).isEmpty())
      << QDX_error_form::Report_Lines().join(u'\n').toStdString();

  // With write permission back and the clock 2 s on, competitor 18 is saved together with the one
  // kept time under the usual name, and the unreadable file is moved within the folder. Close then
  // names 15:38:51.
  QFile::setPermissions(folder, rx | QFileDevice::WriteOwner);
  clock.Advance(2000);
  Set_Time("18");
  said = dialogs.Last();
  EXPECT_TRUE(said.contains(QStringLiteral("The time of competitor 18 was saved, with the times "
                                           "kept in memory before it (1), in ") +
                            temp))
      << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("It was moved to ") + folder)) << said.toStdString();
  EXPECT_TRUE(File_Bytes(temp).contains("nbr=\"17\""));
  window->Command_close->click();
  EXPECT_EQ(dialogs.Last(), QStringLiteral("The result file is now closed: ") + folder +
                                QStringLiteral("/MarathonResults200818153851 .xml"));
}

TEST_F(SetTimeWindow, AnErrorInAButtonReachesTheErrorReportAndTheWindowGoesOn) {
  Open();
  Heat_X_At_5_03_40();
  // A document that lost its parts under the window's feet.
  Write_File(data.File(QStringLiteral("broken.xml")), "<inventory/>");
  // The result document is reloaded from XML that has none of the expected parts. Close and Set
  // time then fail inside their handlers, and each error reaches the error report naming its
  // handler and form, while the test goes on using the window.
  window->Results().Document().Load_Existing_XML(data.File(QStringLiteral("broken.xml")));
  QDX_error_form::Clear_Text_Array();
  window->Command_close->click();
  EXPECT_TRUE(QDX_error_form::Report_Lines().join(u'\n').contains(
      QStringLiteral("Command_close_Click of Form Frm_Kavelund_Marathon_settime")))
      << QDX_error_form::Report_Lines().join(u'\n').toStdString();
  QDX_error_form::Clear_Text_Array();
  Set_Time("17");
  EXPECT_TRUE(QDX_error_form::Report_Lines().join(u'\n').contains(
      QStringLiteral("Command_XML_Click of Form Frm_Kavelund_Marathon_settime")));
  QDX_error_form::Clear_Text_Array();
}

TEST_F(SetTimeWindow, AHiddenWindowSaysItsWordOnlyWhenItShows) {
  window = std::make_unique<Frm_Kavelund_Marathon_settime>(data.Folder(), replay);
  // The first heat click of the day loads it while the operator types in
  // the registration window.
  window->Take_Heat(
      {1, QStringLiteral("H1"), QStringLiteral("Men K1"), QStringLiteral("10:00:00")});
  // Take_Heat on a hidden window loads it fully and creates the result file. Its message waits
  // until the first show, and hiding and showing again does not repeat it.
  EXPECT_TRUE(window->Loaded_Full());
  EXPECT_TRUE(QFile::exists(data.File(QStringLiteral("KavelundMarathon_Temp.xml"))));
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  window->show();
  EXPECT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Created a new Marathon result file"));
  window->hide();
  window->show();
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(SetTimeWindow, UnloadedAndShownAgainItLoadsAfresh) {
  Open();
  Heat_X_At_5_03_40();
  Set_Time("17");
  // "Restart program": every window unloaded; nothing chosen before shows,
  // hidden or shown again.
  ASSERT_TRUE(Non_dependant::Unload_Form(window.get()));
  // Checked right after Unload_Form and again after showing: no heat label or competitor text from
  // before remains.
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown again" : "unloaded");
    if (shown) window->show();
    for (QLabel* l : {window->Lbl_heatID, window->Lbl_heatname, window->Label_starttime,
                      window->Label_heattime, window->Label_elapsed})
      EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();
    EXPECT_TRUE(window->Text_kanoe_num->text().isEmpty());
  }
  // Showing again reloads the file with its one entry. No heat is chosen, so Set time is refused.
  EXPECT_EQ(dialogs.Last(),
            QStringLiteral("Loaded existing Marathon results file\r\n1 competitor entry"));
  dialogs.messages.clear();
  Set_Time("18");
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("No heat selected!")));
}

TEST_F(SetTimeWindow, FindHeatAsksTheRegistration) {
  Open();
  QStringList asked;
  // Find heat does no search here. It emits Find_Heat_Wanted with the competitor text for the
  // registration to answer.
  QObject::connect(window.get(), &Frm_Kavelund_Marathon_settime::Find_Heat_Wanted,
                   [&](const QString& competitor) { asked << competitor; });
  window->Text_kanoe_num->setText(QStringLiteral("150"));
  window->Command_find_heat->click();
  EXPECT_EQ(asked, QStringList{QStringLiteral("150")});
}

TEST_F(SetTimeWindow, OutsideMarathonWorkItKeepsItsDesignAndOpensNoFile) {
  // Outside marathon mode the window is not fully loaded, creates no result file and shows no
  // message.
  kv::Station().Marathon_Mode = false;
  Open();
  EXPECT_FALSE(window->Loaded_Full());
  EXPECT_FALSE(QFile::exists(data.File(QStringLiteral("KavelundMarathon_Temp.xml"))));
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace kvtest
