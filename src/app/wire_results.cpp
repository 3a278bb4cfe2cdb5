// Judging and results: the heat judge between the replay window and the
// results window, the export panel, and the printing of both.
#include <QGroupBox>

#include "app/composition_root.h"
#include "core/globals.h"
#include "replay/frm_kanot_2.h"
#include "results/export_panel.h"
#include "results/frm_results.h"
#include "results/lane_results.h"
#include "results/print_commands.h"
#include "results/print_page.h"
#include "results/print_preview.h"
#include "results/print_replay_source.h"

void Composition_Root::Wire_Results() {
  Frm_kanot_2& window = *replay_window_;
  results_window_ = std::make_unique<Frm_results>(judge_);
  Frm_results& results = *results_window_;
  window.Set_Results_Window(&results);
  using Judge = kvres::Heat_Judge;
  connect(&window, &Frm_kanot_2::Fill_Results_Wanted, &judge_, &Judge::Complete_Result_Array);
  connect(&window, &Frm_kanot_2::Attach_Time_Wanted, &judge_, &Judge::Attach_Time);
  connect(&judge_, &Judge::Attached, &window, &Frm_kanot_2::After_Attach);
  connect(&judge_, &Judge::Overlay_Redraw_Wanted, &window, &Frm_kanot_2::New_Graphics);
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

  // The printer option and the export controls sit in the results window;
  // the panel exports the heat open in the replay station.
  auto* panel = new kvres::Export_Panel(replay_.File(), &results);
  results.Embed_Export_Panel(panel);
  results.Embed_Printer_Choice(panel->Frm_printer);
  results.Embed_Export_Message(panel->Frm_export_mess);
  connect(&judge_, &Judge::List_Shown, panel, &kvres::Export_Panel::Show_Results);
  connect(&window, &Frm_kanot_2::Clear_Results_Wanted, panel, [panel] { panel->Show_Results({}); });
  // Also at "Restart program", which closes the heat with the replay window.
  connect(&replay_, &Replay_Station::File_Closed, panel, &kvres::Export_Panel::Heat_Closed);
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

void Composition_Root::Wire_Printing() {
  Frm_kanot_2& window = *replay_window_;
  Frm_results& results = *results_window_;
  print_preview_ = std::make_unique<Form_LCS_preview>();
  kvprint::Set_Preview_Window(print_preview_.get());
  print_source_ = std::make_unique<kvprint::Replay_Print_Source>(window);
  kvprint::Print_Source& source = *print_source_;
  // The replay window's load: the printer measured, the page frame and the
  // target, the preview hidden, the footer.
  connect(&window, &Frm_kanot_2::Printer_Size_Wanted, this, [] {
    kvprint::Check_Printer();
    kvprint::Set_Page_Frame();
    kvprint::Handle_Preview();
  });
  connect(&window, &Frm_kanot_2::Print_Preview_Wanted, print_preview_.get(), &QWidget::hide);
  // The preview beside the replay and results windows, its pages shrunk to
  // the room there where they stay readable; never over their menus.
  print_preview_->Set_Room([&window] { return window.Room_Beside(); });
  connect(print_preview_.get(), &Form_LCS_preview::Shown, &window,
          [this, &window] { window.Place_Tool_Window(print_preview_.get()); });
  connect(&window, &Frm_kanot_2::Print_Footer_Wanted, this,
          [] { kvprint::Make_Print_Footer(g_Program.Version_Text); });
  // The results window's Form menu.
  connect(&results, &Frm_results::Print_Results_Wanted, this,
          [&source] { kvprint::Handle_Print_results(source); });
  connect(&results, &Frm_results::Print_Single_Wanted, this,
          [&source] { kvprint::Handle_Print_Single(source); });
  connect(&results, &Frm_results::Print_Series_Wanted, this,
          [&source] { kvprint::Handle_Print_Series(source); });
  connect(&results, &Frm_results::Printer_Test_Wanted, this,
          [&source] { kvprint::Printer_Test(source); });
}
