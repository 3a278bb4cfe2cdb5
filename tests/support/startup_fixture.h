#pragma once
// A run of the program from its start-up window: the fresh run of
// KavelundStart plus a recorded desktop and keyboard, the neighbours' calls
// recorded in order, a benchmark that answers at once, and no window of the
// start-up, about box or error report left over before or after.
#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "core/about_window.h"
#include "core/error_form.h"
#include "core/startup_window.h"
#include "core/window_utils.h"
#include "fake_desktop_shell.h"
#include "kavelund_start_fixture.h"

namespace kvtest {

class StartupRun : public KavelundStart {
 protected:
  void SetUp() override {
    KavelundStart::SetUp();
    Close_All_Windows();
    QDX_error_form::Clear_Text_Array();
    QDX_error_form::Set_Exit_Function([] {});
    auto& hooks = kv::Neighbours();
    hooks.show_main_window = [this] { calls << QStringLiteral("show_main_window"); };
    hooks.show_capture_window = [this] { calls << QStringLiteral("show_capture_window"); };
    hooks.show_select_video = [this] { calls << QStringLiteral("show_select_video"); };
    hooks.stop_capture = [this] {
      calls << QStringLiteral("stop_capture capturing=") + QString::number(g_Capture.Capturing);
    };
    hooks.terminate_capture_object = [this] {
      calls << QStringLiteral("terminate_capture_object");
    };
    hooks.close_capture_file = [this] { calls << QStringLiteral("close_capture_file"); };
    hooks.main_window_marathon_options = [this] { calls << QStringLiteral("marathon_options"); };
    hooks.show_specials_menu = [this] { calls << QStringLiteral("show_specials_menu"); };
    hooks.quit_program = [this](int code) { quits.push_back(code); };
    hooks.make_jpg_bench = [this]() -> std::function<int16_t(int32_t, int32_t)> {
      ++benches_made;
      auto alive = std::make_shared<int>(0);
      bench_alive = alive;
      return [alive](int32_t w, int32_t h) { return static_cast<int16_t>((w + h) / 100); };
    };
  }
  void TearDown() override {
    Close_All_Windows();
    QDX_error_form::Set_Exit_Function(nullptr);
    Reset_Core_Globals();
    KavelundStart::TearDown();
  }

  static void Close_All_Windows() {
    delete Form_Kavelund_Full_Startup::Loaded();
    delete frmAbout::Loaded();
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
  QString Last_Error_Report() const { return QDX_error_form::Report_Lines().join(u'\n'); }

  FakeDesktopShell desktop;
  FakeKeys keys;
  QStringList calls;
  std::vector<int> quits;
  int benches_made = 0;
  std::weak_ptr<int> bench_alive;
};

}  // namespace kvtest
