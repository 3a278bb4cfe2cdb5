#pragma once
// A run of the program from its start-up window: the fresh run of
// KavelundStart plus a recorded desktop and keyboard, the start-up window's
// requests and the capture station's calls recorded in order, a benchmark
// that answers at once, and no window of the start-up, about box or error
// report left over before or after.
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/capture_control.h"
#include "coreui/about_window.h"
#include "coreui/error_form.h"
#include "coreui/settings_window.h"
#include "coreui/startup_window.h"
#include "coreui/window_utils.h"
#include "fake_desktop_shell.h"
#include "kavelund_start_fixture.h"

namespace kvtest {

// The capture station as the program-wide procedures reach it: each call is
// recorded, then does what the test asks of it.
class RecordingCapture : public kv::Capture_Control {
 public:
  explicit RecordingCapture(QStringList& calls) : calls_(calls) {}
  void Stop_Capture() override {
    calls_ << QStringLiteral("stop_capture capturing=") + QString::number(g_Capture.Capturing);
    if (stop) stop();
  }
  void Release_Capture_Object() override {
    calls_ << QStringLiteral("terminate_capture_object");
    if (release) release();
  }
  void Close_Capture_File() override { calls_ << QStringLiteral("close_capture_file"); }
  std::function<void()> stop;
  std::function<void()> release;

 private:
  QStringList& calls_;
};

class StartupRun : public KavelundStart {
 protected:
  void SetUp() override {
    KavelundStart::SetUp();
    Close_All_Windows();
    QDX_error_form::Clear_Text_Array();
    QDX_error_form::Set_Exit_Function([] {});
    kv::Set_Capture_Station_Control(&capture);
  }
  void TearDown() override {
    Close_All_Windows();
    kv::Set_Capture_Station_Control(nullptr);
    QDX_error_form::Set_Exit_Function(nullptr);
    Reset_Core_Globals();
    KavelundStart::TearDown();
  }

  static void Close_All_Windows() {
    // The windows the program makes for itself, whoever made them.
    std::vector<QPointer<QWidget>> made;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<Form_Kavelund_settings*>(w) ||
          qobject_cast<Form_Kavelund_Full_Startup*>(w) || qobject_cast<frmAbout*>(w))
        made.emplace_back(w);
    for (const QPointer<QWidget>& w : made) delete w.data();
    delete QDX_error_form::Loaded_Form();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->property("kv_test_window").toBool()) delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // What the load tracker still holds (hidden windows of other tests).
    for (QWidget* w : Non_dependant::Loaded_Forms()) Non_dependant::Unload_Form(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static void Flush_Deletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A plain loaded window standing in for a window of a higher layer.
  QWidget* Neighbour_Window(const QString& name, bool visible) {
    auto* w = new QWidget();
    w->setObjectName(name);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setProperty("kv_test_window", true);
    Non_dependant::Mark_Loaded(w);
    if (visible) w->show();
    return w;
  }

  // The start-up window as the program starts it, its requests recorded by
  // the names of what they ask for.
  Form_Kavelund_Full_Startup* Start_Window(const QStringList& arguments) {
    using Startup = Form_Kavelund_Full_Startup;
    startup_window = new Startup();
    Startup& startup = *startup_window;
    {
      startup.Jpeg_Timer_Maker = [this] { return Make_Timer(); };
      QObject::connect(&startup, &Startup::Main_Window_Load_Wanted, &startup,
                       [this] { on_main_window_load(); });
      const std::pair<void (Startup::*)(), const char*> recorded[] = {
          {&Startup::Replay_Window_Wanted, "show_main_window"},
          {&Startup::Capture_Window_Wanted, "show_capture_window"},
          {&Startup::Select_Video_Wanted, "show_select_video"},
          {&Startup::Marathon_Options_Wanted, "marathon_options"},
      };
      for (const auto& [signal, name] : recorded)
        QObject::connect(&startup, signal, &startup,
                         [this, name = QString::fromLatin1(name)] { calls << name; });
      QObject::connect(&startup, &Startup::Capture_Window_Wanted, &startup,
                       [this] { on_capture_window(); });
    }
    if (startup.Start(arguments)) return &startup;
    delete startup_window.data();
    return nullptr;
  }
  // The start-up window while it is loaded (it unloads itself on Go and Exit).
  Form_Kavelund_Full_Startup* Startup_Loaded() const { return startup_window.data(); }

  QPointer<Form_Kavelund_Full_Startup> startup_window;
  FakeDesktopShell desktop;
  FakeKeys keys;
  QStringList calls;
  RecordingCapture capture{calls};
  // What answers the request for the capture window (nothing by default).
  std::function<void()> on_capture_window = [] {};
  // What the main window's load does: the initialisation, then the event name.
  std::function<void()> on_main_window_load = [] {
    if (g_Program.Product_Name.isEmpty()) Module_Kavelund::Kavelund_Initialization();
    Module_Kavelund::Load_Event_name();
  };
};

}  // namespace kvtest
