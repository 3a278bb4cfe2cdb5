// The control box's start pulse, arm switch, start button and capture switch,
// on the simulated box.
#include "capturewindow/control_box_handler.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <tuple>
#include <vector>

#include "capturewindow/control_box_panel.h"
#include "capturewindow/control_box_remote.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/text_codec.h"
#include "fake_station.h"
#include "platform/sim_control_box.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"

namespace {

using kv::kArmInput;
using kv::kCaptureSwitchInput;
using kv::kStartButtonInput;
using kv::kStartPulseInput;

// The fixture gives every test a simulated box that is opened, plugged and past its hold-off, with
// panel 0 set from the string "12" and two flags. The handler is handed the box and the fake
// station, and the station's call list starts empty.
class ControlBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station.panels[0] = {QStringLiteral("12"), true, false};
    // The hold-off counts from the form's load time as well as from the attach, so load is stamped
    // at the current tick before the box is plugged.
    handler.Set_Form_Load_Time(clock.tick);
    box.Open();
    box.Plug();
    // Both hold-offs run from the same tick, so one advance clears them and input changes act from
    // here on.
    clock.Advance(kv::kBoxHoldOffMs);
    // The attach itself makes calls ("enable 1" in the attach test), and they are cleared so each
    // test sees only the calls its own inputs cause.
    station.calls.clear();
  }
  // The attach writes into the global g_Capture, which outlives the fixture, so it is reset here
  // or the next test would start with a box it never attached.
  void TearDown() override {
    g_Capture.Control_Box_Attached = false;
    g_Capture.Phidget_Serial.clear();
    g_Capture.Phidget_Library_Version.clear();
  }
  // An output with no state reads as off, so an absent lamp state and a dark lamp count the same.
  bool Lamp() const { return box.OutputState(kv::kLampOutput).value_or(false); }

  kvtest::TempDataFolder data;
  kvtest::FakeClock clock;
  kvtest::FakeDialogs dialogs;
  kvtest::FakeStation station;
  kv::SimControlBox box;
  // Members are built in the order they are declared, so the handler is built after the box and
  // station it is handed and is destroyed before them.
  kv::Control_Box_Handler handler{box, station};
};

// With arm off, the pulse input still drives the lamp on and then off, yet reaches the station
// with no call.
TEST_F(ControlBoxTest, WithTheArmSwitchOffThePulseOnlyMovesTheLamp) {
  box.SetInput(kStartPulseInput, true);
  EXPECT_TRUE(Lamp());
  box.SetInput(kStartPulseInput, false);
  EXPECT_FALSE(Lamp());
  EXPECT_TRUE(station.calls.isEmpty());
}

// Each case sets the rest position first and only then arms, so the first change after arming is
// away from rest: low to high when resting is false, high to low when it is true.
TEST_F(ControlBoxTest, ArmedTheFirstChangeOfThePulseStartsWhicheverWayTheContactRests) {
  struct Case {
    bool resting;  // input 0 when the arm switch turns on
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    box.SetInput(kStartPulseInput, c.resting);
    box.SetInput(kArmInput, true);
    // Only the calls caused by the pulse change are counted, not any the arming made.
    station.calls.clear();
    box.SetInput(kStartPulseInput, !c.resting);
    EXPECT_EQ(station.calls, QStringList{"start 0 box"}) << "resting " << c.resting;
    box.SetInput(kStartPulseInput, c.resting);
    // The second change, back to rest, must add nothing to the single "start 0 box".
    EXPECT_EQ(station.calls.size(), 1) << "the return to rest starts nothing";
    box.SetInput(kArmInput, false);
    // Disarming and clearing the panel's started flag leave the next case the same state the first
    // one had.
    station.panels[0].started = false;
  }
}

// A start the station refuses is raised as the handler's Notice signal; the test checks that no
// dialog is shown for it.
TEST_F(ControlBoxTest, ARefusedBoxStartIsANoticeNeverABox) {
  QStringList notices;
  QObject::connect(&handler, &kv::Control_Box_Handler::Notice,
                   [&](const QString& t) { notices << t; });
  // start_heat set to 1 makes the fake station's start fail in the way its comment names.
  station.start_heat = 1;  // no file
  box.SetInput(kStartButtonInput, true);
  box.SetInput(kStartButtonInput, false);
  EXPECT_EQ(station.calls, QStringList{"start 1 box"});
  EXPECT_EQ(notices, QStringList{"File not initiated!"});
  EXPECT_TRUE(dialogs.messages.empty());
}

// Not a fixture test, because each case needs its own load and attach times; every object is built
// fresh inside the loop.
TEST(ControlBoxHoldOff, ChangesSoonAfterLoadOrAttachAreIgnoredLampIncluded) {
  struct Case {
    int load_ms, attach_ms;  // time since each when the input changes
    bool acts;
  } cases[] = {
      {4999, 4999, false}, {5000, 4999, false}, {9000, 4999, false},
      {4999, 9000, false}, {5000, 5000, true},  {60000, 5000, true},
  };
  for (const Case& c : cases) {
    kvtest::TempDataFolder data;
    kvtest::FakeClock clock;
    kvtest::FakeStation station;
    station.panels[0].initiated = true;
    kv::SimControlBox box;
    kv::Control_Box_Handler handler(box, station);
    // Load is stamped load_ms before the attach, and after the advance below it lies load_ms back.
    // For {5000, 4999} load is stamped at tick plus 4999 minus 5000; after 4999 ms load is 5000 ms
    // back and attach 4999, so nothing acts.
    handler.Set_Form_Load_Time(clock.tick - c.load_ms + c.attach_ms);
    box.Open();
    box.Plug();
    // Arm is turned on before the advance, so it is on at the later presses whether the handler
    // took this change or dropped it in the hold-off.
    box.SetInput(kArmInput, true);  // ignored or not, it is on now
    clock.Advance(c.attach_ms);
    station.calls.clear();  // the attach enabled the commands
    box.SetInput(kStartButtonInput, true);
    box.SetInput(kStartPulseInput, true);
    // Either the button or the pulse would make a call, so any call at all counts as acting.
    EXPECT_EQ(!station.calls.isEmpty(), c.acts) << c.load_ms << " / " << c.attach_ms;
    // The lamp is held off as well: it lights only in the cases where the commands act.
    EXPECT_EQ(box.OutputState(kv::kLampOutput).value_or(false), c.acts);
  }
  // This test has no TearDown, so it resets the attach global itself.
  g_Capture.Control_Box_Attached = false;
}

// The segment starts from the moment the box read the switch, however late
// the handler gets to it.
TEST_F(ControlBoxTest, TheCaptureSwitchBeginsAndEndsOneSegmentOfTheCaptureHeat) {
  // The third argument is the tick at which the box read the switch. Here it is set 3000 ms before
  // now, to stand for a change the handler reaches late.
  const uint32_t read = clock.tick - 3000;
  box.SetInput(kCaptureSwitchInput, true, read);
  // The fake reports heat 2 on the end, so the end call carries 2 while the start carried 0.
  station.capture_heat = 2;
  box.SetInput(kCaptureSwitchInput, false);
  EXPECT_EQ(station.calls, (QStringList{"capture start 0", "capture end 2"}));
  // Only the start records a moment, and it is the box's read tick, not the tick at which the
  // handler got to it.
  EXPECT_EQ(station.capture_moments, (std::vector<std::optional<uint32_t>>{read}));
}

TEST_F(ControlBoxTest, ChangesDuringAStartAreHandledAfterItInOrderAndStampedOnArrival) {
  box.SetInput(kArmInput, true);
  box.SetInput(kCaptureSwitchInput, true);
  const uint32_t pressed = clock.tick;
  // The hook runs inside the first start. It clears itself first so the second start does not run
  // it again. Its changes arrive 100 ms after the press, and the start then takes another 400 ms.
  station.during_start = [&] {
    station.during_start = nullptr;
    clock.Advance(100);
    box.SetInput(kCaptureSwitchInput, false);
    box.SetInput(kStartPulseInput, true);
    clock.Advance(400);
  };
  box.SetInput(kStartButtonInput, true);
  // The changes made during the start are queued and handled after it returns, in the order they
  // came: the capture end, then the pulse start (arm is on).
  EXPECT_EQ(station.calls,
            (QStringList{"capture start 0", "start 0 box", "capture end 0", "start 0 box"}));
  // The second start is stamped pressed + 100, when the pulse arrived, not pressed + 500, when it
  // was handled.
  EXPECT_EQ(station.stamps, (std::vector<uint32_t>{pressed, pressed + 100}));
  EXPECT_EQ(station.capture_moments, (std::vector<std::optional<uint32_t>>{pressed}));
}

TEST_F(ControlBoxTest, ACaptureSwitchChangeTheBoxNeverReportedIsCaughtUp) {
  // Signals are blocked, so the box changes the switch without telling the handler.
  box.blockSignals(true);
  box.SetInput(kCaptureSwitchInput, true);
  box.blockSignals(false);
  // The next change the handler hears makes it read the switch it missed and start the segment.
  box.SetInput(kArmInput, true);
  EXPECT_EQ(station.calls, QStringList{"capture start 0"});
  box.SetInput(kArmInput, false);
  EXPECT_EQ(station.calls.size(), 1) << "caught up once only";
}

// The first press, with the marathon window hidden, starts nothing. Only the second, with it
// visible, makes the single "marathon start".
TEST_F(ControlBoxTest, InMarathonModeTheButtonStartsOnlyTheVisibleMarathonWindow) {
  station.marathon = true;
  box.SetInput(kStartButtonInput, true);
  box.SetInput(kStartButtonInput, false);
  station.marathon_window = true;
  box.SetInput(kStartButtonInput, true);
  box.SetInput(kStartButtonInput, false);
  EXPECT_EQ(station.calls, QStringList{"marathon start"});
}

TEST_F(ControlBoxTest, IndicatorCommandsAndBoxValuesFollowAttachAndDetach) {
  // Attached with the test panel hidden: the indicator is green, the attach globals are filled and
  // the type check passes.
  EXPECT_EQ(handler.Indicator_Colour(), QColor(0, 255, 0));
  EXPECT_TRUE(g_Capture.Control_Box_Attached);
  EXPECT_EQ(g_Capture.Phidget_Serial, "80888");
  EXPECT_TRUE(handler.Type_OK());
  box.Unplug();
  EXPECT_EQ(handler.Indicator_Colour(), QColor(0, 0, 0));
  EXPECT_EQ(handler.Indicator_Tip(), "Control box not connected");
  EXPECT_FALSE(g_Capture.Control_Box_Attached);
  EXPECT_TRUE(g_Capture.Phidget_Serial.isEmpty());
  EXPECT_TRUE(station.calls.isEmpty()) << "a detach leaves the commands as they were";

  // While the test panel is visible an attach turns the indicator blue and does not enable the
  // commands.
  handler.Set_Test_Panel_Visible(true);
  box.Plug();
  EXPECT_EQ(handler.Indicator_Colour(), QColor(0, 0, 255)) << "panel open: stays blue";
  EXPECT_TRUE(station.calls.isEmpty());
  handler.Set_Test_Panel_Visible(false);
  // With the panel hidden again, a fresh attach makes the "enable 1" call that the hidden-panel
  // attach makes.
  box.Unplug();
  box.Plug();
  EXPECT_EQ(station.calls, QStringList{"enable 1"});
}

TEST_F(ControlBoxTest, CaptureSwitchWarningAndWrongBoxType) {
  // With the switch off, the check shows nothing; the warning comes only once the switch is on.
  handler.Check_Capture_Switch();
  EXPECT_TRUE(dialogs.messages.empty());
  box.SetInput(kCaptureSwitchInput, true);
  handler.Check_Capture_Switch();
  EXPECT_TRUE(dialogs.Shown("NB: Capture switch is in On position!"));

  QStringList notices;
  QObject::connect(&handler, &kv::Control_Box_Handler::Notice,
                   [&](const QString& t) { notices << t; });
  box.Unplug();
  // The unplug lets the box take a different type, and the attach that follows reports it through
  // Notice.
  box.SetDeviceType("Interface Kit 0/16/16");
  box.Plug();
  EXPECT_EQ(notices, QStringList{"Wrong Phidget hardware type detected!"});
  dialogs.messages.clear();
  // The switch is still on from above, yet with the wrong type attached the check shows no dialog.
  handler.Check_Capture_Switch();
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ControlBoxTest, OutputsAreDrivenOnlyForTheRightLibraryVersion) {
  box.Unplug();
  box.SetLibraryVersion("Phidget21 - Version 2.1.7");
  box.Plug();
  // The re-plug starts the attach hold-off again, so it has to be passed before the pulse can act.
  clock.Advance(kv::kBoxHoldOffMs);
  box.SetInput(kStartPulseInput, true);
  EXPECT_FALSE(Lamp());
}

// While the test panel is visible the inputs only show on it and the lamp; the station gets no
// call.
TEST_F(ControlBoxTest, TheTestPanelShowsTheInputsAndStartsNothing) {
  kv::Control_Box_Panel panel(handler);
  box.SetInput(kArmInput, true);
  // Arm was turned on before the panel opened. Clearing the list counts only what happens while
  // the panel is open.
  station.calls.clear();
  panel.Menu_Item()->trigger();
  ASSERT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.windowTitle(), "Control Box validation");
  box.SetInput(kCaptureSwitchInput, true);
  box.SetInput(kStartPulseInput, true);
  box.SetInput(kStartButtonInput, true);
  EXPECT_TRUE(station.calls.isEmpty());
  auto label = [&](const char* name) { return panel.findChild<QLabel*>(name); };
  EXPECT_EQ(label("Label_attached")->text(), "Box attached");
  EXPECT_EQ(label("Label_serial")->text(), "Serial: 80888");
  EXPECT_EQ(label("Label_remote")->palette().color(QPalette::Window), QColor(255, 0, 0));
  // Input 1 is the arm input, which is on, so its on shape shows and its off shape is hidden.
  EXPECT_TRUE(label("Shape_on(1)")->isVisibleTo(&panel));
  EXPECT_FALSE(label("Shape_off(1)")->isVisibleTo(&panel));
  EXPECT_TRUE(Lamp());

  box.SetInput(kStartPulseInput, false);
  EXPECT_FALSE(Lamp());
  // The lamp test drives the lamp on whatever the pulse input is doing.
  handler.Set_LED_Pressed(true);  // the lamp test
  EXPECT_TRUE(Lamp());
  handler.Set_LED_Pressed(false);
  EXPECT_FALSE(Lamp());

  box.Unplug();
  // A detach updates the panel's labels, and the serial line goes empty.
  EXPECT_EQ(label("Label_attached")->text(), "Box not attached");
  EXPECT_TRUE(label("Label_serial")->text().isEmpty());
  box.Plug();
  // The re-plug restarts the hold-off before the panel is closed again.
  clock.Advance(kv::kBoxHoldOffMs);

  // The menu item toggles the panel, so this second trigger hides it.
  panel.Menu_Item()->trigger();
  EXPECT_FALSE(panel.isVisible());
  box.SetInput(kArmInput, false);
  // Arm went on while the panel was open, so turning it off afterwards starts nothing.
  EXPECT_TRUE(station.calls.isEmpty()) << "the switch left on while the panel was open";
  box.SetInput(kCaptureSwitchInput, false);
  // The capture switch also went on while the panel was open, yet turning it off now ends a
  // segment on panel 0.
  EXPECT_EQ(station.calls, QStringList{"capture end 0"});
}

// The simulated box's remote on a socket of its own, with a client that
// collects the answer lines.
class BoxRemoteTest : public ControlBoxTest {
 protected:
  // After the base set-up, the remote listens on a socket in a temporary folder and the client
  // connects before any test writes.
  void SetUp() override {
    ControlBoxTest::SetUp();
    ASSERT_TRUE(remote.Listen(runtime.filePath("box")));
    client.connectToServer(remote.Server_Path());
    ASSERT_TRUE(kvtest::WaitUntil([&] { return client.state() == QLocalSocket::ConnectedState; }));
    // Answers are appended as they come, so a test can wait for a count of newline-ended answer
    // lines.
    QObject::connect(&client, &QLocalSocket::readyRead, [&] { answers += client.readAll(); });
  }
  QTemporaryDir runtime;
  kv::Control_Box_Remote remote{box};
  QLocalSocket client;
  QByteArray answers;
};

TEST_F(BoxRemoteTest, TheSimulatedBoxIsDrivenFromOutsideThroughALocalSocket) {
  // Five lines give five answers. "bogus" is unknown. Input 9 is refused with the usage text.
  // State shows inputs 0 and 1 on, because the 20 ms pulse is still held when state runs.
  client.write("input 1 on\npulse 0 20\nbogus\ninput 9 on\nstate\n");
  client.flush();
  ASSERT_TRUE(kvtest::WaitUntil([&] { return answers.count('\n') == 5; }));
  EXPECT_EQ(answers,
            "ok\nok\nerror: unknown command bogus\nerror: input N on|off\n"
            "attached 1 inputs 11000000 outputs 10000000\n");
  // Input 1 is the arm input, so the pulse on input 0 starts the heat.
  EXPECT_EQ(station.calls, QStringList{"start 0 box"});
  // The pulse releases on its own once its time has run out.
  EXPECT_TRUE(kvtest::WaitUntil([&] { return !box.InputState(kStartPulseInput).value(); }));
}

// The socket is read on a thread of its own: lines the UI thread gets to
// late act from the moment they were read, a pulse for its ms from there.
TEST_F(BoxRemoteTest, LinesTheUIThreadGetsToLateActFromTheMomentTheyWereRead) {
  // Every input change the box signals is recorded with its tick, to check the stamps below.
  std::vector<std::tuple<int, bool, uint32_t>> changes;
  QObject::connect(&box, &kv::ControlBox::OnInputChange, [&](int index, bool on, uint32_t tick) {
    changes.emplace_back(index, on, tick);
  });
  const uint32_t read = clock.tick;
  client.write("input 5 on\npulse 1 100\n");
  client.flush();
  // The socket's thread reads both lines while this thread runs no events. The clock then moves
  // 3000 ms before the handler sees anything.
  ASSERT_TRUE(kvtest::WaitWithoutEvents([&] { return remote.Lines_Read() == 2; }));
  clock.Advance(3000);  // the UI thread held meanwhile
  ASSERT_TRUE(kvtest::WaitUntil([&] { return changes.size() == 3; }));
  // The changes carry the read tick, and the pulse's release is at read + 100, not read + 3100.
  EXPECT_EQ(changes,
            (std::vector<std::tuple<int, bool, uint32_t>>{
                {kCaptureSwitchInput, true, read}, {1, true, read}, {1, false, read + 100}}));
  EXPECT_EQ(station.capture_moments, (std::vector<std::optional<uint32_t>>{read}));
  ASSERT_TRUE(kvtest::WaitUntil([&] { return answers.count('\n') == 2; }));
  EXPECT_EQ(answers, "ok\nok\n");
}

// The first line is kMaxCommandLine spaces plus "unplug" and gets one error; its tail is not run,
// as the box stays attached. The padded line is exactly kMaxCommandLine bytes and is answered as
// state.
TEST_F(BoxRemoteTest, AnOverLongCommandLineIsOneBadLine) {
  // Its tail is no command of its own, however the line arrives.
  const QByteArray padded = QByteArray(kv::kMaxCommandLine - 5, ' ') + "state";
  client.write(QByteArray(kv::kMaxCommandLine, ' ') + "unplug\n" + padded + "\n");
  client.flush();
  ASSERT_TRUE(kvtest::WaitUntil([&] { return answers.count('\n') == 2; }));
  // 300 bytes with no newline, sent alone, begin a line that is already too long.
  client.write(QByteArray(300, 'x'));
  client.flush();
  // Events run so those bytes reach the remote before the rest. The over-long line then spans two
  // writes, and "yunplug" ends it as the same one bad line.
  kvtest::Let_Events_Run(50);
  client.write("yunplug\nstate\n");
  client.flush();
  ASSERT_TRUE(kvtest::WaitUntil([&] { return answers.count('\n') == 4; }));
  EXPECT_EQ(answers,
            "error: line longer than 255 bytes\n"
            "attached 1 inputs 00000000 outputs 00000000\n"
            "error: line longer than 255 bytes\n"
            "attached 1 inputs 00000000 outputs 00000000\n");
  EXPECT_TRUE(box.IsAttached());
  // The refusal is also written to the event log, which is read back from cp1252.
  EXPECT_TRUE(kv::FromCp1252(data.Read(kv::kEventLogName))
                  .contains(" Simulated control box remote: command refused, line longer than "
                            "255 bytes\r\n"));
}

// As `printf 'plug\npulse 0\n' | socat ...` does: the lines run, their
// answers go nowhere.
TEST_F(BoxRemoteTest, LinesSentJustBeforeTheClientGoesStillRun) {
  // Both lines are written and the client is gone before any answer can come back.
  client.write("input 1 on\ninput 3 on\n");
  client.flush();
  client.abort();
  // Input 3 is the last line sent, so once it is on, the earlier arm line has run as well.
  EXPECT_TRUE(kvtest::WaitUntil([&] { return box.InputState(3).value_or(false); }));
  EXPECT_TRUE(box.InputState(kArmInput).value_or(false));
}

TEST_F(BoxRemoteTest, AClientThatNeverReadsItsAnswersIsDroppedPastTheCap) {
  QLocalSocket lazy;
  // With a 64-byte read buffer the client leaves its answers on the socket, so they pile up on the
  // remote's side.
  lazy.setReadBufferSize(64);  // takes next to nothing off its socket
  lazy.connectToServer(remote.Server_Path());
  ASSERT_TRUE(kvtest::WaitUntil([&] { return lazy.state() == QLocalSocket::ConnectedState; }));
  const QString log_line = QStringLiteral(
      " Simulated control box remote: client dropped, more than 1048576 bytes of answers "
      "unread\r\n");
  auto dropped = [&] { return kv::FromCp1252(data.Read(kv::kEventLogName)).contains(log_line); };
  QByteArray lines;
  // One batch is 1000 state lines. At about 45 bytes of answer each, up to 100 batches pass the
  // 1048576-byte cap by a wide margin.
  for (int i = 0; i < 1000; ++i) lines += "state\n";
  // About 45 bytes of answer for each line; what the socket holds comes on top.
  // The socket's thread drops it; the log line follows on this one.
  for (int i = 0; i < 100 && lazy.state() == QLocalSocket::ConnectedState; ++i) {
    lazy.write(lines);
    // Each batch is waited out until it is written or the remote has dropped the client, and the
    // loop then stops.
    kvtest::WaitUntil(
        [&] { return lazy.bytesToWrite() == 0 || lazy.state() != QLocalSocket::ConnectedState; });
  }
  EXPECT_TRUE(kvtest::WaitUntil(dropped));
  // The others are served as before.
  client.write("state\n");
  client.flush();
  ASSERT_TRUE(kvtest::WaitUntil([&] { return answers.endsWith('\n'); }));
  // The other client's answers hold only the one line it asked for, so nothing from the dropped
  // client reached it.
  EXPECT_EQ(answers, "attached 1 inputs 00000000 outputs 00000000\n");
}

}  // namespace
