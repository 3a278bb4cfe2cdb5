// The auto-detect window on its own: its levels, their store and steps, the
// rows of hit counts, the pixel under the replay window's pointer, the menus
// and the size.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "core/settings_store.h"
#include "coreui/window_utils.h"
#include "imaging/finish_detection.h"
#include "imaging/hsl_wheel.h"
#include "replay/form_auto_detect.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"

namespace {

class AutoDetectWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    // Unloading in TearDown keeps a form a test left open from carrying over into the next test.
    if (form.Loaded()) Non_dependant::Unload_Form(&form);
  }
  static QString Stored() {
    return Non_dependant::Read_Setting("settings", "trigger_levels", "N/A");
  }

  kvtest::TempDataFolder data;
  kvtest::FakeDialogs dialogs;
  kvtest::FakeKeys keys;
  View_State view;
  // Member order matters: the view, the detection and the form are built in turn, each taking a
  // reference to the one before.
  Finish_Detection detection{view};
  Form_Auto_detect form{detection};
};

TEST_F(AutoDetectWindow, StepsStayInRangeAndClosingStoresTheLevelsInTheirOrder) {
  form.Form_Load();
  EXPECT_EQ(form.Label_hue_min->text(), "40");
  EXPECT_EQ(form.Label_Sat_min->text(), "40");
  EXPECT_EQ(form.Label_lum_max->text(), "123");
  // Each level has two buttons: [0] steps it up and [1] steps it down.
  auto& up = form.UpDown;
  up[size_t(Trigger_Level::Sat_Min)][0]->click();
  up[size_t(Trigger_Level::Hue_Min)][1]->click();
  EXPECT_EQ(form.Label_Sat_min->text(), "41");
  EXPECT_EQ(form.Label_hue_min->text(), "39");
  EXPECT_EQ(detection.Levels().sat_min, 41);
  // A step past the range is not taken.
  detection.Levels().hue_max = 360;
  // The level is set straight to 360, and the refused step up leaves it there while the label is
  // brought up to date.
  up[size_t(Trigger_Level::Hue_Max)][0]->click();
  EXPECT_EQ(detection.Levels().hue_max, 360);
  EXPECT_EQ(form.Label_hue_max->text(), "360");
  form.close();
  EXPECT_FALSE(form.Loaded());
  // The stored order differs from the order of the clicks: hue minimum and maximum come first and
  // saturation minimum last.
  EXPECT_EQ(Stored(), "39,360,50,123,41");
  // Closing also stores the window position.
  EXPECT_NE(Non_dependant::Read_Setting("windowpos", "Form_Auto_detect", "N/A"), "N/A");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(AutoDetectWindow, CountsStandInTheRowOfTheirLaneAndAreClearedWithTheStatistics) {
  Cls_lane lane;
  lane.Lane_pos_X(10);
  for (int16_t n : {0, 3, 15, 16}) {
    lane.Lane_number(n);
    // Lanes 0, 3, 15 and 16 are placed 20 pixels apart downward from y = 100.
    lane.Lane_pos_Y(100 + 20 * n);
    view.Lane_Objects.Add(lane);
  }
  view.File_Goal_Line = {20, 10, 20, 600};
  QObject::connect(&detection, &Finish_Detection::Counts_Changed, &form,
                   &Form_Auto_detect::Show_Counts);
  QObject::connect(&detection, &Finish_Detection::Statistics_Changed, &form,
                   &Form_Auto_detect::Show_Statistics);
  detection.Setup_Lanes();
  // Only rows for lanes that exist show a count of 0; row 1 has no lane and stays blank.
  for (int row : {0, 3, 15}) EXPECT_EQ(form.Label_lane_trigger[size_t(row)]->text(), "0") << row;
  EXPECT_EQ(form.Label_lane_trigger[1]->text(), "");
  // Rows lie in order, 15 at the top, level with the lane-number column.
  EXPECT_LT(form.Label_lane_trigger[15]->y(), form.Label_lane_trigger[0]->y());
  EXPECT_EQ(form.Label_lane_nums->text().split(u'\n').first(), "15");
  EXPECT_EQ(form.Label_lane_nums->text().split(u'\n').last(), "0");
  EXPECT_EQ(form.Label_lane_trigger[0]->y(),
            form.Label_lane_nums->y() + 15 * form.Label_lane_trigger[0]->height());
  form.Label_min[1]->setText("7");
  // Clearing empties the trigger counts, the right hits and the minimum labels alike.
  form.Clear_labels();
  EXPECT_EQ(form.Label_lane_trigger[3]->text(), "");
  EXPECT_EQ(form.Label_Right_hits[15]->text(), "");
  EXPECT_EQ(form.Label_min[1]->text(), "");
}

TEST_F(AutoDetectWindow, ThePointersPixelIsShownWithItsValuesAndOnTheWheel) {
  form.Form_Load();
  // Hue 60, saturation 50, lightness 100: a hit.
  const uint32_t colour = 255 + 256 * 255 + 65536 * 128;
  EXPECT_TRUE(form.Test_pixel_for_Trigger(colour, QPointF(12, 34.5)));
  EXPECT_EQ(form.Label_hsl[0]->text(), "H= 60");
  EXPECT_EQ(form.Label_hsl[1]->text(), "S= 50");
  EXPECT_EQ(form.Label_hsl[2]->text(), "L= 100");
  EXPECT_EQ(form.Label_XY->text(), "12,34.5");
  // A hit turns the circle red.
  EXPECT_EQ(form.Shape_Trigger_Circle->Fill(), QColor(255, 0, 0));
  EXPECT_EQ(form.Picture_test->palette().color(QPalette::Window), QColor(255, 255, 128));
  const QWidget* marker = form.Picture_HSL->Shape_color;
  EXPECT_EQ(marker->pos() + QPoint(marker->width() / 2, marker->height() / 2),
            Hsl_Wheel::Centre() + Hsl_Wheel::Marker_Offset(60, 50));
  // Black and the invalid colour leave the swatch; the circle turns green.
  EXPECT_FALSE(form.Test_pixel_for_Trigger(0, QPointF(1, 1)));
  EXPECT_FALSE(form.Test_pixel_for_Trigger(kv::kInvalidColor, QPointF(1, 1)));
  // The swatch keeps the last colour shown.
  EXPECT_EQ(form.Picture_test->palette().color(QPalette::Window), QColor(255, 255, 128));
  EXPECT_EQ(form.Shape_Trigger_Circle->Fill(), QColor(0, 255, 0));
}

TEST_F(AutoDetectWindow, MenusSizeAndRunningState) {
  form.Form_Load();
  EXPECT_FALSE(form.menu_debug->menuAction()->isVisible());
  // Key code 17 held down while the menu is clicked shows the debug menu, and a later click
  // without it leaves the menu shown.
  keys.down.insert(17);  // Ctrl
  form.menu_form_click();
  EXPECT_TRUE(form.menu_debug->menuAction()->isVisible());
  keys.down.clear();
  form.menu_form_click();
  EXPECT_TRUE(form.menu_debug->menuAction()->isVisible());

  // Loaded whole; without the debug information only the control and the
  // triggers.
  EXPECT_TRUE(form.item_show_debug_info->isChecked());
  EXPECT_GT(form.width(), form.Picture_HSL->geometry().right());
  form.item_show_debug_info->trigger();
  // With the debug information hidden, the window ends before the lanes frame, and its height
  // falls between the bottoms of the triggers frame and the goal frame.
  EXPECT_LE(form.width(), form.Frame_lanes->x());
  EXPECT_GT(form.height(), form.Frame_triggers->geometry().bottom());
  EXPECT_LT(form.height(), form.Frame_goal->geometry().bottom());

  form.Set_Running(true);
  // While running, only the stop button is enabled.
  EXPECT_FALSE(form.Command_start_Auto->isEnabled());
  EXPECT_FALSE(form.Command_Continue_Auto->isEnabled());
  EXPECT_TRUE(form.Command_stop_Auto->isEnabled());
  bool stop = false;
  QObject::connect(&form, &Form_Auto_detect::Stop_Wanted, &form, [&stop] { stop = true; });
  form.Command_stop_Auto->click();
  EXPECT_TRUE(stop);
  // Closing the window stops a run it could no longer stop itself.
  stop = false;
  // Closing the window while it is running must emit Stop_Wanted.
  form.close();
  EXPECT_TRUE(stop);
}

}  // namespace
