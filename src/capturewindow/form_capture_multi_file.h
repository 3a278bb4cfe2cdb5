#pragma once
// "Kavelund Capture multi-file": the capture station's window. It shows what
// the station holds and hands it the operator's clicks; it keeps no heat
// state of its own. The class is split by job over the files beside it:
// controls (this header's .cpp), menus, life cycle and panel handling.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

#include "capture/capture_performance.h"

class QAction;
class QKeySequence;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QHBoxLayout;
class QVBoxLayout;
class Capture_Station;
class Class_Heatstatus_file;
namespace kv {
class Auto_Capture_Loop;
class Control_Box_Panel;
class PictureBox;
class Marathon_Start_Target;
class Remote_Inputs;
class Station_Remote;
class Tcp_Remote_Frame;
}  // namespace kv

// The controls of one heat panel.
struct Heat_Panel_Controls {
  QGroupBox* Frame_capture = nullptr;
  QLineEdit* Text_Heat_ID = nullptr;
  QLabel* Label_filename = nullptr;
  QLabel* Label_file_size = nullptr;
  QLabel* Label_heat_time = nullptr;
  QLabel* Label_start_time = nullptr;
  QPushButton* Command_newFile = nullptr;
  QPushButton* Command_start = nullptr;
  QPushButton* Command_abort = nullptr;
  QPushButton* Command_Finish = nullptr;
  QGroupBox* Frame_active = nullptr;
  QLabel* Label_active_capture = nullptr;
  QLabel* Label_active_start = nullptr;
  QLabel* Lbl_file_name = nullptr;
  QLabel* Lbl_heat_ID = nullptr;
  QLabel* Lbl_file_size = nullptr;
  QLabel* Lbl_elapsed_time = nullptr;
  QLabel* Lbl_start_time = nullptr;
};

class Form_capture_multi_file : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPanels = 3;
  explicit Form_capture_multi_file(Capture_Station& station, QWidget* parent = nullptr);
  ~Form_capture_multi_file() override;

  Capture_Station& Station() { return station_; }
  // The start PC's link, the control box and the status timer.
  kv::Remote_Inputs& Remote() { return *remote_; }
  // Where the box's start button goes in marathon mode (null for nowhere).
  void Set_Marathon_Target(kv::Marathon_Start_Target* target);

  // ---- Life cycle ----
  void Form_Load();
  // On every showing, and from Restart camera.
  void Form_Activate();
  // Select Done in the source selection: shown, the window runs the camera
  // chosen; hidden, the source is looked up and runs at the next showing.
  void Source_Chosen();
  // Cancel in the source selection: with no camera running the window says
  // how to start one.
  void Source_Choice_Cancelled();
  void Form_QueryUnload();
  void Switch_to_Replay();
  bool Activated_Once() const { return m_Activated_Once; }

  // ---- Commands ----
  void item_view_last_Click();
  void item_view_recording_Click();
  void item_exit_Click();
  void item_about_Click();
  void item_activate_trace_Click();
  void item_active_control_Click();
  void menu_form_Click();
  void menu_debug_Click();
  void item_stop_camera_Click();
  void item_restart_camera_Click();
  void item_select_video_Click();
  void Item_pausecam_Click();
  void item_timing_correction_Click();
  void Lbl_capture_folder_Click();
  void Text_Event_name_LostFocus();
  void Label_active_start_Click(int index);
  // A panel's buttons, handed to the station.
  void Command_newFile_Click(int index);
  void Command_start_Click(int index);
  void Command_Finish_Click(int index);

  // ---- Diagnostics, Specials and Debug items (..._diagnostics.cpp) ----
  void item_HDMI_performance_Click();
  // The performance window's "Hide  Form": its mark off, the window hidden.
  void Hide_HDMI_performance();
  // "min max fps: <slowest>/<fastest>" of the source; empty when unknown.
  QString Fill_MinMax() const;
  void item_CPU_Usage_Click();
  void item_minmaxfps_Click();
  void item_autotest_Click() { emit Autotest_Wanted(); }
  void item_auto_capture_Click();
  // One line of the capture loop into its log box, the last line in view.
  void AppendMess(const QString& line);
  void item_test_heatstatus_Click();
  void item_update_heatstatus_Click();
  void item_measured_fps_Click();
  void item_direct_compress_Click();
  // Has never done anything.
  void item_direct_write_compressed_Click() {}
  void item_direct_compress_results_Click();
  void item_debug_form_Click();
  void item_my_size_Click();
  void item_playpop_Click();
  kv::Auto_Capture_Loop& Capture_Loop() { return *m_Capture_Loop; }

  // ---- Showing the station ----
  void Show_Panel(int index);
  void Show_Selections();
  // Per frame: the heartbeat arm and the frames written.
  void Show_Camera_Monitor();

  // ---- Controls (objectName = control name) ----
  std::array<Heat_Panel_Controls, kPanels> Panels;
  QGroupBox* Frame_capture_folder = nullptr;
  QLabel* Lbl_capture_folder = nullptr;
  QGroupBox* Frame_event_name = nullptr;
  QLineEdit* Text_Event_name = nullptr;
  QGroupBox* Frame_PC_time = nullptr;
  QLabel* Label_PC_Time = nullptr;
  QGroupBox* Frame_camera_monitor = nullptr;
  kv::PictureBox* Picture_HDMI_arm = nullptr;
  QLabel* Label_running_FPS = nullptr;
  QLabel* Label_num_written = nullptr;
  QPushButton* Command_Capture = nullptr;
  QPushButton* Command_marathon_replay = nullptr;
  QPushButton* Command_phidget = nullptr;
  QLabel* Label_program_version = nullptr;
  QLabel* Shape_circle = nullptr;
  QPlainTextEdit* Text_autocapture = nullptr;
  // The status timer (3000 ms) of the remote inputs.
  QTimer* Timer1 = nullptr;
  // One short text at a time for what the control box, the start PC or a
  // start from them could not do; never a modal box.
  QLabel* Label_notice = nullptr;
  // The start PC's link: message logs and status (hidden until activated).
  kv::Tcp_Remote_Frame* Frame_Remote = nullptr;
  // The control box's test panel (its own window, hidden).
  kv::Control_Box_Panel* Frame_Control_box = nullptr;

  // ---- Menus ----
  QMenuBar* Menu_bar = nullptr;
  QMenu* menu_form = nullptr;
  QAction* item_preview = nullptr;
  QAction* item_test_control_box = nullptr;
  QAction* item_view_recording = nullptr;
  QAction* item_view_last = nullptr;
  QAction* item_stop_camera = nullptr;
  QAction* item_restart_camera = nullptr;
  QAction* item_select_video = nullptr;
  QAction* item_exit = nullptr;
  QMenu* menu_settings = nullptr;
  QAction* item_allow_preview = nullptr;
  QMenu* menu_diagnostics = nullptr;
  QAction* item_HDMI_performance = nullptr;
  QAction* item_CPU_Usage = nullptr;
  QAction* item_activate_trace = nullptr;
  QMenu* menu_under_construction = nullptr;
  QAction* item_tcp = nullptr;
  QMenu* menu_specials = nullptr;
  QAction* item_pause_camera = nullptr;
  QAction* item_timing_correction = nullptr;
  QAction* item_minmaxfps = nullptr;
  QMenu* menu_help = nullptr;
  QAction* item_about = nullptr;
  QMenu* Menu_debug = nullptr;
  QAction* item_autotest = nullptr;
  QAction* item_auto_capture = nullptr;
  QAction* item_test_heatstatus = nullptr;
  QAction* item_update_heatstatus = nullptr;
  QAction* item_measured_fps = nullptr;
  QAction* Item_pausecam = nullptr;
  QAction* item_direct_compress = nullptr;
  QAction* item_direct_write_compressed = nullptr;
  QAction* item_direct_compress_results = nullptr;
  QAction* item_debug_form = nullptr;
  QAction* item_my_size = nullptr;
  QAction* item_playpop = nullptr;
  QAction* item_active_control = nullptr;

 signals:
  // The replay window is to be shown (the capture window has hidden itself).
  void Replay_Wanted();
  // After the switch to replay: the results window and the last heat file.
  void Last_File_Wanted();
  // The source selection window is to be shown.
  void Select_Video_Wanted();
  // The about box is to be shown.
  void About_Wanted();
  // "Video preview" and "Allow preview while capturing" were chosen.
  void Video_Preview_Wanted();
  void Allow_Preview_Wanted();
  // The marathon windows are to be shown or hidden with the capture.
  void Marathon_Forms_Wanted(bool visible);
  // "HDMI Performance" checked: the performance window shows the source,
  // restarts its counters and stays on top; unchecked it goes.
  void HDMI_Performance_Wanted(const kv::Performance_Source& source);
  void HDMI_Performance_Unload_Wanted();
  // Its own "Hide  Form": hidden, kept as it is.
  void HDMI_Performance_Hide_Wanted();
  // "Debug_form": the JPEG statistics window shown (on top) or hidden.
  void Debug_Form_Wanted(bool visible);
  // "Auto test": the self-test window.
  void Autotest_Wanted();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Build_Controls();
  void Build_Top_Row();
  void Build_Panel(int index);
  void Place_Remote_Inputs();
  void Build_Menus();
  template <typename Handler>
  QAction* Menu_Add(QMenu* m, const char* caption, const char* name, Handler handler,
                    const QKeySequence& key);
  void Connect_Capture_Loop();
  void Connect_Station();
  void Toggle_Menu(QMenu* menu);
  // The panel whose control this is; -1 for none.
  int Panel_Of(QObject* control) const;
  // The window's height follows the Remote client frame: down to it when
  // shown, else to the third heat panel. On a screen too low for the frame
  // below the panels it stands beside them.
  void Check_TCP_Active();
  // The Remote client frame below the heat panels, or beside them.
  void Place_Remote_Frame(bool beside);
  void Check_Capture_Switch();
  void Show_Notice(const QString& text);
  // Looks the saved camera up and runs it; false, with the window saying
  // how to start one, when none runs.
  bool Run_Camera();

  Capture_Station& station_;
  // The inputs ask the station through this; they go before it.
  std::unique_ptr<kv::Station_Remote> remote_station_;
  std::unique_ptr<kv::Remote_Inputs> remote_;
  // 12810 twips: the heat panels' window width.
  static constexpr int kFormWidth = 854;
  // The heat panels' column, and the row that holds it and, on a low
  // screen, the Remote client frame beside it.
  QVBoxLayout* panels_column_ = nullptr;
  QHBoxLayout* body_row_ = nullptr;
  bool m_Loaded = false;
  bool m_Activated_Once = false;
  QImage m_Arm;
  std::unique_ptr<kv::Auto_Capture_Loop> m_Capture_Loop;
  std::unique_ptr<Class_Heatstatus_file> m_Heat_Status_File;
};
