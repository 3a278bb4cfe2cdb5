/*
 * Builds and tears down the program's object graph. The constructor makes the stations and
 * capture-side windows, installs process-wide hooks and calls the capture, preview, remote and
 * diagnostics wiring. Start makes the replay side only after claiming the single running copy,
 * then hands over to the start-up window. The destructor resets members in a chosen order, clears
 * each global hook the constructor set and puts back the dialog provider it replaced.
 * Library_Check lets Module_Kavelund ask whether the JPEG codec and the XML parser work.
 */
#include "app/composition_root.h"

#include <pugixml.hpp>
#include <vector>

#include "app/replay_tools.h"
#include "capture/form_autotest.h"
#include "capture/form_hdmi_performance.h"
#include "capture/form_kavelund_hdmi_debug.h"
#include "capture/form_qd3_timing.h"
#include "capture/form_select_video.h"
#include "capture/frm_fullscreen.h"
#include "capture/live_preview.h"
#include "capture/self_test.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/form_capture_multi_file.h"
#include "capturewindow/station_neighbours.h"
#include "core/capture_control.h"
#include "core/desktop_hooks.h"
#include "core/kavelund_init.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/time_utils.h"
#include "coreui/about_window.h"
#include "coreui/error_form.h"
#include "coreui/qt_dialogs.h"
#include "coreui/settings_window.h"
#include "coreui/startup_window.h"
#include "coreui/window_utils.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "marathon/form_hdmi_marathon_startup.h"
#include "marathon/form_kavelund_marathon.h"
#include "marathon/frm_kavelund_marathon_settime.h"
#include "marathon/marathon_replay.h"
#include "platform/dialog_provider.h"
#include "platform/key_state.h"
#include "replay/form_auto_detect.h"
#include "replay/frm_kanot_2.h"
#include "replay/play_loop.h"
#include "replay/single_instance.h"
#include "results/frm_results.h"
#include "results/print_page.h"
#include "results/print_preview.h"
#include "results/print_replay_source.h"

namespace {

// The JPEG codec and the XML document asked to do a small job each.
class Library_Check final : public Module_Kavelund::Component_Check {
 public:
  // This encodes a blank 8 x 8 picture at quality 80 into a 20000-byte buffer. It is true only
  // when the call reports success and size is above zero afterwards, and any exception gives
  // false.
  bool Jpeg_Usable() override {
    try {
      cDIBSection picture;
      picture.Create(8, 8);
      std::vector<uint8_t> buffer(20000);
      int32_t size = int32_t(buffer.size());
      return mIntelJPEGLibrary().Save_JPG_To_Memory(picture, buffer.data(), size, 80) && size > 0;
    } catch (...) {
      return false;
    }
  }
  // pugixml's parse result converts to true only when the fixed document loads.
  bool Xml_Usable() override {
    pugi::xml_document document;
    return bool(document.load_string("<kavelund><check>y</check></kavelund>"));
  }
};

}  // namespace

// Members are built in their declaration order in the header, so replay_ exists before judge_
// takes it. Each Owned_Window gets a maker and a wiring function, and the source selection and
// about box run Form_Load before they are wired.
Composition_Root::Composition_Root()
    : component_check_(std::make_unique<Library_Check>()),
      replay_(kv::Station()),
      judge_(replay_),
      settings_window_([] { return new Form_Kavelund_settings(); },
                       [this](Form_Kavelund_settings& w) { Wire_Settings_Window(w); }),
      source_selection_(
          [] {
            auto* selection = new Form_select_Video();
            selection->Form_Load();
            return selection;
          },
          [this](Form_select_Video& w) { Wire_Source_Selection(w); }),
      about_box_(
          [] {
            auto* about = new frmAbout();
            about->Form_Load();
            return about;
          },
          [this](frmAbout& w) { Wire_About_Box(w); }) {
  // The desktop's message boxes, and the error report window for every
  // failure the common error handler is told of.
  replaced_dialogs_ = kv::Install_Desktop_Dialogs();
  QDX_error_form::Install_Report_Window();
  kv::InstallKeyFilter();
  kv::Keep_Shown_Windows_In_Work_Area();
  Module_Kavelund::Set_Component_Check(component_check_.get());
  // A settings read before the initialisation has run runs it first.
  Module_Kavelund::Install_Initialization_Hook();
  // The replay window's keep-awake timer keeps the screen saver away.
  Non_dependant::Install_Keep_Awake();
  // The preview comes first because the capture station takes its view, and the capture window
  // takes the station. All three must exist before Wire_Capture runs.
  preview_ = std::make_unique<Live_Preview>();
  capture_ = std::make_unique<Capture_Station>(preview_->View());
  capture_window_ = std::make_unique<Form_capture_multi_file>(*capture_);
  Wire_Capture();
  Wire_Live_Preview();
  Wire_Remote();
  Wire_Diagnostics();
}

// Windows and helpers that hold references to stations are reset before those stations. Links the
// capture station keeps to the preview and its neighbours are set to null before those objects go.
Composition_Root::~Composition_Root() {
  autotest_window_.reset();
  self_test_.reset();
  // startup_window_ is a QPointer, so once the window has been destroyed elsewhere this deletes
  // null and does nothing.
  delete startup_window_.data();
  // The capture window stops pointing at a marathon target before the marathon windows are reset.
  if (capture_window_) capture_window_->Set_Marathon_Target(nullptr);
  marathon_start_window_.reset();
  settime_window_.reset();
  registration_window_.reset();
  marathon_replay_.reset();
  print_source_.reset();
  replay_tools_.reset();
  results_window_.reset();
  play_loop_.reset();
  // The detection window's last signals must not reach the replay window.
  if (auto_detect_window_) QObject::disconnect(auto_detect_window_.get(), nullptr, this, nullptr);
  auto_detect_window_.reset();
  detection_run_.reset();
  replay_window_.reset();
  // The print preview is unregistered from kvprint before it is destroyed.
  kvprint::Set_Preview_Window(nullptr);
  print_preview_.reset();
  kv::Set_Capture_Station_Control(nullptr);
  capture_->Set_Neighbours(nullptr);
  preview_.reset();
  // The link goes with the window; the station must not speak to it after.
  capture_->Set_Link(nullptr);
  capture_window_.reset();
  capture_.reset();
  // Global hooks are cleared, and the dialog provider saved in the constructor is restored last.
  Non_dependant::Set_Press_Shift_Hook(nullptr);
  Non_dependant::Set_Initialization_Hook(nullptr);
  Module_Kavelund::Set_Component_Check(nullptr);
  QDX_error_form::Set_Report_Presenter(nullptr);
  kv::SetDefaultDialogs(replaced_dialogs_);
}

// The replay window is made before the wiring members, which connect to it. The start-up window is
// made and wired next, and its Start decides the result.
bool Composition_Root::Start(const QStringList& arguments) {
  // A second copy ends here, before it touches the settings or logs of the first.
  if (!Replay_Instance::Claim_Or_Refuse()) return false;
  replay_window_ = std::make_unique<Frm_kanot_2>(replay_);
  Wire_Replay();
  Wire_Detection();
  Wire_Replay_Tools();
  Wire_Results();
  Wire_Printing();
  Wire_Marathon();
  Wire_Play();
  startup_window_ = new Form_Kavelund_Full_Startup();
  Wire_Startup(*startup_window_);
  if (startup_window_->Start(arguments)) return true;
  // On a refused start the start-up window is deleted here, and the replay window stays made.
  delete startup_window_.data();
  return false;
}
