#pragma once
// The one place where the program's stations, services and windows are made
// and connected. A window asks for what lies beyond it by a signal; what
// answers it is decided here, and a window that is not built yet is simply
// not connected. main() makes one root; the tests of the whole program do too.
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "replay/replay_station.h"
#include "results/heat_judge.h"

class Capture_Station;
class Form_Kavelund_Full_Startup;
class Form_capture_multi_file;
class Live_Preview;
class Frm_kanot_2;
class Frm_results;

namespace Module_Kavelund {
class Component_Check;
}
namespace kv {
class DialogProvider;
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

  Replay_Station& Replay() { return replay_; }
  Capture_Station& Capture() { return *capture_; }
  Form_capture_multi_file& Capture_Window() { return *capture_window_; }
  Live_Preview& Preview() { return *preview_; }
  kvres::Heat_Judge& Judge() { return judge_; }
  Frm_results* Results_Window() { return results_window_.get(); }

 private:
  void Connect_Startup(Form_Kavelund_Full_Startup& startup);
  void Connect_Replay_Window(Frm_kanot_2& window);
  void Wire_Play(Frm_kanot_2& window);
  void Connect_Capture_Station();
  void Connect_Live_Preview();
  void Show_Capture_Window();
  void Show_Source_Selection();
  void Connect_Results_Window(Frm_kanot_2& window, Frm_results& results);
  void Connect_Results_Printing(Frm_results& results);
  void Connect_Export_Panel(Frm_kanot_2& window, Frm_results& results);
  void Show_Replay_Window();
  void Show_Settings_Window();
  void Show_About();
  void Show_Specials_Menu();
  // A window of a station that is not in this build yet: the operator is told.
  static void Not_Built(const QString& what);

  kv::DialogProvider* replaced_dialogs_ = nullptr;
  std::unique_ptr<Module_Kavelund::Component_Check> component_check_;
  Replay_Station replay_;
  std::unique_ptr<Capture_Station> capture_;
  std::unique_ptr<Form_capture_multi_file> capture_window_;
  std::unique_ptr<Live_Preview> preview_;
  kvres::Heat_Judge judge_;
  std::unique_ptr<Frm_results> results_window_;
};
