#include "app/composition_root.h"

#include <QAction>
#include <QGroupBox>
#include <pugixml.hpp>
#include <vector>

#include "app/wire_detection.h"
#include "capture/class_jpg_bench.h"
#include "capture/cls_capture_hdmi.h"
#include "capture/form_select_video.h"
#include "capture/frm_fullscreen.h"
#include "capture/header_round_trip.h"
#include "capture/live_preview.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/form_capture_multi_file.h"
#include "capturewindow/remote_inputs.h"
#include "capturewindow/station_recovery.h"
#include "capturewindow/tcp_link.h"
#include "core/capture_control.h"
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
#include "results/export_panel.h"
#include "results/frm_results.h"
#include "results/lane_results.h"
#include "results/print_commands.h"
#include "results/print_page.h"
#include "results/print_replay_source.h"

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
  preview_ = std::make_unique<Live_Preview>();
  capture_ = std::make_unique<Capture_Station>(preview_->View());
  capture_window_ = std::make_unique<Form_capture_multi_file>(*capture_);
  Connect_Capture_Station();
  Connect_Live_Preview();
}

Composition_Root::~Composition_Root() {
  results_window_.reset();
  Frm_kanot_2::Destroy();
  kv::Set_Capture_Station_Control(nullptr);
  preview_.reset();
  // The link goes with the window; the station must not speak to it after.
  capture_->Set_Link(nullptr);
  capture_window_.reset();
  capture_.reset();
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
  connect(&startup, &Startup::Capture_Window_Wanted, this, &Composition_Root::Show_Capture_Window);
  connect(&startup, &Startup::Select_Video_Wanted, this, &Composition_Root::Show_Source_Selection);
  connect(&startup, &Startup::Marathon_Start_Wanted, this,
          [] { Not_Built(QStringLiteral("The marathon start window")); });
  kvapp::Wire_Detection_Startup(startup);
  // Marathon_Register_Wanted: the marathon registration window is not built.
}

void Composition_Root::Connect_Replay_Window(Frm_kanot_2& window) {
  connect(&window, &Frm_kanot_2::Capture_Window_Wanted, this,
          &Composition_Root::Show_Capture_Window);
  // The printer, the page frame, the print preview and the footer.
  kvprint::Connect_Replay_Printing(window);
  results_window_ = std::make_unique<Frm_results>(judge_);
  Connect_Results_Window(window, *results_window_);
  kvapp::Wire_Detection(window, replay_);
  // The play loop and the marathon windows are not built: their requests
  // (play, marathon forms) have no receiver, and the replay station's
  // marathon times go unheard.
}

void Composition_Root::Connect_Results_Window(Frm_kanot_2& window, Frm_results& results) {
  window.Set_Results_Window(&results);
  connect(&window, &Frm_kanot_2::Fill_Results_Wanted, &judge_,
          &kvres::Heat_Judge::Complete_Result_Array);
  connect(&window, &Frm_kanot_2::Attach_Time_Wanted, &judge_, &kvres::Heat_Judge::Attach_Time);
  connect(&judge_, &kvres::Heat_Judge::Attached, &window, &Frm_kanot_2::After_Attach);
  connect(&judge_, &kvres::Heat_Judge::Overlay_Redraw_Wanted, &window, &Frm_kanot_2::New_Graphics);
  connect(&replay_, &Replay_Station::File_Closed, this,
          [this] { Module_Kavelund::Clear_Lane_Results(&replay_.View()); });

  connect(&window, &Frm_kanot_2::Clear_Results_Wanted, &results, &Frm_results::Clear_Results);
  connect(&window, &Frm_kanot_2::Clear_Heat_Data_Wanted, &results, &Frm_results::Clear_Heat_Data);
  connect(&window, &Frm_kanot_2::Original_Start_Time_Shown, &results,
          &Frm_results::Display_Original_Start_Time);
  connect(&window, &Frm_kanot_2::Event_Caption_Shown, &results, &Frm_results::Set_Event_Name);
  connect(&window, &Frm_kanot_2::Goto_Field_Wanted, &results, &Frm_results::GoTo_Field);
  connect(&results, &Frm_results::Position_Wanted, &window, &Frm_kanot_2::Show_Position);
  connect(&results, &Frm_results::Place_Wanted, &window, &Frm_kanot_2::Show_Place);
  Connect_Results_Printing(results);
  Connect_Export_Panel(window, results);
}

void Composition_Root::Connect_Results_Printing(Frm_results& results) {
  connect(&results, &Frm_results::Print_Results_Wanted, this,
          [] { kvprint::Handle_Print_results(kvprint::Replay_Source()); });
  connect(&results, &Frm_results::Print_Single_Wanted, this,
          [] { kvprint::Handle_Print_Single(kvprint::Replay_Source()); });
  connect(&results, &Frm_results::Print_Series_Wanted, this,
          [] { kvprint::Handle_Print_Series(kvprint::Replay_Source()); });
  connect(&results, &Frm_results::Printer_Test_Wanted, this,
          [] { kvprint::Printer_Test(kvprint::Replay_Source()); });
}

void Composition_Root::Connect_Export_Panel(Frm_kanot_2& window, Frm_results& results) {
  // The printer option and the export controls sit in the results window;
  // the panel exports the heat open in the replay station.
  auto* panel = new kvres::Export_Panel(replay_.File(), &results);
  results.Embed_Export_Panel(panel);
  results.Embed_Printer_Choice(panel->Frm_printer);
  results.Embed_Export_Message(panel->Frm_export_mess);
  connect(&judge_, &kvres::Heat_Judge::List_Shown, panel, &kvres::Export_Panel::Show_Results);
  connect(&window, &Frm_kanot_2::Clear_Results_Wanted, panel, [panel] { panel->Show_Results({}); });
  connect(panel, &kvres::Export_Panel::Focus_Slider_Wanted, &window, &Frm_kanot_2::Set_Focus);
  // The print target follows the option. The printers are looked up once,
  // when the replay window loads (Printer_Size_Wanted), before anything can
  // print; that load takes the target again.
  auto take_target = [](bool preview) {
    g_Print.Print_Preview = preview;
    kvprint::Handle_Preview();
  };
  connect(panel, &kvres::Export_Panel::Print_Target_Changed, this, take_target);
  take_target(panel->Print_Preview());
}

void Composition_Root::Show_Replay_Window() {
  Frm_kanot_2::Instance().Show_Window();
}

void Composition_Root::Show_Settings_Window() {
  Form_Kavelund_settings& settings = Form_Kavelund_settings::Instance();
  // The window is made again after its close box unloaded it.
  connect(&settings, &Form_Kavelund_settings::Select_Video_Wanted, this,
          &Composition_Root::Show_Source_Selection, Qt::UniqueConnection);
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

void Composition_Root::Connect_Capture_Station() {
  Capture_Station& station = *capture_;
  Form_capture_multi_file& window = *capture_window_;
  // The shut-down and the error report stop the capture and close its file.
  kv::Set_Capture_Station_Control(&station);
  // A new crop reaches the capture object, the rotate flag first.
  connect(&kv::Station(), &kv::Station_Settings::Crop_Changed, &station, [&station] {
    station.Set_Capture_Rotate(kv::Station().Rotated_Camera);
    station.Set_OBJ_Capture_Crop();
  });
  station.source_selection_cancelled = [] {
    Form_select_Video* form = Form_select_Video::Loaded();
    return form && form->m_was_Cancelled;
  };
  // The selection window's box, ticked until the operator clears it there;
  // asking it must not load that window.
  station.limit_25_fps = [] {
    return !Form_select_Video::Loaded() || Form_select_Video::Limit_Capture_Fps();
  };
  connect(&window, &Form_capture_multi_file::Select_Video_Wanted, this,
          &Composition_Root::Show_Source_Selection);
  connect(&window, &Form_capture_multi_file::Replay_Wanted, this,
          &Composition_Root::Show_Replay_Window);
  connect(&window, &Form_capture_multi_file::Last_File_Wanted, this,
          [] { Frm_kanot_2::Instance().Open_last_File(); });
  connect(&window, &Form_capture_multi_file::About_Wanted, this, &Composition_Root::Show_About);
  // While the replay window is shown, frames are not recorded.
  station.replay_visible = [] {
    Frm_kanot_2* replay = Frm_kanot_2::Existing();
    return replay && replay->isVisible();
  };
  // Ctrl+Finish: the finished heat in the replay window.
  connect(&station, &Capture_Station::Replay_File_Wanted, this, [&window](const QString& path) {
    window.Switch_to_Replay();
    Frm_kanot_2& replay = Frm_kanot_2::Instance();
    replay.Do_Resize();
    replay.Handle_Open_File(path);
  });
  // Marathon_Forms_Wanted: the marathon windows are not built.
  // The station tells the start PC of its heats over the window's link.
  station.Set_Link(&window.Remote().Link());
  // Heats left started by a run that ended abnormally are offered back.
  kv::Connect_Heat_Recovery(station);
}

void Composition_Root::Connect_Live_Preview() {
  Live_Preview& preview = *preview_;
  Capture_Station& station = *capture_;
  Form_capture_multi_file& window = *capture_window_;
  // The lane lock of the heat open for replay holds in the preview too.
  preview.Replay_File(&replay_.File());
  connect(&window, &Form_capture_multi_file::Video_Preview_Wanted, &preview,
          &Live_Preview::item_preview_Click);
  connect(&window, &Form_capture_multi_file::Allow_Preview_Wanted, &preview,
          &Live_Preview::item_allow_preview_Click);
  connect(&preview, &Live_Preview::Video_Preview_Changed, window.item_preview,
          &QAction::setChecked);
  connect(&preview, &Live_Preview::Allow_Preview_Changed, window.item_allow_preview,
          &QAction::setChecked);
  connect(&station, &Capture_Station::Preview_Hide_Wanted, &preview,
          &Live_Preview::Hide_Video_preview);
  // Inside the frame handler: every second frame is painted, nothing waits.
  connect(&station, &Capture_Station::Frame_Arrived, &preview, [&preview, &station] {
    if (preview.Preview_Visible() && station.Capture()) preview.Paint_Preview(*station.Capture());
  });
}

void Composition_Root::Show_Capture_Window() {
  Form_capture_multi_file& window = *capture_window_;
  window.Form_Load();
  window.show();
  window.raise();
  window.activateWindow();
}

// The source selection window, with its Select Done leading back to the
// capture station's lookup of the saved source.
void Composition_Root::Show_Source_Selection() {
  Form_select_Video::Show_Modeless();
  connect(&Form_select_Video::Instance(), &Form_select_Video::Source_Selected, capture_.get(),
          &Capture_Station::Set_Source_and_Property, Qt::UniqueConnection);
}
