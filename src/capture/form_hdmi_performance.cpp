/*
 * Builds the HDMI performance window: a scrolling plot of frame-to-frame times with a scale beside
 * it, frame counters, labels for the source and the PC, and Form and Debug menus. Data arrives
 * through HDMI_event: each call counts a frame in m_Counters, pushes its delta into m_Plot and
 * refreshes the counters. m_Plot owns the plot image, and every change to it is followed by
 * Set_Picture so the picture box shows the current image. Each showing runs Form_Activate, which
 * redraws the scale and grid and refills the title and PC labels. Hiding stops the debug timer,
 * and Unload also starts the plot afresh.
 */
#include "capture/form_hdmi_performance.h"

#include <QAction>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include "capture/diagnostics_controls.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/time_utils.h"
#include "coreui/named_controls.h"
#include "coreui/picture_box.h"
#include "coreui/window_utils.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"

namespace {

const QString kForm = QStringLiteral("Form_HDMI_performance");
// Integer division by 15 turns the design's sizes into pixels: 7455/15 = 497 wide, 1695/15 = 113
// high, and 375/15 = 25 for the scale's width.
constexpr int kPlotWidth = 7455 / 15;
constexpr int kPlotHeight = 1695 / 15;
constexpr int kScaleWidth = 375 / 15;

// A millisecond tick from the system clock; the counters measure calculated and lost frames
// against the time elapsed since the tick passed to Reset_Counters.
uint32_t Now() {
  return kv::SystemClock().TickMs();
}

// A text label in the desktop's highlight colour under a bold caption.
QLabel* Info_Label(QWidget* parent, const char* name) {
  auto* label = kv::Named(new QLabel(parent), name);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  // The text takes the palette's highlight colour, which sets these labels apart from the black
  // captions above them.
  palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
  label->setPalette(palette);
  return label;
}

// A picture box whose inside is width x height.
kv::PictureBox* Picture(QWidget* parent, const char* name, int width, int height, bool framed) {
  auto* box = kv::Named(new kv::PictureBox(parent), name);
  // The scale box has no frame, so it sits flush against the framed plot; plot_row's spacing is 0
  // for the same reason.
  if (!framed) box->setFrameStyle(QFrame::NoFrame);
  // A frame on both sides is added to the fixed size so that the inside is exactly width by
  // height; with a frame width of 1, the plot box would be 499 by 115.
  box->setFixedSize(width + 2 * box->frameWidth(), height + 2 * box->frameWidth());
  return box;
}

}  // namespace

Form_HDMI_performance::Form_HDMI_performance(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_Plot(kPlotWidth, kPlotHeight) {
  setObjectName(kForm);
  setWindowTitle(QStringLiteral("HDMI performance"));
  auto* root = new QVBoxLayout(this);
  // Build_Menus calls layout()->setMenuBar, so the root layout must exist first.
  Build_Menus();

  auto* plot_row = new QHBoxLayout();
  plot_row->setSpacing(0);
  Picture_Scale = Picture(this, "Picture_Scale", kScaleWidth, kPlotHeight, false);
  Picture_Delta_Scroll = Picture(this, "Picture_Delta_Scroll", kPlotWidth, kPlotHeight, true);
  plot_row->addWidget(Picture_Scale);
  plot_row->addWidget(Picture_Delta_Scroll);
  plot_row->addStretch();
  root->addLayout(plot_row);

  auto* middle = new QHBoxLayout();
  Frame_performance =
      kv::Named(new QGroupBox(QStringLiteral("HDMI Performance"), this), "Frame_performance");
  auto* counts = new QGridLayout(Frame_performance);
  counts->addWidget(new QLabel(QStringLiteral("Received    Calculated   Lost"), Frame_performance),
                    0, 0, 1, 3);
  Label_Frames_received = kvdiag::Value_Label(Frame_performance, "Label_Frames_received",
                                              palette().color(QPalette::WindowText));
  Label_frames_Calculated = kvdiag::Value_Label(Frame_performance, "Label_frames_Calculated",
                                                palette().color(QPalette::WindowText));
  Label_frames_lost = kvdiag::Value_Label(Frame_performance, "Label_frames_lost", kvdiag::kRed);
  // A left click on the lost-frames figure resets all the counters, through eventFilter and
  // Label_frames_lost_Click.
  Label_frames_lost->installEventFilter(this);
  counts->addWidget(Label_Frames_received, 1, 0);
  counts->addWidget(Label_frames_Calculated, 1, 1);
  counts->addWidget(Label_frames_lost, 1, 2);
  middle->addWidget(Frame_performance);
  auto* buttons = new QVBoxLayout();
  Command_copy_to_clipboard =
      kvdiag::Button(this, "Command_copy_to_clipboard", QStringLiteral("Copy form to Clipboard"));
  Command_Print_Form = kvdiag::Button(this, "Command_Print_Form", QStringLiteral("Print Form"));
  Command_Hide_Me = kvdiag::Button(this, "Command_Hide_Me", QStringLiteral("Hide  Form"));
  for (QPushButton* b : {Command_copy_to_clipboard, Command_Print_Form, Command_Hide_Me})
    buttons->addWidget(b);
  middle->addLayout(buttons);
  root->addLayout(middle);
  connect(Command_copy_to_clipboard, &QPushButton::clicked, this,
          &Form_HDMI_performance::Command_copy_to_clipboard_Click);
  connect(Command_Print_Form, &QPushButton::clicked, this,
          &Form_HDMI_performance::Command_Print_Form_Click);
  connect(Command_Hide_Me, &QPushButton::clicked, this,
          &Form_HDMI_performance::Command_Hide_Me_Click);

  auto* info = new QGridLayout();
  auto add = [&](int row, int column, const char* caption, QLabel*& label, const char* name) {
    info->addWidget(kvdiag::Caption_Label(this, QString::fromLatin1(caption)), row, column);
    label = Info_Label(this, name);
    info->addWidget(label, row + 1, column);
  };
  add(0, 0, "Pc info", Lbl_PC_info, "Lbl_PC_info");
  add(0, 1, "Windows version", Label_Windows_version, "Label_Windows_version");
  add(2, 0, "Video Source/Property", Label_prop, "Label_prop");
  add(2, 1, "Actual sample dimensions, fps", Label_HDMI_dimensions, "Label_HDMI_dimensions");
  Label_min_max_fps = Info_Label(this, "Label_min_max_fps");
  info->addWidget(Label_min_max_fps, 4, 1);
  root->addLayout(info);

  Timer_delta = kv::Named(new QTimer(this), "Timer_delta");
  // This 40 ms timer feeds random deltas to the plot and runs only while Debug > Random Delta is
  // checked.
  Timer_delta->setInterval(40);
  connect(Timer_delta, &QTimer::timeout, this, &Form_HDMI_performance::Timer_delta_Timer);

  setFixedSize(kv::Px(9615), kv::Px(5265));
  // The constructor leaves an empty plot on screen and counters that start from the current tick.
  Picture_Delta_Scroll->Set_Picture(m_Plot.Picture());
  Reset_Counters();
}

void Form_HDMI_performance::Build_Menus() {
  Menu_bar = new QMenuBar(this);
  layout()->setMenuBar(Menu_bar);
  menu_form = kv::Add_Named_Menu(Menu_bar, QStringLiteral("Form"), "menu_form");
  item_copy_to_clipboard =
      kv::Add_Named_Item(menu_form, QStringLiteral("Copy to Clipboard"), "item_copy_to_clipboard",
                         this, [this] { item_copy_to_clipboard_Click(); });
  item_copy_to_clipboard->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  item_print_form = kv::Add_Named_Item(menu_form, QStringLiteral("Print Form"), "item_print_form",
                                       this, [this] { item_print_form_Click(); });
  item_print_form->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  menu_debug = kv::Add_Named_Menu(Menu_bar, QStringLiteral("Debug"), "menu_debug");
  item_random_delta =
      kv::Add_Named_Item(menu_debug, QStringLiteral("Random Delta"), "item_random_delta", this,
                         [this] { item_random_delta_Click(); });
  // The item's checked state alone decides, in item_random_delta_Click, whether the timer runs.
  item_random_delta->setCheckable(true);
}

void Form_HDMI_performance::Plot_Delta(int32_t delta) {
  m_Plot.Plot_Delta(delta);
  // Set_Picture follows each plot step so the box shows the scrolled image.
  Picture_Delta_Scroll->Set_Picture(m_Plot.Picture());
}

void Form_HDMI_performance::Reset_Counters() {
  // Restarts the counting at the current tick, so Calculated and Lost are measured from this
  // moment.
  m_Counters.Reset_Counters(Now());
  Show_Counters();
}

void Form_HDMI_performance::Show_Counters() {
  // A single tick is read for both figures, so calculated and lost are worked out for the same
  // moment.
  const uint32_t now = Now();
  Label_Frames_received->setText(QString::number(m_Counters.Received()));
  Label_frames_Calculated->setText(QString::number(m_Counters.Calculated(now)));
  Label_frames_lost->setText(QString::number(m_Counters.Lost(now)));
}

void Form_HDMI_performance::HDMI_event(int32_t /*tick*/, int32_t delta) {
  m_Counters.Frame();
  Plot_Delta(delta);
  Show_Counters();
  // repaint paints the counter group at once instead of queuing an update, so the figures keep
  // pace with the frames.
  Frame_performance->repaint();
}

void Form_HDMI_performance::Command_copy_to_clipboard_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("Command_copy_to_clipboard_Click"), kForm),
           [this] { m_Clipboard.Put(Module_capture::Form_To_Picture(*this)); });
}

void Form_HDMI_performance::item_copy_to_clipboard_Click() {
  Command_copy_to_clipboard_Click();
}

void Form_HDMI_performance::Show_Properties(const QString& text) {
  Label_prop->setText(text);
}

void Form_HDMI_performance::HDMI_Dimensions(const QString& text) {
  Label_HDMI_dimensions->setText(text);
}

void Form_HDMI_performance::Fill_min_max_fps(const QString& text) {
  Label_min_max_fps->setText(text);
}

void Form_HDMI_performance::Command_Print_Form_Click() {
  kv::Trap(kv::OfForm(QStringLiteral("Command_Print_Form_Click"), kForm), [this] {
    QString error;
    if (!kv::Print_Window(*this, m_Clipboard, &error)) {
      // The printer's own reason goes to the event log; the operator is told
      // in the words of the station.
      Module_eventlog::Log_Event(QStringLiteral(" HDMI performance not printed: ") + error);
      kv::MsgBox(
          QStringLiteral("Sorry can't print this time....\r\nWindows reports Printer error!"));
    }
  });
}

void Form_HDMI_performance::Form_Activate() {
  Plot_Lines();
  modCloseBtn::Enable_Close_Button(this, false);
  // The title carries the time of this showing, because Form_Activate runs again on every show.
  setWindowTitle(QStringLiteral("HDMI performance ") + g_Program.Product_Name + u' ' +
                 g_Program.Version + u' ' + Non_dependant::Now_Text());
  Label_Windows_version->setText(g_Program.OS_Caption + QStringLiteral("\r\nCPU = ") +
                                 g_Program.CPU_Bitness + QStringLiteral(" OS = ") +
                                 g_Program.OS_Bitness);
  Lbl_PC_info->setText(g_Program.Computer_Name + u' ' + g_Program.CPU_Info + QStringLiteral("  ") +
                       g_Program.Total_Memory);
  // The Debug menu, with its random deltas, is shown only when g_Program.Compiled is false.
  menu_debug->menuAction()->setVisible(!g_Program.Compiled);
}

void Form_HDMI_performance::Draw_lines() {
  m_Plot.Draw_lines();
  Picture_Delta_Scroll->Set_Picture(m_Plot.Picture());
}

void Form_HDMI_performance::Plot_Lines() {
  const QFontMetrics metrics(font());
  // The scale text is measured as the width of "40" in the window's font; the plot gets it before
  // its lines are drawn.
  m_Scale_Text_Width = metrics.horizontalAdvance(QStringLiteral("40"));
  m_Scale_Text_Height = metrics.height();
  m_Plot.Set_Scale_Text_Width(m_Scale_Text_Width);
  Picture_Scale->Set_Picture(
      kv::Delta_Scale_Picture(kScaleWidth, kPlotHeight, palette().color(QPalette::Window)));
  Draw_lines();
}

void Form_HDMI_performance::Form_QueryUnload() {
  Timer_delta->stop();
}

void Form_HDMI_performance::Unload() {
  Form_QueryUnload();
  hide();
  // Replacing the plot with a new one of the same size drops every delta plotted so far; showing
  // it right away means the next showing starts blank.
  m_Plot = kv::Delta_Plot(kPlotWidth, kPlotHeight);
  Picture_Delta_Scroll->Set_Picture(m_Plot.Picture());
}

void Form_HDMI_performance::item_random_delta_Click() {
  // The action has toggled its own mark already.
  if (item_random_delta->isChecked())
    Timer_delta->start();
  else
    Timer_delta->stop();
}

void Form_HDMI_performance::Timer_delta_Timer() {
  // Gives a whole number from 40 to 70: 40 + 30 × [0, 1) + 0.5, truncated; for example, a draw of
  // 0.5 gives 55.5, which becomes 55.
  Plot_Delta(
      static_cast<int32_t>(40.0 + 30.0 * QRandomGenerator::global()->generateDouble() + 0.5));
}

void Form_HDMI_performance::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The base handler runs first, then Form_Activate on every show, not only the first.
  Form_Activate();
}

void Form_HDMI_performance::hideEvent(QHideEvent* event) {
  Form_QueryUnload();
  // The timer is stopped before the mark is cleared, so the timer and the mark agree whether or
  // not unchecking runs the item's handler.
  item_random_delta->setChecked(false);
  QWidget::hideEvent(event);
}

bool Form_HDMI_performance::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label_frames_lost && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    Label_frames_lost_Click();
  // The event is not consumed, so the label still gets its release after the counters are reset.
  return QWidget::eventFilter(watched, event);
}
