// The start-up window, the settings window and the about box: what each of
// their requests leads to.
#include "app/composition_root.h"
#include "capture/class_jpg_bench.h"
#include "capture/header_round_trip.h"
#include "core/globals.h"
#include "core/station_settings.h"
#include "coreui/about_window.h"
#include "coreui/settings_window.h"
#include "coreui/startup_window.h"
#include "coreui/window_utils.h"
#include "marathon/form_hdmi_marathon_startup.h"
#include "marathon/form_kavelund_marathon.h"
#include "replay/frm_kanot_2.h"

namespace {

// The image layer's version for the about box: it is built with the program.
QString Imaging_Version() {
  return QStringLiteral("kv imaging ") + kVersion + QStringLiteral(", Qt ") +
         QString::fromLatin1(qVersion());
}

}  // namespace

// Each request of the start-up window goes to one of the root's own show and load methods, or
// straight to the window that serves it; nothing here runs until the start-up window emits.
void Composition_Root::Wire_Startup(Form_Kavelund_Full_Startup& startup) {
  using Startup = Form_Kavelund_Full_Startup;
  // Each call makes a new bench object and hands its ownership to the start-up window.
  startup.Jpeg_Timer_Maker = [] { return std::make_unique<Class_JPG_Bench>(); };
  connect(&startup, &Startup::Main_Window_Load_Wanted, this, &Composition_Root::Load_Replay_Window);
  connect(&startup, &Startup::Replay_Window_Wanted, this, &Composition_Root::Show_Replay_Window);
  connect(&startup, &Startup::Capture_Window_Wanted, this, &Composition_Root::Show_Capture_Window);
  connect(&startup, &Startup::Select_Video_Wanted, this, &Composition_Root::Show_Source_Selection);
  connect(&startup, &Startup::Settings_Window_Wanted, this,
          &Composition_Root::Show_Settings_Window);
  connect(&startup, &Startup::About_Wanted, this, &Composition_Root::Show_About);
  connect(&startup, &Startup::Header_Test_Wanted, this,
          [](const QString& path) { kv::Header_Round_Trip(path, kv::Station()); });
  // This request goes straight to the replay window, so replay_window_ must already exist when
  // this runs; Qt makes no connection to a null receiver.
  connect(&startup, &Startup::Marathon_Options_Wanted, replay_window_.get(),
          &Frm_kanot_2::Marathon_Options);
  connect(&startup, &Startup::Marathon_Start_Wanted, this, &Composition_Root::Show_Marathon_Start);
  // The request's flag goes to setVisible unchanged, so the same request either shows or hides the
  // registration window.
  connect(&startup, &Startup::Marathon_Register_Wanted, registration_window_.get(),
          &QWidget::setVisible);
  connect(&startup, &Startup::Auto_Detect_Wanted, this, [this] { Show_Detection_Window(true); });
}

void Composition_Root::Wire_Settings_Window(Form_Kavelund_settings& settings) {
  using Settings = Form_Kavelund_settings;
  connect(&settings, &Settings::Select_Video_Wanted, this,
          &Composition_Root::Show_Source_Selection);
  // "Close" -> the marathon start window's summary follows the settings.
  connect(&settings, &Settings::Settings_Summary_Wanted, this, [this] {
    // The summary is refreshed only once the marathon start window exists; before that, Close does
    // nothing here.
    if (marathon_start_window_) marathon_start_window_->Display_Settings();
  });
}

void Composition_Root::Wire_About_Box(frmAbout& about) {
  // Ctrl with a click on the company picture: the replay window's "Specials".
  connect(&about, &frmAbout::Specials_Wanted, this, [this] {
    // Without a replay window the request is dropped.
    if (replay_window_) replay_window_->Show_Specials_Menu();
  });
}

void Composition_Root::Show_Settings_Window() {
  settings_window_.Get().show();
}

void Composition_Root::Show_About() {
  // The version is handed over as a function, so its text is built by whoever calls it rather than
  // here.
  Module_Kavelund::Do_about(about_box_.Get(), &Imaging_Version);
}
