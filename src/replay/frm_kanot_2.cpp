// Frm_kanot_2: the window, its controls and all its menus.
#include "replay/frm_kanot_2.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "core/error_trap.h"
#include "core/time_utils.h"
#include "coreui/shutdown.h"
#include "coreui/window_utils.h"
#include "imaging/overlay.h"
#include "platform/dialog_provider.h"
#include "platform/key_state.h"
#include "replay/control_column.h"
#include "replay/frm_kanot_2_private.h"
#include "replay/replay_picture.h"
#include "replay/replay_rules.h"
#include "replay/replay_station.h"
#include "replay/single_instance.h"
#include "videofile/video_file_handler.h"

using namespace Frm_kanot_2_Parts;

namespace {

// Returns the action so it can wrap an item(...) call inline.
QAction* Checkable(QAction* action) {
  action->setCheckable(true);
  return action;
}

}  // namespace

// Controls must exist before the menus, play controls and Place_Column use them, and Wire_Controls
// connects them last; Form_Load is not run here but on the first Show_Window.
Frm_kanot_2::Frm_kanot_2(Replay_Station& station) : station_(station) {
  setObjectName(kForm);
  Build_Controls();
  Build_Command_Controls();
  Build_Menus();
  Build_Play_Controls();
  Place_Column();
  Wire_Controls();
  Install_Picture_Pointer();
}

void Frm_kanot_2::Show_Window() {
  // Form_Load runs only while loaded_ is false.
  if (!loaded_) Form_Load();
  // Clears only the minimized and maximized bits, so other state bits such as fullscreen stay.
  setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
  show();
  raise();
  activateWindow();
  // The results window comes back with it, also when no layout follows
  // (a restart, a return from the capture window without a heat).
  Dock_Results();
}

bool Frm_kanot_2::File_Shown() const {
  return station_.File_Shown();
}

bool Frm_kanot_2::Detection_Visible() const {
  // The QPointer is null once the detection window is deleted, so this is false then.
  return detection_window_ && detection_window_->isVisible();
}

void Frm_kanot_2::Show_Specials_Menu() {
  menu_specials->menuAction()->setVisible(true);
}

Overlay_Target Frm_kanot_2::Overlay_For_Picture() {
  Overlay_Target target;
  target.picture = Picture_large->DC();
  target.scale = QSize(Picture_large->ScaleWidth(), Picture_large->ScaleHeight());
  // The callback captures this, so the target must not outlive the window.
  target.refresh = [this] { P_Large_refresh(); };
  target.file_open = File_Shown();
  // Only Qt::Checked counts; a partly checked box is taken as unchecked.
  target.flip_lanemarks = Chk_Flip_Lanemarks->checkState() == Qt::Checked;
  target.topdelim_y = station_.File().RGB_Topdelim_Y();
  target.magnifier_on = Zoom_On;
  target.auto_detect = item_auto_detect->isChecked();
  return target;
}

void Frm_kanot_2::Build_Controls() {
  auto* central = Named(new QWidget(this), "Frm_kanot_2_surface");
  central->setMouseTracking(true);
  // Mouse tracking and this window's filter let moves and releases over the empty surface reach
  // eventFilter.
  central->installEventFilter(this);
  setCentralWidget(central);

  Picture_large = Named(new Replay_Picture(central), "Picture_large");
  Picture_large->setGeometry(0, 0, 404, 804);

  Pict_heat_time = Named(new QLabel(central), "Pict_heat_time");
  QFont stamp(QStringLiteral("Times New Roman"));
  stamp.setPointSize(48);
  Pict_heat_time->setFont(stamp);
  // A 48-point time stamp label, hidden at start.
  Pict_heat_time->hide();

  Build_Column(central);
  // A window control, placed below the column by the layout.
  Picture_logo = Named(new QLabel(central), "Picture_logo");
  // Sized through Control_Column::Px like the column.
  Picture_logo->resize(Control_Column::Px(1815), Control_Column::Px(750));

  Timer_keyb_event = Named(new QTimer(this), "Timer_keyb_event");
  // Once started, it presses Shift every 60 seconds through Non_dependant::Press_Shift; it is
  // created here but not started.
  Timer_keyb_event->setInterval(60000);
  connect(Timer_keyb_event, &QTimer::timeout, this, [] { Non_dependant::Press_Shift(); });
}

void Frm_kanot_2::Build_Menus() {
  QMenuBar* bar = menuBar();
  // Each menu and item gets its object name; the item's handler is connected with this window as
  // context.
  auto menu = [bar](const QString& title, const char* name) {
    return kv::Add_Named_Menu(bar, title, name);
  };
  auto item = [this](QMenu* m, const QString& caption, const char* name, auto handler) {
    return kv::Add_Named_Item(m, caption, name, this, handler);
  };

  menu_form = menu(QStringLiteral("Form"), "menu_form");
  item_open =
      item(menu_form, QStringLiteral("Open File"), "item_open", [this] { item_open_Click(); });
  item_open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  item_open_last = item(menu_form, QStringLiteral("Open last Finished heat"), "item_open_last",
                        [this] { item_open_last_Click(); });
  item_open_last->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  item_close =
      item(menu_form, QStringLiteral("Close File"), "item_close", [this] { item_close_Click(); });
  item_close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
  item_video_capture = item(menu_form, QStringLiteral("Video Capture"), "item_video_capture",
                            [this] { item_video_capture_Click(); });
  menu_form->addSeparator();
  item_exit = item(menu_form, QStringLiteral("Exit"), "item_exit", [this] { item_exit_Click(); });
  item_exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  // menu_form_Click runs each time the Form menu is about to open.
  connect(menu_form, &QMenu::aboutToShow, this, [this] { menu_form_Click(); });

  menu_settings = menu(QStringLiteral("Settings"), "menu_settings");
  item_dock_results = item(menu_settings, QStringLiteral("Dock Results form"), "item_dock_results",
                           [this] { item_dock_results_Click(); });
  item_dock_results->setCheckable(true);
  // Docking of the results window is on by default.
  item_dock_results->setChecked(true);
  // No handler, since this action only opens the timing submenu set on it below.
  item_timing_calculation = item(menu_settings, QStringLiteral("Timing calculation method"),
                                 "item_timing_calculation", [] {});
  // Settings > "Timing calculation method"; the check marks show the station
  // settings' method.
  menu_timing = Named(new QMenu(QStringLiteral("Timing calculation method"), this), "menu_timing");
  item_timing_calculation->setMenu(menu_timing);
  item_timing_framecount =
      Checkable(item(menu_timing, QStringLiteral("Frame count"), "item_timing_framecount",
                     [this] { item_timing_framecount_Click(); }));
  item_timing_frametimestamp =
      Checkable(item(menu_timing, QStringLiteral("Frame timestamp"), "item_timing_frametimestamp",
                     [this] { item_timing_frametimestamp_Click(); }));
  item_use_size = item(menu_settings, QStringLiteral("Use this size/position"), "item_use_size",
                       [this] { item_use_size_Click(); });
  item_use_size->setCheckable(true);

  menu_xstretch = menu(QStringLiteral("X-Stretch"), "menu_xstretch");
  // The three stretch entries share the object name "Item_extension"; i is captured by value so
  // each handler gets its own index, and only the first starts checked.
  const char* stretch[] = {"1/1", "1/1.5", "1/2"};
  for (int i = 0; i < 3; ++i) {
    Item_extension[i] = item(menu_xstretch, QString::fromLatin1(stretch[i]), "Item_extension",
                             [this, i] { Item_extension_Click(i); });
    Item_extension[i]->setCheckable(true);
  }
  Item_extension[0]->setChecked(true);

  menu_zoom = menu(QStringLiteral("Zoom"), "menu_zoom");
  item_zoom = Checkable(
      item(menu_zoom, QStringLiteral("Zoom"), "item_zoom", [this] { Zoom_Check_Changed(); }));
  item_zoom->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));

  menu_extras = menu(QStringLiteral("Extras"), "menu_extras");
  item_display_sample_data =
      Checkable(item(menu_extras, QStringLiteral("Display sample data"), "item_display_sample_data",
                     [this] { Slider_play_Scroll(); }));
  item_redraw_field = item(menu_extras, QStringLiteral("Redraw_field"), "item_redraw_field",
                           [this] { Redraw_Field(); });

  menu_debug = menu(QStringLiteral("Debug"), "menu_debug");
  item_fullscreen = item(menu_debug, QStringLiteral("Fullscreen"), "item_fullscreen",
                         [this] { item_fullscreen_Click(); });
  item_fullscreen->setCheckable(true);
  item_hide_large_icture =
      item(menu_debug, QStringLiteral("Hide large_picture"), "item_hide_large_icture",
           [this] { item_hide_large_icture_Click(); });
  item_large =
      item(menu_debug, QStringLiteral("plarge"), "item_large", [this] { item_large_Click(); });
  // No handler; mouseMoveEvent reads its check mark.
  item_disp_xy = item(menu_debug, QStringLiteral("Display X,Y"), "item_disp_xy", [] {});
  item_disp_xy->setCheckable(true);
  item_play_from_current =
      item(menu_debug, QStringLiteral("Play from Current"), "item_play_from_current",
           [this] { item_play_from_current_Click(); });
  item_play_from_current->setCheckable(true);
  item_refresh =
      item(menu_debug, QStringLiteral("Refresh"), "item_refresh", [this] { P_Large_refresh(); });

  menu_specials = menu(QStringLiteral("Specials"), "menu_specials");
  itemLocalheatstart = item(menu_specials, QStringLiteral("Set Local heat start"),
                            "itemLocalheatstart", [this] { itemLocalheatstart_Click(); });
  menu_result = menu(QStringLiteral("Result"), "menu_result");
  menu_help = menu(QStringLiteral("Help"), "menu_help");
  connect(menu_help, &QMenu::aboutToShow, this, [this] { menu_help_click(); });
  Build_Judging_Menus();
  Build_Command_Menus();
  Build_Tools_Menus();
  Build_Detection_Menus();
}

void Frm_kanot_2::Wire_Controls() {
  // Every value change, whether by drag, key or code, redraws through Slider_play_Scroll.
  connect(Slider_play, &QSlider::valueChanged, this, [this] { Slider_play_Scroll(); });
  // A click stores the box's state; the mouse release redraws (the keyboard
  // toggles the state only, the change shows at the next redraw).
  connect(Chk_Show_lanemarks, &QCheckBox::clicked, this, [this] { Chk_Show_lanemarks_Click(); });
  connect(Chk_Show_Goalline, &QCheckBox::clicked, this, [this] { Chk_Show_Goalline_Click(); });
  connect(Chk_invert_goalline, &QCheckBox::clicked, this, [this] { Chk_invert_goalline_Click(); });
  connect(Command_resume_capture, &QPushButton::clicked, this,
          [this] { Command_resume_capture_Click(); });
  // The timing check marks show the method in force.
  Show_Timing_Method(station_.Settings().Timing);
  connect(&station_.Settings(), &kv::Station_Settings::Timing_Changed, this,
          [this](kv::Timing_Method method) { Show_Timing_Method(method); });
}

bool Frm_kanot_2::eventFilter(QObject* watched, QEvent* event) {
  // The four overlay check boxes share one release handling.
  const bool box = watched == Chk_Show_lanemarks || watched == Chk_Flip_Lanemarks ||
                   watched == Chk_Show_Goalline || watched == Chk_invert_goalline;
  if (box && event->type() == QEvent::MouseButtonRelease) {
    // After the box's own click handling, which the release triggers.
    QTimer::singleShot(0, this, [this] { Check_Box_MouseUp(); });
  } else if (watched == Slider_play && event->type() == QEvent::KeyPress) {
    // The page keys take the slider's large step as a desktop trackbar does:
    // Page Down forward in the heat (with the arrow to the right), Page Up back.
    const auto* key_event = static_cast<QKeyEvent*>(event);
    const int key = key_event->key();
    // Esc is consumed only when Escape_Pressed reports it handled; else it goes on to the lane
    // keys.
    if (key == Qt::Key_Escape && Escape_Pressed()) return true;
    // The key and its modifiers become a virtual-key number; a key the lane handling takes is
    // consumed.
    if (Slider_play_KeyDown(kv::VirtualKeyOf(key, key_event->modifiers()))) return true;
    if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
      Slider_play->triggerAction(key == Qt::Key_PageDown ? QAbstractSlider::SliderPageStepAdd
                                                         : QAbstractSlider::SliderPageStepSub);
      return true;
    }
  } else if (watched == Picture_intro && event->type() == QEvent::MouseButtonRelease) {
    Stop_Intro();
  } else if (watched == Lbl_delta_time && event->type() == QEvent::MouseButtonRelease) {
    Lbl_delta_time_Click();
  } else if ((watched == frm_File_data || watched == Frm_options) &&
             event->type() == QEvent::MouseMove) {
    // A move over either frame drops one application override cursor.
    QApplication::restoreOverrideCursor();
  } else if (watched == centralWidget() && event->type() == QEvent::MouseButtonRelease) {
    // A release on the surface counts as a window click and then lays the window out again.
    Form_Click();
    Form_Resize();
  } else if (watched == centralWidget() && event->type() == QEvent::MouseMove) {
    // Moves over the surface go to this window's mouseMoveEvent and are consumed; their position
    // is in the surface's coordinates.
    mouseMoveEvent(static_cast<QMouseEvent*>(event));
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void Frm_kanot_2::mouseReleaseEvent(QMouseEvent* event) {
  QMainWindow::mouseReleaseEvent(event);
  // Every mouse release on the window itself lays it out again after the base handling.
  Form_Resize();
}

void Frm_kanot_2::mouseMoveEvent(QMouseEvent* event) {
  // With "Display X,Y" checked the title shows the position, e.g. "X,Y = 120,45", and the override
  // cursor is left as it is.
  if (item_disp_xy->isChecked()) {
    const QPoint p = event->position().toPoint();
    setWindowTitle(QStringLiteral("X,Y = ") + QString::number(p.x()) + u',' +
                   QString::number(p.y()));
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void Frm_kanot_2::item_play_from_current_Click() {
  // Copies the check mark into Play_From_Current.
  Play_From_Current = item_play_from_current->isChecked();
}
