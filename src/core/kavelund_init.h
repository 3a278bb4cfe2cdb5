#pragma once
// The program-wide initialisation, run once per run, and its small loaders.
#include <QString>

namespace Module_Kavelund {

// The libraries the program is built with, asked at start whether they work
// (the JPEG codec and the XML document). The composition root asks them;
// without a check both count as working.
class Component_Check {
 public:
  virtual ~Component_Check() = default;
  virtual bool Jpeg_Usable() = 0;
  virtual bool Xml_Usable() = 0;
};
// Installs the check (not owned); nullptr removes it.
void Set_Component_Check(Component_Check* check);

// The control-box library's version text; raises a vb::Error 429 when no box
// object can be made.
QString Control_Box_Library_Version();

// Prepares the program-wide state: data folder, settings file, component
// checks, saved settings, marathon paths, control-box library check, system
// information, event-log start lines and capture settings. Only the first
// call of a run does the work; a nested call (from a settings read or a window
// handler run while it waits) and any call after it ended early return at once.
void Kavelund_Initialization();

// g_Program.Compiled = not a development run.
void Test_Compiled();
// Message when the capture component cannot be created; start-up goes on.
void Verify_OrvoCap5();
// The control-box library version check; true once it has passed in this run.
bool Verify_Phidgets();
// [Settings] osbitness / cpubitness, asked of the system only while not stored.
void Check_Bitness();
void Get_CPU_Info();
void Get_Total_Physical_Memory();
// The station's JPEG quality from [settings] initial_q when it is one of 70,
// 80, 85, 90.
void Load_JPEG_Quality();
void Load_Event_name();

// Lets a settings read with an empty settings path run the initialisation first.
void Install_Initialization_Hook();

enum class InitState { NotRun, Running, Done, Failed, Ended };
InitState Initialization_State();
// Forgets this run's initialisation and the version check (tests only).
void Reset_Initialization_For_Tests();

}  // namespace Module_Kavelund

// The capture window reaches the version check under this name.
namespace Module_verify_phidget {
using Module_Kavelund::Verify_Phidgets;
}
