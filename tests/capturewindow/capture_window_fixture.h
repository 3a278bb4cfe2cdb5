#pragma once
// The capture window on the station fixture: loaded, its station's link and
// recovery connected as the program connects them, and the keys, the
// program's end and the mouse recorded or driven by the test.
#include <QApplication>
#include <QMouseEvent>

#include "capturewindow/form_capture_multi_file.h"
#include "capturewindow/remote_inputs.h"
#include "capturewindow/tcp_link.h"
#include "coreui/shutdown.h"
#include "coreui/window_utils.h"
#include "station_fixture.h"
#include "support/recording_ending.h"

namespace kvtest {

// A left button pressed and released at the widget's centre, as the
// desktop delivers it.
inline void Mouse(QWidget* w, QEvent::Type type) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}
inline void Click(QWidget* w) {
  Mouse(w, QEvent::MouseButtonPress);
  Mouse(w, QEvent::MouseButtonRelease);
}

constexpr int kVkControl = 17;
constexpr int kVkMenu = 18;

class CaptureWindowTest : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    g_Program.Compiled = true;
    g_Program.Version = QStringLiteral("6.1.59");
    kv::Station().Capture_Video_Property = QStringLiteral("2");
    g_Program.Initialized = true;
    kv::Set_Capture_Station_Control(station.get());
    Make_Window();
  }
  void Make_Window() {
    window = new Form_capture_multi_file(*station);
    station->Set_Link(&window->Remote().Link());
    window->Form_Load();
  }
  // The program ended without its shut-down and runs again: a new station
  // and window on the same settings file and capture folder.
  void Run_Again() {
    station->Set_Link(nullptr);
    delete window;
    station = std::make_unique<Capture_Station>(heat_view);
    station->Set_Neighbours(&neighbours);
    kv::Set_Capture_Station_Control(station.get());
    station->Load_capture_folder();
    station->Load_Event_name();
    Make_Window();
  }
  void TearDown() override {
    station->Set_Link(nullptr);
    delete window;
    for (QWidget* w : Non_dependant::Loaded_Forms()) Non_dependant::Unload_Form(w);
    kv::Set_Capture_Station_Control(nullptr);
    g_Program.Program_Ending = false;
    g_Program.Initialized = false;
    StationTest::TearDown();
  }
  Heat_Panel_Controls& P(int i) { return window->Panels[static_cast<size_t>(i)]; }
  static QColor Back(QWidget* w) { return w->palette().color(QPalette::Window); }
  // Shows the window and lets its activation run.
  void Show() {
    window->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  Form_capture_multi_file* window = nullptr;
  FakeKeys keys;
  RecordingEnding ending;
  std::vector<int>& quits = ending.quits;
};

}  // namespace kvtest
