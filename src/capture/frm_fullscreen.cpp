/*
 * A tool window that shows the capture crop live, with lane markers, a goal line and a top
 * delimiter drawn over it, and a panel of options beside it. The check boxes write into the shared
 * View_State m_View. Mouse actions on the picture are scaled back to picture pixels and handed to
 * m_Editor, which moves the lanes and the goal line. Paint_Picture takes each new frame: it adopts
 * a changed picture size, then redraws the overlay. Closing offers to save when the editor reports
 * unsaved moves, then emits Unloaded.
 */
#include "capture/frm_fullscreen.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>

#include "capture/preview_picture.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "core/vb.h"
#include "coreui/window_utils.h"
#include "imaging/dib_section.h"
#include "imaging/lane_settings.h"
#include "imaging/overlay.h"
#include "platform/dialog_provider.h"

namespace {

// Used both as this window's object name and, through Where, in the location text of trapped
// errors.
const QString kForm = QStringLiteral("Frm_fullscreen");
// The picture box's border, both sides together.
constexpr int kBorder = 4;
constexpr int kPanelWidth = 180;
constexpr int kGroupWidth = 160;

// Location text passed to kv::Trap, so a caught error names the method and this form.
QString Where(const char* proc) {
  return kv::OfForm(QString::fromLatin1(proc), kForm);
}

// Absolute geometry in the parent's coordinates; the parent owns the box and deletes it with
// itself.
QGroupBox* Group(const QString& title, QWidget* parent, const QString& name, int x, int y, int w,
                 int h) {
  auto* box = new QGroupBox(title, parent);
  box->setObjectName(name);
  box->setGeometry(x, y, w, h);
  return box;
}

// T needs a (caption, parent) constructor, as QLabel, QCheckBox, QRadioButton and QPushButton
// have.
template <typename T>
T* Control(const QString& caption, QWidget* parent, const QString& name, int x, int y, int w,
           int h) {
  auto* c = new T(caption, parent);
  c->setObjectName(name);
  c->setGeometry(x, y, w, h);
  return c;
}

QAction* Item(QMenu* menu, const QString& caption, const QString& name) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  return a;
}

}  // namespace

// The order matters: Form_Load uses the controls and the debug menu, so both builders run first.
// With WA_DeleteOnClose the window deletes itself after closing. m_Editor works on the same m_View
// as this window.
Frm_fullscreen::Frm_fullscreen(View_State& view, QWidget* parent)
    : QWidget(parent), m_View(view), m_Editor(view) {
  setObjectName(kForm);
  setWindowTitle(QStringLiteral("frame"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_DeleteOnClose);
  Build_Controls();
  Build_Menus();
  Form_Load();
}

Frm_fullscreen::~Frm_fullscreen() = default;

void Frm_fullscreen::Build_Controls() {
  Picture_preview = new Preview_Picture(this);
  Picture_preview->setObjectName(QStringLiteral("Picture_preview"));
  connect(Picture_preview, &Preview_Picture::Mouse_Down, this,
          &Frm_fullscreen::Picture_preview_MouseDown);
  connect(Picture_preview, &Preview_Picture::Mouse_Move, this,
          &Frm_fullscreen::Picture_preview_MouseMove);
  // The mouse-up arguments are not needed by the handler and are dropped.
  connect(Picture_preview, &Preview_Picture::Mouse_Up, this,
          [this](int, float, float) { Picture_preview_MouseUp(); });
  // A child of the picture, so it floats over the picture's top-left corner.
  Lbl_lanes_locked = Control<QLabel>(QStringLiteral("Lanes locked!"), Picture_preview,
                                     QStringLiteral("Lbl_lanes_locked"), 10, 10, 120, 20);
  Lbl_lanes_locked->setStyleSheet(QStringLiteral("color: yellow"));
  Lbl_lanes_locked->hide();

  Frame_form_options = Group(QStringLiteral("Form options"), this,
                             QStringLiteral("Frame_form_options"), 0, 0, kPanelWidth, 470);
  QWidget* panel = Frame_form_options;

  Frm_Lane_Options = Group(QStringLiteral("Lane Options"), panel,
                           QStringLiteral("Frm_Lane_Options"), 10, 20, kGroupWidth, 260);
  Chk_Show_lanemarks = Control<QCheckBox>(QStringLiteral("Show lane markers"), Frm_Lane_Options,
                                          QStringLiteral("Chk_Show_lanemarks"), 10, 20, 145, 22);
  Chk_Flip_Lanemarks = Control<QCheckBox>(QStringLiteral("Flip lane markers"), Frm_Lane_Options,
                                          QStringLiteral("Chk_Flip_Lanemarks"), 10, 44, 145, 22);
  Check_top_delim = Control<QCheckBox>(QStringLiteral("Top delimiter"), Frm_Lane_Options,
                                       QStringLiteral("Check_top_delim"), 10, 68, 145, 22);
  Chk_rotate = Control<QCheckBox>(QStringLiteral("Rotate"), Frm_Lane_Options,
                                  QStringLiteral("Chk_rotate"), 10, 92, 145, 22);
  Chk_rotate->hide();
  Chk_Show_lanemarks->setChecked(true);
  Chk_rotate->setChecked(true);

  // Placed at y 96, where the hidden Chk_rotate box would otherwise sit.
  Frm_lanes = Group(QStringLiteral("Number of lanes"), Frm_Lane_Options,
                    QStringLiteral("Frm_lanes"), 10, 96, 140, 60);
  UpDown_Lanes = new QSpinBox(Frm_lanes);
  UpDown_Lanes->setObjectName(QStringLiteral("UpDown_Lanes"));
  UpDown_Lanes->setGeometry(10, 24, 50, 26);
  // Starts at 2 to match the label's initial text.
  UpDown_Lanes->setRange(Lane_Editor::kMinLanes, Lane_Editor::kMaxLanes);
  UpDown_Lanes->setSingleStep(1);
  UpDown_Lanes->setValue(2);
  Lbl_num_lanes = Control<QLabel>(QStringLiteral("2"), Frm_lanes, QStringLiteral("Lbl_num_lanes"),
                                  75, 24, 40, 26);
  Lbl_num_lanes->setStyleSheet(QStringLiteral("color: blue"));

  Frame_ln_start = Group(QStringLiteral("First lane"), Frm_Lane_Options,
                         QStringLiteral("Frame_ln_start"), 10, 164, 140, 80);
  // Button i stands for a first lane numbered i; the lambda captures i so the handler knows which
  // button was clicked.
  for (int i = 0; i < 2; ++i) {
    Option_first_lane[i] = Control<QRadioButton>(QStringLiteral("Lane %1").arg(i), Frame_ln_start,
                                                 QStringLiteral("Option_first_lane_%1").arg(i), 10,
                                                 22 + 26 * i, 120, 22);
    connect(Option_first_lane[i], &QRadioButton::clicked, this,
            [this, i] { Option_first_lane_Click(i); });
  }
  Option_first_lane[0]->setToolTip(QStringLiteral("Indicate number of the first lane"));
  // Lane 1 is the default until Form_Load applies the stored setting.
  Option_first_lane[1]->setChecked(true);

  Frame_Goalline_options =
      Group(QStringLiteral("Goal line options"), panel, QStringLiteral("Frame_Goalline_options"),
            10, 290, kGroupWidth, 52);
  Chk_Show_Goalline = Control<QCheckBox>(QStringLiteral("Show goalline"), Frame_Goalline_options,
                                         QStringLiteral("Chk_Show_Goalline"), 10, 22, 145, 22);
  Chk_Show_Goalline->setChecked(true);

  Frame_Cmd_buttons =
      Group(QString(), panel, QStringLiteral("Frame_Cmd_buttons"), 10, 352, kGroupWidth, 108);
  Cmd_save_options = Control<QPushButton>(QStringLiteral("Save settings"), Frame_Cmd_buttons,
                                          QStringLiteral("Cmd_save_options"), 10, 8, 140, 28);
  Cmd_save_options->setToolTip(QStringLiteral("Saves options, lanes & goalline"));
  Command_close = Control<QPushButton>(QStringLiteral("Close Form"), Frame_Cmd_buttons,
                                       QStringLiteral("Command_close"), 10, 40, 140, 28);
  Command_close->setToolTip(QStringLiteral("Closes this form"));
  Command_menu = Control<QPushButton>(QStringLiteral("Form menu"), Frame_Cmd_buttons,
                                      QStringLiteral("Command_menu"), 10, 72, 140, 28);

  // Connected only after the defaults above were set, so those setChecked calls do not run
  // Check_Changed.
  for (QCheckBox* box : {Chk_Show_lanemarks, Chk_Flip_Lanemarks, Chk_Show_Goalline, Chk_rotate})
    connect(box, &QCheckBox::toggled, this, [this, box] { Check_Changed(box); });
  // Fires on every value change, not only on a mouse release.
  connect(UpDown_Lanes, &QSpinBox::valueChanged, this, [this] { UpDown_Lanes_MouseUp(); });
  connect(Cmd_save_options, &QPushButton::clicked, this, &Frm_fullscreen::Cmd_save_options_Click);
  connect(Command_close, &QPushButton::clicked, this, &Frm_fullscreen::Command_close_Click);
  connect(Command_menu, &QPushButton::clicked, this, &Frm_fullscreen::menu_form_Popup);
}

void Frm_fullscreen::Build_Menus() {
  menu_form = new QMenu(QStringLiteral("Form"), this);
  menu_form->setObjectName(QStringLiteral("menu_form"));
  item_full_preview =
      Item(menu_form, QStringLiteral("Full preview"), QStringLiteral("item_full_preview"));
  item_full_preview->setCheckable(true);
  item_full_preview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  item_reset_positions = Item(menu_form, QStringLiteral("Reset lane positions"),
                              QStringLiteral("item_reset_positions"));
  item_reset_goal_line =
      Item(menu_form, QStringLiteral("Reset Goal line"), QStringLiteral("item_reset_goal_line"));
  item_Zoom = Item(menu_form, QStringLiteral("Zoom"), QStringLiteral("item_Zoom"));
  // Only its check mark changes: the zoomed view is not part of this window.
  item_Zoom->setCheckable(true);
  item_Zoom->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  item_Zoom->setVisible(false);
  item_close = Item(menu_form, QStringLiteral("Close Form"), QStringLiteral("item_close"));
  item_maximize = Item(menu_form, QStringLiteral("Maximize"), QStringLiteral("item_maximize"));
  item_maximize->setVisible(false);
  menu_debug = menu_form->addMenu(QStringLiteral("Debug"));
  menu_debug->setObjectName(QStringLiteral("menu_debug"));
  item_sizes = Item(menu_debug, QStringLiteral("Sizes"), QStringLiteral("item_sizes"));
  item_picture_sizes =
      Item(menu_debug, QStringLiteral("Picture_sizes"), QStringLiteral("item_picture_sizes"));
  // The shortcuts work with the menu closed.
  addActions({item_full_preview, item_Zoom});

  // triggered arrives after the check state has flipped, so the handler reads the new state.
  connect(item_full_preview, &QAction::triggered, this, &Frm_fullscreen::item_full_preview_Click);
  connect(item_reset_positions, &QAction::triggered, this,
          &Frm_fullscreen::item_reset_positions_Click);
  connect(item_reset_goal_line, &QAction::triggered, this,
          &Frm_fullscreen::item_reset_goal_line_Click);
  connect(item_close, &QAction::triggered, this, &Frm_fullscreen::Command_close_Click);
  connect(item_maximize, &QAction::triggered, this, &Frm_fullscreen::Form_MaxHeight);
  connect(item_sizes, &QAction::triggered, this, &Frm_fullscreen::item_sizes_Click);
  connect(item_picture_sizes, &QAction::triggered, this, &Frm_fullscreen::item_picture_sizes_Click);
}

// ---- Life cycle ----

void Frm_fullscreen::Form_Load() {
  if (g_Program.Program_Ending) return;
  kv::Trap(Where("Form_Load"), [this] {
    move(0, 0);
    Picture_preview->move(0, 0);
    // Marathon mode hides the lane options and moves the goal-line group to y 40. The buttons go
    // 40 px below that group's bottom: a 52-high group at y 40 ends at 91, so the buttons land at
    // 132.
    if (kv::Station().Marathon_Mode) {
      Frm_Lane_Options->hide();
      Frame_Goalline_options->move(Frame_Goalline_options->x(), 40);
      Frame_Cmd_buttons->move(Frame_Cmd_buttons->x(),
                              Frame_Goalline_options->geometry().bottom() + 1 + 40);
    }
    // Taking the size first creates the overlay and sets the editor's picture size before the lane
    // and first-lane calls below draw into it.
    Set_Preview_Size();
    Module_Kavelund::Load_Lane_Settings(m_View);
    Module_Kavelund::Load_options(m_View);
    Set_Options();
    {
      // The handler below runs once whatever the value.
      const QSignalBlocker quiet(UpDown_Lanes);
      // An out-of-range Lane_Num leaves the box at its current value. The call below then passes
      // the box's value to the editor and resets the box from m_View.Lane_Num.
      if (m_View.Lane_Num >= UpDown_Lanes->minimum() &&
          m_View.Lane_Num <= UpDown_Lanes->maximum()) {
        UpDown_Lanes->setValue(m_View.Lane_Num);
        Lbl_num_lanes->setText(QString::number(m_View.Lane_Num));
      }
    }
    UpDown_Lanes_MouseUp();
    const QString zero = Non_dependant::Read_Setting(
        QStringLiteral("Canoe"), QStringLiteral("Lane_Zero"), QStringLiteral("false"));
    // Only the exact text "True" selects lane 0; "true", the default "false" or anything else
    // selects lane 1.
    const int first = zero == QLatin1String("True") ? 0 : 1;
    Option_first_lane[first]->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly to set the bold font and
    // the editor.
    Option_first_lane_Click(first);
    // Hidden in the compiled program; pressing Alt when opening the form menu toggles it again.
    if (g_Program.Compiled) menu_debug->menuAction()->setVisible(false);
    Non_dependant::Mark_Loaded(this);
  });
}

bool Frm_fullscreen::event(QEvent* event) {
  // Forwarded before the base handling, which still sees every event.
  if (event->type() == QEvent::WindowActivate) Form_Activate();
  return QWidget::event(event);
}

void Frm_fullscreen::Form_Activate() {
  if (g_Program.Program_Ending) return;
  // The unsaved-moves flag stays: coming back from another window is no save.
  kv::Trap(Where("Form_Activate"), [this] {
    // Only when the height has been cleared to 0; otherwise the stored value is kept.
    if (g_Current_File.Max_Picture_Height == 0) Form_MaxHeight();
  });
}

void Frm_fullscreen::closeEvent(QCloseEvent* event) {
  Form_QueryUnload();
  // The close is always accepted: Cancel in the question below discards the moves but does not
  // keep the window open.
  event->accept();
  emit Unloaded();
}

void Frm_fullscreen::Form_QueryUnload() {
  kv::Trap(Where("Form_QueryUnload"), [this] {
    if (!m_Editor.Moved()) return;
    const int answer =
        kv::MsgBox(QStringLiteral("Lanes or goal line has been moved. Save your changes?"),
                   kv::vbOKCancel, QStringLiteral("Kavelund Settings"));
    // OK saves lanes, goal line and options; any other answer drops the moves.
    if (answer == kv::vbOK) Cmd_save_options_Click();
    // Either way the question has been answered: saved, or discarded.
    m_Editor.Moved(false);
    Module_dependant::Trace_Text(QStringLiteral("*Frm_fullscreen Form_QueryUnload, end"));
  });
}

void Frm_fullscreen::Command_close_Click() {
  Module_dependant::Trace_Text(QStringLiteral("*Frm_Fullscreen item_close_click"));
  // Unchecked first so the menu's check mark matches the closed window; the goal line source is
  // then reset to 0.
  item_full_preview->setChecked(false);
  g_Current_File.Goal_Line_Source = 0;
  close();
}

void Frm_fullscreen::item_full_preview_Click() {
  kv::Trap(Where("item_full_preview_Click"), [this] {
    // Only unchecking closes; checking the item does nothing here.
    if (!item_full_preview->isChecked()) close();
  });
}

// ---- Size ----

void Frm_fullscreen::Set_Inner_Height(int h) {
  // Never less than 1 pixel, whatever height is asked for.
  resize(width(), std::max(1, h));
}

void Frm_fullscreen::Form_MaxHeight() {
  Set_Inner_Height(kv::Highest_In_Work_Area(this));
  // What a picture can use of it: the inner height less the picture's border.
  g_Current_File.Max_Picture_Height = vb::CInt(double(height() - kBorder));
  Form_Resize();
}

void Frm_fullscreen::Set_Preview_Size() {
  kv::Trap(Where("Set_Preview_Size"), [this] {
    // The capture's crop, not the picture the replay window shows last: the
    // markers are placed in the camera's picture pixels.
    Take_Picture_Size(QSize(kv::Station().Shown_Crop_Width(), kv::Station().Shown_Crop_Height()));
  });
}

void Frm_fullscreen::Take_Picture_Size(const QSize& size) {
  // m_Picture is what Form_Resize scales and what Paint_Picture compares new frames against.
  m_Picture = size;
  m_Editor.Picture_Size(size.width(), size.height());
  // Max_Picture_Height must be known before the comparison below.
  if (g_Current_File.Max_Picture_Height == 0) Form_MaxHeight();
  Module_Kavelund::Create_Overlay(size.width(), size.height());
  // A picture too tall for the form gets the full work-area height and is scaled down in
  // Form_Resize. Otherwise the form fits the picture plus its border, or the panel, whichever is
  // taller: a 720 picture gives 724 against a panel bottom of 470.
  if (size.height() > g_Current_File.Max_Picture_Height) {
    Set_Inner_Height(kv::Highest_In_Work_Area(this));
  } else {
    const int picture_bottom = size.height() + kBorder;
    const int panel_bottom = Frame_form_options->geometry().bottom() + 1;
    Set_Inner_Height(std::max(picture_bottom, panel_bottom));
  }
  Form_Resize();
}

// Takes a crop but changes nothing; the arguments are ignored.
void Frm_fullscreen::Set_Display_Crop(int16_t, int16_t) {}

void Frm_fullscreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void Frm_fullscreen::Form_Resize() {
  // m_Resizing stops re-entry, because the resize() calls below raise resizeEvent, which calls
  // this again. A maximized window or a size not yet known is left as it is.
  if (isMaximized() || m_Resizing || m_Picture.height() <= 0) return;
  m_Resizing = true;
  const int usable = height() - kBorder;
  // A 1920 x 1080 picture with 1036 usable gives a scale of 0.959. The box becomes 1842 + 4 wide
  // and 1036 + 4 high.
  m_Display_Scale = m_Picture.height() > usable ? float(usable) / float(m_Picture.height()) : 1.0f;
  Picture_preview->resize(vb::CLng(m_Picture.width() * double(m_Display_Scale)) + kBorder,
                          vb::CLng(m_Picture.height() * double(m_Display_Scale)) + kBorder);
  // The panel sits 10 px right of the picture, and the window ends 20 px past the panel.
  Frame_form_options->move(Picture_preview->geometry().right() + 1 + 10, 0);
  resize(Frame_form_options->geometry().right() + 1 + 20, height());
  QString caption =
      (kv::Station().Marathon_Mode ? QStringLiteral("Kavelund Marathon mode Live Preview ")
                                   : QStringLiteral("Kavelund Sprint mode Live Preview ")) +
      QString::number(m_Picture.width()) + u'*' + QString::number(m_Picture.height());
  // The displayed size is added only when the picture is scaled down.
  if (m_Display_Scale < 1)
    caption += QStringLiteral(" , displayed as: ") +
               QString::number(Picture_preview->ScaleWidth()) + u'*' +
               QString::number(Picture_preview->ScaleHeight());
  setWindowTitle(caption);
  m_Resizing = false;
}

// ---- Painting ----

void Frm_fullscreen::Paint_Picture(const cDIBSection& picture) {
  // A crop changed while the preview was open: the pictures' own size holds.
  const QSize size(picture.Width(), picture.Height());
  // An empty picture never replaces the known size.
  if (size != m_Picture && !size.isEmpty()) Take_Picture_Size(size);
  Picture_preview->Take_Picture(picture);
  Preview_Graphics();
}

void Frm_fullscreen::Preview_Graphics() {
  kv::Trap(Where("Preview_Graphics"), [this] {
    Module_Kavelund::Clear_Graphics();
    if (m_View.Preview_Show_Lanes) {
      // The drawn count is capped by the number of lane objects that exist.
      m_View.Lane_Count = int16_t(std::min<int>(m_View.Lane_Num, m_View.Lane_Objects.Count()));
      Module_Kavelund::Draw_lanes(m_View, m_View.Preview_Flip_Lanes);
    }
    if (m_View.Preview_Show_Goal_Line) Module_Kavelund::Draw_Goal_line(m_View);
    // Read from the check box itself; unlike the other options, it is not kept in m_View.
    if (Check_top_delim->isChecked())
      Module_Kavelund::Draw_Top_Delimiter(m_View.Top_Delimiter.second);
    // The overlay is composed onto the picture first, then the widget is asked to repaint.
    Picture_preview->Compose();
    Preview_Refresh();
  });
}

void Frm_fullscreen::Preview_Refresh() {
  Picture_preview->update();
}

// ---- Options ----

void Frm_fullscreen::Check_Changed(QCheckBox* box) {
  // While m_View.Options_Loading is set, a toggle changes only the box: nothing is stored, drawn
  // or announced.
  if (m_View.Options_Loading) return;
  const bool on = box->isChecked();
  if (box == Chk_Show_lanemarks) {
    m_View.Preview_Show_Lanes = on;
    // Only this option redraws at once. Flip and goal line show at the next Preview_Graphics, for
    // example the next Paint_Picture.
    Preview_Graphics();
  } else if (box == Chk_Flip_Lanemarks) {
    m_View.Preview_Flip_Lanes = on;
  } else if (box == Chk_Show_Goalline) {
    m_View.Preview_Show_Goal_Line = on;
  } else if (box == Chk_rotate) {
    m_View.Preview_Rotate = on;
    // Rotate is saved at once, then the preview size is taken again from the station's crop.
    Save_Options();
    Set_Preview_Size();
  }
  // Each accepted toggle is announced to other users of m_View.
  m_View.Announce_Change();
}

void Frm_fullscreen::Set_Options() {
  Chk_Show_lanemarks->setChecked(m_View.Preview_Show_Lanes);
  Chk_Flip_Lanemarks->setChecked(m_View.Preview_Flip_Lanes);
  Chk_Show_Goalline->setChecked(m_View.Preview_Show_Goal_Line);
  Chk_rotate->setChecked(m_View.Preview_Rotate);
}

void Frm_fullscreen::Save_Options() {
  kv::Trap(Where("Save_Options"), [this] { Module_Kavelund::Save_Options(m_View); });
}

void Frm_fullscreen::Save_GoalLine() {
  kv::Trap(Where("Save_GoalLine"), [this] { Module_Kavelund::Save_GoalLine(m_View); });
}

void Frm_fullscreen::Save_Lanes() {
  kv::Trap(Where("Save_Lanes"), [this] { Module_Kavelund::Save_Lanes(m_View); });
}

void Frm_fullscreen::Cmd_save_options_Click() {
  Save_Options();
  Save_GoalLine();
  Save_Lanes();
  // Clearing the flag means a later close does not ask again.
  m_Editor.Moved(false);
}

// ---- Editing ----

void Frm_fullscreen::Picture_preview_MouseDown(int button, float x, float y) {
  kv::Trap(Where("Picture_preview_MouseDown"), [&] {
    // Dividing by the display scale gives picture pixels: at a scale of 0.5, a click at x 100
    // reaches the editor as 200.
    m_Editor.Mouse_Down(button, x / m_Display_Scale, y / m_Display_Scale,
                        Check_top_delim->isChecked());
  });
}

void Frm_fullscreen::Picture_preview_MouseMove(int button, float x, float y) {
  kv::Trap(Where("Picture_preview_MouseMove"),
           [&] { m_Editor.Mouse_Move(button, x / m_Display_Scale, y / m_Display_Scale); });
}

void Frm_fullscreen::Picture_preview_MouseUp() {
  kv::Trap(Where("Picture_preview_MouseUp"), [this] {
    m_Editor.Mouse_Up();
    Lbl_lanes_locked->hide();
  });
}

void Frm_fullscreen::Set_Num_lanes(int16_t count) {
  kv::Trap(Where("Set_Num_lanes"), [&] {
    m_Editor.Set_Num_Lanes(count);
    Preview_Graphics();
  });
}

void Frm_fullscreen::UpDown_Lanes_MouseUp() {
  kv::Trap(Where("UpDown_Lanes_MouseUp"), [this] {
    // The editor may not take the value as given, so the box and label are set back from
    // m_View.Lane_Num. The signal is blocked so this reset does not run the handler again.
    Set_Num_lanes(int16_t(UpDown_Lanes->value()));
    const QSignalBlocker quiet(UpDown_Lanes);
    UpDown_Lanes->setValue(m_View.Lane_Num);
    Lbl_num_lanes->setText(QString::number(m_View.Lane_Num));
    Preview_Graphics();
  });
}

void Frm_fullscreen::Option_first_lane_Click(int index) {
  kv::Trap(Where("Option_first_lane_Click"), [&] {
    const bool zero = index == 0;
    for (int i = 0; i < 2; ++i) {
      QFont font = Option_first_lane[i]->font();
      // The chosen button is bold: button 0 when the first lane is 0, button 1 otherwise.
      font.setBold((i == 0) == zero);
      Option_first_lane[i]->setFont(font);
    }
    m_Editor.Set_First_Lane(zero);
    Preview_Graphics();
  });
}

void Frm_fullscreen::item_reset_positions_Click() {
  kv::Trap(Where("item_reset_positions_Click"), [this] {
    // The default button is Cancel, so pressing Enter does not reset anything.
    if (kv::MsgBox(QStringLiteral("This will reset all lane positions, are you sure?"),
                   kv::vbOKCancel | kv::vbDefaultButton2,
                   QStringLiteral("Kavelund Exit")) == kv::vbOK)
      Reset_lane_Positions();
  });
}

void Frm_fullscreen::item_reset_goal_line_Click() {
  kv::Trap(Where("item_reset_goal_line_Click"), [this] {
    if (kv::MsgBox(QStringLiteral("This will reset Goal line position, are you sure?"),
                   kv::vbOKCancel | kv::vbDefaultButton2,
                   QStringLiteral("Kavelund Exit")) == kv::vbOK)
      Reset_Goal_line();
  });
}

void Frm_fullscreen::Reset_lane_Positions() {
  kv::Trap(Where("Reset_lane_Positions"), [this] {
    m_Editor.Reset_Lane_Positions();
    Preview_Graphics();
  });
}

void Frm_fullscreen::Reset_Goal_line() {
  // No redraw here; the reset goal line shows at the next Preview_Graphics.
  kv::Trap(Where("Reset_Goal_line"), [this] { m_Editor.Reset_Goal_Line(); });
}

// ---- Menus ----

void Frm_fullscreen::menu_form_Popup() {
  // Holding Alt while opening the menu shows or hides the debug submenu.
  if (Non_dependant::Alt_Down()) {
    QAction* debug = menu_debug->menuAction();
    debug->setVisible(!debug->isVisible());
  }
  menu_form->popup(QCursor::pos());
}

void Frm_fullscreen::item_sizes_Click() {
  // Falls back to the primary screen, and shows 0 when there is no screen at all.
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  kv::MsgBox(QStringLiteral("Screen.Height/twips = ") +
             QString::number(s ? s->geometry().height() : 0) +
             QStringLiteral("\nFrm_fullscreen.ScaleHeight = ") + QString::number(height()) +
             QStringLiteral("\nPicture_preview.ScaleHeight = ") +
             QString::number(Picture_preview->ScaleHeight()));
}

void Frm_fullscreen::item_picture_sizes_Click() {
  // Debug readout of the preview's heights and the form's inner and frame heights.
  kv::MsgBox(
      QStringLiteral("Picture_preview sizes = ") + QString::number(Picture_preview->height()) +
      QString::number(Picture_preview->ScaleHeight()) + QStringLiteral("\nform.scaleheight = ") +
      QString::number(height()) + u'/' + QString::number(frameGeometry().height()));
}
