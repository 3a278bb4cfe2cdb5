// The replay window's layout, settings and test commands: the about box, the
// restart, the header commands, the printouts of its own and its three tool
// windows (frame export, calibration, file properties).
#include <QSlider>

#include "app/composition_root.h"
#include "app/replay_tools.h"
#include "capturewindow/active_heat_recovery.h"
#include "capturewindow/capture_station.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/kavelund_procedures.h"
#include "core/station_settings.h"
#include "coreui/progress_form.h"
#include "coreui/window_utils.h"
#include "marathon/form_hdmi_marathon_startup.h"
#include "platform/dialog_provider.h"
#include "replay/form_calibrate.h"
#include "replay/form_properties.h"
#include "replay/frm_export.h"
#include "replay/frm_kanot_2.h"
#include "replay/replay_picture.h"
#include "results/header_commands.h"
#include "results/print_properties.h"
#include "videofile/video_file_handler.h"

void Composition_Root::Wire_Replay_Tools() {
  Frm_kanot_2& window = *replay_window_;
  replay_tools_ = std::make_unique<Replay_Tools>(replay_.File());
  Replay_Tools* tools = replay_tools_.get();
  connect(&window, &Frm_kanot_2::About_Wanted, this, &Composition_Root::Show_About);
  connect(&window, &Frm_kanot_2::Restart_Wanted, this, &Composition_Root::Restart_Program);
  // "Give event name" changes the name the capture window's box shows too.
  connect(&kv::Station(), &kv::Station_Settings::Event_Name_Changed, capture_.get(),
          &Capture_Station::Load_Event_name);

  kvres::Header_Commands& headers = tools->headers;
  connect(&window, &Frm_kanot_2::Header_Event_Name_Wanted, this,
          [&headers](const QString& prompt) { headers.Ask_Event_Name(prompt); });
  // Once the header holds the new heat ID, the replay window's label and the
  // results (their window and the export panel) take it; a refused write
  // leaves them as they are, as it leaves the header.
  connect(&window, &Frm_kanot_2::Header_Heat_ID_Wanted, this, [this, &headers, &window] {
    if (!headers.Ask_Heat_ID()) return;
    window.Show_Heat_ID();
    judge_.Fill_Results();
  });
  connect(&window, &Frm_kanot_2::Header_Lane_Count_Wanted, this,
          [&headers] { headers.Ask_Lane_Count(); });
  connect(&window, &Frm_kanot_2::Printer_Test_Wanted, this, [] { kvprint::Print_Test_Lines(); });

  // File properties, printed with the progress window over them.
  Form_properties& properties = tools->properties;
  connect(&window, &Frm_kanot_2::File_Properties_Wanted, &properties, &Form_properties::Show_File);
  Frm_progress& progress = tools->progress;
  connect(&properties, &Form_properties::Print_Wanted, this,
          [&properties, &progress](const QString& path, const QString& text) {
            progress.move(properties.frameGeometry().topLeft() + QPoint(33, 33));
            kvprint::Print_Properties(path, text, progress);
          });

  // The frame export steps the replay window's picture.
  Frm_export& frame_export = tools->frame_export;
  frame_export.Current_Position = [&window] { return int32_t(window.Slider_play->value()); };
  frame_export.Show_Position = [&window](int32_t position) {
    if (!window.Station().File_Shown()) return QImage();
    window.Show_Position(position);
    return window.Picture_large->Picture().copy();
  };
  frame_export.Heat = [this] {
    return Module_Kavelund::Heat_number_from_Filename(replay_.File().File_name());
  };
  connect(&window, &Frm_kanot_2::Export_Window_Wanted, &frame_export,
          [&window, &frame_export](bool shown) {
            if (!shown) {
              frame_export.hide();
              return;
            }
            frame_export.show();
            window.Place_Tool_Window(&frame_export);
            frame_export.raise();
          });
  // The keys go back to the replay window's slider, as a click there would.
  connect(&frame_export, &Frm_export::Focus_Wanted, &window, [&window] {
    window.activateWindow();
    window.Set_Focus();
  });
  connect(&window, &Frm_kanot_2::Stop_Wanted, &frame_export, &Frm_export::Stop_Export);
  // Nothing is exported from a heat that is no longer shown.
  connect(&replay_, &Replay_Station::File_Closed, &frame_export, &Frm_export::Stop_Export);

  Form_calibrate& calibrate = tools->calibrate;
  connect(&window, &Frm_kanot_2::Calibrate_Window_Wanted, &calibrate, [&window, &calibrate] {
    calibrate.show();
    window.Place_Tool_Window(&calibrate);
    calibrate.raise();
  });
}

void Composition_Root::Restart_Program() {
  Module_eventlog::Log_Event(
      QStringLiteral("---------- Kavelund Restart program, Program Uptime = ") +
      Module_Kavelund::Get_Program_Uptime());
  // Every window goes; the program runs on in the marathon start window,
  // loaded afresh.
  Non_dependant::Unload_All_Forms();
  // The heats left started now are offered back as this restart's.
  kv::Note_Restart();
  // Loaded afresh, and placed where it stood, before it is shown.
  marathon_start_window_->Restart_program();
  Show_Marathon_Start();
}
