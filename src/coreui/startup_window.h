#pragma once
// "Kavelund Startup": the first window of every run. Loading it loads the
// main window hidden (which runs the initialisation); Go then leads to the
// replay role or to the capture role.
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "core/diagnostics.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

class Form_Kavelund_Full_Startup : public QWidget {
  Q_OBJECT
 public:
  // Made hidden; Go and the other commands hide it and unload it (it
  // deletes itself).
  Form_Kavelund_Full_Startup();
  // Entry of the program, once its requests are connected: keeps the command
  // line, loads the window and shows it. False when the load ended the run;
  // the caller then deletes the window.
  bool Start(const QStringList& arguments);

  void Form_Load();
  void Command_Go_Click();
  void Option_capture_type_Click(int index);
  void Command_custom_Click();
  void Option_quality_Click(int index);
  // Selects the quality option with this caption (the initialisation's
  // saved quality).
  void Select_Quality(const QString& caption);

  // Makes the JPEG benchmark of the load's report (the capture layer's).
  Module_Kavelund::Jpeg_Timer_Maker Jpeg_Timer_Maker;

  QLabel* Label1 = nullptr;
  QLabel* Label_HDMI_test = nullptr;
  QGroupBox* Frame_capture_options = nullptr;
  std::array<QRadioButton*, 3> Option_capture_type{};  // 1 and 2 used
  QLabel* Shape_circle = nullptr;
  QPushButton* Command_go = nullptr;
  QGroupBox* Frame_camera_options = nullptr;
  std::array<QRadioButton*, 6> Option_crop{};
  QPushButton* Command_custom = nullptr;
  QLabel* Label_ROTATED = nullptr;
  QGroupBox* Frame_initial_quality = nullptr;
  std::array<QRadioButton*, 4> Option_quality{};

  QMenu* menu_form = nullptr;
  QAction* item_select_source = nullptr;
  QAction* item_exit = nullptr;
  QMenu* menu_diagnostics = nullptr;
  QAction* item_JPG_bench = nullptr;
  QMenu* menu_help = nullptr;
  QAction* item_about = nullptr;
  QMenu* Menu_debug = nullptr;
  QAction* item_new_settings = nullptr;
  QAction* item_new_startup = nullptr;
  QAction* item_marathon = nullptr;
  QAction* item_marathon_register = nullptr;
  QAction* item_auto_detect = nullptr;
  QAction* item_kanot2 = nullptr;
  QAction* item_diskperf = nullptr;
  QAction* item_diskperfappdata = nullptr;
  QAction* item = nullptr;
  QAction* item_qd3_header_test = nullptr;

 signals:
  // The load: the main window is to be loaded hidden (its load runs the
  // initialisation).
  void Main_Window_Load_Wanted();
  // "View recordings" with Go, or Debug "Kanot_2": the replay window.
  void Replay_Window_Wanted();
  // "Capture files" with Go and a saved video source: the capture window.
  void Capture_Window_Wanted();
  void Select_Video_Wanted();
  void Settings_Window_Wanted();
  void About_Wanted();
  // Debug menu items.
  void Marathon_Start_Wanted();
  void Marathon_Options_Wanted();
  void Marathon_Register_Wanted(bool visible);
  void Auto_Detect_Wanted();
  void Header_Test_Wanted(const QString& path);

 private:
  void Build();
  void Build_Menus();
  void menu_form_Opening();
  void Unload();
};
