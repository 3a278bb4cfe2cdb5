/*
 * Tests for Kavelund_Initialization, driven through the KavelundStart fixture: its dialogs answer
 * with scripted replies and record each message, `ended` records the code of each program end, and
 * the data folder and clock are the test's own. ScriptedComponents stands in for the library
 * check, so a test can make the JPEG or XML library report missing, raise an error, or call the
 * initialisation again from inside itself. The tests cover the first start, running only once, the
 * Failed state after an error, the control-box library version check, fallbacks for stored
 * settings, missing components and the settings-read hook. The last test reads this machine's real
 * system texts and checks only their shape.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLocale>

#include "core/event_log.h"
#include "core/station_settings.h"
#include "core/vb.h"
#include "platform/capture_component.h"
#include "platform/sim_control_box.h"
#include "support/kavelund_start_fixture.h"

namespace {

using Module_Kavelund::InitState;
using Module_Kavelund::Kavelund_Initialization;

// Messages are compared to this text exactly, so the question must be matched character for
// character.
const QString kAsk = QStringLiteral(".INI file not found! Create one? (No exits program)");

// The libraries the program is built with, answering as the test says.
struct ScriptedComponents : Module_Kavelund::Component_Check {
  // Both report usable by default; a test swaps in its own lambda to script a missing library or
  // to run code during the check.
  std::function<bool()> jpeg = [] { return true; };
  std::function<bool()> xml = [] { return true; };
  bool Jpeg_Usable() override { return jpeg(); }
  bool Xml_Usable() override { return xml(); }
};

// The component check is installed after the base fixture is set up and removed before it is torn
// down, so the global never outlives `components`, which is destroyed with the fixture.
class Initialization : public kvtest::KavelundStart {
 protected:
  void SetUp() override {
    KavelundStart::SetUp();
    Module_Kavelund::Set_Component_Check(&components);
  }
  void TearDown() override {
    Module_Kavelund::Set_Component_Check(nullptr);
    KavelundStart::TearDown();
  }
  ScriptedComponents components;
};

// With no ini file the question is asked once, and a No ends the program with code 0 before
// anything is written.
TEST_F(Initialization, FirstStartAnsweredNoEndsWithNothingCreated) {
  dialogs.answers = {kv::vbNo};
  Kavelund_Initialization();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, kAsk);
  // The mask keeps the low three bits of the style, which hold the button set, so any icon or
  // default-button bits added to the style do not affect the check.
  EXPECT_EQ(dialogs.messages[0].style & 7, kv::vbYesNo);
  EXPECT_EQ(ended, std::vector<int>{0});
  // Pending log writes are flushed first, so a held line would already exist before the test
  // checks that the log file is absent.
  data.Wait_Logs();
  EXPECT_FALSE(QFile::exists(data.File(QStringLiteral("Kavelund_HDMI.ini"))));
  EXPECT_FALSE(QFile::exists(data.File(QStringLiteral("Kavelund_eventlog.txt"))));
  EXPECT_FALSE(g_Program.Initialized);
  EXPECT_EQ(Module_Kavelund::Initialization_State(), InitState::Ended);
}

// A Yes writes a new ini file with the default settings and logs exactly two start lines.
TEST_F(Initialization, FirstStartAnsweredYesCreatesTheFileAndLogsTheStart) {
  dialogs.answers = {kv::vbYes};
  QObject receiver;
  int crops_announced = 0;
  QObject::connect(&kv::Station(), &kv::Station_Settings::Crop_Changed, &receiver,
                   [&] { ++crops_announced; });
  Kavelund_Initialization();
  EXPECT_TRUE(ended.empty());
  ASSERT_TRUE(g_Program.Initialized);
  EXPECT_TRUE(dialogs.Shown(kAsk));
  // `slept` adds up the fake clock's sleeps, so this measures the pause without real waiting.
  EXPECT_GE(clock.slept, 500);  // the pause after creating the file

  EXPECT_EQ(g_Program.Ini_File_Path, data.File(QStringLiteral("Kavelund_HDMI.ini")));
  EXPECT_EQ(Stored(QStringLiteral("settings"), QStringLiteral("dummyparam")), "dummyvalue");
  EXPECT_EQ(Stored(QStringLiteral("settings"), QStringLiteral("cropsizeindex")), "2");
  EXPECT_EQ(Stored(QStringLiteral("settings"), QStringLiteral("operatingmode")), "Sprint");
  // The expected section names differ in case ("settings" and "Settings") because each key is
  // checked under the section it is stored in.
  EXPECT_EQ(Stored(QStringLiteral("Settings"), QStringLiteral("osbitness")), "64");
  EXPECT_EQ(Stored(QStringLiteral("Settings"), QStringLiteral("cpubitness")), "64");
  EXPECT_EQ(Stored(QStringLiteral("Settings"), QStringLiteral("timing")), "frametimestamp");

  const QStringList lines = Event_Lines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].endsWith("++++++++++ Kavelund started,  Version: 6.1.59 Compiled at: " +
                                kCompileDate))
      << lines[0].toStdString();
  // The line begins with a blank after the date; the CPU text follows the
  // OS caption directly.
  const QString second = QStringLiteral(" Computer = ") + g_Program.Computer_Name +
                         " OS = Debian GNU/Linux 12 (bookworm)CPU= " + g_Program.CPU_Info.mid(5) +
                         " bitness: os = 64 CPU = 64";
  EXPECT_TRUE(lines[1].endsWith(second)) << lines[1].toStdString();

  EXPECT_EQ(g_Program.Product_Name, "Kavelund_HDMI, Full version");
  EXPECT_EQ(g_Program.Version, "6.1.59");
  EXPECT_EQ(g_Program.AppCompatFlags, "REG4 failed");
  EXPECT_EQ(g_Program.Manufacturer_Model, "Dell Inc.,OptiPlex 7060");
  // The expected clock speed uses the system locale's decimal point, so under a comma locale the
  // text ends in " 2 core 3,2GHz".
  EXPECT_TRUE(
      g_Program.CPU_Info.startsWith("CPU= ") &&
      g_Program.CPU_Info.endsWith(
          " 2 core " + QString("3.2").replace(u'.', QLocale::system().decimalPoint()) + "GHz"))
      << g_Program.CPU_Info.toStdString();
  EXPECT_EQ(g_Program.Total_Memory, "8 GB (25% Free)");
  EXPECT_EQ(kv::Station().Marathon_XML_Path, data.File(QStringLiteral("marathon.xml")));
  EXPECT_EQ(kv::Station().Marathon_Results_CSV_Path,
            data.File(QStringLiteral("marathon_results.csv")));
  EXPECT_EQ(kv::Station().Marathon_Results_XML_Path,
            data.File(QStringLiteral("marathon_results.xml")));
  EXPECT_EQ(kv::Station().Capture_Friendly_Name, "Not saved");
  EXPECT_EQ(kv::Station().Capture_Video_Property, "-1");
  EXPECT_TRUE(g_Program.Pop_Sound.startsWith("RIFF"));
  EXPECT_EQ(g_Program.Init_Start_Tick, 1000);
  // The saved crop is in force and was announced to the capture.
  EXPECT_EQ(crops_announced, 1);
  // These crop values follow from the cropsizeindex of 2 stored above, as Build_Capture_Crop_Order
  // computes them from the station settings.
  EXPECT_EQ(kv::Build_Capture_Crop_Order(kv::Station()).crop_x, 440);
  EXPECT_EQ(kv::Build_Capture_Crop_Order(kv::Station()).crop_y, 1080);
}

// A data folder that grants write permission to nobody is read-only for
// root too: Yes is refused before anything is made there.
TEST_F(Initialization, FirstStartInAReadOnlyDataFolderCreatesNothing) {
  // encodeName gives the local 8-bit path that chmod needs; mode 0555 removes write permission for
  // owner, group and others.
  const QByteArray folder = QFile::encodeName(data.Folder());
  ASSERT_EQ(chmod(folder.constData(), 0555), 0);
  dialogs.answers = {kv::vbYes};
  Kavelund_Initialization();
  EXPECT_EQ(QDir(data.Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
  // Write permission is restored before anything else, so the held log lines can be written and
  // the temporary folder can be removed.
  ASSERT_EQ(chmod(folder.constData(), 0755), 0);
  // What the log held meanwhile goes into this test's log.
  Module_eventlog::Log_Event(QStringLiteral(" folder writable"));
  EXPECT_EQ(Module_Kavelund::Initialization_State(), InitState::Failed);
  EXPECT_TRUE(
      Last_Error_Report().contains(QStringLiteral("the folder %1 is read-only").arg(data.Folder())))
      << Last_Error_Report().toStdString();
}

// `nested` counts how many times the JPEG check ran; a count of 1 means the inner call returned
// without running the checks a second time.
TEST_F(Initialization, RunsOnceEvenWhenCalledFromInsideItself) {
  // Presetting a key creates the ini file, so no first-start question is asked.
  Preset(QStringLiteral("settings"), QStringLiteral("dummyparam"), QStringLiteral("x"));
  int nested = 0;
  // A window handler run while the initialisation waits calls it again.
  components.jpeg = [&] {
    ++nested;
    Kavelund_Initialization();
    return true;
  };
  Kavelund_Initialization();
  ASSERT_TRUE(g_Program.Initialized);
  // Product_Name is changed after the first run; if it still reads "changed" at the end, the third
  // call did not run the initialisation again.
  g_Program.Product_Name = QStringLiteral("changed");
  Kavelund_Initialization();
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(g_Program.Product_Name, "changed");
  EXPECT_EQ(Event_Lines().size(), 2);
  EXPECT_TRUE(dialogs.messages.empty());  // the file existed: no question
}

TEST_F(Initialization, AnErrorStopsItAndLaterCallsDoNotStartAgain) {
  Preset(QStringLiteral("settings"), QStringLiteral("dummyparam"), QStringLiteral("x"));
  int checks = 0;
  // `checks` counts attempts; after the raise the state is Failed, and a second call must not
  // reach the check again.
  components.jpeg = [&]() -> bool {
    ++checks;
    vb::Raise(vb::kNoObject);
  };
  Kavelund_Initialization();
  EXPECT_EQ(Module_Kavelund::Initialization_State(), InitState::Failed);
  EXPECT_FALSE(g_Program.Initialized);
  Kavelund_Initialization();
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(Event_Lines().filter(QStringLiteral("Kavelund started")).isEmpty());
}

TEST_F(Initialization, ControlBoxLibraryVersionCheck) {
  struct Case {
    const char* version;  // nullptr: no box object can be made
    bool passes;
  } cases[] = {
      {"Phidget21 - Version 2.1.8 - Built Oct 1 2010 / Phidget COM Library 2.1.8.1", true},
      {"Phidget COM Library 2.1.9 - Phidget21 - Version 2.1.9", false},
      {"Phidget COM Library 2.1.8 - Phidget21 - Version 2.1.9", false},
      {"phidget com library 2.1.8 - phidget21 - version 2.1.8", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version ? c.version : "no library");
    // The fixture is torn down and set up again for each case, so each case starts clean; gtest
    // still calls TearDown once after the loop ends.
    TearDown();
    SetUp();
    dialogs.messages.clear();
    ended.clear();
    Preset(QStringLiteral("settings"), QStringLiteral("dummyparam"), QStringLiteral("x"));
    // Logs are flushed before the event log is deleted, so Event_Lines afterwards shows only this
    // case's lines.
    data.Wait_Logs();
    QFile::remove(data.File(QStringLiteral("Kavelund_eventlog.txt")));
    // The factory captures `c` by reference, which works only because Kavelund_Initialization runs
    // inside the same loop iteration.
    kv::SetControlBoxFactory([&]() -> std::unique_ptr<kv::ControlBox> {
      if (!c.version) return nullptr;  // the library cannot make a box object
      auto box = std::make_unique<kv::SimControlBox>();
      box->SetLibraryVersion(QString::fromLatin1(c.version));
      return box;
    });
    Kavelund_Initialization();
    if (c.passes) {
      EXPECT_TRUE(g_Program.Initialized);
      EXPECT_TRUE(ended.empty());
      EXPECT_TRUE(Module_Kavelund::Verify_Phidgets());
      continue;
    }
    // A failed version check ends the program with code 1 and leaves it uninitialised.
    EXPECT_EQ(ended, std::vector<int>{1});
    EXPECT_FALSE(g_Program.Initialized);
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text, "Phidget software error!");
    // When a box object exists, the wrong-version message with the found text comes first and the
    // software-error message second; when none can be made, only the software-error message is
    // shown.
    if (c.version) {
      ASSERT_EQ(dialogs.messages.size(), 2u);
      EXPECT_EQ(dialogs.messages[0].text,
                QStringLiteral("Wrong Phidget versions found!\r\nThis Kavelund version needs "
                               "version 2.1.8!\r\nFound version:\r\n") +
                    QString::fromLatin1(c.version));
    } else {
      EXPECT_EQ(dialogs.messages.size(), 1u);
    }
    EXPECT_TRUE(Event_Lines().filter(QStringLiteral("Kavelund started")).isEmpty());
  }
}

// Some keys are stored under different sections ("Settings", "setting", "settings",
// "capturesettings") to test that each value is read from where it is kept.
TEST_F(Initialization, StoredSettingsAndTheirFallbacks) {
  Preset(QStringLiteral("Settings"), QStringLiteral("timingcorrection"), QStringLiteral("-40"));
  Preset(QStringLiteral("setting"), QStringLiteral("Lanelinelength"), QStringLiteral("350"));
  Preset(QStringLiteral("settings"), QStringLiteral("initial_q"), QStringLiteral("75"));
  Preset(QStringLiteral("Settings"), QStringLiteral("timing"), QStringLiteral("FrameTimestamp"));
  Preset(QStringLiteral("Settings"), QStringLiteral("osbitness"), QStringLiteral("32"));
  Preset(QStringLiteral("capturesettings"), QStringLiteral("friendlyname"),
         QStringLiteral("Cam 1"));
  QString chosen_quality = QStringLiteral("none");
  QObject receiver;
  QObject::connect(&kv::Station(), &kv::Station_Settings::Quality_Loaded, &receiver,
                   [&](const QString& q) { chosen_quality = q; });
  Kavelund_Initialization();
  ASSERT_TRUE(g_Program.Initialized);
  EXPECT_EQ(kv::Station().Timing_Correction, -40);
  EXPECT_EQ(kv::Station().Lane_Line_Length, 350);
  // An initial_q of 75 gives a JPEG_Quality of 80 and no Quality_Loaded signal, so chosen_quality
  // keeps its starting value of "none".
  EXPECT_EQ(kv::Station().JPEG_Quality, 80);
  EXPECT_EQ(chosen_quality, "none");
  // The stored "FrameTimestamp" is written back as "framecount".
  EXPECT_EQ(Stored(QStringLiteral("Settings"), QStringLiteral("timing")), "framecount");
  EXPECT_EQ(g_Program.OS_Bitness, "32");  // a stored value is used as it stands
  EXPECT_EQ(g_Program.CPU_Bitness, "64");
  EXPECT_EQ(kv::Station().Capture_Friendly_Name, "Cam 1");
}

TEST_F(Initialization, NonNumericSettingsFallBackToTheirDefaultsAndAreLogged) {
  Preset(QStringLiteral("Settings"), QStringLiteral("timingcorrection"), QStringLiteral("abc"));
  Preset(QStringLiteral("setting"), QStringLiteral("Lanelinelength"), QStringLiteral("99999"));
  // A value of 77 is set beforehand to show that the fallback overwrites the field and does not
  // keep the earlier value.
  kv::Station().Timing_Correction = 77;
  Kavelund_Initialization();
  ASSERT_TRUE(g_Program.Initialized);
  // "abc" falls back to 0 and the out-of-range 99999 falls back to 200; each rejected value is
  // logged exactly once.
  EXPECT_EQ(kv::Station().Timing_Correction, 0);
  EXPECT_EQ(kv::Station().Lane_Line_Length, 200);
  const QStringList lines = Event_Lines();
  EXPECT_EQ(lines.filter(QStringLiteral("timingcorrection = \"abc\"")).size(), 1);
  EXPECT_EQ(lines.filter(QStringLiteral("Lanelinelength = \"99999\"")).size(), 1);
  EXPECT_EQ(lines.filter(QStringLiteral("Kavelund started")).size(), 1);
}

TEST_F(Initialization, MissingComponentsOnlyShowTheirMessages) {
  Preset(QStringLiteral("settings"), QStringLiteral("dummyparam"), QStringLiteral("x"));
  // A factory that returns an empty pointer makes the capture component look missing.
  kv::SetCaptureFactory([] { return std::unique_ptr<kv::CaptureComponent>(); });
  components.jpeg = [] { return false; };
  components.xml = [] { return false; };
  // Three messages are shown in a fixed order (XML, JPEG, capture), yet initialisation still
  // completes.
  Kavelund_Initialization();
  EXPECT_TRUE(g_Program.Initialized);
  ASSERT_EQ(dialogs.messages.size(), 3u);
  EXPECT_EQ(dialogs.messages[0].text,
            "An important system file (msxml6.dll) is missing in this Windows installation!");
  EXPECT_EQ(dialogs.messages[1].text,
            "An important system file (IJL11.DLL) is missing in this Kavelund installation!");
  EXPECT_EQ(dialogs.messages[2].text,
            "An important system file (OrvoCap5.dll) is missing or not registred in this Kavelund "
            "installation!");
}

TEST_F(Initialization, ASettingsReadBeforeStartRunsItFirst) {
  // With the hook installed, the first settings read runs the initialisation before the read
  // itself is served.
  Module_Kavelund::Install_Initialization_Hook();
  Preset(QStringLiteral("Canoe"), QStringLiteral("event_name"), QStringLiteral("Regatta"));
  // The path is cleared so the read returns "Regatta" only if the hook has run and set the path
  // first.
  g_Program.Ini_File_Path.clear();
  const QString value =
      Non_dependant::Read_Ini_String(QStringLiteral("Canoe"), QStringLiteral("event_name"),
                                     g_Program.Ini_File_Path, QStringLiteral("NOEVENT"));
  // The hook is removed at once, so no later read in this process runs it again.
  Non_dependant::Set_Initialization_Hook({});
  EXPECT_TRUE(g_Program.Initialized);
  EXPECT_EQ(value, "Regatta");
  Module_Kavelund::Load_Event_name();
  EXPECT_EQ(kv::Station().Event_Name, "Regatta");
}

TEST(InitializationLive, SystemTextsComeFromThisMachine) {
  // The root "/" makes the system texts come from this machine, so only their shape is checked,
  // not their values.
  kv::SetSystemInfoRoot(QStringLiteral("/"));
  Module_Kavelund::Get_CPU_Info();
  Module_Kavelund::Get_Total_Physical_Memory();
  EXPECT_TRUE(g_Program.CPU_Info.startsWith("CPU= ")) << g_Program.CPU_Info.toStdString();
  EXPECT_TRUE(g_Program.CPU_Info.endsWith("GHz"));
  EXPECT_FALSE(g_Program.OS_Caption.isEmpty());
  EXPECT_TRUE(g_Program.Total_Memory.endsWith("% Free)")) << g_Program.Total_Memory.toStdString();
  // A memory text that starts with " (" would mean the size figure before it was empty.
  EXPECT_FALSE(g_Program.Total_Memory.startsWith(" ("));
}

}  // namespace
