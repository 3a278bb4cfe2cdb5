// The replay window's load, activation, unload, layout and overlay check
// boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QResizeEvent>
#include <QScreen>
#include <QSlider>

#include "core/settings_store.h"
#include "core/station_settings.h"
#include "coreui/mouse_wheel.h"
#include "coreui/window_utils.h"
#include "imaging/overlay.h"
#include "replay/replay_picture.h"
#include "support/replay_fixture.h"

using namespace kvtest;

// Qt lets this test helper mark an event as coming from the desktop.
class QSpontaneKeyEvent {
 public:
  // The QSpontaneKeyEvent helper can call QEvent's setSpontaneous, so isSpontaneous reports true,
  // as for an event from the window system.
  static void setSpontaneous(QEvent* ev) { ev->setSpontaneous(); }
};

namespace {

class ReplayLife : public ReplayWindow {};

// Counts how many of the 7 pixels from x - 3 to x + 3 on row y are near white, with all three
// channels above 200.
int White_Count(const QImage& picture, int x, int y) {
  int n = 0;
  for (int dx = -3; dx <= 3; ++dx) {
    const QColor c = picture.pixelColor(x + dx, y);
    if (c.red() > 200 && c.green() > 200 && c.blue() > 200) ++n;
  }
  return n;
}

// A left click on the box of a check box, as the mouse gives it.
void Click(QWidget* w) {
  // x 8 lies over the box at the left of a check box, and half the height keeps the point inside
  // it.
  const QPointF at(8, w->height() / 2.0);
  const QPointF global = w->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
  // Lets anything the click queued, such as a redraw, run before the caller checks the picture.
  QCoreApplication::processEvents();
}

void Space(QWidget* w) {
  // Press and release are both sent, since a check box changes its state only when the key is
  // released.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QCoreApplication::sendEvent(w, &release);
}

}  // namespace

TEST_F(ReplayLife, LoadPreparesTheWindowHidden) {
  Frm_kanot_2& w = Window();
  // Form_Load alone prepares the window without showing it.
  w.Form_Load();
  EXPECT_TRUE(w.Loaded());
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(Non_dependant::IsLoaded("frm_kanot_2"));
  EXPECT_EQ(w.windowTitle(), "Kavelund Video Replay ");
  EXPECT_EQ(w.Label_Program_version->text(), kVersion);
  EXPECT_EQ(g_Program.Version_Text, "6.1.59.EXE cd: " + kCompileDate);
  EXPECT_EQ(g_Current_File.Video_Width, 400);
  EXPECT_EQ(g_Current_File.Video_Height, 800);
  // The preview goal line starts at these coordinates before any heat gives its own.
  EXPECT_EQ(station.View().Preview_Goal_Line, (Goal_Line_Coords{100, 100, 505, 100}));
  EXPECT_EQ(g_Capture.Last_Captured_File, "N/A");
  EXPECT_NE(g_Program.Start_Tick, 0);
  EXPECT_EQ(w.Chk_Show_lanemarks->text(), "Show lane\nmarkers");
  EXPECT_TRUE(w.item_dock_results->isChecked());
  for (QMenu* hidden : {w.menu_extras, w.menu_debug, w.menu_specials, w.menu_result})
    EXPECT_FALSE(hidden->menuAction()->isVisible()) << hidden->title().toStdString();
  EXPECT_TRUE(w.item_video_capture->isVisible());
  // The maximum picture height stays 0 until the first activation fixes it.
  EXPECT_EQ(g_Current_File.Max_Picture_Height, 0);
  EXPECT_TRUE(dialogs.messages.empty());

  // Ctrl on the Help menu reveals "Specials"; so does the about box's request.
  w.Show_Specials_Menu();
  EXPECT_TRUE(w.menu_specials->menuAction()->isVisible());
}

TEST_F(ReplayLife, FirstActivationFixesTheHeightAndFocusFollowsLater) {
  Frm_kanot_2& w = Shown_Window();
  EXPECT_TRUE(w.isVisible());
  // The first activation sets a positive maximum picture height; a second activation keeps the
  // same value.
  EXPECT_GT(g_Current_File.Max_Picture_Height, 0);
  EXPECT_TRUE(w.Replay_Activated);
  const int16_t first = g_Current_File.Max_Picture_Height;
  w.Form_Activate();
  EXPECT_EQ(g_Current_File.Max_Picture_Height, first);
  // The slider can only receive focus while the window is active, so an inactive window also
  // passes.
  EXPECT_TRUE(w.Slider_play->hasFocus() || !w.isActiveWindow());
}

TEST_F(ReplayLife, LoadedAgainItTakesTheScreensHeightAsAtTheStart) {
  Frm_kanot_2& w = Shown_Window();
  const int height = w.height();
  ASSERT_EQ(height, kv::Highest_In_Work_Area(&w));
  ASSERT_TRUE(Non_dependant::Unload_Form(&w));
  // "Restart program" loads it again; the picture height of before (or of
  // the full-screen capture window, or of a taller screen) does not shrink
  // it to its empty picture.
  g_Current_File.Max_Picture_Height = 1000;
  w.Show_Window();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.height(), height);
  // After showing, the maximum picture height is set again to the window's inner height.
  EXPECT_EQ(g_Current_File.Max_Picture_Height, w.Inner_Height());
}

TEST_F(ReplayLife, MarathonModeLeavesTheHeightOpen) {
  kv::Station().Marathon_Mode = true;
  Shown_Window();
  // In marathon mode activation leaves the maximum picture height at 0.
  EXPECT_EQ(g_Current_File.Max_Picture_Height, 0);
  // The station settings are program-wide, so the mode is reset for the tests after this one.
  kv::Station().Marathon_Mode = false;
}

TEST_F(ReplayLife, PositionIsStoredAtUnloadAndTakenAtLoad) {
  {
    Frm_kanot_2& w = Shown_Window();
    w.move(40, 30);
    QCoreApplication::processEvents();
    const QPoint at = w.pos();
    EXPECT_TRUE(Non_dependant::Unload_Form(&w));
    int16_t left = 0, top = 0, width = 0, height = 0;
    Module_dependant::Get_Form_Pos("Frm_kanot_2", left, top, width, height, false);
    // Unloading stores the position at 15 times its pixel value: x 40 becomes 600.
    EXPECT_EQ(left, at.x() * 15);
    EXPECT_EQ(top, at.y() * 15);
    EXPECT_EQ(width, w.width() * 15);
  }
  TearDown();
  SetUp();
  Window().Form_Load();
  int16_t left = 0, top = 0, width = 0, height = 0;
  Module_dependant::Get_Form_Pos("Frm_kanot_2", left, top, width, height, false);
  // After the restart the stored values divided by 15 give the window's position again.
  EXPECT_EQ(Window().pos(), QPoint(left / 15, top / 15));
}

TEST_F(ReplayLife, UnloadLetsGoOfTheFile) {
  Frm_kanot_2& w = Shown_Window();
  w.Handle_Open_File(Heat("heat.qd3"));
  ASSERT_TRUE(station.File().File_open());
  EXPECT_TRUE(Non_dependant::Unload_Form(&w));
  // Unloading closes the open heat and removes the window from the list of loaded forms.
  EXPECT_FALSE(station.File().File_open());
  EXPECT_FALSE(w.Loaded());
  EXPECT_FALSE(Non_dependant::IsLoaded("frm_kanot_2"));
}

TEST_F(ReplayLife, StretchAndScaleFollowTheVideo) {
  Frm_kanot_2& w = Shown_Window();
  Heat_Plan narrow;
  narrow.width = 200;
  narrow.goal = {100, 60, 100, 1000};
  w.Handle_Open_File(Heat("heat.qd3", narrow));
  const int width1 = w.Picture_large->width();
  const int height1 = w.Picture_large->height();
  // The picture's height is the video's 1080 rows times Picture_Scale, within 1 pixel of rounding.
  EXPECT_NEAR(height1, 1080 * w.Picture_Scale, 1);

  // The "1/2" item doubles the horizontal stretch: width about twice as large, height unchanged,
  // and the menu check moves to this item.
  w.Item_extension[2]->trigger();  // "1/2"
  EXPECT_FLOAT_EQ(w.X_Stretch, 2.0f);
  EXPECT_NEAR(w.Picture_large->width(), 2 * width1, 2);
  EXPECT_EQ(w.Picture_large->height(), height1);
  EXPECT_TRUE(w.Item_extension[2]->isChecked());
  EXPECT_FALSE(w.Item_extension[0]->isChecked());
  // The controls stay 10 pixels right of the picture, the window fits them.
  EXPECT_EQ(w.Frame_Controls->x(), w.Picture_large->geometry().right() + 11);
  EXPECT_EQ(w.width(), w.Frame_Controls->geometry().right() + 21);

  w.Item_extension[0]->trigger();  // "1/1"
  EXPECT_EQ(w.Picture_large->width(), width1);

  // Stretched too wide for the screen: scaled down until the window fits.
  Heat_Plan wide;
  wide.width = 1920;
  wide.height = 1080;
  w.Handle_Open_File(Heat("wide.qd3", wide));
  // Doubled, 1920 becomes 3840 columns; Picture_Scale shrinks until the frame fits the available
  // area, and both sides use the same scale.
  w.Item_extension[2]->trigger();
  const QRect area = w.screen()->availableGeometry();
  EXPECT_LE(w.frameGeometry().right(), area.right());
  EXPECT_NEAR(w.Picture_large->width(), 2 * 1920 * w.Picture_Scale, 2);
  EXPECT_NEAR(w.Picture_large->height(), 1080 * w.Picture_Scale, 1);
  // The stretch is set back to "1/1" so the small heat below is measured unstretched.
  w.Item_extension[0]->trigger();

  // A short video is shown at full size.
  Heat_Plan small;
  small.width = 200;
  small.height = 300;
  small.goal = {100, 10, 100, 290};
  small.lanes = {{50, 100}};
  w.Handle_Open_File(Heat("small.qd3", small));
  // A 300-row video fits without scaling, so the scale is 1 and the picture is exactly 300 high.
  EXPECT_FLOAT_EQ(w.Picture_Scale, 1.0f);
  EXPECT_EQ(w.Picture_large->height(), 300);
}

TEST_F(ReplayLife, ResultsWindowDocksBesideTheVisibleWindow) {
  QWidget results;
  results.resize(120, 80);
  Frm_kanot_2& w = Window();
  // The results window is set before loading so that loading can leave it hidden.
  w.Set_Results_Window(&results);
  w.Form_Load();
  // Loaded but not shown: the results window stays hidden.
  EXPECT_FALSE(results.isVisible());
  // Low enough for the results window's title bar above it.
  w.move(0, 100);
  w.Show_Window();
  w.Form_Resize();
  EXPECT_TRUE(results.isVisible());
  // The results window docks one pixel past the replay window's frame and level with its top.
  EXPECT_EQ(results.pos().x(), w.frameGeometry().right() + 1);
  EXPECT_EQ(results.pos().y(), w.frameGeometry().top());
  // Wherever the replay window goes, level with its top.
  w.move(0, 0);
  w.Form_Resize();
  EXPECT_EQ(results.pos().x(), w.frameGeometry().right() + 1);
  // Checked against the client geometry this time, since at y 0 the results frame could not sit
  // any higher.
  EXPECT_EQ(results.geometry().top(), w.geometry().top());
  QWidget capture;
  capture.setObjectName("frmCapture");
  QObject::connect(&w, &Frm_kanot_2::Capture_Window_Wanted, &capture,
                   [&capture] { capture.show(); });
  // Switching to capture hides both the results window and the replay window.
  w.item_video_capture_Click();
  EXPECT_FALSE(results.isVisible());
  EXPECT_FALSE(w.isVisible());
}

TEST_F(ReplayLife, GoallineBoxesRedrawOnMouseRelease) {
  Frm_kanot_2& w = Shown_Window();
  w.Handle_Open_File(Heat("heat.qd3"));
  // The goal line at x 200, row 500 of the video, lands at these scaled picture coordinates.
  const int gx = int(200 * w.Picture_Scale), y = int(500 * w.Picture_Scale);
  ASSERT_GT(White_Count(w.Picture_large->Picture(), gx, y), 0);

  // The keyboard changes the state but draws nothing until the next redraw.
  w.Chk_Show_Goalline->setFocus();
  // Space toggles the box off but nothing is redrawn, so the white line is still there.
  Space(w.Chk_Show_Goalline);
  EXPECT_FALSE(station.View().Show_Goal_Line);
  EXPECT_GT(White_Count(w.Picture_large->Picture(), gx, y), 0);

  // Mouse: checked again and redrawn at once, then unchecked and gone.
  Click(w.Chk_Show_Goalline);
  QCoreApplication::processEvents();
  EXPECT_TRUE(station.View().Show_Goal_Line);
  Click(w.Chk_Show_Goalline);
  QCoreApplication::processEvents();
  EXPECT_FALSE(station.View().Show_Goal_Line);
  EXPECT_EQ(White_Count(w.Picture_large->Picture(), gx, y), 0);

  // Inverted: shown dark instead of white.
  Click(w.Chk_Show_Goalline);
  Click(w.Chk_invert_goalline);
  QCoreApplication::processEvents();
  EXPECT_TRUE(station.View().Invert_Goal_Line);
  EXPECT_EQ(White_Count(w.Picture_large->Picture(), gx, y), 0);
  bool dark = false;
  for (int dx = -3; dx <= 3; ++dx) {
    const QColor c = w.Picture_large->Picture().pixelColor(gx + dx, y);
    dark = dark || (c.green() < 50 && c.red() < 50);
  }
  EXPECT_TRUE(dark);
}

TEST_F(ReplayLife, LaneBoxesHideAndFlipTheMarkers) {
  Frm_kanot_2& w = Shown_Window();
  w.Handle_Open_File(Heat("heat.qd3"));
  // The markers' part of the picture (the scale text lies below it).
  const double s = w.Picture_Scale;
  // The rectangle covers the lane markers in video coordinates 60, 250, 160 by 500, scaled like
  // the picture.
  const QRect lanes(int(60 * s), int(250 * s), int(160 * s), int(500 * s));
  auto shown = [&] { return w.Picture_large->Picture().copy(lanes); };
  const QImage with_lanes = shown();
  // Unchecking changes the marker area, checking again restores it pixel for pixel, and flipping
  // changes it again.
  Click(w.Chk_Show_lanemarks);
  EXPECT_FALSE(station.View().Show_Lanes);
  EXPECT_NE(shown(), with_lanes);
  Click(w.Chk_Show_lanemarks);
  EXPECT_EQ(shown(), with_lanes);
  Click(w.Chk_Flip_Lanemarks);
  EXPECT_TRUE(w.Chk_Flip_Lanemarks->isChecked());
  EXPECT_NE(shown(), with_lanes);
}

TEST_F(ReplayLife, PageKeysTakeTheSlidersLargeStepAndShowThePosition) {
  Heat_Plan plan;
  plan.frames = 12;  // 24 fields
  Frm_kanot_2& w = Shown_Window();
  w.Handle_Open_File(Heat("heat.qd3", plan));
  // Each frame holds two fields, so 12 frames give a slider running up to 24.
  ASSERT_EQ(w.Slider_play->maximum(), 24);
  const int step = w.Slider_play->pageStep();
  ASSERT_GT(step, 1);
  struct Case {
    Qt::Key key;
    int from, to;
  } cases[] = {
      {Qt::Key_PageDown, 1, 1 + step},  // forward, as the arrow to the right
      {Qt::Key_PageUp, 1 + step, 1},
      {Qt::Key_PageDown, 20, 24},  // no further than the last position
      {Qt::Key_PageUp, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    w.Slider_play->setValue(c.from);
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    QApplication::sendEvent(w.Slider_play, &press);
    EXPECT_EQ(w.Slider_play->value(), c.to);
    // The frame label shows the position padded to 4 digits: position 6 shows as "0006".
    EXPECT_EQ(w.Lbl_frameno->text(), QString::number(c.to).rightJustified(4, u'0'));
  }
}

TEST_F(ReplayLife, SliderShowsNothingWhileCapturingOrWithoutFile) {
  Frm_kanot_2& w = Shown_Window();
  w.Slider_play->setValue(3);
  // With no file open, moving the slider leaves the label empty.
  EXPECT_TRUE(w.Lbl_frameno->text().isEmpty());
  w.Handle_Open_File(Heat("heat.qd3"));
  g_Capture.Capturing = true;
  w.Slider_play->setValue(4);
  // While capturing, the label keeps "0001" from the opening instead of following the slider to 4.
  EXPECT_EQ(w.Lbl_frameno->text(), "0001");
  g_Capture.Capturing = false;
  w.Slider_play->setValue(5);
  EXPECT_EQ(w.Lbl_frameno->text(), "0005");

  // The wheel steps the slider while it has the focus, one notch per step.
  w.activateWindow();
  w.Slider_play->setFocus();
  QCoreApplication::processEvents();
  // Focus cannot always be given to the slider, so the wheel steps are checked only when it
  // actually has the focus.
  if (QApplication::focusWidget() == w.Slider_play) {
    // The wheel's delta is in the high 16 bits of the first parameter: -120 is one notch that
    // steps forward by one, +120 one that steps back.
    EXPECT_TRUE(Module1::Wheel_Window_Proc(&w, Module1::WM_MOUSEWHEEL, -120 * 65536, 0));
    EXPECT_EQ(w.Lbl_frameno->text(), "0006");
    Module1::Wheel_Window_Proc(&w, Module1::WM_MOUSEWHEEL, 120 * 65536, 0);
    EXPECT_EQ(w.Lbl_frameno->text(), "0005");
  }
  // With the focus on the label instead, a wheel notch leaves the position at 5.
  w.Lbl_frameno->setFocus();
  Module1::Wheel_Window_Proc(&w, Module1::WM_MOUSEWHEEL, -120 * 65536, 0);
  EXPECT_EQ(w.Lbl_frameno->text(), "0005");
}

TEST_F(ReplayLife, MinimizingHidesTheResultsWindow) {
  QWidget results;
  Window().Set_Results_Window(&results);
  Frm_kanot_2& w = Shown_Window();
  // Form_Resize docks and shows the results window; minimizing must hide it.
  w.Form_Resize();
  ASSERT_TRUE(results.isVisible());
  w.setWindowState(Qt::WindowMinimized);
  QCoreApplication::processEvents();
  EXPECT_FALSE(results.isVisible());
  // Also right after layouts that left the window's size as it was: no
  // resize came of them, so none is owed a skip.
  w.setWindowState(Qt::WindowNoState);
  QCoreApplication::processEvents();
  w.Show_Window();
  w.Form_Resize();
  w.Form_Resize();
  ASSERT_TRUE(results.isVisible());
  w.setWindowState(Qt::WindowMinimized);
  QCoreApplication::processEvents();
  EXPECT_FALSE(results.isVisible());
}

TEST_F(ReplayLife, MarathonActivationAsksForTheMarathonWindowsAndHidesTheResults) {
  QWidget results;
  Frm_kanot_2& w = Shown_Window();
  w.Set_Results_Window(&results);
  results.show();
  std::vector<bool> wanted;
  QObject::connect(&w, &Frm_kanot_2::Marathon_Forms_Wanted, &w,
                   [&](bool visible) { wanted.push_back(visible); });
  // At a sprint station activation asks for no marathon windows and leaves the results shown.
  w.Activate_Marathon();
  EXPECT_TRUE(wanted.empty());  // a sprint station
  EXPECT_TRUE(results.isVisible());
  kv::Station().Marathon_Mode = true;
  // In marathon mode activation asks for the marathon windows, passing true, and hides the results
  // window.
  w.Activate_Marathon();
  EXPECT_EQ(wanted, std::vector<bool>{true});
  EXPECT_FALSE(results.isVisible());
}

TEST_F(ReplayLife, EventLogoFromTheSettingsIsShown) {
  QImage logo(80, 40, QImage::Format_RGB32);
  logo.fill(Qt::red);
  const QString path = dir.path() + "/logo.png";
  ASSERT_TRUE(logo.save(path));
  // The logo is written straight into the ini file before the window loads, so loading has to pick
  // it up.
  Non_dependant::Write_Ini_String("Canoe", "event_logo", path, g_Program.Ini_File_Path);
  Frm_kanot_2& w = Shown_Window();
  ASSERT_FALSE(w.Picture_logo->pixmap().isNull());
  // The pixel at (5, 5) must be the logo's red.
  EXPECT_EQ(w.Picture_logo->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));

  // A logo that is gone leaves the box empty.
  QFile::remove(path);
  // Loading again after the file is removed clears the box instead of keeping the old pixmap.
  w.Load_logo();
  EXPECT_TRUE(w.Picture_logo->pixmap().isNull());
}

TEST_F(ReplayLife, GoallineBoxWithTheMagnifierOnRedrawsPictureAndMagnifierWithoutTheLine) {
  Frm_kanot_2& w = Shown_Window();
  w.Handle_Open_File(Heat("heat.qd3"));
  const int gx = int(200 * w.Picture_Scale), y = int(500 * w.Picture_Scale);
  w.item_zoom->trigger();
  ASSERT_TRUE(w.Zoom_On);
  // The magnifier's frame colour, checked at (1, 20), must survive the redraw.
  const QColor frame(255, 255, 16);
  ASSERT_EQ(w.Picture_large->Picture().pixelColor(1, 20), frame);
  ASSERT_GT(White_Count(w.Picture_large->Picture(), gx, y), 0);

  Click(w.Chk_Show_Goalline);
  QCoreApplication::processEvents();
  EXPECT_FALSE(station.View().Show_Goal_Line);
  EXPECT_EQ(White_Count(w.Picture_large->Picture(), gx, y), 0);
  // The goal line also leaves the magnified region (x 200 is 400 there).
  const int zx = int(400 * w.Picture_Scale), zy = int(60 * w.Picture_Scale);
  EXPECT_EQ(White_Count(w.Picture_large->Picture(), zx, zy), 0);
  EXPECT_EQ(w.Picture_large->Picture().pixelColor(1, 20), frame);
}

TEST_F(ReplayLife, DesktopCloseIsRefusedAndTheFileStaysShown) {
  Frm_kanot_2& w = Shown_Window();
  w.Handle_Open_File(Heat("heat.qd3"));
  // The window has no close button.
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  QCloseEvent close;
  // A close marked spontaneous stands for one from the desktop, and notify delivers it the way the
  // application would.
  QSpontaneKeyEvent::setSpontaneous(&close);
  qApp->notify(&w, &close);
  // The close is refused: the window stays loaded and shown and the heat stays open.
  EXPECT_FALSE(close.isAccepted());
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.Loaded());
  EXPECT_TRUE(station.File().File_open());
}

TEST_F(ReplayLife, ScalePercentIsPrintedOnlyWhenTheOperatorResizesTheWindow) {
  // Counts strongly blue pixels, with blue above 200 and red and green below 80, in the bottom
  // tenth of the picture from 30 percent of its width to its right edge.
  auto blue_in_scale_corner = [](Frm_kanot_2& w) {
    const QImage& p = w.Picture_large->Picture();
    int n = 0;
    for (int y = int(0.9 * p.height()); y < p.height(); ++y)
      for (int x = int(0.3 * p.width()); x < p.width(); ++x) {
        const QColor c = p.pixelColor(x, y);
        if (c.blue() > 200 && c.red() < 80 && c.green() < 80) ++n;
      }
    return n;
  };
  // A size the desktop gives the window, as when the operator drags its edge.
  auto desktop_resize = [](Frm_kanot_2& w, QSize old) {
    // Skip_Next_Resize is cleared so that this resize is not swallowed as one of the program's own
    // layouts.
    w.Skip_Next_Resize = false;
    // The old size given is 40 rows taller, so the window sees a real change in size.
    QResizeEvent resize(w.size(), old);
    QSpontaneKeyEvent::setSpontaneous(&resize);
    qApp->notify(&w, &resize);
  };
  Frm_kanot_2& w = Shown_Window();
  w.Handle_Open_File(Heat("heat.qd3"));
  ASSERT_LT(w.Picture_Scale, 1.0f);
  QCoreApplication::processEvents();
  EXPECT_EQ(blue_in_scale_corner(w), 0) << "the first picture of the heat opened";
  w.Skip_Next_Resize = false;
  w.Form_Resize();
  EXPECT_EQ(blue_in_scale_corner(w), 0) << "a layout of the program's own";

  // Only a desktop resize that changes the size prints the scale in blue.
  desktop_resize(w, w.size() + QSize(0, 40));
  EXPECT_GT(blue_in_scale_corner(w), 20);
  // The next picture shown is clean again.
  w.Slider_play->setValue(2);
  EXPECT_EQ(blue_in_scale_corner(w), 0);
  desktop_resize(w, w.size());
  EXPECT_EQ(blue_in_scale_corner(w), 0) << "the size did not change";

  // In marathon mode even a real desktop resize prints no scale.
  kv::Station().Marathon_Mode = true;
  desktop_resize(w, w.size() + QSize(0, 40));
  EXPECT_EQ(blue_in_scale_corner(w), 0);
  kv::Station().Marathon_Mode = false;
}

TEST_F(ReplayLife, DebugLayoutItems) {
  Frm_kanot_2& w = Shown_Window();
  // "plarge": top, left, width and height of the picture.
  w.item_large->trigger();
  // The message lists top, left, width and height, in that order.
  const QRect g = w.Picture_large->geometry();
  EXPECT_EQ(dialogs.Last(),
            QString("%1,%2,%3,%4").arg(g.y()).arg(g.x()).arg(g.width()).arg(g.height()));
  // "Hide large_picture" inverts the picture's visibility.
  w.item_hide_large_icture->trigger();
  EXPECT_FALSE(w.Picture_large->isVisible());
  w.item_hide_large_icture->trigger();
  EXPECT_TRUE(w.Picture_large->isVisible());
  // "Display X,Y": the pointer over the bare window shows in the caption.
  w.item_disp_xy->setChecked(true);
  QWidget* surface = w.centralWidget();
  // x 5 pixels in from the window's right edge, row 700: a point on the bare window surface.
  const QPointF at(w.width() - 5, 700);
  QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(surface, &move);
  EXPECT_EQ(w.windowTitle(), QString("X,Y = %1,700").arg(w.width() - 5));
}

TEST_F(ReplayLife, StretchChosenBeforeOpeningHoldsForTheNextFile) {
  Frm_kanot_2& w = Shown_Window();
  // The stretch is chosen while no file is open and still applies to each heat opened afterwards.
  w.Item_extension[2]->trigger();  // "1/2"
  for (const char* name : {"first.qd3", "second.qd3"}) {
    SCOPED_TRACE(name);
    w.Handle_Open_File(Heat(name));
    // 2 * 440 is the default heat's width doubled by the "1/2" stretch.
    EXPECT_NEAR(w.Picture_large->width(), 2 * 440 * w.Picture_Scale, 2);
    EXPECT_NEAR(w.Picture_large->height(), 1080 * w.Picture_Scale, 1);
    EXPECT_EQ(w.Frame_Controls->x(), w.Picture_large->geometry().right() + 11);
  }
}

TEST_F(ReplayLife, MarathonStartSizeFitsTheTallerOfPictureAndControls) {
  Frm_kanot_2& w = Shown_Window();
  // Checked once with the picture shorter than the controls and once with it taller.
  for (int picture_height : {300, 900}) {
    SCOPED_TRACE(picture_height);
    w.Picture_large->resize(w.Picture_large->width(), picture_height);
    w.Set_Marathon_Start_Size();
    // bottom() is the last row, so + 1 gives the height needed: a picture from y 0 that is 900
    // high needs 900.
    const int bottom =
        std::max(w.Picture_large->geometry().bottom(), w.Frame_Controls->geometry().bottom()) + 1;
    EXPECT_EQ(w.Inner_Height(), bottom);
  }
}
