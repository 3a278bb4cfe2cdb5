#include "app/composition_root.h"

#include <pugixml.hpp>
#include <vector>

#include "capture/class_jpg_bench.h"
#include "capture/form_select_video.h"
#include "capture/header_round_trip.h"
#include "core/desktop_hooks.h"
#include "core/globals.h"
#include "core/kavelund_init.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/time_utils.h"
#include "coreui/about_window.h"
#include "coreui/error_form.h"
#include "coreui/qt_dialogs.h"
#include "coreui/settings_window.h"
#include "coreui/startup_window.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "platform/dialog_provider.h"
#include "platform/key_state.h"
#include "replay/frm_kanot_2.h"
#include "results/frm_results.h"
#include "results/lane_results.h"

namespace {

// The JPEG codec and the XML document asked to do a small job each.
class Library_Check final : public Module_Kavelund::Component_Check {
 public:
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
  bool Xml_Usable() override {
    pugi::xml_document document;
    return bool(document.load_string("<kavelund><check>y</check></kavelund>"));
  }
};

// The image layer's version for the about box: it is built with the program.
QString Imaging_Version() {
  return QStringLiteral("kv imaging ") + kVersion + QStringLiteral(", Qt ") +
         QString::fromLatin1(qVersion());
}

}  // namespace

Composition_Root::Composition_Root()
    : component_check_(std::make_unique<Library_Check>()), replay_(kv::Station()), judge_(replay_) {
  // The desktop's message boxes, and the error report window for every
  // failure the common error handler is told of.
  replaced_dialogs_ = kv::Install_Desktop_Dialogs();
  QDX_error_form::Install_Report_Window();
  kv::InstallKeyFilter();
  Module_Kavelund::Set_Component_Check(component_check_.get());
  // A settings read before the initialisation has run runs it first.
  Module_Kavelund::Install_Initialization_Hook();
  // The replay window's keep-awake timer keeps the screen saver away.
  Non_dependant::Install_Keep_Awake();
}

Composition_Root::~Composition_Root() {
  results_window_.reset();
  Frm_kanot_2::Destroy();
  Non_dependant::Set_Press_Shift_Hook(nullptr);
  Non_dependant::Set_Initialization_Hook(nullptr);
  Module_Kavelund::Set_Component_Check(nullptr);
  QDX_error_form::Set_Report_Presenter(nullptr);
  kv::SetDefaultDialogs(replaced_dialogs_);
}

bool Composition_Root::Start(const QStringList& arguments) {
  // A second copy ends here, before it touches the settings or logs of the first.
  if (!Frm_kanot_2::Install(replay_)) return false;
  Connect_Replay_Window(Frm_kanot_2::Instance());
  return Form_Kavelund_Full_Startup::Start(arguments, [this](Form_Kavelund_Full_Startup& startup) {
           Connect_Startup(startup);
         }) != nullptr;
}

void Composition_Root::Connect_Startup(Form_Kavelund_Full_Startup& startup) {
  using Startup = Form_Kavelund_Full_Startup;
  startup.Jpeg_Timer_Maker = [] { return std::make_unique<Class_JPG_Bench>(); };
  // Loading the replay window runs the initialisation.
  connect(&startup, &Startup::Main_Window_Load_Wanted, this, [this] {
    Frm_kanot_2::Load();
    // The results window is loaded hidden beside it; the replay window
    // shows and docks it.
    if (results_window_ && Frm_kanot_2::Instance().Loaded())
      results_window_->Form_Load(&Frm_kanot_2::Instance());
  });
  connect(&startup, &Startup::Replay_Window_Wanted, this, &Composition_Root::Show_Replay_Window);
  connect(&startup, &Startup::Marathon_Options_Wanted, this,
          [] { Frm_kanot_2::Instance().Marathon_Options(); });
  connect(&startup, &Startup::Settings_Window_Wanted, this,
          &Composition_Root::Show_Settings_Window);
  connect(&startup, &Startup::About_Wanted, this, &Composition_Root::Show_About);
  connect(&startup, &Startup::Header_Test_Wanted, this,
          [](const QString& path) { kv::Header_Round_Trip(path, kv::Station()); });
  connect(&startup, &Startup::Capture_Window_Wanted, this,
          [] { Not_Built(QStringLiteral("The capture window")); });
  connect(&startup, &Startup::Select_Video_Wanted, this,
          [] { Form_select_Video::Show_Modeless(); });
  connect(&startup, &Startup::Marathon_Start_Wanted, this,
          [] { Not_Built(QStringLiteral("The marathon start window")); });
  connect(&startup, &Startup::Auto_Detect_Wanted, this,
          [] { Not_Built(QStringLiteral("The auto-detect window")); });
  // Marathon_Register_Wanted: the marathon registration window is not built.
}

void Composition_Root::Connect_Replay_Window(Frm_kanot_2& window) {
  connect(&window, &Frm_kanot_2::Capture_Window_Wanted, this,
          [] { Not_Built(QStringLiteral("The capture window")); });
  results_window_ = std::make_unique<Frm_results>(judge_);
  Connect_Results_Window(window, *results_window_);
  // The print preview, the play loop, the marathon windows and the colour
  // detection are not built: their requests (printing, play, marathon
  // forms, detection) have no receiver, and the replay station's marathon
  // times go unheard.
}

void Composition_Root::Connect_Results_Window(Frm_kanot_2& window, Frm_results& results) {
  window.Set_Results_Window(&results);
  connect(&window, &Frm_kanot_2::Fill_Results_Wanted, &judge_,
          &kvres::Heat_Judge::Complete_Result_Array);
  connect(&window, &Frm_kanot_2::Attach_Time_Wanted, &judge_, &kvres::Heat_Judge::Attach_Time);
  connect(&judge_, &kvres::Heat_Judge::Attached, &window, &Frm_kanot_2::After_Attach);
  connect(&judge_, &kvres::Heat_Judge::Overlay_Redraw_Wanted, &window, &Frm_kanot_2::New_Graphics);
  connect(&replay_, &Replay_Station::File_Closed, this,
          [] { Module_Kavelund::Clear_Lane_Results(); });

  connect(&window, &Frm_kanot_2::Clear_Results_Wanted, &results, &Frm_results::Clear_Results);
  connect(&window, &Frm_kanot_2::Clear_Heat_Data_Wanted, &results, &Frm_results::Clear_Heat_Data);
  connect(&window, &Frm_kanot_2::Original_Start_Time_Shown, &results,
          &Frm_results::Display_Original_Start_Time);
  connect(&window, &Frm_kanot_2::Event_Caption_Shown, &results, &Frm_results::Set_Event_Name);
  connect(&window, &Frm_kanot_2::Goto_Field_Wanted, &results, &Frm_results::GoTo_Field);
  connect(&results, &Frm_results::Position_Wanted, &window, &Frm_kanot_2::Show_Position);
  connect(&results, &Frm_results::Place_Wanted, &window, &Frm_kanot_2::Show_Place);
  // Print_Results_Wanted, Print_Single_Wanted, Print_Series_Wanted and
  // Printer_Test_Wanted: printing is not built.
}

void Composition_Root::Show_Replay_Window() {
  Frm_kanot_2::Instance().Show_Window();
}

void Composition_Root::Show_Settings_Window() {
  Form_Kavelund_settings& settings = Form_Kavelund_settings::Instance();
  // The window is made again after its close box unloaded it.
  connect(&settings, &Form_Kavelund_settings::Select_Video_Wanted, this,
          &Composition_Root::Show_Select_Video, Qt::UniqueConnection);
  // Settings_Summary_Wanted: the marathon start window is not built.
  settings.show();
}

void Composition_Root::Show_About() {
  frmAbout* about = Module_Kavelund::Do_about(&Imaging_Version);
  if (about)
    connect(about, &frmAbout::Specials_Wanted, this, &Composition_Root::Show_Specials_Menu,
            Qt::UniqueConnection);
}

void Composition_Root::Show_Specials_Menu() {
  if (Frm_kanot_2* w = Frm_kanot_2::Existing()) w->Show_Specials_Menu();
}

void Composition_Root::Not_Built(const QString& what) {
  kv::MsgBox(what + QStringLiteral(" is not available in this build."), kv::vbInformation);
}

void Composition_Root::Show_Select_Video() {
  Form_select_Video::Show_Modeless();
}
