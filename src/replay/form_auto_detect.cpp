// Form_Auto_detect: controls, menus, loading and closing, and the labels
// that show what the detection holds.
#include "replay/form_auto_detect.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include "core/error_trap.h"
#include "core/settings_store.h"
#include "core/time_utils.h"
#include "coreui/named_controls.h"
#include "coreui/window_utils.h"
#include "imaging/finish_detection.h"
#include "imaging/hsl_wheel.h"
#include "platform/dialog_provider.h"

using kv::Named;

namespace {

// The window's object name, also the key its stored position is read and written under and the
// form named in trapped errors.
const QString kForm = QStringLiteral("Form_Auto_detect");

// Layout in pixels: three columns, the wheel at the right.
constexpr int kMargin = 8;
// The left column is 200 wide, the lane column starts at 8 + 200 + 8 = 216, and the wheel at 216 +
// 230 + 8 = 454.
constexpr int kLeftWidth = 200;
constexpr int kLanesLeft = kMargin + kLeftWidth + kMargin;
constexpr int kLanesWidth = 230;
constexpr int kWheelLeft = kLanesLeft + kLanesWidth + kMargin;
// Top of the first lane row inside Frame_lanes, just below the lane header, which ends at 54 + 18
// = 72.
constexpr int kRowsTop = 76;

// Right-aligned 18-pixel rows, so the numbers line up under the right-aligned column headers.
QLabel* Value_Label(QWidget* parent, const char* name, int x, int y, int w) {
  auto* l = Named(new QLabel(parent), name);
  l->setGeometry(x, y, w, 18);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

}  // namespace

namespace kvdetect {

// Starts red, the colour Show_Trigger_Result gives when the last result is a hit.
Filled_Circle::Filled_Circle(QWidget* parent) : QWidget(parent), fill_(255, 0, 0) {}

// Repaints only on a real change, since every Show_Counts refills the circle.
void Filled_Circle::Fill(const QColor& colour) {
  if (fill_ == colour) return;
  fill_ = colour;
  update();
}

void Filled_Circle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::black);
  p.setBrush(fill_);
  // Inset by one pixel so the antialiased outline is not clipped at the widget's edge.
  p.drawEllipse(rect().adjusted(1, 1, -1, -1));
}

// The drawing has the wheel's own size, which is also the widget's geometry, so it is painted 1:1
// from the corner.
Wheel_Box::Wheel_Box(QWidget* parent)
    : QWidget(parent), drawing_(Hsl_Wheel::kWidth, Hsl_Wheel::kHeight, QImage::Format_RGB32) {
  Cls();
}

void Wheel_Box::Cls() {
  // Blanked to the window's colour, so an empty box does not show against the window.
  drawing_.fill(palette().color(QPalette::Window));
  update();
}

void Wheel_Box::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, drawing_);
}

// Any release in the box counts, and the marker above it lets mouse events through, so clicks on
// the marker reach here too.
void Wheel_Box::mouseReleaseEvent(QMouseEvent*) {
  emit Clicked();
}

}  // namespace kvdetect

// detection_ is a reference and must outlive the window. Show_Levels needs the level labels, so it
// comes after Build_Controls.
Form_Auto_detect::Form_Auto_detect(Finish_Detection& detection, QWidget* parent)
    : QMainWindow(parent), detection_(detection) {
  setObjectName(kForm);
  setWindowTitle(QStringLiteral("Boat AutoDetect"));
  // No maximise or minimise button; the close box needs the system menu
  // on some desktops.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  Build_Controls();
  Build_Menus();
  Show_Levels();
}

// Fixed pixel geometry: the left column stacks control (y 8 to 167), triggers (176 to 285) and
// goal (294 to 417); the lane frame spans the same height in the middle.
void Form_Auto_detect::Build_Controls() {
  auto* surface = Named(new QWidget(this), "Form_Auto_detect_surface");
  setCentralWidget(surface);
  auto button = [](QWidget* parent, const QString& caption, const char* name, QRect at) {
    auto* b = Named(new QPushButton(caption, parent), name);
    b->setGeometry(at);
    return b;
  };
  auto check = [](QWidget* parent, const QString& caption, const char* name, QRect at) {
    auto* c = Named(new QCheckBox(caption, parent), name);
    c->setGeometry(at);
    return c;
  };

  Frame_control =
      Named(new QGroupBox(QStringLiteral("Auto detect control"), surface), "Frame_control");
  Frame_control->setGeometry(kMargin, kMargin, kLeftWidth, 160);
  Command_start_Auto = button(Frame_control, QStringLiteral("Start Auto Detect"),
                              "Command_start_Auto", {10, 22, 180, 26});
  Command_Continue_Auto = button(Frame_control, QStringLiteral("Continue Auto Detect"),
                                 "Command_Continue_Auto", {10, 50, 180, 26});
  Command_stop_Auto = button(Frame_control, QStringLiteral("Stop Auto Detect"), "Command_stop_Auto",
                             {10, 78, 180, 26});
  // Stop stays disabled until Set_Running(true).
  Command_stop_Auto->setEnabled(false);
  Check_set_times_auto = check(Frame_control, QStringLiteral("Set times on auto hit"),
                               "Check_set_times_auto", {10, 110, 180, 20});
  Check_halt_on_hit = check(Frame_control, QStringLiteral("Halt on Autodetect hit"),
                            "Check_halt_on_hit", {10, 132, 180, 20});

  Frame_triggers =
      Named(new QGroupBox(QStringLiteral("Auto Detect Triggers"), surface), "Frame_triggers");
  Frame_triggers->setGeometry(kMargin, 176, kLeftWidth, 110);
  Label_HUE = Named(new QLabel(QStringLiteral("Hue"), Frame_triggers), "Label_HUE");
  Label_HUE->setGeometry(10, 26, 36, 18);
  Label_SAT = Named(new QLabel(QStringLiteral("Sat."), Frame_triggers), "Label_SAT");
  Label_SAT->setGeometry(10, 54, 36, 18);
  Label_LUM = Named(new QLabel(QStringLiteral("Lum."), Frame_triggers), "Label_LUM");
  Label_LUM->setGeometry(10, 82, 36, 18);
  // Minimums sit at x 46 and maximums at 106; saturation has only a minimum, which leaves room for
  // the circle at its right.
  Build_Level_Row(Label_hue_min, "Label_hue_min", Trigger_Level::Hue_Min, 46, 26);
  Build_Level_Row(Label_hue_max, "Label_hue_max", Trigger_Level::Hue_Max, 106, 26);
  Build_Level_Row(Label_Sat_min, "Label_Sat_min", Trigger_Level::Sat_Min, 46, 54);
  Build_Level_Row(Label_lum_min, "Label_lum_min", Trigger_Level::Lum_Min, 46, 82);
  Build_Level_Row(Label_lum_max, "Label_lum_max", Trigger_Level::Lum_Max, 106, 82);
  Shape_Trigger_Circle = Named(new kvdetect::Filled_Circle(Frame_triggers), "Shape_Trigger_Circle");
  Shape_Trigger_Circle->setGeometry(168, 54, 20, 20);

  Frame_goal = Named(new QGroupBox(QStringLiteral("Goal line"), surface), "Frame_goal");
  Frame_goal->setGeometry(kMargin, 294, kLeftWidth, 124);
  Command_calculate =
      button(Frame_goal, QStringLiteral("Calculate"), "Command_calculate", {10, 22, 90, 24});
  auto* header =
      Named(new QLabel(QStringLiteral("Min  Max  Avg"), Frame_goal), "Label_goal_header");
  header->setGeometry(64, 50, 130, 18);
  header->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  const char* rows[] = {"Hue", "Sat.", "Lum."};
  // Row i is hue, saturation, lightness, the same order Show_Statistics fills.
  for (int i = 0; i < 3; ++i) {
    const int y = 68 + 18 * i;
    auto* caption = new QLabel(QString::fromLatin1(rows[i]), Frame_goal);
    caption->setGeometry(10, y, 40, 18);
    Label_min[size_t(i)] = Value_Label(Frame_goal, "Label_min", 64, y, 40);
    Label_max[size_t(i)] = Value_Label(Frame_goal, "Label_max", 108, y, 40);
    Label_avg[size_t(i)] = Value_Label(Frame_goal, "Label_avg", 152, y, 40);
  }

  Frame_lanes =
      Named(new QGroupBox(QStringLiteral("Lane triggers/(debug)"), surface), "Frame_lanes");
  Frame_lanes->setGeometry(kLanesLeft, kMargin, kLanesWidth, 410);
  Command_test_auto =
      button(Frame_lanes, QStringLiteral("Test Auto"), "Command_test_auto", {10, 22, 80, 24});
  Check_all =
      check(Frame_lanes, QStringLiteral("Check all frames"), "Check_all", {96, 24, 128, 20});
  auto* counts =
      Named(new QLabel(QStringLiteral("Hits  Left  Right"), Frame_lanes), "Label_lane_header");
  counts->setGeometry(40, 54, 140, 18);
  counts->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // One row per lane number, 15 at the top and 0 lowest, level with the
  // lines of the lane-number column.
  const int pitch = QFontMetrics(font()).lineSpacing();
  // The lane numbers form one multi-line label; each value row below is placed on one of its
  // lines.
  QStringList numbers;
  for (int lane = kLane_Rows - 1; lane >= 0; --lane) numbers << QString::number(lane);
  Label_lane_nums = Named(new QLabel(numbers.join(u'\n'), Frame_lanes), "Label_lane_nums");
  // pitch times kLane_Rows gives the label room for every line.
  Label_lane_nums->setGeometry(10, kRowsTop, 26, pitch * kLane_Rows);
  Label_lane_nums->setAlignment(Qt::AlignRight | Qt::AlignTop);
  for (int lane = 0; lane < kLane_Rows; ++lane) {
    // The highest lane, kLane_Rows − 1, gets y = kRowsTop; lane 0 gets kRowsTop + pitch ×
    // (kLane_Rows − 1), the label's last line.
    const int y = kRowsTop + pitch * (kLane_Rows - 1 - lane);
    Label_lane_trigger[size_t(lane)] = Value_Label(Frame_lanes, "Label_lane_trigger", 50, y, 40);
    Label_Left_hits[size_t(lane)] = Value_Label(Frame_lanes, "Label_Left_hits", 94, y, 40);
    Label_Right_hits[size_t(lane)] = Value_Label(Frame_lanes, "Label_Right_hits", 138, y, 40);
    // The rows take the font's line height in place of 18, so neighbouring rows neither overlap
    // nor drift off their lane numbers.
    for (QLabel* l : {Label_lane_trigger[size_t(lane)], Label_Left_hits[size_t(lane)],
                      Label_Right_hits[size_t(lane)]})
      l->setFixedHeight(pitch);
  }

  Check_draw_HSL = check(surface, QStringLiteral("Draw HSL on video"), "Check_draw_HSL",
                         {kWheelLeft, kMargin, Hsl_Wheel::kWidth, 20});
  Picture_HSL = Named(new kvdetect::Wheel_Box(surface), "Picture_HSL");
  Picture_HSL->setGeometry(kWheelLeft, 32, Hsl_Wheel::kWidth, Hsl_Wheel::kHeight);
  // A 16-pixel ring marker inside the wheel, placed at its corner until moved.
  Picture_HSL->Shape_color = Named(new QWidget(Picture_HSL), "Shape_color");
  Picture_HSL->Shape_color->setGeometry(0, 0, 16, 16);
  Picture_HSL->Shape_color->setStyleSheet(
      QStringLiteral("border: 3px solid rgb(255, 0, 255); border-radius: 8px;"));
  // Clicks on the marker fall through to the wheel box.
  Picture_HSL->Shape_color->setAttribute(Qt::WA_TransparentForMouseEvents);

  Frame_cursor = Named(new QGroupBox(QStringLiteral("Cursor pixel HSL"), surface), "Frame_cursor");
  // Three pixels (40 twips) below the wheel.
  Frame_cursor->setGeometry(kWheelLeft, Picture_HSL->geometry().bottom() + 1 + kv::Px(40),
                            Hsl_Wheel::kWidth, 74);
  Picture_test = Named(new QWidget(Frame_cursor), "Picture_test");
  Picture_test->setGeometry(10, 22, 44, 44);
  // Without auto-fill the white palette would not be painted.
  Picture_test->setAutoFillBackground(true);
  Picture_test->setPalette(QPalette(Qt::white));
  Label_XY = Named(new QLabel(Frame_cursor), "Label_XY");
  Label_XY->setGeometry(64, 22, 200, 18);
  for (int i = 0; i < 3; ++i) {
    Label_hsl[size_t(i)] = Named(new QLabel(Frame_cursor), "Label_hsl");
    Label_hsl[size_t(i)]->setGeometry(64 + 70 * i, 44, 66, 18);
  }

  connect(Command_start_Auto, &QPushButton::clicked, this, [this] { Command_start_Auto_Click(); });
  connect(Command_Continue_Auto, &QPushButton::clicked, this,
          [this] { Command_Continue_Auto_Click(); });
  connect(Command_stop_Auto, &QPushButton::clicked, this, [this] { Command_stop_Auto_Click(); });
  connect(Command_calculate, &QPushButton::clicked, this, [this] { Command_calculate_Click(); });
  connect(Command_test_auto, &QPushButton::clicked, this, [this] { Command_test_auto_Click(); });
  connect(Check_all, &QCheckBox::clicked, this, [this] { Check_all_Click(); });
  connect(Check_draw_HSL, &QCheckBox::clicked, this, [this] { Check_draw_HSL_Click(); });
  // toggled also fires when code sets a box, unlike clicked, so the owner hears of every change of
  // these options.
  for (QCheckBox* c : {Check_set_times_auto, Check_halt_on_hit, Check_all, Check_draw_HSL})
    connect(c, &QCheckBox::toggled, this, [this] { emit Options_Changed(); });
  connect(Picture_HSL, &kvdetect::Wheel_Box::Clicked, this, [this] { Picture_HSL_Click(); });
}

// A sunken level value with up and down arrows at its right, each step going through Level_Step.
// Auto-repeat steps again and again while an arrow is held.
void Form_Auto_detect::Build_Level_Row(QLabel*& value, const char* name, Trigger_Level which, int x,
                                       int y) {
  value = Value_Label(Frame_triggers, name, x, y, 34);
  value->setFrameShape(QFrame::Panel);
  value->setFrameShadow(QFrame::Sunken);
  auto& pair = UpDown[size_t(which)];
  const char* names[2] = {"UpDown_up", "UpDown_down"};
  const Qt::ArrowType arrows[2] = {Qt::UpArrow, Qt::DownArrow};
  for (int i = 0; i < 2; ++i) {
    auto* b = Named(new QToolButton(Frame_triggers), names[i]);
    b->setArrowType(arrows[i]);
    // The two halves stack over y − 2 to y + 20: for the hue minimum (46, 26), up at (82, 24) and
    // down at (82, 35).
    b->setGeometry(x + 36, y - 2 + 11 * i, 16, 11);
    b->setAutoRepeat(true);
    const int step = i == 0 ? 1 : -1;
    connect(b, &QToolButton::clicked, this, [this, which, step] { Level_Step(which, step); });
    // Stored by level, in up-then-down order.
    pair[size_t(i)] = b;
  }
}

void Form_Auto_detect::Build_Menus() {
  QMenuBar* bar = menuBar();
  menu_form = kv::Add_Named_Menu(bar, QStringLiteral("Form"), "menu_form");
  item_show_debug_info =
      kv::Add_Named_Item(menu_form, QStringLiteral("Show debug info"), "item_show_debug_info", this,
                         [this] { item_show_debug_info_Click(); });
  item_show_debug_info->setCheckable(true);
  // Closing from the window itself, whatever the desktop's title bar offers.
  item_close = kv::Add_Named_Item(menu_form, QStringLiteral("Close"), "item_close", this,
                                  [this] { close(); });
  // The Form menu checks for Ctrl each time it opens; see menu_form_click.
  connect(menu_form, &QMenu::aboutToShow, this, [this] { menu_form_click(); });
  menu_debug = kv::Add_Named_Menu(bar, QStringLiteral("Debug"), "menu_debug");
  ITEM_HSL90 = kv::Add_Named_Item(menu_debug, QStringLiteral("hsl90"), "ITEM_HSL90", this,
                                  [this] { ITEM_HSL90_Click(); });
  item_hsl240 = kv::Add_Named_Item(menu_debug, QStringLiteral("hsl240"), "item_hsl240", this,
                                   [this] { item_hsl240_Click(); });
  item_line = kv::Add_Named_Item(menu_debug, QStringLiteral("Line"), "item_line", this,
                                 [this] { item_line_Click(); });
  item_draw_HSL =
      kv::Add_Named_Item(menu_debug, QStringLiteral("Draw HSL"), "item_draw_HSL", this, [] {});
  // The debug menu starts hidden; only Ctrl with the Form menu shows it.
  menu_debug->menuAction()->setVisible(false);
}

// ---- Life ----

void Form_Auto_detect::Form_Load() {
  // A second Form_Load does nothing until closeEvent clears loaded_.
  if (loaded_) return;
  // The loading steps run inside kv::Trap under this form's Form_Load name.
  kv::Trap(kv::OfForm(QStringLiteral("Form_Load"), kForm), [this] {
    int16_t left = 0, top = 0, width = 0, height = 0;
    Module_dependant::Get_Form_Pos(kForm, left, top, width, height, false);
    // The stored position is in twips, 15 to a pixel: 1500 twips place the window 100 pixels in.
    move(left / 15, top / 15);
    // Levels first, so the circle is drawn from the stored levels rather than the current ones.
    Load_Trigger_levels();
    Draw_HSL_Circle();
    // Checked once here: the whole window.
    item_show_debug_info->setChecked(true);
    // The handler is called directly so the window is sized for the full debug view.
    item_show_debug_info_Click();
    // Hidden again on each load, so a debug menu shown before the last close does not carry over.
    menu_debug->menuAction()->setVisible(false);
    Non_dependant::Mark_Loaded(this);
    // Set last, after every step above has run.
    loaded_ = true;
  });
}

void Form_Auto_detect::Load_Trigger_levels() {
  // "N/A" is the default when no levels are stored; Take_Stored_Text then decides what the levels
  // become.
  const QString text = Non_dependant::Read_Setting(
      QStringLiteral("settings"), QStringLiteral("trigger_levels"), QStringLiteral("N/A"));
  const QStringList complaints = Take_Stored_Text(text, detection_.Levels());
  // Shown whether or not the text was taken, so the labels match what the detection now holds.
  Show_Levels();
  if (!complaints.isEmpty())
    kv::MsgBox(complaints.join(QStringLiteral("\r\n")), kv::vbExclamation,
               QStringLiteral("Boat AutoDetect"));
}

void Form_Auto_detect::Store_Trigger_levels() {
  // Written in the same form Load_Trigger_levels reads back from the same key.
  Non_dependant::Write_Setting(QStringLiteral("settings"), QStringLiteral("trigger_levels"),
                               Stored_Text(detection_.Levels()));
}

void Form_Auto_detect::Form_QueryUnload() {
  kv::Store_Window_Pos(kForm, this);
  Store_Trigger_levels();
}

void Form_Auto_detect::closeEvent(QCloseEvent* event) {
  // Nothing is stored for a window that was never loaded, so its position and levels are not
  // written over.
  kv::Trap(kv::OfForm(QStringLiteral("Form_QueryUnload"), kForm), [this] {
    if (loaded_) Form_QueryUnload();
  });
  // A run the window can no longer stop is stopped with it.
  if (running_) emit Stop_Wanted();
  // Cleared so the next Form_Load runs in full again.
  loaded_ = false;
  event->accept();
}

void Form_Auto_detect::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Lets the owner follow whether the window is up.
  emit Shown_Changed(true);
}

void Form_Auto_detect::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  emit Shown_Changed(false);
}

void Form_Auto_detect::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Form_Activate: the limits are drawn again over the wheel.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && loaded_) draw_HSL_Limits();
}

// Fixed to the union of the frames shown: control and triggers alone give 207 + 1 + 8 = 216 by 285
// + 1 + 8 = 294 plus the menu bar. The debug view adds the goal, lanes, wheel and cursor frames.
void Form_Auto_detect::Size_Window(bool debug_info) {
  const int menu = menuBar()->sizeHint().height();
  QRect shown = Frame_control->geometry().united(Frame_triggers->geometry());
  if (debug_info) {
    for (QWidget* w : {static_cast<QWidget*>(Frame_goal), static_cast<QWidget*>(Frame_lanes),
                       static_cast<QWidget*>(Picture_HSL), static_cast<QWidget*>(Frame_cursor)})
      shown = shown.united(w->geometry());
  }
  // QRect's right() and bottom() are the last pixel inside, hence the + 1.
  setFixedSize(shown.right() + 1 + kMargin, shown.bottom() + 1 + kMargin + menu);
}

// ---- Handlers ----

void Form_Auto_detect::Command_start_Auto_Click() {
  // Start sends false and Continue true; the receiver decides what each means.
  emit Auto_Detect_Wanted(false);
}

void Form_Auto_detect::Command_Continue_Auto_Click() {
  emit Auto_Detect_Wanted(true);
}

void Form_Auto_detect::Command_stop_Auto_Click() {
  emit Stop_Wanted();
}

void Form_Auto_detect::Command_calculate_Click() {
  emit Calculate_Wanted();
}

void Form_Auto_detect::Command_test_auto_Click() {
  // The test runs, then focus goes back to the replay window.
  emit Test_Auto_Wanted();
  emit Replay_Focus_Wanted();
}

void Form_Auto_detect::Check_all_Click() {
  emit Replay_Focus_Wanted();
}

void Form_Auto_detect::Check_draw_HSL_Click() {
  emit Redisplay_Wanted();
}

void Form_Auto_detect::Set_Running(bool running) {
  // closeEvent reads running_ to decide whether a run must be stopped.
  running_ = running;
  // While running, Stop is the only enabled command; otherwise every one but Stop is.
  Command_start_Auto->setEnabled(!running);
  Command_Continue_Auto->setEnabled(!running);
  Command_stop_Auto->setEnabled(running);
  Command_test_auto->setEnabled(!running);
  Command_calculate->setEnabled(!running);
}

Form_Auto_detect::Options Form_Auto_detect::Current_Options() const {
  return {Check_set_times_auto->isChecked(), Check_halt_on_hit->isChecked(), Check_all->isChecked(),
          Check_draw_HSL->isChecked()};
}

void Form_Auto_detect::Level_Step(Trigger_Level which, int step) {
  // A step past the level's range is not taken.
  const bool taken = detection_.Levels().Set(which, detection_.Levels().Get(which) + step);
  Show_Levels();
  if (taken) Draw_HSL_Circle();
}

void Form_Auto_detect::menu_form_click() {
  // Ctrl held while the Form menu opens shows or hides the debug menu.
  if (Non_dependant::Ctrl_Down())
    menu_debug->menuAction()->setVisible(!menu_debug->menuAction()->isVisible());
}

void Form_Auto_detect::item_show_debug_info_Click() {
  Size_Window(item_show_debug_info->isChecked());
}

// ---- What the detection holds ----

QLabel* Form_Auto_detect::Level_Label(Trigger_Level which) const {
  // Lum_Max, and any value not listed, gives the lightness maximum label.
  switch (which) {
    case Trigger_Level::Hue_Min:
      return Label_hue_min;
    case Trigger_Level::Hue_Max:
      return Label_hue_max;
    case Trigger_Level::Sat_Min:
      return Label_Sat_min;
    case Trigger_Level::Lum_Min:
      return Label_lum_min;
    case Trigger_Level::Lum_Max:
      break;
  }
  return Label_lum_max;
}

void Form_Auto_detect::Show_Levels() {
  // Goes through kStored_Order, the levels' stored order.
  for (Trigger_Level which : kStored_Order)
    Level_Label(which)->setText(QString::number(detection_.Levels().Get(which)));
}

void Form_Auto_detect::Show_Counts() {
  // Every row is cleared first, so a lane missing from this result shows blank rather than old
  // counts.
  for (int lane = 0; lane < kLane_Rows; ++lane) {
    Label_lane_trigger[size_t(lane)]->clear();
    Label_Left_hits[size_t(lane)]->clear();
    Label_Right_hits[size_t(lane)]->clear();
  }
  // Each band in the row of its lane number; a lane without a row is
  // searched all the same.
  for (const Auto_Detect_Lane& band : detection_.Lanes()) {
    // A lane number with no row is skipped here.
    if (band.lane < 0 || band.lane >= kLane_Rows) continue;
    const auto row = size_t(band.lane);
    Label_lane_trigger[row]->setText(QString::number(band.hits));
    Label_Left_hits[row]->setText(QString::number(band.left_hits));
    Label_Right_hits[row]->setText(QString::number(band.right_hits));
  }
  // The circle and captions follow each new set of counts.
  Show_Trigger_Result();
}

void Form_Auto_detect::Show_Statistics() {
  // Each column of the goal table takes one of min, max and avg; each row one component.
  const Goal_HSL_Statistics& s = detection_.Statistics();
  // Rows: hue, saturation, lightness.
  auto row = [](const HslColor& c) {
    return std::array<int32_t, 3>{c.hue, c.saturation, c.lightness};
  };
  const auto min = row(s.min), max = row(s.max), avg = row(s.avg);
  for (size_t i = 0; i < 3; ++i) {
    Label_min[i]->setText(QString::number(min[i]));
    Label_max[i]->setText(QString::number(max[i]));
    Label_avg[i]->setText(QString::number(avg[i]));
  }
}

// Clears the counts and goal statistics; levels, circle and cursor labels keep what they show.
void Form_Auto_detect::Clear_labels() {
  for (int lane = 0; lane < kLane_Rows; ++lane) {
    Label_Left_hits[size_t(lane)]->clear();
    Label_Right_hits[size_t(lane)]->clear();
    Label_lane_trigger[size_t(lane)]->clear();
  }
  for (int i = 0; i < 3; ++i) {
    Label_max[size_t(i)]->clear();
    Label_min[size_t(i)]->clear();
    Label_avg[size_t(i)]->clear();
  }
}

void Form_Auto_detect::Show_Trigger_Result() {
  // Captions go back to black each time.
  for (QLabel* caption : {Label_HUE, Label_SAT, Label_LUM})
    caption->setStyleSheet(QStringLiteral("color: black;"));
  // Red when the last result is a hit, green otherwise.
  Shape_Trigger_Circle->Fill(detection_.Last_Result() ? QColor(255, 0, 0) : QColor(0, 255, 0));
}
