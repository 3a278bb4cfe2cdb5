#pragma once
// Form_Auto_detect, "Boat AutoDetect": the tool window of the colour
// detection. It holds the trigger levels and options, starts, continues and
// stops the automatic run, asks for the band test and the goal-line
// statistics, shows the hits of each lane, and shows the pixel under the
// replay window's pointer on a colour wheel. One window for the whole run,
// shown and hidden from the replay window's menu or the start-up window.
// The work is done by the detection object it is given; the window passes
// the levels and options to it and shows what it announces.
#include <QMainWindow>
#include <QPoint>
#include <array>
#include <cstdint>

#include "imaging/trigger_levels.h"

class Finish_Detection;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace kvdetect {

// A filled circle of one colour (the trigger result).
class Filled_Circle : public QWidget {
  Q_OBJECT
 public:
  explicit Filled_Circle(QWidget* parent = nullptr);
  void Fill(const QColor& colour);
  QColor Fill() const { return fill_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
};

// The colour wheel box: keeps what is drawn on it, with the marker of the
// pixel under the pointer as a child.
class Wheel_Box : public QWidget {
  Q_OBJECT
 public:
  explicit Wheel_Box(QWidget* parent = nullptr);
  QImage& Drawing() { return drawing_; }
  const QImage& Drawing() const { return drawing_; }
  void Cls();
  QWidget* Shape_color = nullptr;

 signals:
  void Clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage drawing_;
};

}  // namespace kvdetect

class Form_Auto_detect : public QMainWindow {
  Q_OBJECT
 public:
  // Rows of hit counts, one per lane number 0 to 15.
  static constexpr int kLane_Rows = 16;

  explicit Form_Auto_detect(Finish_Detection& detection, QWidget* parent = nullptr);

  // Loads the window hidden (once until it is closed): place, rows, stored
  // levels (a bad stored level is named and its old value kept), wheel,
  // size.
  void Form_Load();
  bool Loaded() const { return loaded_; }
  // Stores the place and the trigger levels.
  void Form_QueryUnload();
  void Load_Trigger_levels();
  void Store_Trigger_levels();
  // Empties the hit counts and the statistics (a file was closed).
  void Clear_labels();

  // What the detection holds, shown.
  void Show_Levels();
  void Show_Counts();
  void Show_Statistics();
  void Show_Trigger_Result();
  // The pixel under the replay window's pointer (at x, y there): tested,
  // with its colour, values, wheel marker and position shown.
  bool Test_pixel_for_Trigger(uint32_t colour, QPointF mouse);
  // Start, Continue, Test Auto and Calculate wait while a run goes; Stop
  // works.
  void Set_Running(bool running);
  // The check boxes as the detection and the replay window take them.
  struct Options {
    bool set_times = false;
    bool halt_on_hit = false;
    bool check_all = false;
    bool draw_hsl = false;
  };
  Options Current_Options() const;

  // ---- Handlers ----
  void Command_start_Auto_Click();
  void Command_Continue_Auto_Click();
  void Command_stop_Auto_Click();
  void Command_calculate_Click();
  void Command_test_auto_Click();
  void Check_all_Click();
  void Check_draw_HSL_Click();
  void Level_Step(Trigger_Level which, int step);
  void menu_form_click();
  void item_show_debug_info_Click();
  void ITEM_HSL90_Click();
  void item_hsl240_Click();
  void item_line_Click();
  void Picture_HSL_Click();

  // ---- Colour wheel ----
  void load_HSL();
  void Draw_HSL_Circle();
  void draw_HSL_Limits();
  void Draw_Color_Circle(int32_t angle, int16_t radius);
  void Draw_Color_Circle_Line(float angle);
  void Draw_Hue_Segment();
  void Draw_HSL_picture();

  // ---- Controls (objectName = control name) ----
  QGroupBox* Frame_control = nullptr;
  QPushButton* Command_start_Auto = nullptr;
  QPushButton* Command_Continue_Auto = nullptr;
  QPushButton* Command_stop_Auto = nullptr;
  QCheckBox* Check_set_times_auto = nullptr;
  QCheckBox* Check_halt_on_hit = nullptr;

  QGroupBox* Frame_triggers = nullptr;
  QLabel* Label_HUE = nullptr;
  QLabel* Label_SAT = nullptr;
  QLabel* Label_LUM = nullptr;
  QLabel* Label_hue_min = nullptr;
  QLabel* Label_hue_max = nullptr;
  QLabel* Label_Sat_min = nullptr;
  QLabel* Label_lum_min = nullptr;
  QLabel* Label_lum_max = nullptr;
  // The up-down pair beside each level: [0] up, [1] down.
  std::array<std::array<QToolButton*, 2>, 5> UpDown{};
  kvdetect::Filled_Circle* Shape_Trigger_Circle = nullptr;

  QGroupBox* Frame_goal = nullptr;
  QPushButton* Command_calculate = nullptr;
  std::array<QLabel*, 3> Label_min{};
  std::array<QLabel*, 3> Label_max{};
  std::array<QLabel*, 3> Label_avg{};

  QGroupBox* Frame_lanes = nullptr;
  QPushButton* Command_test_auto = nullptr;
  QCheckBox* Check_all = nullptr;
  QLabel* Label_lane_nums = nullptr;
  std::array<QLabel*, kLane_Rows> Label_lane_trigger{};
  std::array<QLabel*, kLane_Rows> Label_Left_hits{};
  std::array<QLabel*, kLane_Rows> Label_Right_hits{};

  QCheckBox* Check_draw_HSL = nullptr;
  kvdetect::Wheel_Box* Picture_HSL = nullptr;
  QGroupBox* Frame_cursor = nullptr;
  QWidget* Picture_test = nullptr;
  QLabel* Label_XY = nullptr;
  std::array<QLabel*, 3> Label_hsl{};

  QMenu* menu_form = nullptr;
  QAction* item_show_debug_info = nullptr;
  QAction* item_close = nullptr;
  QMenu* menu_debug = nullptr;
  QAction* ITEM_HSL90 = nullptr;
  QAction* item_hsl240 = nullptr;
  QAction* item_line = nullptr;
  QAction* item_draw_HSL = nullptr;

 signals:
  // Start (false) or continue (true) the automatic run; stop it.
  void Auto_Detect_Wanted(bool continue_run);
  void Stop_Wanted();
  // "Test Auto": every band of the picture shown, then the focus back.
  void Test_Auto_Wanted();
  void Calculate_Wanted();
  // An option changed: "Set times on auto hit", "Halt on Autodetect hit",
  // "Check all frames", "Draw HSL on video".
  void Options_Changed();
  // "Draw HSL on video" clicked: the picture is shown again with or
  // without the bars.
  void Redisplay_Wanted();
  void Replay_Focus_Wanted();
  void Shown_Changed(bool visible);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Build_Controls();
  void Build_Level_Row(QLabel*& value, const char* name, Trigger_Level which, int x, int y);
  void Build_Menus();
  void Size_Window(bool debug_info);
  QLabel* Level_Label(Trigger_Level which) const;

  Finish_Detection& detection_;
  QPoint wheel_centre_;
  bool loaded_ = false;
  bool running_ = false;
};
