/*
 * Runs the program-wide start once per run. Kavelund_Initialization guards the run with g_state,
 * runs Run inside kv::Trap, and marks it Failed when the trap reports an error or Run left while
 * still Running. Run fills g_Program and the station settings in a fixed order: compatibility
 * text, data folder and settings path, component checks, creation of the settings file, station
 * load, marathon paths, timing correction, the control-box version check, system information,
 * event-log lines, sound, JPEG quality and lane line length. After that it sets Done and loads the
 * timing. Two early ends set Ended: the operator declining the settings file, and a failed version
 * check.
 */
#include "core/kavelund_init.h"

#include <QCoreApplication>
#include <QFile>

#include "core/atomic_file.h"
#include "core/core_resources.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/program_end.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/system_info.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "core/vb.h"
#include "platform/capture_component.h"
#include "platform/control_box.h"
#include "platform/dialog_provider.h"

namespace Module_Kavelund {
namespace {

// Only NotRun lets a run start. Running stops nested calls, and Done, Failed and Ended stop every
// later call until the test reset.
InitState g_state = InitState::NotRun;
bool g_phidgets_verified = false;
Component_Check* g_component_check = nullptr;

const QString kCanoe = QStringLiteral("Module_canoe");
const QString kKavelund = QStringLiteral("Module_Kavelund");
const QString kIniBaseName = QStringLiteral("Kavelund_HDMI");

void Trace(const QString& text) {
  Module_dependant::Trace_Text(text);
}

// A whole number from the settings; a text that is not one within [lo, hi]
// gives the default and an event-log line, so one bad key cannot stop the
// start half way.
int32_t Read_Whole(const QString& section, const QString& key, int32_t default_value, int32_t lo,
                   int32_t hi) {
  // The default goes in as text, so a missing key reads back as the default and passes the check
  // below.
  const QString text = Non_dependant::Read_Setting(section, key, QString::number(default_value));
  if (vb::IsNumeric(text)) {
    // Rounding comes before the range check and goes half to even: "2.5" gives 2 and "3.5" gives
    // 4.
    const double v = vb::RoundHalfEven(vb::CDbl(text));
    if (v >= lo && v <= hi) return static_cast<int32_t>(v);
  }
  Module_eventlog::Log_Event(QStringLiteral(" Setting [") + section + QStringLiteral("] ") + key +
                             QStringLiteral(" = \"") + text +
                             QStringLiteral("\" is not a valid number, ") +
                             QString::number(default_value) + QStringLiteral(" used"));
  return default_value;
}

void End_Program(int code) {
  // The state is set before ending, so should End_Now return, the run counts as Ended, not Failed.
  g_state = InitState::Ended;
  kv::Ending().End_Now(code);
}

void Check_Components() {
  // Without an installed check no message is shown. Each library that fails gets its own message,
  // and the start goes on either way.
  if (!g_component_check) return;
  if (!g_component_check->Xml_Usable())
    kv::MsgBox(
        QStringLiteral(
            "An important system file (msxml6.dll) is missing in this Windows installation!"),
        kv::vbOKOnly);
  if (!g_component_check->Jpeg_Usable())
    kv::MsgBox(
        QStringLiteral(
            "An important system file (IJL11.DLL) is missing in this Kavelund installation!"),
        kv::vbOKOnly);
}

// Returns false when the operator chose to end the program.
bool Ensure_Settings_File() {
  if (QFile::exists(g_Program.Ini_File_Path)) {
    Trace(QStringLiteral("INI file found"));
    return true;
  }
  Trace(QStringLiteral("INI file not found"));
  const int answer = kv::MsgBox(
      QStringLiteral(".INI file not found! Create one? (No exits program)"), kv::vbYesNo);
  // Any answer but Yes ends the program with status 0.
  if (answer != kv::vbYes) {
    End_Program(0);
    return false;
  }
  // Refused before anything is created in a folder that is read-only for
  // everyone, as every save there is.
  if (const QString read_only = kv::ReadOnlyFolderOf(g_Program.Ini_File_Path); !read_only.isEmpty())
    vb::Raise(vb::kFileAccess, QStringLiteral("The settings file cannot be created: ") +
                                   g_Program.Ini_File_Path + QStringLiteral(": ") + read_only);
  // Truncate leaves an empty file, and the settings writes that follow fill it.
  QFile file(g_Program.Ini_File_Path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    vb::Raise(vb::kPathNotFound,
              QStringLiteral("The settings file cannot be created: ") + g_Program.Ini_File_Path);
  file.close();
  QCoreApplication::processEvents();
  Non_dependant::Do_Sleep(500, true);
  return true;
}

void Run() {
  // There is no compatibility layer here; REG4 reports its failure text.
  if (g_Program.Compiled) {
    const QString flags = Module_AppCompatFlags::REG4();
    // The first two characters are dropped. An empty result, which REG4 gives when there is
    // nothing to report, stays empty.
    g_Program.AppCompatFlags = flags.isEmpty() ? flags : flags.mid(2);
  } else {
    g_Program.AppCompatFlags = QStringLiteral("Development run");
  }
  Trace(QStringLiteral("g_AppCompatFlags =") + g_Program.AppCompatFlags);

  // Program, computer and file locations.
  g_Program.Init_Start_Tick = Non_dependant::Get_Time_ms();
  g_Program.AppData_Folder = Module_AppUserData::Get_Local_AppData_Folder();
  if (g_Program.AppData_Folder.isEmpty())
    vb::Raise(vb::kPathNotFound, QStringLiteral("The data folder cannot be found or created"));
  g_Program.Kavelund_Section = true;
  g_Program.Golf_Sections = false;
  g_Program.Product_Name = kProductName;
  g_Program.Version = kVersion;
  Trace(QStringLiteral("*Version  ") + g_Program.Version + QStringLiteral(" Compile date  ") +
        kCompileDate);
  g_Program.Computer_Name = Non_dependant::Get_Computer_Name();
  g_Program.Manufacturer_Model = Module_OS_Version::Manufacturer_Model();
  Trace(QStringLiteral("g_Computer_Name = ") + g_Program.Computer_Name);
  Trace(QStringLiteral("m_Manufacturer_Model = ") + g_Program.Manufacturer_Model);
  g_Program.System_Directory = Non_dependant::Get_System_Directory();
  // A quality still 0 gets 80 before any saved setting is read; Load_JPEG_Quality may change it
  // later.
  if (kv::Station().JPEG_Quality == 0) kv::Station().JPEG_Quality = 80;
  Trace(QStringLiteral("g_System_Directory = ") + g_Program.System_Directory);
  g_Program.Ini_File_Path = g_Program.AppData_Folder + u'/' + kIniBaseName + QStringLiteral(".ini");
  // The marathon paths below are built from Marathon_Folder only after the station load has run.
  kv::Station().Marathon_Folder = g_Program.AppData_Folder;

  // Required components and the settings file.
  Check_Components();
  Verify_OrvoCap5();
  if (!Ensure_Settings_File()) return;
  if (QFile::exists(g_Program.Ini_File_Path))
    Non_dependant::Write_Setting(QStringLiteral("settings"), QStringLiteral("dummyparam"),
                                 QStringLiteral("dummyvalue"));

  // The saved crop reaches the capture from here.
  kv::Trap(kv::OfForm(QStringLiteral("Load_Kavelund_Settings"),
                      QStringLiteral("Form_Kavelund_settings")),
           [] { kv::Station().Load(); });

  g_Program.App_Title = QCoreApplication::applicationName();
  if (g_Program.App_Title.isEmpty()) g_Program.App_Title = QStringLiteral("Kavelund");
  kv::Station().Marathon_Results_CSV_Path =
      kv::Station().Marathon_Folder + QStringLiteral("/marathon_results.csv");
  kv::Station().Marathon_XML_Path = kv::Station().Marathon_Folder + QStringLiteral("/marathon.xml");
  kv::Station().Marathon_Results_XML_Path =
      kv::Station().Marathon_Folder + QStringLiteral("/marathon_results.xml");
  // The range starts at INT32_MIN + 1, so a stored INT32_MIN gives the default 0 and an event-log
  // line.
  kv::Station().Timing_Correction = Read_Whole(
      QStringLiteral("Settings"), QStringLiteral("timingcorrection"), 0, INT32_MIN + 1, INT32_MAX);

  // A control-box library of another version would misdrive the box.
  if (!Verify_Phidgets()) {
    kv::MsgBox(QString::fromLatin1(kv::kControlBoxSoftwareError), kv::vbOKOnly);
    // Ends with status 1 after the message, and the state becomes Ended.
    End_Program(1);
    return;
  }

  // The computer, as the event log, error report and header show it.
  g_Program.Monitor_Count = static_cast<int16_t>(Module_MonitorCount::Monitor_Count());
  Check_Bitness();
  Get_CPU_Info();
  Get_Total_Physical_Memory();
  kv::Station().Load_Saved_Source("Not saved");

  Module_eventlog::Log_Event(QStringLiteral("++++++++++ Kavelund started,  Version: ") +
                             g_Program.Version + QStringLiteral(" Compiled at: ") + kCompileDate +
                             (g_Program.Compiled ? QString() : QStringLiteral(" IDE")));
  Module_eventlog::Log_Event(QStringLiteral(" Computer = ") + g_Program.Computer_Name +
                             QStringLiteral(" OS = ") + g_Program.OS_Caption + g_Program.CPU_Info +
                             QStringLiteral(" bitness: os = ") + g_Program.OS_Bitness +
                             QStringLiteral(" CPU = ") + g_Program.CPU_Bitness);

  // PlayPOP loads the sound the same way when this step has not run.
  if (g_Program.Pop_Sound.isEmpty()) g_Program.Pop_Sound = kv::Core_Resource(QStringLiteral("POP"));
  Load_JPEG_Quality();
  // The range is exactly the int16 range, so the cast cannot wrap. A missing or bad value gives
  // 200.
  kv::Station().Lane_Line_Length = static_cast<int16_t>(
      Read_Whole(QStringLiteral("setting"), QStringLiteral("Lanelinelength"), 200, -32768, 32767));
  g_Program.Initialized = true;
  // Load_Timing runs after the run is marked Done and Initialized, so an initialisation call it
  // causes returns at once.
  g_state = InitState::Done;
  Trace(QStringLiteral("Kavelund_Initialization, end"));
  kv::Station().Load_Timing();
}

}  // namespace

void Kavelund_Initialization() {
  Trace(QStringLiteral("Kavelund_Initialization, begin"));
  // Runs on every call, even one the guard below turns away.
  Test_Compiled();
  if (g_Program.Initialized || g_state != InitState::NotRun) return;
  // Set before Run, so a call made while Run waits on a dialog or a settings read returns at once.
  g_state = InitState::Running;
  const bool ok = kv::Trap(kv::OfModule(QStringLiteral("Kavelund_Initialization"), kCanoe), Run);
  // Still Running means Run left without reaching Done or Ended.
  if (!ok || g_state == InitState::Running) g_state = InitState::Failed;
}

void Test_Compiled() {
  kv::Trap(kv::OfModule(QStringLiteral("Test_Compiled"), kCanoe), [] {
    g_Program.Compiled = !Non_dependant::In_IDE();
    Trace(QStringLiteral("Test_Compiled end"));
  });
}

void Verify_OrvoCap5() {
  // One test instance of the camera layer, released at once.
  bool usable = false;
  // Any exception from the creation counts the same as a null result.
  try {
    usable = kv::CreateCaptureComponent() != nullptr;
  } catch (...) {
    usable = false;
  }
  if (!usable)
    kv::MsgBox(
        QStringLiteral("An important system file (OrvoCap5.dll) is missing or not registred in "
                       "this Kavelund installation!"),
        kv::vbOKOnly);
}

bool Verify_Phidgets() {
  // Only a pass is remembered. A rejected version or an error asks again on the next call.
  if (g_phidgets_verified) return true;
  Trace(QStringLiteral("Verify_Phidgets, begin"));
  try {
    const QString version = Control_Box_Library_Version();
    if (kv::ControlBoxVersionAccepted(version)) {
      Trace(QStringLiteral("Verify_Phidgets, Verify_Phidgets = True"));
      g_phidgets_verified = true;
      return true;
    }
    // A rejected version shows its own message here. Errors below are only traced, and in Run both
    // cases are then followed by the control-box software message.
    kv::MsgBox(kv::ControlBoxVersionMessage(version), kv::vbOKOnly);
    return false;
  } catch (const vb::Error& e) {
    Trace(QStringLiteral("Phidgets error at line ") + QString::number(e.line) +
          QStringLiteral(" Error number = ") + QString::number(e.number) + u' ' + e.description);
  } catch (const std::exception& e) {
    Trace(QStringLiteral("Phidgets error at line 0 Error number = 5 ") +
          QString::fromLocal8Bit(e.what()));
  }
  Trace(QStringLiteral("Verify_Phidgets, Verify_Phidgets = False"));
  return false;
}

void Set_Component_Check(Component_Check* check) {
  g_component_check = check;
}

QString Control_Box_Library_Version() {
  const std::unique_ptr<kv::ControlBox> box = kv::CreateControlBox();
  if (!box) vb::Raise(429, QStringLiteral("ActiveX component can't create object"));
  return box->LibraryVersion();
}

void Check_Bitness() {
  kv::Trap(kv::OfModule(QStringLiteral("Check_Bitness"), kKavelund), [] {
    // Each key is asked of the system only while its stored value is "N/A", which is also the
    // default for a missing key. The answer is written back, so later runs read it from the
    // settings.
    struct Pair {
      const char* key;
      QString* global;
      QString (*query)();
    } pairs[] = {{"osbitness", &g_Program.OS_Bitness, &Module_OS_Version::GetOsBitness},
                 {"cpubitness", &g_Program.CPU_Bitness, &Module_OS_Version::CPU_Data_Width}};
    for (const Pair& p : pairs) {
      const QString key = QString::fromLatin1(p.key);
      const QString stored =
          Non_dependant::Read_Setting(QStringLiteral("Settings"), key, QStringLiteral("N/A"));
      if (stored != QLatin1String("N/A")) {
        *p.global = stored;
        continue;
      }
      *p.global = p.query();
      Non_dependant::Write_Setting(QStringLiteral("Settings"), key, *p.global);
    }
  });
}

void Get_CPU_Info() {
  kv::Trap(kv::OfModule(QStringLiteral("Get_CPU_Info"), kKavelund), [] {
    g_Program.CPU_Info = Class_CPUInfo().Text();
    g_Program.OS_Caption = Module_OS_Version::OS_Caption();
  });
}

void Get_Total_Physical_Memory() {
  g_Program.Total_Memory = Class_Memstatus_2().Mem_Tot_phys();
}

void Load_JPEG_Quality() {
  kv::Station().Load_JPEG_Quality();
}

void Load_Event_name() {
  kv::Trap(kv::OfModule(QStringLiteral("Load_Event_name"), kKavelund),
           [] { kv::Station().Load_Event_Name(); });
}

void Install_Initialization_Hook() {
  Non_dependant::Set_Initialization_Hook([] { Kavelund_Initialization(); });
}

InitState Initialization_State() {
  return g_state;
}

void Reset_Initialization_For_Tests() {
  // The installed component check stays as it was.
  g_state = InitState::NotRun;
  g_Program.Initialized = false;
  g_phidgets_verified = false;
}

}  // namespace Module_Kavelund
