/*
 * Builds the start-correction group box of the results window and drives it by mouse. One event
 * filter routes presses and releases on the arrows, the correction boxes and the frames. Clicking
 * a correction box picks the unit (step_), and holding an arrow steps
 * g_Results_State.Heat_Start_Correction at once and then on a single-shot timer with shrinking
 * delays. Releasing the arrow or hiding the panel ends the hold with one Store_Correction through
 * judge_, and a right press on a correction box resets the correction to 0 and stores that. Every
 * change is shown through Display_Compensate_Mill, which redraws the correction and then the
 * corrected start.
 */
#include "results/start_correction_panel.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include "core/error_trap.h"
#include "coreui/named_controls.h"
#include "results/heat_judge.h"
#include "results/results_state.h"
#include "results/start_correction.h"

namespace {

using kv::Px;

// The form name under which kv::Trap reports errors from the handlers.
const QString kForm = QStringLiteral("Frm_results");

// The text colour and the background fill %1 and %2; the background marks the selected box.
const QString kBoxStyle = QStringLiteral(
    "QLabel { border: 1px solid gray; font: bold 9.75pt 'MS Sans Serif'; color: %1; "
    "background: %2; }");
const QString kFace = QStringLiteral("palette(button)");
const QString kOrange = QStringLiteral("#ff8000");

void Colour_Box(QLabel* box, const QString& text_colour, const QString& back) {
  box->setStyleSheet(kBoxStyle.arg(text_colour, back));
}

QGroupBox* Frame(const QString& caption, const char* name, QWidget* parent, int l, int t, int w,
                 int h) {
  auto* frame = new QGroupBox(caption, parent);
  frame->setObjectName(QString::fromLatin1(name));
  // Positions and sizes are given in twips and converted by Px.
  frame->setGeometry(Px(l), Px(t), Px(w), Px(h));
  return frame;
}

// Four boxes at lefts 240, 600, 960, 1320 twips of their frame.
std::array<QLabel*, 4> Boxes(QGroupBox* frame, const char* name, int top) {
  const char* tips[] = {"Hours", "Minutes", "Seconds", "Seconds/100"};
  std::array<QLabel*, 4> boxes{};
  for (int i = 0; i < 4; ++i) {
    auto* box = new QLabel(frame);
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("Index", i);
    // The boxes sit 360 twips apart, the same pitch as the heading columns, so each unit heading
    // stays over its box.
    box->setGeometry(Px(240 + 360 * i), Px(top), Px(345), Px(345));
    box->setAlignment(Qt::AlignCenter);
    box->setToolTip(QString::fromLatin1(tips[i]));
    Colour_Box(box, QStringLiteral("black"), kFace);
    boxes[size_t(i)] = box;
  }
  return boxes;
}

void Show_Boxes(const std::array<QLabel*, 4>& boxes, const kvres::Time_Boxes& parts) {
  for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->setText(parts[i]);
}

}  // namespace

Start_Correction_Panel::Start_Correction_Panel(kvres::Heat_Judge& judge, QWidget* parent)
    : QGroupBox(QStringLiteral("Start correction"), parent), judge_(judge) {
  setObjectName(QStringLiteral("Frm_time_select"));
  resize(Px(2295), Px(3135));
  // The panel filters its own events too, so a release on its empty area deselects the unit.
  installEventFilter(this);

  // One heading over each column of boxes.
  QString heading = QStringLiteral("<table cellspacing=0 cellpadding=0><tr>");
  // Each heading cell is Px(360) wide, matching the box pitch.
  for (const char* unit : {"h", "m", "s", "1/100"})
    heading += QStringLiteral("<td width=%1 align=center>%2</td>")
                   .arg(Px(360))
                   .arg(QString::fromLatin1(unit));
  Lbl_time = new QLabel(heading + QStringLiteral("</tr></table>"), this);
  Lbl_time->setObjectName(QStringLiteral("Lbl_time"));
  Lbl_time->setGeometry(Px(120 + 240 - 8), Px(360), Px(2295 - 120 - 240), Px(255));

  Frm_orig_time =
      Frame(QStringLiteral("Original start time"), "Frm_orig_time", this, 120, 680, 2055, 700);
  Lbl_hms = Boxes(Frm_orig_time, "Lbl_hms", 250);
  Frm_correction =
      Frame(QStringLiteral("Correction"), "Frm_correction", this, 120, 1400, 2055, 735);
  Lbl_hms_correction = Boxes(Frm_correction, "Lbl_hms_correction", 240);
  Frm_Corrected_time =
      Frame(QStringLiteral("Corr. start time"), "Frm_Corrected_time", this, 120, 2200, 2055, 700);
  Lbl_hms_corrected = Boxes(Frm_Corrected_time, "Lbl_hms_corrected", 250);

  Lbl_Minus = new QLabel(QStringLiteral("-"), Frm_correction);
  Lbl_Minus->setObjectName(QStringLiteral("Lbl_Minus"));
  Lbl_Minus->setStyleSheet(QStringLiteral("color: #c00000; font: bold 9.75pt 'MS Sans Serif';"));
  Lbl_Minus->move(Px(60), Px(240));
  Lbl_Minus->adjustSize();
  Lbl_Minus->hide();

  for (int i = 0; i < 2; ++i) {
    auto* arrow = new QToolButton(Frm_correction);
    arrow->setObjectName(QStringLiteral("Cmd_time"));
    arrow->setProperty("Index", i);
    arrow->setArrowType(i == 0 ? Qt::UpArrow : Qt::DownArrow);
    arrow->setGeometry(Px(1680), Px(i == 0 ? 240 : 390), Px(255), Px(180));
    // NoFocus keeps a click on an arrow from taking the keyboard focus away from elsewhere in the
    // window.
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->installEventFilter(this);
    Cmd_time[size_t(i)] = arrow;
  }
  for (auto* row : {&Lbl_hms, &Lbl_hms_correction, &Lbl_hms_corrected})
    for (QLabel* box : *row) box->installEventFilter(this);
  for (QGroupBox* frame : {Frm_orig_time, Frm_correction, Frm_Corrected_time})
    frame->installEventFilter(this);

  Timer_repeat = new QTimer(this);
  Timer_repeat->setObjectName(QStringLiteral("Timer_repeat"));
  // Single-shot, because Repeat restarts it with a shorter delay each time.
  Timer_repeat->setSingleShot(true);
  connect(Timer_repeat, &QTimer::timeout, this, [this] { Repeat(); });
}

bool Start_Correction_Panel::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool down = type == QEvent::MouseButtonPress;
  const bool up = type == QEvent::MouseButtonRelease;
  const Qt::MouseButton button =
      down || up ? static_cast<QMouseEvent*>(event)->button() : Qt::NoButton;
  // Index is 0 for widgets without that property, which is harmless since only the arrows and
  // boxes use it.
  const int index = watched->property("Index").toInt();
  const QString name = watched->objectName();

  if (name == QLatin1String("Cmd_time")) {
    if (down) Cmd_time_MouseDown(index);
    if (up) Cmd_time_MouseUp();
    // Arrow presses and releases are consumed here, so the button's own click handling never runs.
    if (down || up) return true;
  } else if (name == QLatin1String("Lbl_hms_correction")) {
    if (down) Lbl_hms_correction_MouseDown(index, button);
    // A right press resets the correction; only a left release selects the unit.
    if (up && button == Qt::LeftButton) Lbl_hms_correction_Click(index);
  } else if (name == QLatin1String("Lbl_hms") || name == QLatin1String("Lbl_hms_corrected")) {
    // A release on the original or corrected boxes clears the unit selection.
    if (up) Deselect_Correction_Items();
  } else if (watched == Frm_correction) {
    // On the correction frame a press, not a release, clears the selection.
    if (down) Deselect_Correction_Items();
  } else if (watched == this || watched == Frm_orig_time || watched == Frm_Corrected_time) {
    if (up) Deselect_Correction_Items();
  } else {
    // Other widgets fall through to QGroupBox's own filtering.
    return QGroupBox::eventFilter(watched, event);
  }
  // A press taken here brings its release here too (labels and frames let
  // presses pass to their parent otherwise).
  return down || up;
}

void Start_Correction_Panel::hideEvent(QHideEvent* event) {
  // Ends any hold first, so the timer stops and the correction reached is stored before the panel
  // disappears.
  End_Hold();
  QGroupBox::hideEvent(event);
}

void Start_Correction_Panel::Display_Compensate_Mill() {
  const kvres::Correction_View view = kvres::Show_Correction(g_Results_State.Heat_Start_Correction);
  Lbl_Minus->setVisible(view.minus);
  const QString colour = view.minus ? QStringLiteral("#ff0000") : QStringLiteral("#0000ff");
  for (int i = 0; i < 4; ++i) {
    QLabel* box = Lbl_hms_correction[size_t(i)];
    // A box is highlighted only when the unit chosen is its own; with step_ at 0 none is.
    const bool selected = step_ != 0 && step_ == kvres::Unit_Step(i);
    Colour_Box(box, colour, selected ? kOrange : kFace);
  }
  Show_Boxes(Lbl_hms_correction, view.boxes);
  // Called last, so the corrected start always follows the correction just shown.
  Display_Corrected_Start_Time();
}

void Start_Correction_Panel::Display_Original_Start_Time() {
  Show_Boxes(Lbl_hms, kvres::Boxes_Of(orig_start_));
}

void Start_Correction_Panel::Display_Corrected_Start_Time() {
  // Kept in corrected_start_ so the panel holds the value its boxes show.
  corrected_start_ = kvres::Corrected_Start(orig_start_, g_Results_State.Heat_Start_Correction);
  Show_Boxes(Lbl_hms_corrected, kvres::Boxes_Of(corrected_start_));
}

void Start_Correction_Panel::Deselect_Correction_Items() {
  step_ = 0;
  Display_Compensate_Mill();
}

void Start_Correction_Panel::Clear_Heat_Data() {
  End_Hold();
  // Zeroes the shared correction; the cleared start is 0.
  orig_start_ = kvres::Clear_Heat_Data().orig_start;
  Display_Original_Start_Time();
  // The correction's boxes and the corrected start.
  Display_Compensate_Mill();
}

void Start_Correction_Panel::Lbl_hms_correction_Click(int index) {
  kv::Trap(kv::OfForm(QStringLiteral("Lbl_hms_correction_Click"), kForm), [&] {
    // Units can be chosen only while a heat file is open; otherwise the click does nothing.
    if (!judge_.File_Open()) return;
    step_ = kvres::Unit_Step(index);
    Display_Compensate_Mill();
  });
}

void Start_Correction_Panel::Lbl_hms_correction_MouseDown(int /*index*/, Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  // A running hold is ended first, which stores the correction reached before the reset takes
  // over.
  End_Hold();
  step_ = 0;
  g_Results_State.Heat_Start_Correction = 0;
  // The boxes show 0 before the store and are redrawn after it as well.
  Display_Compensate_Mill();
  judge_.Store_Correction();
  Display_Compensate_Mill();
}

void Start_Correction_Panel::Step() {
  g_Results_State.Heat_Start_Correction =
      kvres::Step_Correction(g_Results_State.Heat_Start_Correction, step_, held_ == 0, orig_start_);
  Display_Compensate_Mill();
}

void Start_Correction_Panel::Cmd_time_MouseDown(int index) {
  kv::Trap(kv::OfForm(QStringLiteral("Cmd_time_MouseDown"), kForm), [&] {
    // A second press while one arrow is held is ignored, as is any press with no file open.
    if (!judge_.File_Open() || held_ >= 0) return;
    held_ = index == 0 ? 0 : 1;
    repeat_delay_ = kvres::kFirstRepeatDelay;
    // The first step happens at the press, the repeats only when the timer fires.
    Step();
    Timer_repeat->start(repeat_delay_);
  });
}

void Start_Correction_Panel::Repeat() {
  // A timeout arriving after the release does nothing.
  if (held_ < 0) return;
  Step();
  repeat_delay_ = kvres::Next_Repeat_Delay(repeat_delay_);
  Timer_repeat->start(repeat_delay_);
}

void Start_Correction_Panel::Cmd_time_MouseUp() {
  kv::Trap(kv::OfForm(QStringLiteral("Cmd_time_MouseUp"), kForm), [&] {
    if (held_ < 0) return;
    // held_ goes back to -1 and the timer stops before the store, so a pending timeout cannot step
    // again.
    held_ = -1;
    Timer_repeat->stop();
    // With no file open, the hold ends without storing anything.
    if (!judge_.File_Open()) return;
    // One header write for the whole hold.
    judge_.Store_Correction();
    Display_Compensate_Mill();
  });
}

void Start_Correction_Panel::End_Hold() {
  // Only a hold in progress is ended, so calling this when nothing is held does nothing.
  if (held_ >= 0) Cmd_time_MouseUp();
}
