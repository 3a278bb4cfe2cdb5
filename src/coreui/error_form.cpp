/*
 * Shows error reports in a window that never blocks the caller, and runs its buttons.
 * Install_Report_Window makes Report_Window the common handler's presenter, so each report goes to
 * Present. Present shows the form, lets events run, and then fills in the report text. If a modal
 * window other than this form is in front, the report is only marked pending. A Modal_Watch on
 * that modal window calls Show_Pending_Report once it hides, closes or is destroyed. g_form,
 * g_report_serial and g_report_pending are shared by all of these. The buttons continue, end the
 * program, mail, print or log the current report lines.
 */
#include "coreui/error_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

#include "core/capture_control.h"
#include "core/error_handler.h"
#include "core/error_report.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/text_utils.h"
#include "core/trace.h"
#include "core/vb.h"
#include "coreui/error_print.h"
#include "coreui/named_controls.h"
#include "coreui/window_utils.h"
#include "platform/clock.h"
#include "platform/desktop_shell.h"
#include "platform/dialog_provider.h"

namespace QDX_error_form {
namespace {

using kv::Px;

// Becomes null by itself when the form is deleted (WA_DeleteOnClose on close), so the next Load
// builds a new form.
QPointer<Form> g_form;
// When empty, "Exit program" ends the process with std::_Exit(0).
std::function<void()> g_exit;
// When empty, "Print report" uses the computer's default printer.
std::function<std::unique_ptr<QPrinter>()> g_printer_factory;

// Used for the group box captions and the buttons; the labels and edit inside the boxes reset to
// QFont() so they do not inherit the bold.
QFont Sans_Bold() {
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setPointSizeF(9.75);
  f.setBold(true);
  return f;
}

// Qualifies a procedure name with the form's name, as the error location passed to kv::Trap.
QString Loc(const char* proc) {
  return kv::OfForm(QString::fromLatin1(proc), QStringLiteral("QDX_error_form"));
}

}  // namespace

namespace {

// Counts reports, so a call that let events run can tell whether a newer
// report has replaced its own meanwhile.
uint64_t g_report_serial = 0;

// A report that arrived while a modal window was open; shown when it closes.
bool g_report_pending = false;

void Show_Pending_Report();

// Waits for the modal window in front to go away.
class Modal_Watch : public QObject {
 public:
  // Has no parent; once triggered it removes its filter and deletes itself with deleteLater.
  explicit Modal_Watch(QWidget* modal) : modal_(modal) { modal->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Whichever of the three events comes first triggers the watch; the filter is removed at once,
    // so it fires only once.
    if (watched == modal_ && (event->type() == QEvent::Hide || event->type() == QEvent::Close ||
                              event->type() == QEvent::Destroy)) {
      // Let the modal window finish closing before the report is shown.
      QTimer::singleShot(0, [] { Show_Pending_Report(); });
      // modal_ is a QPointer and is already null when the event was the window's destruction.
      if (modal_) modal_->removeEventFilter(this);
      deleteLater();
    }
    // Returning false lets the modal window still handle its own hide, close or destroy event.
    return false;
  }

 private:
  QPointer<QWidget> modal_;
};

// The error form being modal itself does not count, so a report never waits for its own window.
QWidget* Blocking_Modal() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal == Loaded_Form() ? nullptr : modal;
}

// Keeps the report for later when a modal window would block it.
bool Defer_While_Modal() {
  QWidget* modal = Blocking_Modal();
  if (!modal) return false;
  // The property marks the modal window, so several reports that arrive while it is open install
  // only one watch.
  if (!modal->property("kv_error_watch").toBool()) {
    modal->setProperty("kv_error_watch", true);
    new Modal_Watch(modal);
  }
  // Deferred reports collapse into one showing; Show_Report_Text reads the current Report_Lines,
  // so the latest report is the one shown.
  g_report_pending = true;
  return true;
}

void Show_Form() {
  Form* form = Load();
  if (!form) return;
  if (Non_dependant::In_IDE()) form->setWindowTitle(form->windowTitle() + QStringLiteral(" IDE"));
  form->show();
  form->raise();
}

// Runs from the zero timer after the modal window is gone; if yet another modal window is now in
// front, the report is deferred again behind that one.
void Show_Pending_Report() {
  if (!g_report_pending) return;
  if (Defer_While_Modal()) return;  // another modal window came in front
  g_report_pending = false;
  Show_Form();
  Show_Report_Text();
}

// The report window as the common error handler's presenter.
class Report_Window final : public Report_Presenter {
 public:
  void Present() override {
    // Counted before any early return, so an older Present still waiting in processEvents sees
    // that a newer report came.
    const uint64_t serial = ++g_report_serial;
    // Without a QApplication (no widgets possible) the report is not shown at all.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (Defer_While_Modal()) return;
    g_report_pending = false;

    Show_Form();
    // Lets the window paint before the text goes in; another report can run Present again,
    // re-entrantly, during this call.
    QCoreApplication::processEvents();
    Module_dependant::Trace_Text(QStringLiteral("*QDX_error_handler2"));
    // A later error shown while events ran keeps the window.
    if (serial != g_report_serial || g_report_pending) return;
    Show_Report_Text();
    Module_dependant::Trace_Text(QStringLiteral("*QDX_error_handler5"));
  }
};

}  // namespace

void Install_Report_Window() {
  // Static, so the presenter pointer handed over stays valid for the whole run.
  static Report_Window window;
  Set_Report_Presenter(&window);
}

Form::Form() {
  setObjectName(QStringLiteral("QDX_error_form"));
  // Closing the window destroys it, which clears g_form.
  setAttribute(Qt::WA_DeleteOnClose);
  // A title bar with only the system menu and close button; the window stays on top of other
  // windows.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  resize(Px(9015), Px(7935));

  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont heading(QStringLiteral("Arial"));
  heading.setPointSizeF(13.5);
  Label1->setFont(heading);
  layout->addWidget(Label1);

  err_lbl = new QLabel(this);
  err_lbl->setObjectName(QStringLiteral("err_lbl"));
  err_lbl->setFrameShape(QFrame::Box);
  err_lbl->setWordWrap(true);
  err_lbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  err_lbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
  err_lbl->setMinimumSize(Px(8892), Px(2892));
  layout->addWidget(err_lbl);

  Frame_Comments = new QGroupBox(QStringLiteral("Enter your comments here"), this);
  Frame_Comments->setObjectName(QStringLiteral("Frame_Comments"));
  Frame_Comments->setFont(Sans_Bold());
  auto* comments = new QVBoxLayout(Frame_Comments);
  Text_error_comments = new QPlainTextEdit(Frame_Comments);
  Text_error_comments->setObjectName(QStringLiteral("Text_error_comments"));
  // A default font, so the comment text is not bold like the group box caption.
  Text_error_comments->setFont(QFont());
  Text_error_comments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  comments->addWidget(Text_error_comments);
  layout->addWidget(Frame_Comments);

  Frame_PC_techs = new QGroupBox(QStringLiteral("PC tech data"), this);
  Frame_PC_techs->setObjectName(QStringLiteral("Frame_PC_techs"));
  Frame_PC_techs->setFont(Sans_Bold());
  auto* techs = new QVBoxLayout(Frame_PC_techs);
  auto* pc_caption = new QLabel(QStringLiteral("PC info:"), Frame_PC_techs);
  Label_PC_info = new QLabel(Frame_PC_techs);
  Label_PC_info->setObjectName(QStringLiteral("Label_PC_info"));
  auto* os_caption = new QLabel(QStringLiteral("Windows version:"), Frame_PC_techs);
  Label_Windows_Version = new QLabel(Frame_PC_techs);
  Label_Windows_Version->setObjectName(QStringLiteral("Label_Windows_Version"));
  for (QLabel* l : {Label_PC_info, Label_Windows_Version}) l->setFont(QFont());
  techs->addWidget(pc_caption);
  techs->addWidget(Label_PC_info);
  techs->addWidget(os_caption);
  techs->addWidget(Label_Windows_Version);
  layout->addWidget(Frame_PC_techs);

  // Floats over the report while printing, outside the layout.
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));

  auto* buttons = new QHBoxLayout();
  // Buttons appear in the row in the order of these calls.
  auto make = [&](QPushButton*& b, const char* name, const char* text) {
    b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setFont(Sans_Bold());
    buttons->addWidget(b);
  };
  make(Cmd_print_error, "Cmd_print_error", "Print report");
  make(Cmd_save_log, "Cmd_save_log", "Save in log file");
  make(Cmd_mailto, "Cmd_mailto", "Send mail");
  make(Cmd_continue, "Cmd_continue", "Continue");
  make(Command_copy_clipboard, "Command_copy_clipboard", "Copy form to clipboard");
  make(Cmd_exit, "Cmd_exit", "Exit program");
  layout->addLayout(buttons);

  connect(Cmd_print_error, &QPushButton::clicked, this, [] { Cmd_print_error_Click(); });
  connect(Cmd_save_log, &QPushButton::clicked, this, [] { Cmd_save_log_Click(); });
  connect(Cmd_mailto, &QPushButton::clicked, this, [] { Cmd_mailto_Click(); });
  // Only continue and exit run inside kv::Trap; print, mail and save catch or report their own
  // failures.
  connect(Cmd_continue, &QPushButton::clicked, this,
          [] { kv::Trap(Loc("Cmd_continue_Click"), [] { Cmd_continue_Click(); }); });
  connect(Cmd_exit, &QPushButton::clicked, this,
          [] { kv::Trap(Loc("Cmd_exit_Click"), [] { Cmd_exit_Click(); }); });
}

// Only traces; the close is always accepted, and the window is then deleted.
void Form::closeEvent(QCloseEvent* event) {
  Form_QueryUnload();
  event->accept();
}

Form* Loaded_Form() {
  return g_form.data();
}

// Builds the window only in a GUI application; the new form is marked loaded before Form_Load
// fills it. Returns nullptr otherwise.
Form* Load() {
  if (!g_form) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    g_form = new Form();
    Non_dependant::Mark_Loaded(g_form);
    Form_Load();
  }
  return g_form.data();
}

void Show_Report_Text() {
  if (!g_form) return;
  QString text;
  // The first report line is skipped; each selected line ends in a newline, and a blank line
  // follows.
  for (const QString& l : Report_Part(Report_Lines().mid(1))) text += l + u'\n';
  text += u'\n';
  g_form->err_lbl->setText(text);
  // Paints at once instead of waiting for the event loop.
  g_form->repaint();
}

void Form_Load() {
  if (!g_form) return;
  // The bar is outside the layout, so it gets a fixed place over the report area and stays hidden
  // until printing.
  g_form->ProgressBar1->setGeometry(Px(600), Px(2400), Px(6495), Px(495));
  g_form->ProgressBar1->hide();
  QDX_Error_Initialize();
  MakeTopMost(g_form);
}

void QDX_Error_Initialize() {
  if (!g_form) return;
  const QString product = Product_Name();
  g_form->setWindowTitle(product + QStringLiteral(" error"));
  g_form->Label1->setText(product + QStringLiteral(" error report"));
  g_form->Label_PC_info->setText(g_Program.Computer_Name + u' ' + g_Program.CPU_Info +
                                 QStringLiteral(" Ram: ") + g_Program.Total_Memory);
  // Falls back to Qt's own operating system name when the stored caption is empty.
  const QString os =
      g_Program.OS_Caption.isEmpty() ? QSysInfo::prettyProductName() : g_Program.OS_Caption;
  g_form->Label_Windows_Version->setText(os + QStringLiteral("\nCPU = ") + g_Program.CPU_Bitness +
                                         QStringLiteral(" OS = ") + g_Program.OS_Bitness);
}

void MakeTopMost(QWidget* window) {
  Non_dependant::Set_Topmost(window);
}

void Form_QueryUnload() {
  Module_dependant::Trace_Text(QStringLiteral("*QDX_error_form Form_QueryUnload,end"));
}

void Cmd_continue_Click() {
  if (g_form) g_form->hide();
}

void Cmd_exit_Click() {
  // The capture file must be closed cleanly even when the program ends at once.
  if (kv::Capture_Control* capture = kv::Capture_Station_Control())
    kv::Trap(Loc("Cmd_exit_Click"), [capture] { capture->Close_Capture_File(); });
  // An exit function set by Set_Exit_Function replaces ending the process.
  if (g_exit) {
    g_exit();
    return;
  }
  // Ends immediately: no destructors, atexit handlers or stream flushing run.
  std::_Exit(0);
}

void Cmd_mailto_Click() {
  try {
    // The comment is empty when the window is not loaded.
    const QString comment = g_form ? g_form->Text_error_comments->toPlainText() : QString();
    const QUrl url =
        Mail_Url(Read_Support_Contact().email, Product_Name() + QStringLiteral(" error"),
                 Report_Lines().mid(1), comment);
    if (url.isEmpty()) return;  // no support address configured
    kv::Desktop().OpenUrl(url);
  } catch (...) {
    // A mail program that cannot start is no reason for a second report.
  }
}

void Cmd_print_error_Click() {
  try {
    std::unique_ptr<QPrinter> printer;
    // A factory that returns nullptr leads to the "no printer" message, the same as having no
    // default printer.
    if (g_printer_factory) {
      printer = g_printer_factory();
    } else if (!QPrinterInfo::defaultPrinter().isNull()) {
      printer = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter());
    }
    if (!printer) {
      kv::MsgBox(QStringLiteral("No printer availible"));
      return;
    }
    const QString comment = g_form ? g_form->Text_error_comments->toPlainText() : QString();
    // Print_Report raises a vb::Error on a printer failure; the catch below hides the bar and
    // shows "Printer error".
    Print_Report(*printer, Report_Lines().mid(1), comment, Read_Support_Contact());
    if (g_form) {
      QProgressBar* bar = g_form->ProgressBar1;
      bar->setRange(1, 100);
      bar->show();
      bar->raise();
      // Runs only after printing has returned: 100 steps of 5 ms, about half a second of progress
      // display.
      for (int i = 1; i <= 100; ++i) {
        bar->setValue(i);
        bar->repaint();
        kv::SystemClock().SleepMs(5);
      }
      bar->hide();
    }
  } catch (...) {
    if (g_form) g_form->ProgressBar1->hide();
    kv::MsgBox(QStringLiteral("Printer error"));
  }
}

void Save_Log() {
  const QString comment = g_form ? g_form->Text_error_comments->toPlainText() : QString();
  // Told once the block is on the disk; the window answers meanwhile.
  Append_Error_Log(Report_Lines().mid(1), comment,
                   [path = Error_Log_Path()](const std::optional<vb::Error>& failure) {
                     if (failure)
                       kv::MsgBox(QStringLiteral("Log error") + failure->description + u' ' +
                                  QString::number(failure->number));
                     else
                       kv::MsgBox(QStringLiteral("Error info appended to file: ") + path);
                   });
}

void Cmd_save_log_Click() {
  Save_Log();
}

void Set_Exit_Function(std::function<void()> exit) {
  g_exit = std::move(exit);
}
void Set_Printer_Factory(std::function<std::unique_ptr<QPrinter>()> factory) {
  g_printer_factory = std::move(factory);
}

}  // namespace QDX_error_form
