// Form_capture_multi_file: the menus, built in this one place.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include "capturewindow/control_box_panel.h"
#include "capturewindow/form_capture_multi_file.h"
#include "capturewindow/remote_inputs.h"
#include "capturewindow/tcp_link.h"
#include "capturewindow/tcp_remote_frame.h"
#include "coreui/named_controls.h"
#include "coreui/window_utils.h"

// Builds the window's whole menu bar in Build_Menus. Each item is made by kv::Add_Named_Item
// through Menu_Add, which gives it a caption, object name, handler and optional shortcut, and each
// item is kept in a member field so handlers can check, hide or read it. The Form and Debug menus
// run a handler on aboutToShow, where holding Alt shows or hides the Debug and Specials menus
// through Toggle_Menu. The control box and TCP items come from the remote inputs object rather
// than being made here, and the Ring, Fail and Start Winsock items call that object's TCP link
// directly.
template <typename Handler>
QAction* Form_capture_multi_file::Menu_Add(QMenu* m, const char* caption, const char* name,
                                           Handler handler, const QKeySequence& key) {
  QAction* a = kv::Add_Named_Item(m, QString::fromLatin1(caption), name, this, handler);
  a->setShortcut(key);
  return a;
}

void Form_capture_multi_file::Build_Menus() {
  // The layout takes the bar as its menu bar, so it sits above the content; layout() must already
  // be set when this runs.
  Menu_bar = new QMenuBar(this);
  layout()->setMenuBar(Menu_bar);
  auto menu = [this](const char* caption, const char* name) {
    return kv::Add_Named_Menu(Menu_bar, QString::fromLatin1(caption), name);
  };
  // key defaults to an empty sequence, which gives the item no shortcut.
  auto add = [this](QMenu* m, const char* caption, const char* name, auto handler,
                    QKeySequence key = {}) { return Menu_Add(m, caption, name, handler, key); };
  menu_form = menu("Form", "menu_form");
  // aboutToShow fires on every opening, so the Alt check in menu_form_Click is made each time the
  // Form menu drops down.
  connect(menu_form, &QMenu::aboutToShow, this, [this] { menu_form_Click(); });
  item_preview = add(
      menu_form, "Video preview", "item_preview", [this] { emit Video_Preview_Wanted(); },
      QKeySequence(Qt::CTRL | Qt::Key_V));
  // The live preview sets the check marks of its two items.
  item_preview->setCheckable(true);
  // This item is made and handled by the control box panel; here it is only placed in the Form
  // menu.
  item_test_control_box = remote_->Box_Panel()->Menu_Item();
  menu_form->addAction(item_test_control_box);
  item_view_recording = add(menu_form, "View recording", "item_view_recording",
                            [this] { item_view_recording_Click(); });
  item_view_recording->setVisible(false);
  item_view_last = add(
      menu_form, "View last Finished heat", "item_view_last", [this] { item_view_last_Click(); },
      QKeySequence(Qt::CTRL | Qt::Key_L));
  item_stop_camera =
      add(menu_form, "Stop Camera", "item_stop_camera", [this] { item_stop_camera_Click(); });
  item_restart_camera = add(menu_form, "Restart camera", "item_restart_camera",
                            [this] { item_restart_camera_Click(); });
  item_select_video = add(menu_form, "Select Video Source", "item_select_video",
                          [this] { item_select_video_Click(); });
  item_exit = add(
      menu_form, "Exit", "item_exit", [this] { item_exit_Click(); },
      QKeySequence(Qt::CTRL | Qt::Key_X));

  menu_settings = menu("Settings", "menu_settings");
  // Checkable, but the click only emits a signal; the mark is left to whoever handles it.
  item_allow_preview = add(menu_settings, "Allow preview while capturing", "item_allow_preview",
                           [this] { emit Allow_Preview_Wanted(); });
  item_allow_preview->setCheckable(true);

  menu_diagnostics = menu("Diagnostics", "menu_diagnostics");
  item_HDMI_performance = add(
      menu_diagnostics, "HDMI Performance", "item_HDMI_performance",
      [this] { item_HDMI_performance_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_H));
  item_HDMI_performance->setCheckable(true);
  item_CPU_Usage =
      add(menu_diagnostics, "CPU Usage", "item_CPU_Usage", [this] { item_CPU_Usage_Click(); });
  // Hidden from the start, so its handler is only reachable if something makes the item visible.
  item_CPU_Usage->setVisible(false);
  item_activate_trace = add(menu_diagnostics, "Activate trace", "item_activate_trace",
                            [this] { item_activate_trace_Click(); });

  menu_under_construction = menu("Under construction", "menu_under_construction");
  // As with the control box item, the TCP item belongs to the remote frame and is only placed
  // here.
  item_tcp = remote_->Remote_Frame()->Menu_Item();
  menu_under_construction->addAction(item_tcp);

  menu_specials = menu("Specials", "menu_specials");
  // This one has never done anything; the camera pauses from the Debug menu.
  item_pause_camera = add(menu_specials, "Pause camera", "item_pause_camera", [] {});
  item_timing_correction = add(menu_specials, "Timing correction", "item_timing_correction",
                               [this] { item_timing_correction_Click(); });
  item_minmaxfps =
      add(menu_specials, "MinMaxFps", "item_minmaxfps", [this] { item_minmaxfps_Click(); });

  menu_help = menu("Help", "menu_help");
  item_about = add(menu_help, "About", "item_about", [this] { item_about_Click(); });

  // Form_Load hides this menu in compiled builds; holding Alt while opening the Form or Debug menu
  // can toggle it back.
  Menu_debug = menu("Debug", "Menu_debug");
  connect(Menu_debug, &QMenu::aboutToShow, this, [this] { menu_debug_Click(); });
  // The lambdas below capture this link by reference, so the object behind remote_ must outlive
  // these menu items.
  kv::Tcp_Link& link = remote_->Link();
  item_autotest = add(Menu_debug, "Auto test", "item_autotest", [this] { item_autotest_Click(); });
  item_auto_capture = add(Menu_debug, "Autotest capture", "item_auto_capture",
                          [this] { item_auto_capture_Click(); });
  add(Menu_debug, "Ring", "item_ring", [&link] { link.Do_Ring(); });
  add(Menu_debug, "Fail", "item_fail", [&link] { link.Do_Fail(); });
  item_test_heatstatus = add(Menu_debug, "Test_heatstatus", "item_test_heatstatus",
                             [this] { item_test_heatstatus_Click(); });
  item_update_heatstatus = add(Menu_debug, "Update heatstatus", "item_update_heatstatus",
                               [this] { item_update_heatstatus_Click(); });
  add(Menu_debug, "Start Winsock", "item_start_winsock", [&link] { link.Start_Winsock_Listen(); });
  item_measured_fps =
      add(Menu_debug, "Measured FPS", "item_measured_fps", [this] { item_measured_fps_Click(); });
  // The check mark Qt has just set is passed straight to the station as the pause state.
  Item_pausecam = add(
      Menu_debug, "Pause camera", "Item_pausecam", [this] { Item_pausecam_Click(); },
      QKeySequence(Qt::CTRL | Qt::Key_P));
  Item_pausecam->setCheckable(true);
  item_direct_compress = add(
      Menu_debug, "Direct Compress", "item_direct_compress",
      [this] { item_direct_compress_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_D));
  // Its handler uses Mark_Before, so the mark set by Qt is undone until a capture is found.
  item_direct_compress->setCheckable(true);
  item_direct_write_compressed =
      add(Menu_debug, "Direct write compressed", "item_direct_write_compressed",
          [this] { item_direct_write_compressed_Click(); });
  item_direct_compress_results =
      add(Menu_debug, "Direct compress results", "item_direct_compress_results",
          [this] { item_direct_compress_results_Click(); });
  item_debug_form =
      add(Menu_debug, "Debug_form", "item_debug_form", [this] { item_debug_form_Click(); });
  // Checkable so that its mark carries the wanted visibility of the debug window.
  item_debug_form->setCheckable(true);
  item_my_size = add(Menu_debug, "Show my size", "item_my_size", [this] { item_my_size_Click(); });
  item_playpop = add(Menu_debug, "Playpop", "item_playpop", [this] { item_playpop_Click(); });
  item_active_control = add(Menu_debug, "Show active control", "item_active_control",
                            [this] { item_active_control_Click(); });
}

void Form_capture_multi_file::Toggle_Menu(QMenu* menu) {
  QAction* a = menu->menuAction();
  // Flipping the menu's own action hides the whole menu from the bar, and a second call brings it
  // back.
  a->setVisible(!a->isVisible());
}
