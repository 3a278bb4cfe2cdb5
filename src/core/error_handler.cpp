#include "core/error_handler.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/error_form.h"
#include "core/error_report.h"
#include "core/event_log.h"
#include "core/text_utils.h"
#include "core/trace.h"
#include "core/vb.h"
#include "platform/dialog_provider.h"

namespace QDX_error_form {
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
  explicit Modal_Watch(QWidget* modal) : modal_(modal) { modal->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == modal_ && (event->type() == QEvent::Hide || event->type() == QEvent::Close ||
                              event->type() == QEvent::Destroy)) {
      // Let the modal window finish closing before the report is shown.
      QTimer::singleShot(0, [] { Show_Pending_Report(); });
      if (modal_) modal_->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }

 private:
  QPointer<QWidget> modal_;
};

QWidget* Blocking_Modal() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal == Loaded_Form() ? nullptr : modal;
}

// Keeps the report for later when a modal window would block it.
bool Defer_While_Modal() {
  QWidget* modal = Blocking_Modal();
  if (!modal) return false;
  if (!modal->property("kv_error_watch").toBool()) {
    modal->setProperty("kv_error_watch", true);
    new Modal_Watch(modal);
  }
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

void Show_Pending_Report() {
  if (!g_report_pending) return;
  if (Defer_While_Modal()) return;  // another modal window came in front
  g_report_pending = false;
  Show_Form();
  Show_Report_Text();
}

}  // namespace

void QDX_Error_Handler(const QString& description, int16_t number, int32_t line,
                       const QString& location, const QString& extra) {
  try {
    mTrace::Trace_Items({QStringLiteral("*QDX_error_handler1, ") + QString::number(number) + u',' +
                         QString::number(line) + u',' + location});
    // Built before anything can let events run, so no other error can mix in.
    const QStringList lines = Build_Report_Lines(description, number, line, location, extra);
    Module_eventlog::Log_Event(QStringLiteral(" Error ") + QString::number(number) + u' ' +
                               description + QStringLiteral(" in ") + location +
                               QStringLiteral(" line ") + QString::number(line) + u' ' + extra);
    Store_Report(lines);
    const uint64_t serial = ++g_report_serial;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (Defer_While_Modal()) return;
    g_report_pending = false;

    Show_Form();
    QCoreApplication::processEvents();
    Module_dependant::Trace_Text(QStringLiteral("*QDX_error_handler2"));
    // A later error shown while events ran keeps the window.
    if (serial != g_report_serial || g_report_pending) return;
    Show_Report_Text();
    Module_dependant::Trace_Text(QStringLiteral("*QDX_error_handler5"));
  } catch (const vb::Error& e) {
    kv::MsgBox(QStringLiteral("*Error in Error_form ") + e.description +
               QStringLiteral(" err nbr = ") + QString::number(e.number) +
               QStringLiteral(" erl =") + QString::number(e.line));
  } catch (const std::exception& e) {
    kv::MsgBox(QStringLiteral("*Error in Error_form ") + QString::fromLocal8Bit(e.what()) +
               QStringLiteral(" err nbr = 5 erl =0"));
  }
}

}  // namespace QDX_error_form
