#include "coreui/shutdown.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "core/capture_control.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/kavelund_procedures.h"
#include "core/program_end.h"
#include "core/settings_store.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "coreui/window_utils.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"

namespace Module_Kavelund {
namespace {

const QString kLocation =
    kv::OfModule(QStringLiteral("Kavelund_exit"), QStringLiteral("Module_canoe"));

void Trace(const QString& text) {
  Module_dependant::Trace_Text(text);
}

// "Kavelund_HDMI," of "Kavelund_HDMI, Full version": the name up to and
// including its first comma (the whole name when it has none).
QString Short_Product_Name() {
  const qsizetype comma = g_Program.Product_Name.indexOf(u',');
  return comma < 0 ? g_Program.Product_Name : g_Program.Product_Name.left(comma + 1);
}

void Forced_Shutdown() {
  Trace(QStringLiteral("******forced shutdown!!!"));
  kv::MsgBox(QStringLiteral("Performing forced shutdown"), kv::vbOKOnly);
  // A heat file left open would lose its frame count and results.
  try {
    if (kv::Capture_Control* capture = kv::Capture_Station_Control()) capture->Close_Capture_File();
  } catch (...) {
  }
  kv::Ending().End_Now(0);
}

void Unload_Pass(int pass) {
  const QList<QWidget*> forms = Non_dependant::Loaded_Forms();
  Trace(QStringLiteral("*Start unloading forms, count = ") + QString::number(forms.size()) +
        QStringLiteral(" ,my_i = ") + QString::number(pass));
  for (const QPointer<QWidget>& form : QList<QPointer<QWidget>>(forms.begin(), forms.end())) {
    // A window unloaded by another one's closing handler is gone already.
    if (!form || !Non_dependant::Loaded_Forms().contains(form.data())) continue;
    const QString name = form->objectName();
    Trace(QStringLiteral("*About to unload ") + name);
    Non_dependant::Unload_Form(form.data());
    Non_dependant::Do_Sleep(200, true);
    Trace(QStringLiteral("*Unloaded ") + name);
    Trace(QStringLiteral("forms.count = ") + QString::number(Non_dependant::Loaded_Forms().size()));
  }
}

// One step of the sequence once the operator has confirmed: a failure is
// reported and logged, and the shut-down goes on, so the program never stays
// up with its handlers ignoring every event.
template <typename F>
void Step(const QString& what, F&& body) {
  if (!kv::Trap(kLocation, std::forward<F>(body), what))
    Module_eventlog::Log_Event(QStringLiteral(" Kavelund_exit: ") + what +
                               QStringLiteral(" failed, shut-down goes on"));
}

// The run's counters and uptimes, the event log's last lines of the run.
void Log_Exit() {
  Module_eventlog::Log_Event(
      QStringLiteral("Init. files = ") + QString::number(g_Capture.Init_Files_Count) +
      QStringLiteral(" Started heats = ") + QString::number(g_Capture.Started_Heats_Count) +
      QStringLiteral(" Captured segments = ") + QString::number(g_Capture.Captured_Segments_Count));
  Module_eventlog::Log_Event(QStringLiteral("---------- Kavelund Exit, Computer Uptime = ") +
                             Non_dependant::Tick_Count_Text());
  Module_eventlog::Log_Event(QStringLiteral("---------- Kavelund Exit, Program Uptime = ") +
                             Get_Program_Uptime());
}

void Orderly_Shutdown() {
  kv::Capture_Control* capture = kv::Capture_Station_Control();
  if (capture) {
    Step(QStringLiteral("closing the capture file"), [capture] { capture->Close_Capture_File(); });
    Step(QStringLiteral("releasing the capture object"),
         [capture] { capture->Release_Capture_Object(); });
  }
  Step(QStringLiteral("stopping the capture"), [] {
    if (g_Capture.Capturing) {
      Trace(QStringLiteral("*Kavelund_exit Stop_All_Captures"));
      Stop_All_Captures();
      for (int i = 0; i < 50; ++i) {
        kv::SystemClock().SleepMs(30);
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
      }
    }
    Trace(QStringLiteral("*Kavelund_exit captures stopped"));
  });
  for (int pass = 1; pass <= 2; ++pass)
    Step(QStringLiteral("unloading the windows"), [pass] { Unload_Pass(pass); });
  Step(QStringLiteral("giving back the taskbar"), [] {
    Non_dependant::Do_Sleep(500, true);
    Trace(QStringLiteral("*Kavelund_exit, after Do_sleep"));
    if (g_Program.Taskbar_Hidden) Non_dependant::Taskbar_Visible(-1);
  });
  // The windows stored their places: every setting is on the disk before
  // the program ends.
  Step(QStringLiteral("writing the settings"), [] { Non_dependant::Wait_Settings_Written(); });
  // The exit's own lines too.
  Step(QStringLiteral("writing the logs"), [] { Module_eventlog::Wait_Logs_Written(); });
  Trace(QStringLiteral("********Kavelund_exit end*********"));
  kv::Ending().Quit(0);
}

}  // namespace

void Stop_All_Captures() {
  try {
    Trace(QStringLiteral("***Stop_all_captures***"));
  } catch (...) {
  }
  g_Capture.Capturing = false;
  try {
    if (kv::Capture_Control* capture = kv::Capture_Station_Control()) capture->Stop_Capture();
  } catch (...) {
  }
}

void Stop_Captures_and_Wait() {
  Stop_All_Captures();
  Non_dependant::Flush_DV_events();
}

void Kavelund_exit() {
  if (Non_dependant::F_Key_Down()) {
    Forced_Shutdown();
    return;
  }
  bool confirmed = false;
  kv::Trap(kLocation, [&] {
    mTrace::Trace_Activate();
    Trace(QStringLiteral("*Kavelund_exit start"));
    g_Program.Program_Ending = true;
    if (g_Program.Compiled) {
      const int answer = kv::MsgBox(
          QStringLiteral("Exiting ") + Short_Product_Name() + QStringLiteral(" are you sure?"),
          kv::vbOKCancel | kv::vbDefaultButton2, QStringLiteral("Kavelund Exit"));
      if (answer != kv::vbOK) {
        g_Program.Program_Ending = false;
        return;
      }
    }
    confirmed = true;
  });
  if (!confirmed) {
    // Cancelled, or failed before the operator could confirm: keep running.
    g_Program.Program_Ending = false;
    return;
  }
  // Only an exit that goes ahead is logged as one.
  Step(QStringLiteral("logging the exit"), [] { Log_Exit(); });
  Orderly_Shutdown();
}

}  // namespace Module_Kavelund
