// Form_capture_multi_file: its controls, and how they show the station.
#include "capturewindow/form_capture_multi_file.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "capture/cls_capture_hdmi.h"
#include "capturewindow/auto_capture_loop.h"
#include "capturewindow/button_hold.h"
#include "capturewindow/capture_names.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/control_box_handler.h"
#include "capturewindow/control_box_panel.h"
#include "capturewindow/heat_status_file.h"
#include "capturewindow/remote_inputs.h"
#include "capturewindow/station_remote.h"
#include "capturewindow/status_timer.h"
#include "capturewindow/tcp_link.h"
#include "capturewindow/tcp_remote_frame.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "coreui/cp1252_text_box.h"
#include "coreui/named_controls.h"
#include "coreui/picture_box.h"
#include "coreui/window_utils.h"
#include "imaging/device_context.h"
#include "platform/dialog_provider.h"

namespace {

using kv::Named;

// Background of every captioned part of the panel whose heat is active for capture (see
// Show_Selections).
const QColor kLightOrange(255, 192, 128);
// Background of the "Start" label of the panel whose heat is active for the start pulse.
const QColor kRed(255, 0, 0);

// A captioned group box whose object name is the given control name, as for every control built in
// this file.
QGroupBox* Group(QWidget* parent, const QString& caption, const QString& name) {
  return Named(new QGroupBox(caption, parent), name);
}

// Control name for one panel's copy of a control, e.g. Indexed("Frame_capture", 2) gives
// "Frame_capture(2)", so the three panels' controls never share a name.
QString Indexed(const char* name, int index) {
  return QStringLiteral("%1(%2)").arg(QString::fromLatin1(name)).arg(index);
}

// A sunken, framed label with a tooltip, used for the values the station fills in (folder, file
// name, size, times).
QLabel* Field(QWidget* parent, const QString& name, const QString& tip) {
  auto* label = Named(new QLabel(parent), name);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setToolTip(tip);
  return label;
}

// A named push button; the tooltip stays empty unless one is given.
QPushButton* Button(QWidget* parent, const QString& name, const QString& caption,
                    const QString& tip = {}) {
  auto* button = Named(new QPushButton(caption, parent), name);
  button->setToolTip(tip);
  return button;
}

// Paints the widget's background in the colour; without setAutoFillBackground a child widget would
// not draw its Window colour at all.
void Fill(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// Back to the colours the widget takes from its panel.
void Unfill(QWidget* w) {
  w->setPalette(QPalette());
  w->setAutoFillBackground(false);
}

// Maps the station's file-name colour to a text colour; kBlack and any value not listed fall
// through to black.
QColor Name_Colour(kv::Heat_Name_Colour c) {
  switch (c) {
    case kv::Heat_Name_Colour::kRed:
      return QColor(255, 0, 0);
    case kv::Heat_Name_Colour::kCyan:
      return QColor(0, 255, 255);
    case kv::Heat_Name_Colour::kGreen:
      return QColor(0, 255, 0);
    case kv::Heat_Name_Colour::kBlack:
      break;
  }
  return QColor(0, 0, 0);
}

}  // namespace

// Order matters: remote_station_ is built in the initializer list before remote_ takes it, and
// remote_ must exist before Build_Controls, because Place_Remote_Inputs takes its frames, timer
// and panels.
Form_capture_multi_file::Form_capture_multi_file(Capture_Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint),
      station_(station),
      remote_station_(std::make_unique<kv::Station_Remote>(station)) {
  setObjectName(kv::capwin::kForm);
  // The lambda asks the station for its capture each time it runs, so the inputs follow a capture
  // that is stopped or replaced later instead of holding one pointer.
  remote_ = std::make_unique<kv::Remote_Inputs>(*remote_station_, this,
                                                [this] { return station_.Capture(); });
  setWindowTitle(QStringLiteral("Kavelund Capture multi-file"));
  Build_Controls();
  Build_Menus();
  Connect_Station();
  Connect_Capture_Loop();
  // Runs after Build_Menus, so every menu shortcut already exists when the text boxes are set up.
  Non_dependant::Menu_Shortcuts_Before_Text_Boxes(this);
  // 12810 x 11070 twips; the window cannot be resized.
  setFixedSize(kFormWidth, 738);
}

// Defined here, where the types held by the unique_ptr members are complete; members go in reverse
// order, so remote_ is destroyed before remote_station_.
Form_capture_multi_file::~Form_capture_multi_file() = default;

void Form_capture_multi_file::Build_Controls() {
  // Set on the window first: Build_Top_Row reaches this layout through layout() and casts it back
  // to QVBoxLayout.
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(6, 4, 6, 4);
  root->setSpacing(4);
  Build_Top_Row();
  // The row holds the panels' column with stretch 1; the Remote client frame may later be placed
  // beside that column in this row.
  body_row_ = new QHBoxLayout();
  root->addLayout(body_row_);
  panels_column_ = new QVBoxLayout();
  body_row_->addLayout(panels_column_, 1);
  // The panels are built before Place_Remote_Inputs, so the Remote client frame lands under the
  // third panel and the Commands_Enabled handler finds every panel's New file button.
  for (int i = 0; i < kPanels; ++i) Build_Panel(i);
  Place_Remote_Inputs();
  // Takes up spare height below the panels so they keep their natural size.
  root->addStretch(1);
}

// The top row: folder, event name, PC time, camera monitor, the capture buttons, the notice and
// the recording dot, left to right.
void Form_capture_multi_file::Build_Top_Row() {
  auto* row = new QHBoxLayout();
  static_cast<QVBoxLayout*>(layout())->addLayout(row);

  Frame_capture_folder =
      Group(this, QStringLiteral("Capture folder"), QStringLiteral("Frame_capture_folder"));
  auto* folder = new QVBoxLayout(Frame_capture_folder);
  Lbl_capture_folder = Field(Frame_capture_folder, QStringLiteral("Lbl_capture_folder"),
                             QStringLiteral("Where to store captured files"));
  Lbl_capture_folder->setMinimumWidth(220);
  // A release on the folder label runs Lbl_capture_folder_Click (see eventFilter).
  Lbl_capture_folder->installEventFilter(this);
  folder->addWidget(Lbl_capture_folder);
  // Stretch 2 against the event name's 1: the folder gets twice the spare width.
  row->addWidget(Frame_capture_folder, 2);

  Frame_event_name = Group(this, QStringLiteral("Event name"), QStringLiteral("Frame_event_name"));
  auto* event = new QVBoxLayout(Frame_event_name);
  Text_Event_name = Named(new QLineEdit(Frame_event_name), QStringLiteral("Text_Event_name"));
  // Losing focus runs Text_Event_name_LostFocus (see eventFilter).
  Text_Event_name->installEventFilter(this);
  kv::Accept_Cp1252_Only(Text_Event_name, QStringLiteral("the event name"));
  event->addWidget(Text_Event_name);
  row->addWidget(Frame_event_name, 1);

  Frame_PC_time = Group(this, QStringLiteral("PC time"), QStringLiteral("Frame_PC_time"));
  auto* pc = new QVBoxLayout(Frame_PC_time);
  Label_PC_Time = Named(new QLabel(Frame_PC_time), QStringLiteral("Label_PC_Time"));
  pc->addWidget(Label_PC_Time);
  row->addWidget(Frame_PC_time);

  Frame_camera_monitor =
      Group(this, QStringLiteral("Camera monitor"), QStringLiteral("Frame_camera_monitor"));
  auto* monitor = new QHBoxLayout(Frame_camera_monitor);
  Picture_HDMI_arm =
      Named(new kv::PictureBox(Frame_camera_monitor), QStringLiteral("Picture_HDMI_arm"));
  // Show_Camera_Monitor sizes its image to this box's contents rectangle.
  Picture_HDMI_arm->setFixedSize(40, 40);
  monitor->addWidget(Picture_HDMI_arm);
  Label_running_FPS = Named(new QLabel(Frame_camera_monitor), QStringLiteral("Label_running_FPS"));
  monitor->addWidget(Label_running_FPS);
  Label_num_written = Named(new QLabel(Frame_camera_monitor), QStringLiteral("Label_num_written"));
  monitor->addWidget(Label_num_written);
  row->addWidget(Frame_camera_monitor);

  auto* buttons = new QVBoxLayout();
  Command_Capture = Button(this, QStringLiteral("Command_Capture"), QStringLiteral("Capture"));
  Command_Capture->setMinimumHeight(40);
  // Held down: any mouse button's press starts a segment; the press ended by
  // any road ends it.
  auto* hold = new kv::Button_Hold(Command_Capture);
  // The segment starts at the tick of the press, not at the moment this handler runs; both
  // handlers ask for the active capture heat at the moment they fire.
  connect(hold, &kv::Button_Hold::Began, this, [this, hold] {
    Module_dependant::Trace_Text(QStringLiteral("****Command_Capture_MouseDown"));
    station_.Handle_Capture_Start(station_.Active_Capture_Heat(), kv::Capture_Holder::Button,
                                  hold->Press_Tick());
  });
  connect(hold, &kv::Button_Hold::Ended, this, [this] {
    Module_dependant::Trace_Text(QStringLiteral("*Command_Capture_MouseUp"));
    station_.Handle_Capture_End(station_.Active_Capture_Heat());
  });
  buttons->addWidget(Command_Capture);
  Command_marathon_replay =
      Button(this, QStringLiteral("Command_marathon_replay"), QStringLiteral("Video   Replay"));
  // Built hidden; a click switches the window to replay.
  Command_marathon_replay->hide();
  connect(Command_marathon_replay, &QPushButton::clicked, this, [this] { Switch_to_Replay(); });
  buttons->addWidget(Command_marathon_replay);
  // No caption; Place_Remote_Inputs binds it as the control box's indicator.
  Command_phidget = Button(this, QStringLiteral("Command_phidget"), QString());
  Command_phidget->setFixedSize(20, 20);
  buttons->addWidget(Command_phidget);
  row->addLayout(buttons);
  // Stays hidden until Show_Notice gets a non-empty text; the width limit and word wrap keep long
  // notices to a narrow column.
  Label_notice = Named(new QLabel(this), QStringLiteral("Label_notice"));
  Label_notice->setWordWrap(true);
  Label_notice->setMaximumWidth(160);
  Label_notice->setStyleSheet(QStringLiteral("color: #c00000"));
  Label_notice->hide();
  row->addWidget(Label_notice);

  // Built hidden and, unlike Shape_circle, not added to the row.
  Label_program_version = Named(new QLabel(this), QStringLiteral("Label_program_version"));
  Label_program_version->setToolTip(
      QStringLiteral("This is the program version number, and it is here to make error reports "
                     "more relevant"));
  Label_program_version->hide();
  Shape_circle = Named(new QLabel(this), QStringLiteral("Shape_circle"));
  Shape_circle->setFixedSize(12, 12);
  Shape_circle->setStyleSheet(QStringLiteral("background: red; border-radius: 6px"));
  Shape_circle->hide();
  row->addWidget(Shape_circle, 0, Qt::AlignTop);
}

// Builds one heat panel into Panels[i], adds it to the panels' column and wires its controls to
// the station by index.
void Form_capture_multi_file::Build_Panel(int i) {
  Heat_Panel_Controls& c = Panels[static_cast<size_t>(i)];
  c.Frame_capture = Group(this, kv::Panel_Caption(i), Indexed("Frame_capture", i));
  panels_column_->addWidget(c.Frame_capture);
  auto* grid = new QGridLayout(c.Frame_capture);
  QWidget* f = c.Frame_capture;
  // Captures f and i by reference; it is used only during this call.
  auto caption = [&](const char* name, const char* text) {
    return Named(new QLabel(QString::fromLatin1(text), f), Indexed(name, i));
  };
  c.Lbl_file_name = caption("Lbl_file_name", "File name");
  c.Lbl_heat_ID = caption("Lbl_heat_ID", "Heat ID");
  c.Lbl_file_size = caption("Lbl_file_size", "File size");
  c.Lbl_elapsed_time = caption("Lbl_elapsed_time", "Elapsed time");
  c.Lbl_start_time = caption("Lbl_start_time", "Start time");
  c.Label_filename = Field(f, Indexed("Label_filename", i),
                           QStringLiteral("The generated file name for this heat"));
  c.Text_Heat_ID = Named(new QLineEdit(f), Indexed("Text_Heat_ID", i));
  c.Text_Heat_ID->setToolTip(QStringLiteral("Enter Heat ID"));
  c.Text_Heat_ID->setMaximumWidth(90);
  kv::Accept_Cp1252_Only(c.Text_Heat_ID, QStringLiteral("the heat ID"));
  c.Command_newFile = Button(f, Indexed("Command_newFile", i), QStringLiteral("New file"),
                             QStringLiteral("Initiate a new file for this heat"));
  c.Command_start = Button(f, Indexed("Command_start", i), QStringLiteral("Start"),
                           QStringLiteral("Manual start for this heat"));
  c.Command_abort = Button(f, Indexed("Command_abort", i), QStringLiteral("Abort"),
                           QStringLiteral("Manual abort for this heat"));
  c.Command_Finish = Button(f, Indexed("Command_Finish", i), QStringLiteral("Finish"),
                            QStringLiteral("Indicate this heat finished"));
  c.Label_file_size =
      Field(f, Indexed("Label_file_size", i), QStringLiteral("Indicates captured file size"));
  c.Label_heat_time = Field(f, Indexed("Label_heat_time", i), QStringLiteral("Elapsed heat time"));
  c.Label_start_time = Field(f, Indexed("Label_start_time", i), QStringLiteral("Heat start time"));
  c.Frame_active = Group(f, QStringLiteral("Active"), Indexed("Frame_active", i));
  auto* active = new QVBoxLayout(c.Frame_active);
  c.Label_active_capture = Named(new QLabel(QStringLiteral("Capture"), c.Frame_active),
                                 Indexed("Label_active_capture", i));
  c.Label_active_capture->setToolTip(
      QStringLiteral("When orange, signifies file is active for video capture"));
  c.Label_active_start =
      Named(new QLabel(QStringLiteral("Start"), c.Frame_active), Indexed("Label_active_start", i));
  c.Label_active_start->setToolTip(
      QStringLiteral("When red, signifies file active for start pulse"));
  active->addWidget(c.Label_active_capture);
  active->addWidget(c.Label_active_start);

  // Row 0: the file-name caption and the "Active" box spanning rows 0 and 1 in column 8; row 1:
  // the file name across 8 columns; rows 2 and 3: each caption above its value or button.
  grid->addWidget(c.Lbl_file_name, 0, 0);
  grid->addWidget(c.Label_filename, 1, 0, 1, 8);
  grid->addWidget(c.Frame_active, 0, 8, 2, 1);
  grid->addWidget(c.Lbl_heat_ID, 2, 0);
  grid->addWidget(c.Lbl_file_size, 2, 4);
  grid->addWidget(c.Lbl_elapsed_time, 2, 5);
  grid->addWidget(c.Lbl_start_time, 2, 6);
  grid->addWidget(c.Text_Heat_ID, 3, 0);
  grid->addWidget(c.Command_newFile, 3, 1);
  grid->addWidget(c.Command_start, 3, 2);
  grid->addWidget(c.Command_abort, 3, 3);
  grid->addWidget(c.Label_file_size, 3, 4);
  grid->addWidget(c.Label_heat_time, 3, 5);
  grid->addWidget(c.Label_start_time, 3, 6);
  grid->addWidget(c.Command_Finish, 3, 7);

  // Mouse-downs and clicks select the panel (see eventFilter).
  for (QWidget* w : std::initializer_list<QWidget*>{
           c.Frame_capture, c.Label_file_size, c.Label_heat_time, c.Label_start_time,
           c.Lbl_elapsed_time, c.Lbl_file_size, c.Lbl_heat_ID, c.Lbl_start_time, c.Text_Heat_ID,
           c.Label_active_capture, c.Label_filename, c.Command_newFile, c.Command_start,
           c.Command_abort, c.Label_active_start, c.Frame_active, c.Lbl_file_name})
    w->installEventFilter(this);
  // textChanged also fires on setText, so Show_Panel only sets the text when it differs, keeping a
  // redraw from sending the same heat ID back.
  connect(c.Text_Heat_ID, &QLineEdit::textChanged, this,
          [this, i](const QString& text) { station_.Set_Heat_ID(i, text); });
  // The abort is traced with its panel index before the station handles it.
  connect(c.Command_abort, &QPushButton::clicked, this, [this, i] {
    Module_dependant::Trace_Text(QStringLiteral("Command_abort_Click Index = ") +
                                 QString::number(i));
    station_.Handle_Abort(i);
  });
  connect(c.Command_Finish, &QPushButton::clicked, this, [this, i] { Command_Finish_Click(i); });
  connect(c.Command_newFile, &QPushButton::clicked, this, [this, i] { Command_newFile_Click(i); });
  connect(c.Command_start, &QPushButton::clicked, this, [this, i] { Command_start_Click(i); });
}

// The panel buttons only hand their index to the station; the station's Panel_Changed signal
// brings the result back through Show_Panel.
void Form_capture_multi_file::Command_newFile_Click(int index) {
  station_.New_File(index);
}

void Form_capture_multi_file::Command_start_Click(int index) {
  station_.Start_Heat(index);
}

void Form_capture_multi_file::Command_Finish_Click(int index) {
  station_.Finish_Heat(index);
}

void Form_capture_multi_file::Place_Remote_Inputs() {
  // The Remote client frame goes below the third panel; each change in whether it is shown
  // rechecks the window's height.
  Frame_Remote = remote_->Remote_Frame();
  panels_column_->addWidget(Frame_Remote);
  connect(Frame_Remote, &kv::Tcp_Remote_Frame::Shown_Changed, this, [this] { Check_TCP_Active(); });
  // Kept as a pointer only; the control box panel is not put in this window's layout.
  Frame_Control_box = remote_->Box_Panel();
  // findChild searches all descendants of the remote's timer object by name and leaves Timer1 null
  // if none is named "Timer1".
  Timer1 = remote_->Timer().findChild<QTimer*>(QStringLiteral("Timer1"));
  // The status line and the box state, bound once for the window's life.
  remote_->Bind_Status(Label_PC_Time, Label_running_FPS);
  remote_->Bind_Indicator(Command_phidget);

  // Built hidden; the capture loop's lines go into it.
  Text_autocapture = Named(new QPlainTextEdit(this), QStringLiteral("Text_autocapture"));
  Text_autocapture->hide();
  // The text box's clicks land on its viewport; a right click hides it.
  Text_autocapture->setContextMenuPolicy(Qt::NoContextMenu);
  // A plain text edit gets its mouse events on the viewport, so the filter watches that rather
  // than the box itself.
  Text_autocapture->viewport()->installEventFilter(this);

  // Three sources share the one notice label: the latest text wins, and an empty text hides it.
  connect(&remote_->Box(), &kv::Control_Box_Handler::Notice, this,
          &Form_capture_multi_file::Show_Notice);
  connect(remote_station_.get(), &kv::Station_Remote::Notice, this,
          &Form_capture_multi_file::Show_Notice);
  connect(&station_, &Capture_Station::Notice, this, &Form_capture_multi_file::Show_Notice);
  // The box attached: its commands become usable.
  connect(remote_station_.get(), &kv::Station_Remote::Commands_Enabled, this, [this](bool on) {
    Command_Capture->setEnabled(on);
    for (Heat_Panel_Controls& c : Panels) c.Command_newFile->setEnabled(on);
  });
}

// A null target leaves the box's start button going nowhere in marathon mode.
void Form_capture_multi_file::Set_Marathon_Target(kv::Marathon_Start_Target* target) {
  remote_station_->Marathon_Target(target);
}

// The tooltip holds the whole text, because the label is limited to 160 pixels and wraps.
void Form_capture_multi_file::Show_Notice(const QString& text) {
  Label_notice->setText(text);
  Label_notice->setToolTip(text);
  Label_notice->setVisible(!text.isEmpty());
}

// The station announces its changes and the window only redraws from them; no heat state is kept
// here.
void Form_capture_multi_file::Connect_Station() {
  connect(&station_, &Capture_Station::Panel_Changed, this, &Form_capture_multi_file::Show_Panel);
  connect(&station_, &Capture_Station::Selections_Changed, this,
          &Form_capture_multi_file::Show_Selections);
  connect(&station_, &Capture_Station::Event_Name_Changed, this,
          [this] { Text_Event_name->setText(station_.Event_Name()); });
  connect(&station_, &Capture_Station::Capture_Folder_Changed, this,
          [this] { Lbl_capture_folder->setText(station_.Capture_Folder()); });
  connect(&station_, &Capture_Station::Beep_Wanted, this, [] { Non_dependant::Beep(); });
  connect(&station_, &Capture_Station::Start_Focus_Wanted, this,
          [this](int i) { Panels[static_cast<size_t>(i)].Command_start->setFocus(); });
  connect(&station_, &Capture_Station::Source_Selection_Wanted, this,
          &Form_capture_multi_file::Select_Video_Wanted);
  connect(&station_, &Capture_Station::Frame_Handled, this,
          &Form_capture_multi_file::Show_Camera_Monitor);
  // The frame count is shown only while a segment runs; the text is refreshed either way.
  connect(&station_, &Capture_Station::Segment_Changed, this, [this] {
    Label_num_written->setVisible(station_.Segment_Running());
    Label_num_written->setText(QString::number(station_.Frames_Written()));
  });
}

void Form_capture_multi_file::keyPressEvent(QKeyEvent* event) {
  // Esc aborts the start heat once per press (a held key repeats), always
  // asking; the controls hand it on to the window.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    // The press is accepted even on auto-repeat, so a held Esc never reaches the base handler.
    if (!event->isAutoRepeat()) station_.Esc_Pressed();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Runs per handled frame; without a capture only the frame count is updated.
void Form_capture_multi_file::Show_Camera_Monitor() {
  if (station_.Segment_Running())
    Label_num_written->setText(QString::number(station_.Frames_Written()));
  cls_Capture_HDMI* capture = station_.Capture();
  if (!capture) return;
  const QSize size = Picture_HDMI_arm->contentsRect().size();
  // The image is kept across frames and reallocated only when the picture box's contents size
  // changes.
  if (m_Arm.size() != size) m_Arm = QImage(size, QImage::Format_RGB32);
  kv::DeviceContext box(&m_Arm, false);
  // Red while a segment records, blue otherwise.
  capture->Draw_Running_Arm_2(box, station_.Segment_Running() ? 0x0000FF : 0xFF0000);
  Picture_HDMI_arm->Set_Picture(m_Arm);
}

// Copies the station's view of one heat into that panel's controls.
void Form_capture_multi_file::Show_Panel(int index) {
  const kv::Heat_Panel& p = station_.Panel(index);
  Heat_Panel_Controls& c = Panels[static_cast<size_t>(index)];
  c.Label_filename->setText(p.file_caption);
  QPalette name = c.Label_filename->palette();
  name.setColor(QPalette::WindowText, Name_Colour(p.name_colour));
  c.Label_filename->setPalette(name);
  // The file name is greyed out only while no file is initiated and the caption is empty.
  c.Label_filename->setEnabled(p.file_initiated || !p.file_caption.isEmpty());
  c.Label_file_size->setText(p.size_text);
  c.Label_heat_time->setText(p.heat_time_text);
  c.Label_start_time->setText(p.start_time_text);
  QFont start = c.Command_start->font();
  // An italic Start caption marks a panel whose start has been written.
  start.setItalic(p.start_written);
  c.Command_start->setFont(start);
  // Green once the finish is accepted; Unfill runs only on a button that was filled, so an
  // untouched button keeps its palette.
  if (p.finish_accepted)
    Fill(c.Command_Finish, QColor(0, 255, 0));
  else if (c.Command_Finish->autoFillBackground())
    Unfill(c.Command_Finish);
  if (c.Text_Heat_ID->text() != p.heat_id) c.Text_Heat_ID->setText(p.heat_id);
}

// Every panel is recoloured from the station's two selections; the others take the application's
// button colour.
void Form_capture_multi_file::Show_Selections() {
  const QColor face = QApplication::palette().color(QPalette::Button);
  for (int i = 0; i < kPanels; ++i) {
    Heat_Panel_Controls& c = Panels[static_cast<size_t>(i)];
    // The capture and start selections are coloured independently, so one panel can be orange and
    // red at once.
    const QColor back = i == station_.Active_Capture_Heat() ? kLightOrange : face;
    for (QWidget* w : std::initializer_list<QWidget*>{
             c.Frame_capture, c.Frame_active, c.Label_active_capture, c.Lbl_heat_ID,
             c.Lbl_file_size, c.Lbl_elapsed_time, c.Lbl_start_time, c.Lbl_file_name})
      Fill(w, back);
    Fill(c.Label_active_start, i == station_.Active_Start_Heat() ? kRed : face);
    // repaint draws the start label at once rather than waiting for the next paint.
    c.Label_active_start->repaint();
  }
  update();
}

// A control matches its panel when it is the panel's frame or any widget inside it, e.g.
// Command_start(1) gives 1.
int Form_capture_multi_file::Panel_Of(QObject* control) const {
  for (int i = 0; i < kPanels; ++i) {
    const Heat_Panel_Controls& c = Panels[static_cast<size_t>(i)];
    // Controls built before the panels send events too.
    if (!c.Frame_capture) continue;
    if (control == c.Frame_capture ||
        c.Frame_capture->isAncestorOf(qobject_cast<QWidget*>(control)))
      return i;
  }
  return -1;
}

// The checks run in order: folder label, event name, the capture loop's log box, then the panels;
// anything else goes to the base filter.
bool Form_capture_multi_file::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::MouseButtonPress;
  const bool release = event->type() == QEvent::MouseButtonRelease;
  if (watched == Lbl_capture_folder && release) {
    Lbl_capture_folder_Click();
  } else if (watched == Text_Event_name && event->type() == QEvent::FocusOut) {
    Text_Event_name_LostFocus();
  } else if (Text_autocapture && watched == Text_autocapture->viewport() && release &&
             static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    Text_autocapture->hide();
  } else if (const int i = Panel_Of(watched); i >= 0 && (press || release)) {
    const Heat_Panel_Controls& c = Panels[static_cast<size_t>(i)];
    // Labels act on their click (the release), everything else on the press.
    const bool on_click = watched == c.Label_active_capture || watched == c.Label_filename ||
                          watched == c.Label_active_start;
    // The "Active" box and the file-name caption select nothing.
    const bool inert = watched == c.Frame_active || watched == c.Lbl_file_name;
    // The Start label never selects the capture heat; its release goes to
    // Label_active_start_Click.
    if (watched == c.Label_active_start) {
      if (release) Label_active_start_Click(i);
    } else if (!inert && (on_click ? release : press)) {
      station_.Set_Active_heat(i);
    }
    // A label or box would hand its mouse on to the panel behind it.
    if (watched != c.Frame_capture && !qobject_cast<QAbstractButton*>(watched) &&
        !qobject_cast<QLineEdit*>(watched))
      return true;
  }
  return QWidget::eventFilter(watched, event);
}

void Form_capture_multi_file::Label_active_start_Click(int index) {
  // Only a Ctrl-click moves the start selection; a plain click on the label does nothing.
  if (Non_dependant::Ctrl_Down()) station_.Set_Active_Heat_Start(index);
}
