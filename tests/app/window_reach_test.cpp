// The windows of the program on a 1366 x 768 screen, as the program opens
// them: the replay window after the marathon start window's Go! and after
// Ctrl+Finish, the live preview, the auto-detect, export and calibrate
// windows over the replay window, and a table of every other window (start-up
// and its dialogs, marathon, results and print preview, capture and its
// diagnostics). Every control of each lies in the work area with room for a
// title bar above the window, and no tool window covers the replay window's
// menus. A heat named on the command line shows the results window beside the
// replay window, never before the replay window is shown.
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <functional>
#include <vector>

#include "app/composition_root.h"
#include "capture/cls_capture_hdmi.h"
#include "capture/form_autotest.h"
#include "capture/form_hdmi_performance.h"
#include "capture/form_kavelund_hdmi_debug.h"
#include "capture/frm_fullscreen.h"
#include "capture/live_preview.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/control_box_panel.h"
#include "capturewindow/form_capture_multi_file.h"
#include "core/error_handler.h"
#include "coreui/error_form.h"
#include "coreui/window_utils.h"
#include "marathon/form_hdmi_marathon_startup.h"
#include "marathon/form_kavelund_marathon.h"
#include "marathon/frm_dualentry.h"
#include "marathon/frm_kavelund_marathon_settime.h"
#include "program_fixture.h"
#include "replay/frm_kanot_2.h"
#include "replay/replay_picture.h"
#include "results/frm_results.h"
#include "results/print_preview.h"
#include "support/capture_fakes.h"
#include "support/pdf_printers.h"
#include "support/screen_size.h"

namespace kvtest {
namespace {

class WindowReach : public CameraProgramRun {
 protected:
  // What keeps `w` from being used on this screen, one line each.
  static QStringList Out_Of_Reach(QWidget* w, QScrollArea* scroller = nullptr) {
    QStringList out = Controls_Out_Of_Reach(w, scroller);
    const QRect work = w->screen()->availableGeometry();
    const int title = kv::Decoration_Height(w);
    if (w->height() + title > work.height())
      out << QStringLiteral("%1 %2 high leaves no room for its title bar in %3")
                 .arg(w->objectName())
                 .arg(w->height())
                 .arg(work.height());
    // The title bar stands above the window: as high as the desktop draws
    // it, or as the style estimates it.
    const int below = w->frameGeometry().bottom() - w->geometry().bottom();
    if (w->geometry().top() - work.top() < title - below)
      out << QStringLiteral("%1 at %2 leaves no room for its title bar above it")
                 .arg(w->objectName())
                 .arg(w->geometry().top());
    return out;
  }
  // The capture station chosen at start-up, its camera the synthetic one.
  Form_capture_multi_file& Capture_Station_Started() {
    Preset_Synthetic_Camera();
    Form_Kavelund_Full_Startup* start = Start({"kavelund"});
    EXPECT_NE(start, nullptr);
    if (start != nullptr) {
      start->Option_capture_type[1]->click();
      start->Command_go->click();
    }
    QCoreApplication::processEvents();
    return root->Capture_Window();
  }
  // A window of the program as a table row: how it is opened (null when it
  // is not there) and closed.
  struct Window_Row {
    const char* name;
    std::function<QWidget*()> open;
    std::function<void(QWidget*)> close;
  };
  // Each window in turn opened, in reach (its scrolled rows scrolled into
  // sight), and closed again.
  void Each_In_Reach(const std::vector<Window_Row>& rows) {
    for (const Window_Row& row : rows) {
      SCOPED_TRACE(row.name);
      QWidget* w = row.open();
      QCoreApplication::processEvents();
      ASSERT_NE(w, nullptr);
      EXPECT_TRUE(w->isVisible());
      EXPECT_EQ(Out_Of_Reach(w, w->findChild<QScrollArea*>()).join(u'\n').toStdString(), "");
      if (row.close) row.close(w);
      QCoreApplication::processEvents();
    }
  }
  // The replay window's menu bar on the screen.
  QRect Menus() {
    QMenuBar* bar = root->Replay_Window()->menuBar();
    return QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
  }
  // The tool window stands in reach and leaves the replay window's menus free.
  void Tool_In_Reach(QWidget* tool, QScrollArea* scroller = nullptr) {
    ASSERT_NE(tool, nullptr);
    SCOPED_TRACE(tool->objectName().toStdString());
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(Out_Of_Reach(tool, scroller).join(u'\n').toStdString(), "");
    // With the title bar a desktop gives it, above or below its place.
    const int title = kv::Decoration_Height(tool);
    const QRect frame = tool->frameGeometry();
    const QRect covered(frame.x(), frame.y() - title, frame.width(), tool->height() + 2 * title);
    EXPECT_FALSE(covered.intersects(Menus()))
        << "over the menus: " << covered.y() << " to " << covered.bottom();
  }
};

TEST_F(WindowReach, TheReplayWindowAfterTheMarathonGo) {
  if (!On_Screen(1366, 768)) return;
  Preset(QStringLiteral("settings"), QStringLiteral("operatingmode"), QStringLiteral("Marathon"));
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  start->item_new_startup->trigger();
  Form_HDMI_marathon_Startup& window = *root->Marathon_Start_Window();
  window.Display_Settings();
  window.Command_Go->click();
  QCoreApplication::processEvents();
  Frm_kanot_2& replay = *root->Replay_Window();
  ASSERT_TRUE(replay.isVisible());
  EXPECT_EQ(Out_Of_Reach(&replay).join(u'\n').toStdString(), "");
  EXPECT_EQ(replay.Frm_time->title(), "Video file");
  // The marathon windows beside or over the picture, with no place stored.
  Form_Kavelund_marathon& registration = *root->Marathon_Registration();
  Frm_Kavelund_Marathon_settime& set_time = *root->Marathon_Set_Time();
  Tool_In_Reach(&registration, registration.findChild<QScrollArea*>());
  Tool_In_Reach(&set_time);
  // The set-time window covers the registration only as far as the screen
  // lacks room for both beside the replay window, and never a heat's ID.
  const int lacking = replay.frameGeometry().width() + registration.frameGeometry().width() +
                      set_time.frameGeometry().width() -
                      replay.screen()->availableGeometry().width();
  const QRect overlap = set_time.frameGeometry() & registration.frameGeometry();
  EXPECT_LE(overlap.isEmpty() ? 0 : overlap.width(), std::max(0, lacking));
  for (QLineEdit* id : registration.Text_heat)
    if (id && id->isVisible())
      EXPECT_FALSE(
          set_time.frameGeometry().intersects(QRect(id->mapToGlobal(QPoint(0, 0)), id->size())))
          << id->objectName().toStdString();
  Save_Screen(QStringLiteral("marathon_go"), {&replay, &registration, &set_time});
}

TEST_F(WindowReach, TheReplayWindowOpenedByCtrlFinish) {
  if (!On_Screen(1366, 768)) return;
  ASSERT_TRUE(Capture_Station_Started().isVisible());
  const QString heat = dir.filePath(QStringLiteral("Heat3_x.qd3"));
  ASSERT_TRUE(Write_Heat(heat, Heat_Plan{}));
  emit root->Capture().Replay_File_Wanted(heat);
  QCoreApplication::processEvents();
  Frm_kanot_2& replay = *root->Replay_Window();
  ASSERT_TRUE(replay.isVisible());
  EXPECT_EQ(root->Replay().Current_File(), heat);
  EXPECT_EQ(Out_Of_Reach(&replay).join(u'\n').toStdString(), "");
  EXPECT_TRUE(replay.Command_resume_capture->isVisible());
}

TEST_F(WindowReach, TheLivePreview) {
  if (!On_Screen(1366, 768)) return;
  Form_capture_multi_file& capture = Capture_Station_Started();
  capture.item_preview->trigger();
  QCoreApplication::processEvents();
  QWidget* preview = root->Preview().Window();
  ASSERT_NE(preview, nullptr);
  ASSERT_TRUE(preview->isVisible());
  EXPECT_EQ(Out_Of_Reach(preview).join(u'\n').toStdString(), "");
  capture.item_preview->trigger();
  EXPECT_FALSE(preview->isVisible());
}

// The top-level window of the program with this object name, or null.
QWidget* Window_Named(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name) return w;
  return nullptr;
}

TEST_F(WindowReach, TheToolWindowsOverTheReplayWindow) {
  if (!On_Screen(1366, 768)) return;
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  View_Recordings(start);
  Frm_kanot_2& w = *root->Replay_Window();
  const QString heat = dir.filePath(QStringLiteral("Heat4_x.qd3"));
  ASSERT_TRUE(Write_Heat(heat, Heat_Plan{}));
  w.Handle_Open_File(heat);
  QCoreApplication::processEvents();
  EXPECT_EQ(Out_Of_Reach(&w).join(u'\n').toStdString(), "");

  w.item_auto_detect->trigger();
  QCoreApplication::processEvents();
  QWidget* detect = Window_Named(QStringLiteral("Form_Auto_detect"));
  Tool_In_Reach(detect);
  // Closed from itself: its own close command.
  ASSERT_TRUE(detect->windowFlags() & Qt::WindowCloseButtonHint);
  ASSERT_TRUE(detect->windowFlags() & Qt::WindowSystemMenuHint);
  QAction* close = detect->findChild<QAction*>(QStringLiteral("item_close"));
  ASSERT_NE(close, nullptr);
  close->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(detect->isVisible());
  EXPECT_FALSE(w.item_auto_detect->isChecked());

  w.item_export_form->trigger();
  QCoreApplication::processEvents();
  Tool_In_Reach(Window_Named(QStringLiteral("Frm_frame_export")));
  w.item_calibrate->trigger();
  QCoreApplication::processEvents();
  Tool_In_Reach(Window_Named(QStringLiteral("Form_calibrate")));
}

// The tool windows at 1366 x 768 in both layouts, opened in turn, with no
// place stored: each beside the replay window (and the results window), or
// over the picture where it fits within it, covering none of their controls;
// only where the screen has no room beside them may it cover some, never a
// menu bar.
struct Layout_Case {
  const char* name;
  bool marathon;
};
void PrintTo(const Layout_Case& c, std::ostream* out) {
  *out << c.name;
}

class ToolWindowsBeside : public WindowReach, public ::testing::WithParamInterface<Layout_Case> {
 protected:
  static QRect On_Screen_Rect(const QWidget* w) {
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
  }
  // The controls of `window` that `covered` lies over: every shown control
  // with none of its own shown inside it; the picture, where `covered` lies
  // within it, is not covered.
  static QStringList Covered_Controls(const QRect& covered, QWidget* window,
                                      const QWidget* picture = nullptr) {
    QStringList out;
    if (!window || !window->isVisible()) return out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (!w->isVisible() || w->isWindow() || w->window() != window) continue;
      bool leaf = true;
      for (QWidget* c : w->findChildren<QWidget*>())
        if (c->isVisible() && !c->isWindow()) leaf = false;
      if (!leaf) continue;
      if (w == picture && On_Screen_Rect(w).contains(covered)) continue;
      if (On_Screen_Rect(w).intersects(covered))
        out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                          : w->objectName());
    }
    return out;
  }
  // The tool in reach, off every menu bar, and over no control of the replay
  // and results windows where the screen has room beside them.
  void Beside(QWidget* tool) {
    ASSERT_NE(tool, nullptr);
    Tool_In_Reach(tool, tool->findChild<QScrollArea*>());
    Frm_kanot_2& w = *root->Replay_Window();
    Frm_results& results = *root->Results_Window();
    const int title = kv::Decoration_Height(tool);
    // The frame with the title bar the style expects above the window.
    const QRect frame = tool->frameGeometry();
    const QRect covered =
        frame.united(QRect(frame.x(), tool->geometry().top() - title, frame.width(), title));
    if (results.isVisible()) {
      QMenuBar* bar = results.menuBar();
      EXPECT_FALSE(covered.intersects(On_Screen_Rect(bar))) << "over the results window's menus";
    }
    QRect taken = w.frameGeometry();
    if (results.isVisible()) taken |= results.frameGeometry();
    const QRect work = w.screen()->availableGeometry();
    const int room = std::max(taken.left() - work.left(), work.right() - taken.right());
    const bool fits_picture = frame.width() <= w.Picture_large->width() &&
                              frame.height() + title <= w.Picture_large->height();
    if (room < frame.width() && !fits_picture) return;
    EXPECT_EQ(Covered_Controls(covered, &w, w.Picture_large).join(u' ').toStdString(), "");
    EXPECT_EQ(Covered_Controls(covered, &results).join(u' ').toStdString(), "");
  }
};

TEST_P(ToolWindowsBeside, TheReplayAndResultsWindows) {
  if (!On_Screen(1366, 768)) return;
  const bool marathon = GetParam().marathon;
  Pdf_Printers printers(dir.filePath(QStringLiteral("page.pdf")));
  if (marathon)
    Preset(QStringLiteral("settings"), QStringLiteral("operatingmode"), QStringLiteral("Marathon"));
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  if (marathon) {
    start->item_new_startup->trigger();
    root->Marathon_Start_Window()->Display_Settings();
    root->Marathon_Start_Window()->Command_Go->click();
  } else {
    View_Recordings(start);
  }
  QCoreApplication::processEvents();
  Frm_kanot_2& w = *root->Replay_Window();
  Heat_Plan plan;
  plan.marathon = marathon;
  const QString heat = dir.filePath(QStringLiteral("Heat8_x.qd3"));
  ASSERT_TRUE(Write_Heat(heat, plan));
  w.Handle_Open_File(heat);
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.isVisible());
  EXPECT_EQ(root->Results_Window()->isVisible(), !marathon);
  const QString layout = QString::fromLatin1(GetParam().name);
  if (marathon) {
    Beside(root->Marathon_Registration());
    Beside(root->Marathon_Set_Time());
  }
  struct Tool {
    const char* name;
    std::function<QWidget*()> open;
    std::function<void(QWidget*)> close;
  };
  std::vector<Tool> tools = {
      {"auto-detect",
       [&] {
         w.item_auto_detect->trigger();
         return Window_Named(QStringLiteral("Form_Auto_detect"));
       },
       [&](QWidget*) { w.item_auto_detect->trigger(); }},
      {"export",
       [&] {
         w.item_export_form->trigger();
         return Window_Named(QStringLiteral("Frm_frame_export"));
       },
       [&](QWidget*) { w.item_export_form->trigger(); }},
      {"calibrate",
       [&] {
         w.item_calibrate->trigger();
         return Window_Named(QStringLiteral("Form_calibrate"));
       },
       [](QWidget* tool) { tool->hide(); }},
  };
  if (!marathon)
    tools.push_back({"print preview",
                     [&] {
                       root->Results_Window()->item_print_results->trigger();
                       return static_cast<QWidget*>(root->Print_Preview());
                     },
                     [](QWidget* tool) { tool->close(); }});
  for (const Tool& t : tools) {
    SCOPED_TRACE(t.name);
    QWidget* tool = t.open();
    QCoreApplication::processEvents();
    ASSERT_NE(tool, nullptr);
    Beside(tool);
    Save_Screen(layout + u'_' + QString::fromLatin1(t.name).replace(u' ', u'_'),
                {&w, root->Results_Window(), root->Marathon_Registration(),
                 root->Marathon_Set_Time(), tool});
    t.close(tool);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tool->isVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ToolWindowsBeside,
                         ::testing::Values(Layout_Case{"Sprint", false},
                                           Layout_Case{"Marathon", true}),
                         [](const ::testing::TestParamInfo<Layout_Case>& info) {
                           return std::string(info.param.name);
                         });

// Stored at the screen's bottom edge (twips), where a larger screen left it.
const QString kLowPlace = QStringLiteral("9000,11000,0,0");

TEST_F(WindowReach, TheStartUpWindowAndItsDialogs) {
  if (!On_Screen(1366, 768)) return;
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  auto hide = [](QWidget* w) { w->hide(); };
  auto close = [](QWidget* w) { w->close(); };
  Each_In_Reach({
      {"start-up", [&] { return static_cast<QWidget*>(start); }, nullptr},
      {"settings",
       [&] {
         start->item_new_settings->trigger();
         return static_cast<QWidget*>(root->Settings_Window());
       },
       close},
      {"about",
       [&] {
         start->item_about->trigger();
         return static_cast<QWidget*>(root->About_Box());
       },
       close},
      {"source selection",
       [&] {
         start->item_select_source->trigger();
         return static_cast<QWidget*>(root->Source_Selection());
       },
       hide},
      {"error report",
       [] {
         QDX_error_form::QDX_Error_Handler(QStringLiteral("Overflow"), 6, 0,
                                           QStringLiteral("reach of Form test"), {});
         return static_cast<QWidget*>(QDX_error_form::Loaded_Form());
       },
       hide},
  });
}

TEST_F(WindowReach, TheMarathonWindowsAtTheirStoredPlaces) {
  if (!On_Screen(1366, 768)) return;
  Preset(QStringLiteral("settings"), QStringLiteral("operatingmode"), QStringLiteral("Marathon"));
  for (const char* name :
       {"Form_HDMI_marathon_Startup", "Form_Kavelund_marathon", "Frm_Kavelund_Marathon_settime"})
    Preset(QStringLiteral("windowpos"), QString::fromLatin1(name), kLowPlace);
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  Form_HDMI_marathon_Startup& window = *root->Marathon_Start_Window();
  Each_In_Reach({
      {"marathon start",
       [&] {
         start->item_new_startup->trigger();
         window.Display_Settings();
         return static_cast<QWidget*>(&window);
       },
       nullptr},
      {"registration",
       [&] {
         window.Command_Go->click();
         return static_cast<QWidget*>(root->Marathon_Registration());
       },
       nullptr},
      {"set time", [&] { return static_cast<QWidget*>(root->Marathon_Set_Time()); }, nullptr},
      {"duplicate entry",
       [&] {
         frm_dualentry& dual = root->Marathon_Set_Time()->Dual_Entry();
         dual.Show_Dialog();
         return static_cast<QWidget*>(&dual);
       },
       [](QWidget* w) { static_cast<frm_dualentry*>(w)->CancelButton->click(); }},
  });
}

TEST_F(WindowReach, TheResultsWindowDockedAndUndockedAndThePrintPreview) {
  if (!On_Screen(1366, 768)) return;
  Pdf_Printers printers(dir.filePath(QStringLiteral("page.pdf")));
  const QString heat = dir.filePath(QStringLiteral("Heat5_x.qd3"));
  ASSERT_TRUE(Write_Heat(heat, Heat_Plan{}));
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  View_Recordings(start);
  Frm_kanot_2& w = *root->Replay_Window();
  Frm_results& results = *root->Results_Window();
  Each_In_Reach({
      {"replay", [&] { return static_cast<QWidget*>(&w); }, nullptr},
      {"results docked",
       [&] {
         w.Handle_Open_File(heat);
         return static_cast<QWidget*>(&results);
       },
       nullptr},
      {"print preview",
       [&] {
         results.item_print_results->trigger();
         return static_cast<QWidget*>(root->Print_Preview());
       },
       [&](QWidget* preview) {
         Tool_In_Reach(preview);
         preview->close();
       }},
      {"results undocked",
       [&] {
         w.item_dock_results->trigger();
         EXPECT_FALSE(w.item_dock_results->isChecked());
         w.Handle_Open_File(heat);
         return static_cast<QWidget*>(&results);
       },
       nullptr},
  });
}

TEST_F(WindowReach, TheDockedResultsWindowKeepsTheReplayWindowsTop) {
  if (!On_Screen(1366, 768)) return;
  const QString heat = dir.filePath(QStringLiteral("Heat7_x.qd3"));
  ASSERT_TRUE(Write_Heat(heat, Heat_Plan{}));
  Form_Kavelund_Full_Startup* start = Start({"kavelund"});
  ASSERT_NE(start, nullptr);
  View_Recordings(start);
  QCoreApplication::processEvents();
  Frm_kanot_2& w = *root->Replay_Window();
  Frm_results& results = *root->Results_Window();
  // Side by side, title bars level, whatever the style guesses of them.
  auto level = [&](const char* when) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(results.isVisible());
    EXPECT_EQ(results.geometry().top(), w.geometry().top());
    EXPECT_EQ(results.frameGeometry().top(), w.frameGeometry().top());
    EXPECT_EQ(results.frameGeometry().left(), w.frameGeometry().right() + 1);
  };
  for (int showing = 0; showing < 3; ++showing) {
    SCOPED_TRACE(showing);
    // Where a desktop whose title bar is lower than the style's estimate
    // leaves the replay window.
    w.move(0, 18);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.geometry().top(), 20);
    w.Handle_Open_File(heat);
    QCoreApplication::processEvents();
    level("heat opened");
    w.item_dock_results->trigger();
    w.item_dock_results->trigger();
    QCoreApplication::processEvents();
    level("docked again");
    // Away to the capture window and back: both hidden, both shown again.
    w.hide();
    results.hide();
    w.Show_Window();
    QCoreApplication::processEvents();
    level("shown again");
  }
  Save_Screen(QStringLiteral("results_docked"), {&w, &results});
}

TEST_F(WindowReach, TheCaptureWindowAndItsDiagnostics) {
  if (!On_Screen(1366, 768)) return;
  Form_capture_multi_file& capture = Capture_Shown();
  ASSERT_TRUE(capture.isVisible());
  ASSERT_TRUE(root->Capture().Capture() && root->Capture().Capture()->Is_Running());
  // The performance window opens from the 31st frame on.
  Frames(40);
  // The item of the capture window's menus, chosen.
  auto choose = [](QAction* item) { item->trigger(); };
  Each_In_Reach({
      {"capture", [&] { return static_cast<QWidget*>(&capture); }, nullptr},
      {"HDMI performance",
       [&] {
         choose(capture.item_HDMI_performance);
         return static_cast<QWidget*>(&root->Performance_Window());
       },
       [&](QWidget*) { choose(capture.item_HDMI_performance); }},
      {"Debug_form",
       [&] {
         choose(capture.item_debug_form);
         return static_cast<QWidget*>(&root->Jpeg_Window());
       },
       [](QWidget* w) { w->close(); }},
      {"Auto test",
       [&] {
         choose(capture.item_autotest);
         return static_cast<QWidget*>(&root->Autotest_Window());
       },
       [](QWidget* w) { w->hide(); }},
      {"control box validation",
       [&] {
         choose(capture.item_test_control_box);
         return static_cast<QWidget*>(capture.Frame_Control_box);
       },
       [&](QWidget*) { choose(capture.item_test_control_box); }},
  });
  capture.Form_QueryUnload();
}

// Counts the showings of a window, and those while another is hidden.
class Show_Counter : public QObject {
 public:
  Show_Counter(QWidget* watched, const QWidget* beside) : beside_(beside) {
    watched->installEventFilter(this);
  }
  int shown = 0;
  int shown_alone = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      ++shown;
      if (!beside_->isVisible()) ++shown_alone;
    }
    return false;
  }

 private:
  const QWidget* beside_;
};

TEST_F(WindowReach, AHeatOnTheCommandLineShowsTheResultsWindowBesideTheReplayWindow) {
  if (!On_Screen(1366, 768)) return;
  const QString heat = dir.filePath(QStringLiteral("Heat6_x.qd3"));
  ASSERT_TRUE(Write_Heat(heat, Heat_Plan{}));
  Form_Kavelund_Full_Startup* start = Start({"kavelund", heat});
  ASSERT_NE(start, nullptr);
  Frm_kanot_2& w = *root->Replay_Window();
  Frm_results& results = *root->Results_Window();
  // Loaded with the heat while the replay window is hidden: a window the
  // desktop is asked to show and hide again before it has mapped it may stay
  // unmapped at its next showing.
  EXPECT_FALSE(results.isVisible());
  Show_Counter counter(&results, &w);
  View_Recordings(start);
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.isVisible());
  EXPECT_EQ(root->Replay().Current_File(), heat);
  EXPECT_TRUE(results.isVisible());
  EXPECT_EQ(counter.shown, 1);
  EXPECT_EQ(counter.shown_alone, 0);
  EXPECT_EQ(results.x(), w.frameGeometry().right() + 1);
  EXPECT_EQ(Out_Of_Reach(&w).join(u'\n').toStdString(), "");
  EXPECT_EQ(Out_Of_Reach(&results).join(u'\n').toStdString(), "");
}

}  // namespace
}  // namespace kvtest
