// The orderly exit, the forced exit with F held, and the capture stop.
#include "coreui/shutdown.h"

#include <QTimer>

#include "core/event_log.h"
#include "core/vb.h"
#include "support/file_bytes.h"
#include "support/held_appends.h"
#include "support/startup_fixture.h"

namespace kvtest {
namespace {

class ShutdownTest : public StartupRun {
 protected:
  // Starts the program with its start window plus two more windows, so three windows are loaded.
  // The calls, messages and log length taken after this set-up are the baseline every test
  // measures against.
  void SetUp() override {
    StartupRun::SetUp();
    g_Program.Product_Name = kProductName;
    ASSERT_NE(Start_Window({QStringLiteral("kavelund")}), nullptr);
    Neighbour_Window(QStringLiteral("Frm_kanot_2"), false);
    Neighbour_Window(QStringLiteral("Frm_results"), true);
    calls.clear();
    dialogs.messages.clear();
    log_lines_before = Event_Lines().size();
  }
  // Returns only the event log lines written since set-up.
  QStringList New_Log_Lines() { return Event_Lines().mid(log_lines_before); }
  qsizetype log_lines_before = 0;
};

const char* const kQuestion = "Exiting Kavelund_HDMI, are you sure?";

// The exit lines belong to an exit that goes ahead: Cancel (the default)
// leaves the log of the running program as it was, OK writes them once.
TEST_F(ShutdownTest, CancelKeepsTheProgramRunningAndLogsNoExit) {
  // After Cancel, nothing is closed or ended and all three windows stay loaded.
  dialogs.answers = {kv::vbCancel};
  Module_Kavelund::Kavelund_exit();

  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QString::fromLatin1(kQuestion));
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Kavelund Exit"));
  EXPECT_EQ(dialogs.messages[0].style, kv::vbOKCancel | kv::vbDefaultButton2);
  EXPECT_EQ(New_Log_Lines(), QStringList());
  EXPECT_FALSE(g_Program.Program_Ending);
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_TRUE(quits.empty());
  EXPECT_EQ(Non_dependant::Loaded_Forms().size(), 3);
}

TEST_F(ShutdownTest, OkClosesTheCaptureFileReleasesTheCaptureUnloadsEveryWindowAndEndsWithZero) {
  g_Capture.Init_Files_Count = 2;
  g_Capture.Started_Heats_Count = 3;
  g_Capture.Captured_Segments_Count = 4;
  // The first exit is cancelled and the second confirmed. The counters are cleared afterwards so
  // later tests start from zero; the exit line reports them as they stood.
  dialogs.answers = {kv::vbCancel, kv::vbOK};
  Module_Kavelund::Kavelund_exit();
  Module_Kavelund::Kavelund_exit();
  Flush_Deletes();
  g_Capture.Init_Files_Count = g_Capture.Started_Heats_Count = g_Capture.Captured_Segments_Count =
      0;

  // The three exit lines once, for the exit confirmed.
  const QStringList lines = New_Log_Lines();
  ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines[0].endsWith("Init. files = 2 Started heats = 3 Captured segments = 4"));
  EXPECT_TRUE(lines[1].contains("---------- Kavelund Exit, Computer Uptime = "));
  EXPECT_TRUE(lines[2].contains("---------- Kavelund Exit, Program Uptime = "));
  EXPECT_EQ(calls, (QStringList{QStringLiteral("close_capture_file"),
                                QStringLiteral("terminate_capture_object")}));
  EXPECT_TRUE(Non_dependant::Loaded_Forms().isEmpty());
  EXPECT_EQ(Startup_Loaded(), nullptr);
  // The confirmed exit quits the event loop once with status 0 and does not end the process
  // outright, so ended stays empty.
  EXPECT_EQ(quits, std::vector<int>{0});
  EXPECT_TRUE(g_Program.Program_Ending);
  EXPECT_TRUE(ended.empty());
}

// The data folder frozen at the exit: the exit ends only once its lines are
// in the event log.
TEST_F(ShutdownTest, TheExitEndsOnceItsLinesAreInTheLog) {
  dialogs.answers = {kv::vbOK};
  // Held_Appends holds writes to the data folder for one second. The exit has to wait for them, so
  // the hold is over by the time Kavelund_exit returns.
  Held_Appends disk(1);  // thaws after a second
  Module_Kavelund::Kavelund_exit();
  EXPECT_FALSE(disk.Held()) << "the exit ended before the disk thawed";
  const QByteArray log = File_Bytes(data.File(QString::fromLatin1(kv::kEventLogName)));
  EXPECT_TRUE(log.contains("---------- Kavelund Exit, Program Uptime = ")) << log.toStdString();
  EXPECT_EQ(quits, std::vector<int>{0});
}

TEST_F(ShutdownTest, ExitWhileCapturingStopsTheCaptureAndWaits) {
  g_Capture.Capturing = true;
  const int64_t slept_before = clock.slept;
  // While capturing, the exit stops the capture after closing the file and releasing the object.
  // It sleeps at least 1500 + 600 + 500 = 2600 ms on the test clock.
  Module_Kavelund::Kavelund_exit();
  EXPECT_EQ(calls, (QStringList{QStringLiteral("close_capture_file"),
                                QStringLiteral("terminate_capture_object"),
                                QStringLiteral("stop_capture capturing=0")}));
  EXPECT_FALSE(g_Capture.Capturing);
  // 1.5 s for the capture, 2 x 3 x 200 ms between windows at most, 0.5 s at the end.
  EXPECT_GE(clock.slept - slept_before, 1500 + 3 * 200 + 500);
  EXPECT_EQ(quits, std::vector<int>{0});
}

TEST_F(ShutdownTest, FHeldForcesTheEndAfterClosingTheCaptureFile) {
  // Holding key 70 shows the forced-shutdown message, closes only the capture file and ends the
  // process with 0. No exit lines are written and the event loop is not quit.
  keys.down.insert(70);
  Module_Kavelund::Kavelund_exit();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Performing forced shutdown"));
  EXPECT_EQ(calls, QStringList{QStringLiteral("close_capture_file")});
  EXPECT_EQ(ended, std::vector<int>{0});
  EXPECT_TRUE(New_Log_Lines().isEmpty());
  EXPECT_TRUE(quits.empty());
}

TEST_F(ShutdownTest, AFailingStepIsReportedAndLoggedAndTheShutdownStillFinishes) {
  // Releasing the capture raises a no-object error. The report names Kavelund_exit and the log
  // gets one line for the failed release, yet the start window is still unloaded and the loop
  // quit.
  capture.release = [] { vb::Raise(vb::kNoObject, QStringLiteral("capture object gone")); };
  Module_Kavelund::Kavelund_exit();
  Flush_Deletes();
  EXPECT_TRUE(Last_Error_Report().contains("Kavelund_exit of Module Module_canoe"));
  EXPECT_TRUE(New_Log_Lines().filter("releasing the capture object failed").size() == 1);
  EXPECT_EQ(Startup_Loaded(), nullptr);
  EXPECT_EQ(quits, std::vector<int>{0});
}

// A taskbar this program hid is shown again, with a single call asking for it to be visible.
TEST_F(ShutdownTest, TheTaskbarHiddenByTheProgramIsShownAgain) {
  g_Program.Taskbar_Hidden = true;
  desktop.can_hide_taskbar = true;
  desktop.taskbar_visible = false;
  Module_Kavelund::Kavelund_exit();
  EXPECT_EQ(desktop.taskbar_calls, std::vector<bool>{true});
  EXPECT_TRUE(desktop.taskbar_visible);
}

TEST_F(ShutdownTest, DevelopmentRunAsksNothing) {
  // With Compiled off, no question is asked and the exit goes straight on.
  g_Program.Compiled = false;
  Module_Kavelund::Kavelund_exit();
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(quits, std::vector<int>{0});
}

TEST_F(ShutdownTest, TheRealEndLeavesTheEventLoopWithStatusZero) {
  // Set_Ending(nullptr) lets the exit leave the real event loop. The exit is queued so that it
  // runs inside exec(); the guard's status 7 would reveal an exit that never ended the loop.
  kv::Set_Ending(nullptr);  // the real end
  QTimer::singleShot(0, [] { Module_Kavelund::Kavelund_exit(); });
  // Should the exit not end the loop, this ends it with another status.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
  guard.start(20000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(Non_dependant::Loaded_Forms().isEmpty());
}

TEST_F(ShutdownTest, StopAllCapturesIgnoresAFailingCaptureWindow) {
  // Stop_All_Captures swallows the failing stop and still clears Capturing. Stop_Captures_and_Wait
  // then sleeps at least 1000 ms.
  capture.stop = [] { throw std::runtime_error("no capture window"); };
  g_Capture.Capturing = true;
  EXPECT_NO_THROW(Module_Kavelund::Stop_All_Captures());
  EXPECT_FALSE(g_Capture.Capturing);
  const int64_t slept_before = clock.slept;
  Module_Kavelund::Stop_Captures_and_Wait();
  EXPECT_GE(clock.slept - slept_before, 1000);
}

}  // namespace
}  // namespace kvtest
