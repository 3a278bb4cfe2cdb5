// The error report window: the report it shows, and its buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <functional>

#include "core/capture_control.h"
#include "core/error_handler.h"
#include "core/error_report.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/settings_store.h"
#include "core/vb.h"
#include "coreui/error_form.h"
#include "support/error_window_fixture.h"

namespace {

using kvtest::ErrorWindowTest;

// Raises error 11 with its standard text inside a trap named Divide of the given module, so the
// given line number reaches the report.
void Divide_By_Zero(const QString& module, int line) {
  kv::Trap(kv::OfModule(QStringLiteral("Divide"), module),
           [&] { vb::Raise(vb::kDivisionByZero, vb::Describe(vb::kDivisionByZero), {}, line); });
}

// The report as the window's label shows it.
QString Report(const QDX_error_form::Form* form) {
  return form->err_lbl->text();
}

TEST_F(ErrorWindowTest, TrappedErrorOpensWindowWithSevenLines) {
  // The start tick is recorded and the clock moved on 65430 ms, so the runtime line reads 1 minute
  // 5.43 seconds.
  g_Program.Init_Start_Tick = static_cast<int32_t>(clock.tick);
  clock.Advance(65430);
  // The header's rm10 matches this value; it is put back to 0 at the end so later tests see 0.
  g_Current_File.Goal_Line_Source = 10;
  Divide_By_Zero(QStringLiteral("Module_test"), 30);

  auto* form = Window();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  // Not modal, so the program keeps running behind it.
  EXPECT_FALSE(form->isModal());
  EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Kavelund_HDMI, Full version error"));
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Kavelund_HDMI, Full version error report"));

  const QStringList lines = Report(form).split(u'\n');
  // A header, seven report lines and a closing empty line.
  ASSERT_GE(lines.size(), 8);
  EXPECT_TRUE(lines[0].startsWith(
      "2020-08-18 15:39:54 Kavelund_HDMI, Full version, Program version 6.1.59 rm10 "
      "Compile date: " +
      kCompileDate + " Filedate: "))
      << lines[0].toStdString();
  EXPECT_EQ(lines[1], QStringLiteral("error description: 11, Division by zero"));
  EXPECT_EQ(lines[2], QStringLiteral("Location of error: Divide of Module Module_test, line: 30"));
  EXPECT_EQ(lines[3], QStringLiteral("Routine specific information: "));
  EXPECT_EQ(lines[4], QStringLiteral("App.path = ") + QCoreApplication::applicationDirPath());
  // Display_Mill_Time's full form, whose leading space doubles the gap after the equals sign.
  EXPECT_EQ(lines[5], QStringLiteral("Program runtime =  01:05,43"));
  EXPECT_TRUE(lines[6].startsWith(QStringLiteral("PC name = ")));
  EXPECT_TRUE(lines[6].contains(QStringLiteral(", Windows version: ")));
  EXPECT_TRUE(lines[6].contains(QStringLiteral(" CPU = ")));
  EXPECT_TRUE(lines[7].isEmpty());
  // The line past the last one is empty.
  EXPECT_EQ(QDX_error_form::Report_Lines().value(8), QString());

  // The event log keeps one line for every error.
  EXPECT_TRUE(
      data.Read(QStringLiteral("Kavelund_eventlog.txt")).contains("Error 11 Division by zero"));
  g_Current_File.Goal_Line_Source = 0;
}

TEST_F(ErrorWindowTest, ButtonsInOrderAlongTheBottom) {
  QDX_error_form::QDX_Error_Handler(QStringLiteral("x"), 5, 1, QStringLiteral("p"), {});
  auto* form = Window();
  ASSERT_NE(form, nullptr);
  const QList<QPushButton*> buttons = {
      form->Cmd_print_error, form->Cmd_save_log,           form->Cmd_mailto,
      form->Cmd_continue,    form->Command_copy_clipboard, form->Cmd_exit};
  const QStringList texts = {"Print report", "Save in log file",       "Send mail",
                             "Continue",     "Copy form to clipboard", "Exit program"};
  for (int i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i]->text(), texts[i]);
    // Every button sits below the report, each one right of the one before.
    EXPECT_GT(buttons[i]->y(), form->err_lbl->y() + form->err_lbl->height());
    if (i > 0) EXPECT_GT(buttons[i]->x(), buttons[i - 1]->x());
  }
}

TEST_F(ErrorWindowTest, RuntimeCountsFromProgramStartBeforeInitialisation) {
  // With no start tick recorded, the runtime counts from program start rather than from the raw
  // tick.
  g_Program.Init_Start_Tick = 0;
  clock.tick = 4000000000u;  // a tick that would be 46 days as a runtime
  // Taken raw, a tick of 4000000000 would be a runtime of 46 days; Build_Report_Lines makes the
  // lines without opening the window.
  const QStringList lines = QDX_error_form::Build_Report_Lines({}, 1, 0, {}, {});
  const QString runtime = lines[5].mid(QStringLiteral("Program runtime = ").size());
  // Under an hour: no hours field in front of the minutes.
  EXPECT_EQ(runtime.count(u':'), 1) << runtime.toStdString();
}

TEST_F(ErrorWindowTest, SecondErrorReplacesReportAndKeepsComment) {
  QDX_error_form::QDX_Error_Handler(QStringLiteral("First"), 5, 1, QStringLiteral("a"), {});
  // The operator's comment survives a second error.
  Window()->Text_error_comments->setPlainText(QStringLiteral("seen while judging heat 3"));
  QDX_error_form::QDX_Error_Handler(QStringLiteral("Second"), 13, 2, QStringLiteral("b"),
                                    QStringLiteral("extra"));
  const QString report = Report(Window());
  // The second error's text and extra information replace the first's completely.
  EXPECT_TRUE(report.contains(QStringLiteral("13, Second")));
  EXPECT_TRUE(report.contains(QStringLiteral("Routine specific information: extra")));
  EXPECT_FALSE(report.contains(QStringLiteral("First")));
  EXPECT_EQ(Window()->Text_error_comments->toPlainText(),
            QStringLiteral("seen while judging heat 3"));
}

TEST_F(ErrorWindowTest, ErrorRaisedWhileEventsRunDoesNotMixIntoFirst) {
  // The handler lets pending events run; one of them fails too.
  QTimer::singleShot(0, [] {
    // Fires inside the outer handler while it lets pending events run.
    QDX_error_form::QDX_Error_Handler(QStringLiteral("Inner"), 91, 7, QStringLiteral("inner"), {});
  });
  QDX_error_form::QDX_Error_Handler(QStringLiteral("Outer"), 6, 3, QStringLiteral("outer"), {});
  // Only the inner error's report is shown, and its body after the header still has seven lines,
  // not a mix of both reports.
  const QString report = Report(Window());
  EXPECT_TRUE(report.contains(QStringLiteral("91, Inner")));
  EXPECT_FALSE(report.contains(QStringLiteral("Outer")));
  EXPECT_EQ(QDX_error_form::Report_Part(QDX_error_form::Report_Lines().mid(1)).size(), 7);
}

TEST_F(ErrorWindowTest, ErrorDuringModalDialogIsShownAfterItCloses) {
  QDialog dialog;
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

  // While the modal dialog is active the window is held back, but the event log line is written at
  // once.
  Divide_By_Zero(QStringLiteral("Module_modal"), 12);
  EXPECT_TRUE(Window() == nullptr || !Window()->isVisible());
  EXPECT_TRUE(data.Read(QStringLiteral("Kavelund_eventlog.txt")).contains("Module_modal"));

  dialog.hide();
  // Closing the dialog and letting events run brings up the held report.
  QCoreApplication::processEvents();
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(Window()->isVisible());
  EXPECT_TRUE(Report(Window()).contains(QStringLiteral("Divide of Module Module_modal, line: 12")));
}

// Counts how often a window is stacked above the others.
class Raise_Counter : public QObject {
 public:
  int raised = 0;

 protected:
  // Counts each change of stacking order and passes every event on, so the window still handles
  // it.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ZOrderChange) ++raised;
    return false;
  }
};

TEST_F(ErrorWindowTest, StaysAboveAWindowThatComesForwardButLeavesModalDialogsInFront) {
  // A window of the program that will come forward.
  QWidget replay;
  replay.setObjectName(QStringLiteral("Frm_kanot_2"));
  Divide_By_Zero(QStringLiteral("Module_top"), 7);
  ASSERT_NE(Window(), nullptr);
  Raise_Counter counter;
  // Installed after the window exists, so its own first raise is not counted.
  Window()->installEventFilter(&counter);
  // Without a window manager nothing else keeps it there: it is raised
  // again after each other window of the program that comes forward.
  struct Road {
    const char* what;
    std::function<void()> come_forward;
  };
  for (const Road& road :
       {Road{"shown", [&] { replay.show(); }}, Road{"raised", [&] { replay.raise(); }}}) {
    SCOPED_TRACE(road.what);
    counter.raised = 0;
    // Each way of coming forward must raise the error window exactly once.
    road.come_forward();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.raised, 1);
  }

  // A modal dialog must stay reachable in front of it.
  QDialog dialog;
  dialog.setWindowModality(Qt::ApplicationModal);
  counter.raised = 0;
  dialog.show();
  QCoreApplication::processEvents();
  // Showing a modal dialog causes no raise, so the dialog stays in front.
  EXPECT_EQ(counter.raised, 0);
  dialog.hide();

  // Once the operator has sent it away it stays away.
  Window()->Cmd_continue->click();
  QCoreApplication::processEvents();
  counter.raised = 0;
  replay.raise();
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.raised, 0);
  EXPECT_FALSE(Window()->isVisible());
}

TEST_F(ErrorWindowTest, ClosedWindowComesBackFreshOnNextError) {
  QDX_error_form::QDX_Error_Handler(QStringLiteral("one"), 5, 1, QStringLiteral("a"), {});
  Window()->Text_error_comments->setPlainText(QStringLiteral("old"));
  Window()->close();
  // The close deletes the window once deferred deletions run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Window(), nullptr);

  // The new window's title reads the current product name, and its comment box starts empty.
  g_Program.Product_Name = QStringLiteral("Kavelund test");
  QDX_error_form::QDX_Error_Handler(QStringLiteral("two"), 5, 1, QStringLiteral("a"), {});
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Kavelund test error"));
  EXPECT_TRUE(Window()->Text_error_comments->toPlainText().isEmpty());
}

TEST_F(ErrorWindowTest, ContinueHidesAndKeepsReport) {
  QDX_error_form::QDX_Error_Handler(QStringLiteral("kept"), 5, 1, QStringLiteral("a"), {});
  // Continue hides the window but keeps it, with its report.
  Window()->Cmd_continue->click();
  ASSERT_NE(Window(), nullptr);
  EXPECT_FALSE(Window()->isVisible());
  EXPECT_TRUE(Report(Window()).contains(QStringLiteral("kept")));
}

TEST_F(ErrorWindowTest, ExitClosesCaptureFileFirst) {
  QStringList order;
  // A capture control that runs a swappable close action; its stop and release do nothing.
  struct Capture : kv::Capture_Control {
    QStringList& order;
    std::function<void()> close;
    explicit Capture(QStringList& o) : order(o) {}
    void Stop_Capture() override {}
    void Release_Capture_Object() override {}
    void Close_Capture_File() override { close(); }
  } capture(order);
  capture.close = [&] { order << "close capture"; };
  // Installed so the exit button reaches it.
  kv::Set_Capture_Station_Control(&capture);
  // Replaces ending the program with a recorded step.
  QDX_error_form::Set_Exit_Function([&] { order << "exit"; });
  QDX_error_form::QDX_Error_Handler(QStringLiteral("x"), 5, 1, QStringLiteral("a"), {});
  Window()->Cmd_exit->click();
  // The capture file is closed before the exit step.
  EXPECT_EQ(order, (QStringList{"close capture", "exit"}));

  // A failing close still ends the program.
  order.clear();
  // The close now raises a file-access error, yet the exit step still runs.
  capture.close = [] { vb::Raise(vb::kFileAccess, QStringLiteral("disk gone")); };
  QDX_error_form::Cmd_exit_Click();
  EXPECT_EQ(order, QStringList{"exit"});
  // Removed so no later test reaches this stack object after it goes out of scope.
  kv::Set_Capture_Station_Control(nullptr);
}

TEST_F(ErrorWindowTest, SaveAppendsBlocksWithCommentAndAsterisks) {
  QDX_error_form::QDX_Error_Handler(QStringLiteral("Disk full"), 61, 40, QStringLiteral("w"), {});
  Window()->Text_error_comments->setPlainText(QStringLiteral("line one\nline two"));
  // Each click appends one block.
  Window()->Cmd_save_log->click();
  Window()->Cmd_save_log->click();
  // Waits until the log writes are done before reading the file.
  data.Wait_Logs();  // told once written

  const QString path = data.File(QStringLiteral("Kavelund_errlog.txt"));
  // The message names the full path of the error log in the data folder.
  EXPECT_EQ(dialogs.Last(), QStringLiteral("Error info appended to file: ") + path);
  const QByteArray log = data.Read(QStringLiteral("Kavelund_errlog.txt"));
  // A line of 44 asterisks closes each block.
  const QByteArray stars(44, '*');
  const QList<QByteArray> blocks = log.split('*');
  // Two blocks: two lines of stars and two copies of the report.
  EXPECT_EQ(log.count(stars + "\r\n"), 2);
  EXPECT_EQ(log.count("error description: 61, Disk full\r\n"), 2);
  // Empty routine information still takes its line, and lines end with CRLF.
  EXPECT_TRUE(log.contains("Routine specific information: \r\nApp.path"));
  // The comment's own line break is written as CRLF, and the comment sits right before the closing
  // stars.
  EXPECT_TRUE(log.contains("line one\r\nline two\r\n" + stars + "\r\n"));
  EXPECT_TRUE(log.endsWith(stars + "\r\n"));
}

TEST_F(ErrorWindowTest, SaveWithoutDataFolderReportsLogError) {
  QDX_error_form::QDX_Error_Handler(QStringLiteral("x"), 5, 1, QStringLiteral("a"), {});
  // With no data folder the save ends in a log error message, and no success message follows.
  g_Program.AppData_Folder.clear();
  QDX_error_form::Save_Log();
  EXPECT_TRUE(dialogs.Last().startsWith(QStringLiteral("Log error")));
  EXPECT_FALSE(dialogs.Shown(QStringLiteral("appended")));
}

TEST_F(ErrorWindowTest, PrintWithoutPrinterOnlyTellsSo) {
  // A factory that returns no printer.
  QDX_error_form::Set_Printer_Factory([] { return std::unique_ptr<QPrinter>(); });
  QDX_error_form::QDX_Error_Handler(QStringLiteral("x"), 5, 1, QStringLiteral("a"), {});
  Window()->Cmd_print_error->click();
  // Exactly one message is shown and nothing is printed.
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.Last(), QStringLiteral("No printer availible"));
}

TEST_F(ErrorWindowTest, PrintReportToPdf) {
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  // pdftotext must be on the path to read the text back from the printed page.
  ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext is needed to read the printed page";
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
  // Every printer the window asks for writes high-resolution PDF to this file.
  QDX_error_form::Set_Printer_Factory([pdf] {
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(pdf);
    return p;
  });
  // The support telephone number is read from the settings file into the printed instructions.
  Non_dependant::Write_Ini_String(QStringLiteral("settings"), QStringLiteral("support_telephone"),
                                  QStringLiteral("+45 1234 5678"), g_Program.Ini_File_Path);
  Divide_By_Zero(QStringLiteral("Module_print"), 77);
  Window()->Text_error_comments->setPlainText(QStringLiteral("Operator comment here"));
  Window()->Cmd_print_error->click();
  // No message boxes: the print went through, and the progress bar is hidden again afterwards.
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Last().toStdString();
  EXPECT_FALSE(Window()->ProgressBar1->isVisible());

  QProcess p;
  p.start(pdftotext, {pdf, QStringLiteral("-")});
  // Waits up to 20 seconds for the text.
  ASSERT_TRUE(p.waitForFinished(20000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  for (const char* expected :
       {"Kavelund_HDMI, Full version Error report", "error description: 11, Division by zero",
        "Location of error: Divide of Module Module_print, line: 77", "Operator comment here",
        "What to do with this error report?", "1 Send by normal mail to:", "+45 1234 5678"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                              << text.toStdString();
}

TEST_F(ErrorWindowTest, MailLinkCarriesExactSubjectAndBody) {
  Non_dependant::Write_Ini_String(QStringLiteral("settings"), QStringLiteral("support_email"),
                                  QStringLiteral("support@example.org"), g_Program.Ini_File_Path);
  // The error text and the routine hold &, #, % and +, so the link must encode them rather than
  // let them split or end the query.
  QDX_error_form::QDX_Error_Handler(QStringLiteral("bad &cc=x #frag 100% +1"), 5, 1,
                                    QStringLiteral("a&b"), {});
  Window()->Text_error_comments->setPlainText(QStringLiteral("see #2 & %20"));
  Window()->Cmd_mailto->click();

  ASSERT_EQ(desktop.urls.size(), 1u);
  const QUrl url = desktop.urls[0];
  EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
  EXPECT_EQ(url.path(), QStringLiteral("support@example.org"));
  // No # leaked out as a fragment and no & split off a cc item: the query holds just Subject and
  // Body.
  EXPECT_TRUE(url.fragment().isEmpty());
  const QUrlQuery query(url);
  EXPECT_EQ(query.queryItems().size(), 2);
  EXPECT_FALSE(query.hasQueryItem(QStringLiteral("cc")));
  // The subject is the window title.
  EXPECT_EQ(query.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded),
            QStringLiteral("Kavelund_HDMI, Full version error"));
  QString body;
  // The body is the report after its header line, each line ended with CRLF, followed by two
  // spaces and the operator's comment.
  for (const QString& l : QDX_error_form::Report_Part(QDX_error_form::Report_Lines().mid(1)))
    body += l + QStringLiteral("\r\n");
  body += QStringLiteral("  see #2 & %20");
  EXPECT_EQ(query.queryItemValue(QStringLiteral("Body"), QUrl::FullyDecoded), body);
  // The error text arrives literally, special characters and all.
  EXPECT_TRUE(body.contains(QStringLiteral("bad &cc=x #frag 100% +1")));
}

TEST_F(ErrorWindowTest, MailWithoutSupportAddressDoesNothing) {
  QDX_error_form::QDX_Error_Handler(QStringLiteral("x"), 5, 1, QStringLiteral("a"), {});
  // With no support address set, the click neither opens a link nor shows a message.
  Window()->Cmd_mailto->click();
  EXPECT_TRUE(desktop.urls.empty());
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
