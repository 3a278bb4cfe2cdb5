#include "results/print_properties.h"

#include <QLocale>
#include <QStringList>
#include <QTimer>

#include "core/globals.h"
#include "coreui/progress_form.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"
#include "results/print_page.h"
#include "results/print_surface.h"

namespace kvprint {
namespace {

// Where the text starts on the sheet, twips: inside the page frame when
// the replay window has measured the printer, else an inch in.
double Margin(float frame) {
  return frame > 0 ? frame : kTwipsPerInch;
}

// One job of plain lines on the default printer under `title`; the title
// is the program's own again afterwards, whatever happened. False when the
// printer failed; the caller says so.
bool Run_Plain_Job(const QString& title, const std::function<void(Printer_Surface&)>& body) {
  Printer_Surface& printer = Printer();
  printer.Job_Name(title);
  g_Print.Application_Title = title;
  bool printed = true;
  try {
    body(printer);
    if (!printer.End()) throw Printer_Error{};
  } catch (const Printer_Error&) {
    printer.Cancel();
    printed = false;
  }
  g_Print.Application_Title = g_Program.App_Title;
  return printed;
}

void Printer_Error_Message(const QString& title) {
  kv::MsgBox(QStringLiteral("Printer error"), kv::vbOKOnly, title);
}

// Prints the lines from the cursor on, a new sheet when the frame is full.
void Print_Lines(Printer_Surface& printer, const QStringList& lines, double top, double bottom) {
  for (const QString& line : lines) {
    if (printer.CurrentY + printer.TextHeight(QStringLiteral("X")) > bottom) {
      if (!printer.New_Page()) throw Printer_Error{};
      printer.CurrentY = top;
    }
    printer.CurrentX = Margin(g_Print.Page_Frame_Left);
    printer.Print(line);
  }
}

}  // namespace

bool Print_Properties(const QString& path, const QString& properties, Frm_progress& progress) {
  progress.Set_Caption(QStringLiteral("Printing...."));
  progress.show();
  progress.raise();
  const QString title = QStringLiteral("Kavelund File Properties");
  const bool printed = Run_Plain_Job(title, [&](Printer_Surface& printer) {
    printer.Font = Print_Font{QStringLiteral("Microsoft Sans Serif"), 12};
    progress.Set_Percent(25);
    const double top = Margin(g_Print.Page_Frame_Top);
    const double bottom = g_Print.Page_Frame_Bottom > 0 ? g_Print.Page_Frame_Bottom
                                                        : printer.ScaleHeight() - kTwipsPerInch;
    printer.CurrentY = top;
    const QString today = QLocale().toString(kv::SystemClock().Now().date(), QLocale::ShortFormat);
    QStringList lines{QStringLiteral("Kavelund File Properties printout at: ") + today, QString()};
    progress.Set_Percent(50);
    lines << path << properties.split(QStringLiteral("\r\n"));
    Print_Lines(printer, lines, top, bottom);
  });
  if (!printed) {
    progress.hide();
    Printer_Error_Message(title);
    return false;
  }
  progress.Set_Percent(100);
  // The full bar stays a moment, as the printer takes the page.
  QTimer::singleShot(200, &progress, &QWidget::hide);
  return true;
}

bool Print_Test_Lines() {
  const QString title =
      QStringLiteral("Print_test a very long document name shall be tested here ");
  const bool printed = Run_Plain_Job(title, [](Printer_Surface& printer) {
    printer.CurrentY = Margin(g_Print.Page_Frame_Top);
    Print_Lines(printer, {QStringLiteral("Testing A,B,C"), QStringLiteral("Testing 1,2,3")}, 0,
                printer.ScaleHeight());
  });
  if (!printed) Printer_Error_Message(title);
  return printed;
}

}  // namespace kvprint
