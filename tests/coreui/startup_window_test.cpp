// The start-up window: its load, the role choice, its options and menus.
#include "coreui/startup_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "core/station_settings.h"
#include "support/startup_fixture.h"

// Qt lets this test helper mark an event as coming from the desktop.
class QSpontaneKeyEvent {
 public:
  static void setSpontaneous(QEvent* ev) { ev->setSpontaneous(); }
};

namespace kvtest {
namespace {

class StartupWindowTest : public StartupRun {
 protected:
  // Starts with the program name and one quoted path containing a space; the quotes stay part of
  // the command line the program keeps.
  Form_Kavelund_Full_Startup* Start() {
    return Start_Window({QStringLiteral("kavelund"), QStringLiteral("\"/data/heat 1.qd3\"")});
  }
};

TEST_F(StartupWindowTest, StartLoadsMainWindowRunsInitialisationAndShowsTheWindow) {
  bool initialised_at_main_load = false;
  // Here the main window's load runs initialisation itself. The test can then check that
  // initialisation had finished at that point and that loading the main window was the only call.
  on_main_window_load = [&] {
    Module_Kavelund::Kavelund_Initialization();
    initialised_at_main_load = g_Program.Initialized;
    calls << QStringLiteral("load_main_window");
  };
  Form_Kavelund_Full_Startup* form = Start();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(initialised_at_main_load);
  EXPECT_EQ(calls, QStringList{QStringLiteral("load_main_window")});
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Kavelund Startup"));
  EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("Command_go"))->text(), "Go");
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("Label1"))->text(), "Welcome to Kavelund");
  EXPECT_TRUE(g_Capture.Direct_Write);
  EXPECT_EQ(g_Program.Command_Line, QStringLiteral("\"/data/heat 1.qd3\""));
  // The delivered program: no Debug menu, no development mark.
  EXPECT_FALSE(form->Menu_debug->menuAction()->isVisible());
  EXPECT_FALSE(form->Shape_circle->isVisible());
  EXPECT_TRUE(form->Option_quality[1]->isChecked());
  // The benchmark report is ready for "JPG_benchmark".
  EXPECT_TRUE(g_Program.JPEG_Report.startsWith(QStringLiteral("JPG compression benchmark at: ")));
  EXPECT_TRUE(Non_dependant::IsLoaded(QStringLiteral("Form_Kavelund_Full_Startup")));

  // No close box: the desktop's close is refused, the window stays.
  QCloseEvent close;
  // A spontaneous close is one the desktop sends. notify() delivers it the way the event loop
  // would, and the window ignores it.
  QSpontaneKeyEvent::setSpontaneous(&close);
  qApp->notify(form, &close);
  EXPECT_FALSE(close.isAccepted());
  EXPECT_TRUE(form->isVisible());
}

TEST_F(StartupWindowTest, DevelopmentRunShowsTheDebugMenuAndMarkAndSkipsTheBenchmark) {
  // Clearing Compiled during the main window's load is enough: the start window then shows the
  // Debug menu and the mark, and makes no benchmark, so the report stays empty.
  on_main_window_load = [] { g_Program.Compiled = false; };
  Form_Kavelund_Full_Startup* form = Start();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Menu_debug->menuAction()->isVisible());
  EXPECT_FALSE(form->Shape_circle->isHidden());
  EXPECT_EQ(benches_made, 0);
  EXPECT_TRUE(g_Program.JPEG_Report.isEmpty());
}

TEST_F(StartupWindowTest, RefusedSettingsFileEndsTheRunWithoutAWindow) {
  // Answering No to the settings-file question ends the run with status 0 and leaves no start
  // window.
  dialogs.answers = {kv::vbNo};
  EXPECT_EQ(Start(), nullptr);
  EXPECT_EQ(ended, std::vector<int>{0});
  EXPECT_EQ(Startup_Loaded(), nullptr);
}

// With role 2, Go stops the capture, shows the main window and unloads the start window, in that
// order.
TEST_F(StartupWindowTest, GoWithViewRecordingsStopsCapturesShowsTheMainWindowAndUnloads) {
  Form_Kavelund_Full_Startup* form = Start();
  ASSERT_NE(form, nullptr);
  calls.clear();
  g_Capture.Capturing = true;
  form->Option_capture_type[2]->click();
  form->Command_go->click();
  Flush_Deletes();
  EXPECT_EQ(calls, (QStringList{QStringLiteral("stop_capture capturing=0"),
                                QStringLiteral("show_main_window")}));
  EXPECT_FALSE(g_Capture.Capturing);
  EXPECT_EQ(Startup_Loaded(), nullptr);
  EXPECT_FALSE(Non_dependant::IsLoaded(QStringLiteral("Form_Kavelund_Full_Startup")));
}

// A missing or -1 video property sends the operator to source selection with a restart message and
// keeps the start window. A property of 0 or 3 shows the capture window and unloads the start
// window, but only if a capture window actually appears.
TEST_F(StartupWindowTest, GoWithTheCaptureRoleDependsOnTheSavedSource) {
  struct Case {
    const char* videoproperty;  // nullptr: not saved
    bool capture_window_comes;
    const char* shown;
    bool window_stays;
    bool restart_message;
  } cases[] = {
      {nullptr, true, "show_select_video", true, true},
      {"-1", true, "show_select_video", true, true},
      {"0", true, "show_capture_window", false, false},
      {"3", true, "show_capture_window", false, false},
      // Nothing to go to: the operator is not left without a window.
      {"0", false, "show_capture_window", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.videoproperty ? c.videoproperty : "absent");
    on_capture_window = [this, &c] {
      if (c.capture_window_comes) Neighbour_Window(QStringLiteral("frmCapture"), true);
    };
    // Each case starts from a fresh run: all windows closed, initialisation reset and the product
    // name cleared, so start-up runs again.
    Close_All_Windows();
    Module_Kavelund::Reset_Initialization_For_Tests();
    g_Program.Product_Name.clear();
    if (c.videoproperty)
      Preset("capturesettings", "videoproperty", QString::fromLatin1(c.videoproperty));
    else
      Non_dependant::Delete_Ini_Key("capturesettings", "videoproperty", g_Program.Ini_File_Path);
    Form_Kavelund_Full_Startup* form = Start();
    ASSERT_NE(form, nullptr);
    calls.clear();
    dialogs.messages.clear();
    form->Option_capture_type[1]->click();
    form->Command_go->click();
    Flush_Deletes();
    EXPECT_EQ(calls, QStringList{QString::fromLatin1(c.shown)});
    EXPECT_EQ(Startup_Loaded() != nullptr, c.window_stays);
    EXPECT_EQ(
        dialogs.Shown(QStringLiteral(
            "Please select Video Source & Property on the form shown!\r\nThen restart program!")),
        c.restart_message);
  }
}

// A property that is not a number raises inside Go's handler. The report names that handler,
// nothing is shown and the start window stays.
TEST_F(StartupWindowTest, GoWithAPropertyThatIsNoNumberIsReportedAndChangesNothing) {
  Preset("capturesettings", "videoproperty", "two");
  Form_Kavelund_Full_Startup* form = Start();
  ASSERT_NE(form, nullptr);
  calls.clear();
  form->Command_go->click();  // no role chosen: the capture role
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_NE(Startup_Loaded(), nullptr);
  EXPECT_TRUE(Last_Error_Report().contains(
      QStringLiteral("Command_go_Click of Form Form_Kavelund_Full_Startup")));
}

// Advice comes for states 0, 2 and 3. It does not come for -1, which the test treats as unknown,
// nor for 1, which the debug item reports as auto-hide.
TEST_F(StartupWindowTest, TaskbarAdviceOnlyWhenTheDesktopKnowsTheStateAndItIsNotPureAutoHide) {
  struct Case {
    int state;
    bool advised;
  } cases[] = {{-1, false}, {0, true}, {1, false}, {2, true}, {3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Close_All_Windows();
    Module_Kavelund::Reset_Initialization_For_Tests();
    desktop.taskbar_state = c.state;
    dialogs.messages.clear();
    ASSERT_NE(Start(), nullptr);
    bool advised = false;
    for (const ShownMessage& m : dialogs.messages)
      if (m.text == QLatin1String("Taskbar in auto-hide mode is recommended!") &&
          m.title == QLatin1String("TaskBar mode") && m.style == kv::vbOKOnly)
        advised = true;
    EXPECT_EQ(advised, c.advised);
  }
}

// Role 2 disables the camera options frame and role 1 enables it. Each click stores its index
// under Canoe/capture_type.
TEST_F(StartupWindowTest, RoleOptionsEnableTheCropFrameAndAreStored) {
  Form_Kavelund_Full_Startup* form = Start();
  ASSERT_NE(form, nullptr);
  form->Option_capture_type[2]->click();
  EXPECT_FALSE(form->Frame_camera_options->isEnabled());
  EXPECT_EQ(Stored("Canoe", "capture_type"), "2");
  form->Option_capture_type[1]->click();
  EXPECT_TRUE(form->Frame_camera_options->isEnabled());
  EXPECT_EQ(Stored("Canoe", "capture_type"), "1");
}

// Here Cancel, the empty optional, clears the custom crop option and stores an empty customcrop.
// Once the writes are waited for, the ini file shows this as an empty value followed by CR LF. The
// settings window instead keeps its text on Cancel.
TEST_F(StartupWindowTest, CustomCropTakesTheAnswerAndACancelStoresTheEmptyText) {
  Form_Kavelund_Full_Startup* form = Start();
  ASSERT_NE(form, nullptr);
  dialogs.inputs = {QStringLiteral("500*1200"), std::nullopt};
  form->Command_custom->click();
  EXPECT_EQ(dialogs.prompts.last(), QStringLiteral("Enter crop size!"));
  EXPECT_EQ(form->Option_crop[5]->text(), "500*1200");
  EXPECT_EQ(Stored("settings", "customcrop"), "500*1200");
  form->Command_custom->click();
  EXPECT_EQ(form->Option_crop[5]->text(), "");
  Non_dependant::Wait_Settings_Written();
  EXPECT_TRUE(QString::fromLatin1(data.Read("Kavelund_HDMI.ini")).contains("customcrop=\r\n"));
}

// Every bad entry gets one message titled Custom crop size that quotes it. Both the option text
// and the stored value keep 500*1200.
TEST_F(StartupWindowTest, CustomCropThatIsNotACropIsRefusedAndNothingChanges) {
  Form_Kavelund_Full_Startup* form = Start();
  ASSERT_NE(form, nullptr);
  dialogs.inputs = {QStringLiteral("500*1200")};
  form->Command_custom->click();
  for (const char* bad : {"abc", "500x1200", "500*", "*1200", "0*100", "-5*100", "500*1200*2",
                          "500.5*1200", "2000*1000", "99999*100"}) {
    SCOPED_TRACE(bad);
    dialogs.messages.clear();
    dialogs.inputs = {QString::fromLatin1(bad)};
    form->Command_custom->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.Last().contains(QString::fromLatin1(bad)));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Custom crop size"));
    EXPECT_EQ(form->Option_crop[5]->text(), "500*1200");
    EXPECT_EQ(Stored("settings", "customcrop"), "500*1200");
  }
}

// A saved 90 checks option 3; clicking option 0 stores and sets 70.
TEST_F(StartupWindowTest, QualityOptionsFollowAndChangeTheSavedQuality) {
  Preset("settings", "initial_q", "90");
  Form_Kavelund_Full_Startup* form = Start();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Option_quality[3]->isChecked());
  EXPECT_EQ(kv::Station().JPEG_Quality, 90);
  form->Option_quality[0]->click();
  EXPECT_EQ(Stored("settings", "initial_q"), "70");
  EXPECT_EQ(kv::Station().JPEG_Quality, 70);
}

// Each aboutToShow with key 18 held, which the test name calls Alt, toggles the Debug menu;
// without it the menu stays hidden. The key is never released, so the third call hides the menu
// again.
TEST_F(StartupWindowTest, AltWhileOpeningTheFormMenuTogglesTheDebugMenu) {
  Form_Kavelund_Full_Startup* form = Start();
  ASSERT_NE(form, nullptr);
  QAction* debug = form->Menu_debug->menuAction();
  emit form->menu_form->aboutToShow();
  EXPECT_FALSE(debug->isVisible());
  keys.down.insert(18);
  emit form->menu_form->aboutToShow();
  EXPECT_TRUE(debug->isVisible());
  emit form->menu_form->aboutToShow();
  EXPECT_FALSE(debug->isVisible());
}

// The marathon item toggles the mode on each trigger, yet only one marathon_options call appears
// over both triggers. The header test is handed testfile.qd3 in the data folder. The plain item
// reports the taskbar state, the diskperf item reports a rate in MBytes/sec, and item_kanot2 shows
// the main window.
TEST_F(StartupWindowTest, DebugItemsReachTheirTools) {
  Form_Kavelund_Full_Startup* form = Start();
  ASSERT_NE(form, nullptr);
  calls.clear();
  QString header_test_path;
  QObject::connect(form, &Form_Kavelund_Full_Startup::Header_Test_Wanted, form,
                   [&](const QString& path) { header_test_path = path; });
  form->item_marathon->trigger();
  EXPECT_TRUE(kv::Station().Marathon_Mode);
  form->item_marathon->trigger();
  EXPECT_FALSE(kv::Station().Marathon_Mode);
  EXPECT_EQ(calls, QStringList{QStringLiteral("marathon_options")});
  form->item_qd3_header_test->trigger();
  EXPECT_EQ(header_test_path, data.File(QStringLiteral("testfile.qd3")));
  desktop.taskbar_state = 1;
  form->item->trigger();
  EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("TaskBar is in auto-hide mode"));
  EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("TaskBar state"));
  form->item_diskperfappdata->trigger();
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("Diskperf appdata  = ")));
  EXPECT_TRUE(dialogs.Last().endsWith(QStringLiteral(" MBytes/sec")));
  form->item_kanot2->trigger();
  EXPECT_EQ(calls.last(), QStringLiteral("show_main_window"));
}

}  // namespace
}  // namespace kvtest
