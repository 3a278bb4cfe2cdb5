#pragma once
// The one place where the program's stations, services and windows are made
// and connected.
//
// How it is laid out, so that a new feature adds files beside these:
// - The root makes every station, plain object and window once and owns it
//   (members below); a window that unloads itself when closed is held in an
//   Owned_Window, which makes and connects it again the next time it is
//   wanted. Nothing outside src/app/ reaches a window through a static: a
//   window gets the references it needs here, or sends a signal.
// - Each feature has one wiring file, wire_<feature>.cpp, holding one member
//   Wire_<Feature>() that reads as a list of "this request -> that answer"
//   (connect(sender, request, receiver, answer)). The constructor calls them
//   in order. A new feature adds its members and objects here, a
//   wire_<feature>.cpp beside the others, and one call in the constructor
//   (or, for a window made on demand, in its Owned_Window's wiring).
//
// main() makes one root; the tests of the whole program do too.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "app/owned_window.h"
#include "capture/form_select_video.h"
#include "coreui/about_window.h"
#include "coreui/settings_window.h"
#include "coreui/startup_window.h"
#include "imaging/auto_detect_run.h"
#include "imaging/finish_detection.h"
#include "replay/replay_station.h"
#include "results/heat_judge.h"

class Capture_Station;
class Form_Auto_detect;
class Form_HDMI_marathon_Startup;
class Form_Kavelund_marathon;
class Form_Autotest;
class Form_HDMI_performance;
class Form_Kavelund_HDMI_debug;
class Form_LCS_preview;
class Form_QD3_Timing;
class Form_capture_multi_file;
class Frm_Kavelund_Marathon_settime;
class Frm_kanot_2;
class Frm_results;
class Play_Loop;
class Live_Preview;

namespace Module_Kavelund {
class Component_Check;
}
namespace kv {
class Capture_Neighbours;
class DialogProvider;
class Self_Test;
}  // namespace kv
namespace kvprint {
class Replay_Print_Source;
}
namespace kvmar {
class Marathon_Replay;
}

class Composition_Root : public QObject {
  Q_OBJECT
 public:
  Composition_Root();
  ~Composition_Root() override;

  // Claims the single running copy, makes the replay window and shows the
  // start-up window. False when the run ends here: another copy runs, or the
  // start was ended (the settings file refused).
  bool Start(const QStringList& arguments);

  // What the tests of the whole program look at.
  Replay_Station& Replay() { return replay_; }
  Capture_Station& Capture() { return *capture_; }
  Form_capture_multi_file& Capture_Window() { return *capture_window_; }
  Live_Preview& Preview() { return *preview_; }
  kvres::Heat_Judge& Judge() { return judge_; }
  // Null before Start (and after a refused start).
  Frm_kanot_2* Replay_Window() { return replay_window_.get(); }
  Frm_results* Results_Window() { return results_window_.get(); }
  Form_LCS_preview* Print_Preview() { return print_preview_.get(); }
  // Null once it has given way (or while not made).
  Form_Kavelund_Full_Startup* Startup_Window() { return startup_window_.data(); }
  Form_Kavelund_settings* Settings_Window() { return settings_window_.Made(); }
  Form_select_Video* Source_Selection() { return source_selection_.Made(); }
  frmAbout* About_Box() { return about_box_.Made(); }
  // Made with the replay window.
  Form_Auto_detect* Auto_Detect_Window() { return auto_detect_window_.get(); }
  Auto_Detect_Run* Detection_Run() { return detection_run_.get(); }
  // Null before Start.
  Form_Kavelund_marathon* Marathon_Registration() { return registration_window_.get(); }
  Frm_Kavelund_Marathon_settime* Marathon_Set_Time() { return settime_window_.get(); }
  Form_HDMI_marathon_Startup* Marathon_Start_Window() { return marathon_start_window_.get(); }
  // The capture diagnostics. The self-test window's Show_Window is the
  // answer to both stations' self-test items; a heat's timing report is
  // shown with Timing_Window().Show_Report.
  kv::Self_Test& Self_Test() { return *self_test_; }
  Form_Autotest& Autotest_Window() { return *autotest_window_; }
  Form_HDMI_performance& Performance_Window() { return *performance_window_; }
  Form_Kavelund_HDMI_debug& Jpeg_Window() { return *jpeg_window_; }
  Form_QD3_Timing& Timing_Window() { return *timing_window_; }

 private:
  // One per feature, each in its wire_<feature>.cpp.
  void Wire_Startup(Form_Kavelund_Full_Startup& startup);
  void Wire_Settings_Window(Form_Kavelund_settings& settings);
  void Wire_About_Box(frmAbout& about);
  void Wire_Replay();
  void Wire_Results();
  void Wire_Printing();
  void Wire_Capture();
  void Wire_Source_Selection(Form_select_Video& selection);
  void Wire_Live_Preview();
  void Wire_Remote();
  void Wire_Detection();
  void Wire_Marathon();
  void Wire_Diagnostics();
  // The replay window's layout, settings and test commands and its tool
  // windows (wire_replay_tools.cpp).
  class Replay_Tools;
  void Wire_Replay_Tools();
  void Restart_Program();
  void Wire_Play();

  // Answers used by more than one feature.
  void Load_Replay_Window();
  void Show_Replay_Window();
  void Show_Capture_Window();
  void Show_Source_Selection();
  void Show_Settings_Window();
  void Show_About();
  // The colour detection (wire_detection.cpp): its window loaded hidden on
  // first use (the trigger levels come with it), shown or hidden; a command
  // on the heat shown ("No file open!" without one); the goal line's columns
  // kept while every picture shown is searched.
  Form_Auto_detect& Loaded_Detection_Window();
  void Show_Detection_Window(bool visible);
  bool File_For_Detection();
  void Update_Frame_Keeping();
  // The registration and set-time windows shown or hidden together.
  void Show_Marathon_Forms(bool visible);
  void Show_Marathon_Start();

  kv::DialogProvider* replaced_dialogs_ = nullptr;
  std::unique_ptr<Module_Kavelund::Component_Check> component_check_;
  Replay_Station replay_;
  kvres::Heat_Judge judge_;
  std::unique_ptr<Live_Preview> preview_;
  std::unique_ptr<Capture_Station> capture_;
  std::unique_ptr<kv::Capture_Neighbours> capture_neighbours_;
  std::unique_ptr<Form_capture_multi_file> capture_window_;
  std::unique_ptr<Frm_kanot_2> replay_window_;
  std::unique_ptr<Play_Loop> play_loop_;
  std::unique_ptr<Frm_results> results_window_;
  std::unique_ptr<Form_LCS_preview> print_preview_;
  std::unique_ptr<kvprint::Replay_Print_Source> print_source_;
  std::unique_ptr<Replay_Tools> replay_tools_;
  QPointer<Form_Kavelund_Full_Startup> startup_window_;
  Owned_Window<Form_Kavelund_settings> settings_window_;
  Owned_Window<Form_select_Video> source_selection_;
  Owned_Window<frmAbout> about_box_;
  std::unique_ptr<Detection_Picture> detection_picture_;
  std::unique_ptr<Finish_Detection> detection_;
  std::unique_ptr<Auto_Detect_Run> detection_run_;
  std::unique_ptr<Form_Auto_detect> auto_detect_window_;
  bool auto_for_frame_ = false;
  uint64_t run_key_presses_ = 0;  // the key presses seen when the run started
  std::unique_ptr<kvmar::Marathon_Replay> marathon_replay_;
  std::unique_ptr<Form_Kavelund_marathon> registration_window_;
  std::unique_ptr<Frm_Kavelund_Marathon_settime> settime_window_;
  std::unique_ptr<Form_HDMI_marathon_Startup> marathon_start_window_;
  std::unique_ptr<kv::Self_Test> self_test_;
  std::unique_ptr<Form_Autotest> autotest_window_;
  std::unique_ptr<Form_HDMI_performance> performance_window_;
  std::unique_ptr<Form_Kavelund_HDMI_debug> jpeg_window_;
  std::unique_ptr<Form_QD3_Timing> timing_window_;
};
