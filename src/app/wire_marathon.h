#pragma once
// Marathon mode's windows, made once by the composition root, and their
// wiring: who asks them for what, and what they ask of the replay window,
// the capture window and the settings.
#include <QObject>
#include <functional>
#include <memory>

class Capture_Station;
class Form_HDMI_marathon_Startup;
class Form_Kavelund_Full_Startup;
class Form_Kavelund_marathon;
class Form_Kavelund_settings;
class Form_capture_multi_file;
class Frm_Kavelund_Marathon_settime;
class Frm_kanot_2;
class Replay_Station;

namespace kvmar {
class Marathon_Replay;
}

class Marathon_Windows : public QObject {
  Q_OBJECT
 public:
  // replay_window: the replay window once the run has made it (null before).
  Marathon_Windows(Replay_Station& replay, Capture_Station& capture,
                   Form_capture_multi_file& capture_window,
                   std::function<Frm_kanot_2*()> replay_window);
  ~Marathon_Windows() override;

  Form_Kavelund_marathon& Registration() { return *registration_; }
  Frm_Kavelund_Marathon_settime& Set_Time() { return *settime_; }
  Form_HDMI_marathon_Startup& Start_Window() { return *start_; }

  // The registration and set-time windows shown or hidden together; the
  // set-time window stays above the replay window.
  void Show_Marathon_Forms(bool visible);
  // The marathon start window, shown and loaded.
  void Show_Start_Window();

  // Requests of the windows that come and go: the start-up window, the
  // replay window (made once the run starts) and the settings window.
  void Connect_Startup(Form_Kavelund_Full_Startup& startup);
  void Connect_Replay_Window(Frm_kanot_2& window);
  void Connect_Settings(Form_Kavelund_settings& settings);

 signals:
  // "Change parameters" and "About" of the start window.
  void Settings_Window_Wanted();
  void About_Wanted();

 private:
  Replay_Station& replay_;
  Form_capture_multi_file& capture_window_;
  std::function<Frm_kanot_2*()> replay_window_;
  std::unique_ptr<kvmar::Marathon_Replay> replay_side_;
  std::unique_ptr<Form_Kavelund_marathon> registration_;
  std::unique_ptr<Frm_Kavelund_Marathon_settime> settime_;
  std::unique_ptr<Form_HDMI_marathon_Startup> start_;
};
