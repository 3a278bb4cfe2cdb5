// Marathon mode as the program puts it together: the start-up window's
// items, the marathon start window leading into the replay window with the
// marathon windows, a competitor timed on a replayed heat, and the control
// box's start button through the simulated box.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "app/composition_root.h"
#include "capturewindow/control_box_handler.h"
#include "capturewindow/control_box_remote.h"
#include "capturewindow/form_capture_multi_file.h"
#include "coreui/settings_window.h"
#include "coreui/startup_window.h"
#include "marathon/form_hdmi_marathon_startup.h"
#include "marathon/form_kavelund_marathon.h"
#include "marathon/frm_kavelund_marathon_settime.h"
#include "marathon/marathon_file.h"
#include "program_fixture.h"
#include "replay/replay_picture.h"
#include "support/box_client.h"
#include "support/capture_fakes.h"
#include "support/replay_fixture.h"
#include "support/startup_fixture.h"

namespace kvtest {
namespace {

using kvmar::Heat_Field;

// Program run in marathon mode. It owns a simulated control-box client that is used to send box
// commands.
class MarathonRun : public ProgramRun {
 protected:
  void SetUp() override {
    ProgramRun::SetUp();
    // The operating mode is preset in SetUp, so every Start in these tests comes up in marathon
    // mode.
    Preset(QStringLiteral("settings"), QStringLiteral("operatingmode"), QStringLiteral("Marathon"));
  }
  void TearDown() override {
    // The box client is closed first, while the program it is connected to still runs.
    box_.Close();
    ProgramRun::TearDown();
  }
  Form_Kavelund_marathon& Registration() { return *root->Marathon_Registration(); }
  Frm_Kavelund_Marathon_settime& Set_Time() { return *root->Marathon_Set_Time(); }
  // The registration file with heat 1 "X" started at 10:00:00.
  void Registration_File() {
    kvmar::Marathon_File f;
    f.Create(QStringLiteral("NM Maraton"), clock.now);
    f.Set_Value(1, Heat_Field::Num, QStringLiteral("X"));
    f.Set_Value(1, Heat_Field::Name, QStringLiteral("Men K1"));
    f.Set_Value(1, Heat_Field::Start, QStringLiteral("10:00:00"));
    f.Set_Value(5, Heat_Field::Num, QStringLiteral("W5"));
    // An ASSERT in a helper ends only the helper; the calling test goes on.
    ASSERT_TRUE(f.Save(data.File(QStringLiteral("marathon.xml")), nullptr));
  }
  // The program started with that file, its registration window opened.
  bool Registration_Opened() {
    Registration_File();
    Form_Kavelund_Full_Startup* start = Start({"kavelund"});
    if (start == nullptr) return false;
    start->item_marathon_register->trigger();
    return Registration().Registration().Has_File();
  }
  // Reads the file again on each call, so tests see what the program saved rather than what a
  // window shows.
  QString Stored_Start(int heat) {
    kvmar::Marathon_File f;
    f.Load(data.File(QStringLiteral("marathon.xml")), nullptr);
    return f.Value(heat, Heat_Field::Start);
  }
  // Sends one line over the fixture's own client and returns the reply.
  QByteArray Box(const QByteArray& line) { return box_.Send(line); }

 private:
  Box_Client box_;
};

TEST_F(MarathonRun, TheStartUpItemsShowTheMarathonWindowsAndNoneSaysItIsMissing) {
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  dialogs.messages.clear();
  start->item_marathon_register->trigger();
  EXPECT_TRUE(start->item_marathon_register->isChecked());
  EXPECT_TRUE(Registration().isVisible());
  // With no registration file written, opening the window reports that none was found.
  EXPECT_TRUE(dialogs.Shown(QStringLiteral("No Marathon XML file found!")));
  start->item_marathon_register->trigger();
  EXPECT_FALSE(Registration().isVisible());

  start->item_new_startup->trigger();
  Form_HDMI_marathon_Startup& window = *root->Marathon_Start_Window();
  EXPECT_TRUE(window.isVisible());
  // Closing the settings window brings back the start window's saved-parameters frame with the
  // chosen mode.
  start->item_new_settings->trigger();
  ASSERT_NE(root->Settings_Window(), nullptr);
  root->Settings_Window()->Command_settings_Close->click();
  EXPECT_TRUE(window.Frame_save_params->isVisible());
  EXPECT_TRUE(
      window.Label_saved_params->text().contains(QStringLiteral("Operating mode = Marathon")));
  // "Change parameters" brings the settings window back.
  window.Command_Change_Params->click();
  EXPECT_TRUE(root->Settings_Window()->isVisible());
  // None of the items may answer that its window is missing.
  for (const ShownMessage& m : dialogs.messages)
    EXPECT_FALSE(m.text.contains(QStringLiteral("not available"))) << m.text.toStdString();
}

TEST_F(MarathonRun, GoLeadsToTheReplayWhereACompetitorIsTimed) {
  Registration_File();
  Heat_Plan plan;
  plan.marathon = true;
  plan.interlaced = false;
  // 10:05:03.40 is 36303400 ms. Subtracting 80 ms for two 40 ms frames puts the first frame at
  // frame 1 and frame 3 at that time.
  plan.first_local = 36303400 - 2 * 40;  // frame 3 at 10:05:03.40
  const QString heat = dir.path() + QStringLiteral("/marathon1.qd3");
  ASSERT_TRUE(Write_Heat(heat, plan));
  Form_Kavelund_Full_Startup* start = Start({"kavelund", heat});
  ASSERT_NE(start, nullptr);
  start->item_new_startup->trigger();
  Form_HDMI_marathon_Startup& window = *root->Marathon_Start_Window();
  window.Display_Settings();
  window.Command_Go->click();
  Frm_kanot_2& replay = *root->Replay_Window();
  EXPECT_TRUE(replay.isVisible());
  // Go hides the start window and opens replay together with both marathon windows.
  EXPECT_FALSE(window.isVisible());
  ASSERT_TRUE(Registration().isVisible());
  ASSERT_TRUE(Set_Time().isVisible());
  // The set-time window is parented to the replay window, so it stays with it.
  EXPECT_EQ(Set_Time().windowHandle()->transientParent(), replay.windowHandle());
  EXPECT_TRUE(dialogs.Shown(QStringLiteral("Created a new Marathon result file")));
  EXPECT_EQ(Set_Time().Lbl_heatID->text(), QStringLiteral("X"));
  EXPECT_EQ(Set_Time().Label_starttime->text(), QStringLiteral("10:00:00"));

  replay.Show_Position(3);
  EXPECT_EQ(Set_Time().Label_heattime->text(), QStringLiteral("10:05:03,40"));
  // Elapsed time is the frame's time minus the heat's start: 10:05:03,40 - 10:00:00 = 05:03,40.
  EXPECT_EQ(Set_Time().Label_elapsed->text(), QStringLiteral(" 05:03,40"));
  Set_Time().Text_kanoe_num->setText(QStringLiteral("17"));
  // Command_XML saves the typed competitor to the temporary result file checked below.
  Set_Time().Command_XML->click();
  EXPECT_EQ(Set_Time().Label_num_competitors->text(), QStringLiteral("1 entry"));
  const QByteArray results = data.Read(QStringLiteral("KavelundMarathon_Temp.xml"));
  // The entry must contain a CR LF after the result tag and the frame number padded to four
  // digits, "0003".
  EXPECT_TRUE(
      results.contains("<result id=\"X\">\r\n<competitor nbr=\"17\"><elapsed_time>05:03,40"
                       "</elapsed_time><video_file>" +
                       heat.toUtf8() + "</video_file><video_frame>0003</video_frame>"))
      << results.toStdString();
}

// Opening the registration window, as at the capture station, chooses its
// first heat and so loads the hidden set-time window: a result file it sets
// aside is told at once and in the event log, with both files named.
TEST_F(MarathonRun, AResultFileSetAsideBehindAHiddenSetTimeWindowIsToldAtOnceAndLogged) {
  QDir().mkpath(data.Folder());
  const QString temp = data.File(QStringLiteral("KavelundMarathon_Temp.xml"));
  // The file has a race but no heats, so the program cannot load it and must set it aside.
  Write_File(temp, "<race><raceinfo><lastfile>false</lastfile></raceinfo><results/></race>");
  ASSERT_TRUE(Registration_Opened());
  // Lets the work queued by opening the registration window run before the hidden set-time window
  // is checked.
  QCoreApplication::processEvents();
  ASSERT_TRUE(Set_Time().Loaded_Full());
  EXPECT_FALSE(Set_Time().isVisible());
  const QString aside =
      data.File(QStringLiteral("KavelundMarathon_Temp_unreadable_200818153849.xml"));
  // One message gives the reason, the name the file was moved to, and the new file created in its
  // place.
  EXPECT_TRUE(dialogs.Shown(QStringLiteral("The Marathon result file could not be read:\r\n") +
                            temp +
                            QStringLiteral(" could not be loaded: it has no <heats> in "
                                           "<race>.\r\nIt was moved to ") +
                            aside + QStringLiteral(".\r\nCreated a new Marathon result file")))
      << dialogs.Last().toStdString();
  // The event log must name both the unreadable file and its new name.
  const QString log = QString::fromLatin1(data.Read(QStringLiteral("Kavelund_eventlog.txt")));
  EXPECT_TRUE(log.contains(temp + QStringLiteral(" could not be loaded")) && log.contains(aside))
      << log.toStdString();
}

// One colour all over: no frame in it.
bool Blank(const QImage& picture) {
  // Compares the picture with a copy filled with its top-left pixel; any other colour anywhere
  // makes it not blank.
  QImage blank = picture;
  blank.fill(picture.pixel(0, 0));
  return picture == blank;
}

TEST_F(MarathonRun, AfterRestartProgramNoWindowShowsTheHeatOfBefore) {
  Registration_File();
  Heat_Plan plan;
  plan.marathon = true;
  plan.interlaced = false;
  plan.first_local = 36303400 - 2 * 40;
  const QString heat = dir.path() + QStringLiteral("/marathon1.qd3");
  ASSERT_TRUE(Write_Heat(heat, plan));
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  start->item_new_startup->trigger();
  Form_HDMI_marathon_Startup& window = *root->Marathon_Start_Window();
  window.Command_Go->click();
  Frm_kanot_2& replay = *root->Replay_Window();
  // The heat is opened from the replay window itself, since Start was given no file here.
  replay.Handle_Open_File(heat);
  replay.Show_Position(3);
  ASSERT_EQ(Set_Time().Label_elapsed->text(), QStringLiteral(" 05:03,40"));
  ASSERT_FALSE(replay.Label_heatID->text().isEmpty());
  ASSERT_FALSE(Blank(replay.Picture_large->Picture()));
  // Heat 25 on the third page chosen, a competitor number typed.
  Registration().UpDown1_Down->click();
  Registration().UpDown1_Down->click();
  Registration().Text_heat_Click(5);
  ASSERT_EQ(Registration().Registration().Selected_Heat(), 25);
  // The number is only typed, never saved, so the reload below finds 0 entries.
  Set_Time().Text_kanoe_num->setText(QStringLiteral("17"));

  dialogs.messages.clear();
  // Restart returns to the marathon start window; Go then rebuilds both marathon windows.
  replay.item_restart->trigger();
  ASSERT_TRUE(window.isVisible());
  window.Command_Go->click();
  ASSERT_TRUE(Set_Time().isVisible());
  // After the restart no file is shown and the replay labels are empty.
  EXPECT_FALSE(root->Replay().File_Shown());
  EXPECT_TRUE(replay.Label_heatID->text().isEmpty());
  EXPECT_TRUE(replay.Label_start_time->text().isEmpty());
  EXPECT_TRUE(Blank(replay.Picture_large->Picture())) << "the picture of the heat before stays";
  // Both marathon windows loaded again: the result file taken over, the
  // first heat chosen, and no frame's time left.
  EXPECT_TRUE(
      dialogs.Shown(QStringLiteral("Loaded existing Marathon results file\r\n0 "
                                   "competitor entries")));
  EXPECT_EQ(Set_Time().Lbl_heatID->text(), QStringLiteral("X"));
  // Reloading chooses heat 1 again, not the heat 25 chosen before the restart.
  EXPECT_EQ(Registration().Registration().Selected_Heat(), 1);
  EXPECT_TRUE(Set_Time().Label_heattime->text().isEmpty());
  EXPECT_TRUE(Set_Time().Label_elapsed->text().isEmpty());
  // The typed competitor number is cleared too.
  EXPECT_TRUE(Set_Time().Text_kanoe_num->text().isEmpty());
}

TEST_F(MarathonRun, TheBoxStartButtonStampsTheChosenHeatAndAsksTheSecondTime) {
  ASSERT_TRUE(Registration_Opened());
  Registration().Text_heat_Click(5);
  Form_capture_multi_file& capture = root->Capture_Window();
  capture.Form_Load();
  // Shown for recording: the registration without the set-time window.
  capture.show();
  // This signal shows the marathon windows for recording, the set-time window excepted.
  emit capture.Marathon_Forms_Wanted(true);
  EXPECT_TRUE(Registration().isVisible());
  EXPECT_FALSE(Set_Time().isVisible());
  // "plug" attaches the simulated box; the flag is set when the program has seen it.
  ASSERT_EQ(Box("plug\n"), "ok\n");
  ASSERT_TRUE(WaitUntil([] { return g_Capture.Control_Box_Attached; }));
  // The clock is moved past the box hold-off time before the first press.
  clock.Advance(kv::kBoxHoldOffMs);
  dialogs.messages.clear();
  // "input 2 on" presses the start button, which stamps the chosen heat 5 with the clock's time.
  ASSERT_EQ(Box("input 2 on\n"), "ok\n");
  ASSERT_TRUE(WaitUntil([&] { return !Stored_Start(5).isEmpty(); }));
  EXPECT_EQ(Stored_Start(5), clock.now.toString(QStringLiteral("HH:mm:ss")));
  EXPECT_EQ(Registration().Text_start[5]->text(), Stored_Start(5));
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();

  const QString first = Stored_Start(5);
  // The input is released and the clock moved on 3 s, so the next "on" is a new press at a
  // different second.
  ASSERT_EQ(Box("input 2 off\n"), "ok\n");
  clock.Advance(3000);
  // Heat 5 now has a start, so the press asks before overwriting it; the answer No keeps the first
  // time.
  dialogs.answers = {kv::vbNo};
  ASSERT_EQ(Box("input 2 on\n"), "ok\n");
  ASSERT_TRUE(WaitUntil([&] { return !dialogs.messages.empty(); }));
  EXPECT_TRUE(dialogs.Last().contains(QStringLiteral("Overwrite its start")));
  EXPECT_EQ(Stored_Start(5), first);
  capture.Form_QueryUnload();
  // The global flag is reset so a later test does not start with a box attached.
  g_Capture.Control_Box_Attached = false;
}

// The message box a box command opens runs an event loop of its own; the
// client that sent the command goes while it is open.
TEST_F(MarathonRun, ABoxClientThatGoesWhileItsStartAsksLeavesTheProgramUp) {
  ASSERT_TRUE(Registration_Opened());
  Form_capture_multi_file& capture = root->Capture_Window();
  capture.Form_Load();
  capture.show();
  emit capture.Marathon_Forms_Wanted(true);
  ASSERT_EQ(Box("plug\n"), "ok\n");
  ASSERT_TRUE(WaitUntil([] { return g_Capture.Control_Box_Attached; }));
  clock.Advance(kv::kBoxHoldOffMs);

  // The cases run in order and share heat 5. Once "first start" has stamped it, the last two cases
  // find a start already there and are asked to overwrite.
  struct Case {
    const char* name;
    int heat;    // chosen before the press; 0: none
    int answer;  // to the message
    const char* message;
    bool stamped;  // the press's time stored
  } cases[] = {
      {"no heat chosen", 0, kv::vbOK, "No heat selected!", false},
      {"first start", 5, kv::vbOK, nullptr, true},
      {"overwrite refused", 5, kv::vbNo, "Overwrite its start", false},
      {"overwrite taken", 5, kv::vbYes, "Overwrite its start", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.heat)
      Registration().Text_heat_Click(c.heat);
    else
      Registration().Deselect_all_Heats();
    // Moving the clock 3 s makes "now" differ from the stored time at HH:mm:ss resolution, so
    // stamped and not stamped can be told apart.
    clock.Advance(3000);
    const QString before = Stored_Start(5);
    const QString now = clock.now.toString(QStringLiteral("HH:mm:ss"));
    dialogs.messages.clear();
    dialogs.answers = {c.answer};
    // A fresh client for each case, since each one is closed while its message is open.
    Box_Client client;
    // Releasing the input first makes the following "on" a new press.
    ASSERT_EQ(client.Send("input 2 off\n"), "ok\n");
    // Runs while the message is open: the client goes, and a 100 ms nested loop stands in for the
    // message box's own loop.
    dialogs.while_open = [&](const ShownMessage&) {
      client.Close();
      QEventLoop open;  // as the message box's own loop
      QTimer::singleShot(100, &open, &QEventLoop::quit);
      open.exec();
    };
    // Write rather than Send, since no reply can be awaited from a client that closes during the
    // message.
    client.Write("input 2 on\n");
    if (c.message) {
      ASSERT_TRUE(WaitUntil([&] { return !dialogs.messages.empty(); }));
      EXPECT_TRUE(dialogs.Last().contains(QLatin1String(c.message)))
          << dialogs.Last().toStdString();
    }
    // Waits until the file holds the press's time if the case stamps, or the earlier value if it
    // does not.
    ASSERT_TRUE(WaitUntil([&] { return Stored_Start(5) == (c.stamped ? now : before); }));
    dialogs.while_open = nullptr;
    // Still served.
    EXPECT_EQ(Box("state\n").left(9), "attached ");
  }
  capture.Form_QueryUnload();
  // The global flag is reset so a later test does not start with a box attached.
  g_Capture.Control_Box_Attached = false;
}

}  // namespace
}  // namespace kvtest
