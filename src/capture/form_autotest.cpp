/*
 * Builds the self-test window and relays its controls to a kv::Self_Test held by reference, which
 * does the runs. The window reads its controls into Run_Options only when a run button is clicked.
 * It reflects the test back through four signals: the counters, the log text and the abort circle
 * follow Counters_Changed, Log_Cleared, Log_Line and Abort_Shown. Show_Window loads the stored
 * folder only until a load succeeds. Two mouse gestures arrive through eventFilter rather than
 * signals: a left click on the folder label opens the folder chooser, and a right press on the log
 * copies it to the clipboard.
 */
#include "capture/form_autotest.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "capture/diagnostics_controls.h"
#include "core/error_trap.h"
#include "core/settings_store.h"
#include "core/text_utils.h"
#include "coreui/named_controls.h"
#include "coreui/window_utils.h"
#include "platform/dialog_provider.h"

namespace {

// The same name serves as the window's object name and as the form part of every handler label
// that Where builds for kv::Trap.
const QString kForm = QStringLiteral("Form_Autotest");

// Pairs a handler name with this form's name through kv::OfForm, so an error caught by kv::Trap
// says which handler of this window failed.
QString Where(const char* handler) {
  return kv::OfForm(QString::fromLatin1(handler), kForm);
}

// A counter starts at "0", sunken and right-aligned, so it reads as a number field before the
// first Counters_Changed arrives.
QLabel* Count_Label(QWidget* parent, const char* name) {
  auto* label = kv::Named(new QLabel(QStringLiteral("0"), parent), name);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

}  // namespace

Form_Autotest::Form_Autotest(kv::Self_Test& test, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      test_(test) {
  setObjectName(kForm);
  setWindowTitle(QStringLiteral("Form1"));
  // Build must come before the connections below, because they reach Text_result and
  // Shape_circle_abort, which Build creates.
  Build();
  connect(&test_, &kv::Self_Test::Counters_Changed, this, &Form_Autotest::Update_Files_played);
  // The receiver is the log widget itself, so the test's clear goes straight to
  // QPlainTextEdit::clear with no handler of this window in between.
  connect(&test_, &kv::Self_Test::Log_Cleared, Text_result, &QPlainTextEdit::clear);
  connect(&test_, &kv::Self_Test::Log_Line, this, [this](const QString& line) {
    Text_result->appendPlainText(line);
    // Scrolling after every appended line keeps the newest line in view while a run writes to the
    // log.
    Non_dependant::Scroll_To_End(Text_result);
  });
  connect(&test_, &kv::Self_Test::Abort_Shown, this, [this](bool aborted) {
    // Red while aborted, green otherwise; green is also the colour Build gives the circle, so the
    // two agree before the first signal.
    Shape_circle_abort->Set_Colour(aborted ? kvdiag::kRed : kvdiag::kGreen);
  });
}

void Form_Autotest::Build() {
  auto* root = new QVBoxLayout(this);
  Label_read_folder = kv::Named(new QLabel(this), "Label_read_folder");
  Label_read_folder->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  QFont bold = Label_read_folder->font();
  bold.setBold(true);
  Label_read_folder->setFont(bold);
  // A QLabel has no clicked signal, so the hand cursor and the filter installed below stand in for
  // one; eventFilter turns a left release into Label_read_folder_Click.
  Label_read_folder->setCursor(Qt::PointingHandCursor);
  Label_read_folder->installEventFilter(this);
  root->addWidget(Label_read_folder);

  auto* row = new QHBoxLayout();
  Command_Play_all = kvdiag::Button(this, "Command_Play_all", QStringLiteral("Start playing"));
  Command_abort = kvdiag::Button(this, "Command_abort", QStringLiteral("Abort"));
  Shape_circle_abort = new kvdiag::Circle(this, "Shape_circle_abort", 24, kvdiag::kGreen);
  Frame_loop = kv::Named(new QGroupBox(QStringLiteral("Loop"), this), "Frame_loop");
  auto* loop_box = new QVBoxLayout(Frame_loop);
  Option_loop[0] =
      kv::Named(new QRadioButton(QStringLiteral("Run once"), Frame_loop), "Option_loop_0");
  Option_loop[1] = kv::Named(new QRadioButton(QStringLiteral("Loop"), Frame_loop), "Option_loop_1");
  // Run once starts checked, so Options reports loop as false until the operator picks Loop.
  Option_loop[0]->setChecked(true);
  loop_box->addWidget(Option_loop[0]);
  loop_box->addWidget(Option_loop[1]);
  row->addWidget(Command_Play_all);
  row->addWidget(Command_abort);
  row->addWidget(Shape_circle_abort);
  row->addWidget(Frame_loop);

  auto* counts = new QGridLayout();
  Label1 = kv::Named(
      new QLabel(QStringLiteral("Played this loop        Played total      Skip"), this), "Label1");
  Label_Files_played = Count_Label(this, "Label_Files_played");
  Label_total_files_played = Count_Label(this, "Label_total_files_played");
  // The skip count is passed on as raw text in Options; this window neither parses nor checks it.
  Text_Skip_files = kv::Named(new QLineEdit(QStringLiteral("0"), this), "Text_Skip_files");
  Text_Skip_files->setAlignment(Qt::AlignRight);
  Label_Files_played->setFixedWidth(110);
  Label_total_files_played->setFixedWidth(90);
  Text_Skip_files->setFixedWidth(50);
  counts->addWidget(Label1, 0, 0, 1, 3);
  counts->addWidget(Label_Files_played, 1, 0);
  counts->addWidget(Label_total_files_played, 1, 1);
  counts->addWidget(Text_Skip_files, 1, 2);
  row->addLayout(counts);
  Check_report = kv::Named(new QCheckBox(QStringLiteral("File report"), this), "Check_report");
  Command_File_capture =
      kvdiag::Button(this, "Command_File_capture", QStringLiteral("File Capture"));
  Command_play_forever =
      kvdiag::Button(this, "Command_play_forever", QStringLiteral("Play forever"));
  row->addWidget(Check_report);
  row->addWidget(Command_File_capture);
  row->addWidget(Command_play_forever);
  row->addStretch();
  root->addLayout(row);

  Text_result = kv::Named(new QPlainTextEdit(this), "Text_result");
  Text_result->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text_result->setContextMenuPolicy(Qt::NoContextMenu);
  // Mouse presses on a QPlainTextEdit arrive at its viewport, not at the widget, so the filter
  // sits on the viewport.
  Text_result->viewport()->installEventFilter(this);
  root->addWidget(Text_result, 1);

  connect(Command_Play_all, &QPushButton::clicked, this, &Form_Autotest::Command_Play_all_Click);
  connect(Command_abort, &QPushButton::clicked, this, &Form_Autotest::Command_abort_Click);
  connect(Command_File_capture, &QPushButton::clicked, this,
          &Form_Autotest::Command_File_capture_Click);
  connect(Command_play_forever, &QPushButton::clicked, this,
          &Form_Autotest::Command_play_forever_Click);
  // The window's starting size comes from the design's dimensions, converted by kv::Px.
  resize(kv::Px(17565), kv::Px(7560));
}

void Form_Autotest::Show_Window() {
  // m_Loaded is set only at the end of the trapped body of Form_Load, so a failed load is tried
  // again at the next Show_Window.
  if (!m_Loaded) Form_Load();
  show();
  raise();
  activateWindow();
}

void Form_Autotest::Form_Load() {
  kv::Trap(Where("Form_Load"), [this] {
    // "N/A" stands for no stored folder; Label_read_folder_Click treats any text that is not an
    // absolute path as no start folder.
    Label_read_folder->setText(Non_dependant::Read_Setting(
        QStringLiteral("Canoe"), QStringLiteral("autoplay_folder"), QStringLiteral("N/A")));
    m_Loaded = true;
  });
}

// The options are read at the moment of a click, so a change to the controls after a click does
// not reach the run that click started.
kv::Self_Test::Run_Options Form_Autotest::Options() const {
  kv::Self_Test::Run_Options o;
  o.folder = Label_read_folder->text();
  o.skip_text = Text_Skip_files->text();
  // Index 1 is "Loop"; index 0, "Run once", is the default.
  o.loop = Option_loop[1]->isChecked();
  o.report = Check_report->isChecked();
  return o;
}

void Form_Autotest::Command_abort_Click() {
  kv::Trap(Where("Command_abort_Click"), [this] { test_.Abort(); });
}

void Form_Autotest::Command_File_capture_Click() {
  kv::Trap(Where("Command_File_capture_Click"), [this] { test_.Start_Capture_Test(); });
}

void Form_Autotest::Command_Play_all_Click() {
  kv::Trap(Where("Command_Play_all_Click"), [this] { test_.Start_Run(Options()); });
}

void Form_Autotest::Command_play_forever_Click() {
  kv::Trap(Where("Command_play_forever_Click"), [this] { test_.Play_Forever(Options()); });
}

void Form_Autotest::Label_read_folder_Click() {
  kv::Trap(Where("Label_read_folder_Click"), [this] {
    // A label without a folder in it ("N/A", or empty after a cancelled
    // choice) starts the dialog nowhere in particular.
    const QString current = Label_read_folder->text();
    // Only an absolute path is handed to ParsePath to give the dialog a start; anything else
    // leaves start empty.
    const QString start =
        QFileInfo(current).isAbsolute() ? Non_dependant::ParsePath(current, 16) : QString();
    const QString chosen =
        kv::Dialogs().FolderName(QStringLiteral("Select the folder of the test heats"), start);
    // The stored setting changes only on a real choice, but the label below is set even when the
    // choice is empty. After a cancel the label is blank and Options().folder is empty, while the
    // stored folder stays as it was.
    if (!chosen.isEmpty())
      Non_dependant::Write_Setting(QStringLiteral("Canoe"), QStringLiteral("autoplay_folder"),
                                   chosen);
    Label_read_folder->setText(chosen);
  });
}

// Shows this run's count against the number of files, for example 3 played of 12 as "3/12", and
// the total in its own label.
void Form_Autotest::Update_Files_played() {
  Label_Files_played->setText(QString::number(test_.Played_Run()) + u'/' +
                              QString::number(test_.QD3_Files()));
  Label_total_files_played->setText(QString::number(test_.Played_Total()));
}

void Form_Autotest::Text_result_MouseDown(Qt::MouseButton button) {
  // Other buttons return before any work, so left presses still reach the text edit for selecting
  // text.
  if (button != Qt::RightButton) return;
  kv::Trap(Where("Text_result_MouseDown"), [this] {
    // The clipboard pointer is tested before use; if there is none, only the message box follows.
    if (QClipboard* clipboard = QApplication::clipboard())
      clipboard->setText(Text_result->toPlainText());
    kv::MsgBox(QStringLiteral("Text copied to Clipboard!"));
  });
}

bool Form_Autotest::eventFilter(QObject* watched, QEvent* event) {
  // Only a left release counts as a click; returning true keeps the label from handling that
  // release itself.
  if (watched == Label_read_folder && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    Label_read_folder_Click();
    return true;
  }
  if (watched == Text_result->viewport() && event->type() == QEvent::MouseButtonPress) {
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    Text_result_MouseDown(button);
    // Only the right press is swallowed, because it has been used for the copy; other buttons go
    // on to the text edit.
    if (button == Qt::RightButton) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void Form_Autotest::closeEvent(QCloseEvent* event) {
  // Closing the window ends its runs; the counters stay for the next showing.
  test_.Stop();
  // The test is stopped before the base handler runs.
  QWidget::closeEvent(event);
}
