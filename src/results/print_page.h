#pragma once
// What every printout shares: the print target (printer or the preview's
// page picture), the page geometry, the page head (frame, product logo,
// event block, file-information box) and footer, and the end of a job.
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "results/print_surface.h"

class Form_LCS_preview;

namespace kvprint {

// The print preview window that preview jobs show their pages in (the
// composition root's; not owned); null takes it back.
void Set_Preview_Window(Form_LCS_preview* window);
Form_LCS_preview* Preview_Window();

// The print state, program-wide. Assigning it from {} resets it.
struct Print_Globals {
  // The surface every print routine draws on (not owned).
  Print_Surface* Print_Target = nullptr;
  // Preview chosen rather than the printer.
  bool Print_Preview = true;
  int16_t Printer_Count = 0;
  // Page size of the default printer, twips; this when none can be read.
  int16_t Printer_Page_Width = kNoPrinterPageWidth;
  int16_t Printer_Page_Height = kNoPrinterPageHeight;
  float Page_Frame_Left = 0;
  float Page_Frame_Top = 0;
  float Page_Frame_Right = 0;
  float Page_Frame_Bottom = 0;
  QString Print_Footer;
  QString Print_Job_Title;
  // The title print jobs are listed under: the job's title while one runs.
  QString Application_Title;
  int16_t Head_Bottom = 0;
  int16_t Info_Bottom = 0;
  // Where the file-information box stands on the page (its grey band):
  // lines below the head keep clear of it.
  QRectF Info_Box;
  int16_t Body_Top = 0;
  // Y of the footer; the page bodies end above it.
  int32_t Footer_Y_position = 0;
  // Y below the printed result list, where the picture series begins.
  int16_t Y_Pos_After_Results = 0;
};

// The open file's facts the page head shows.
struct Head_Facts {
  QString file_path;
  QString date_created;  // the locale's short date and time
  QString date_modified;
  QString event_name;  // as stored in the file
  QString heat_id;     // heat 1; a single blank reads as empty
  // The event logo picture to show in place of the event name; empty when
  // none was found.
  QString event_logo_file;
};

// Module_Kavelund::Check_Printer: printer count and page size (twips).
void Check_Printer();
// The page frame from the page size (when the replay window loads).
void Set_Page_Frame();
// Frm_kanot_2::Make_Print_Footer; empty without a printer.
void Make_Print_Footer(const QString& version_text);
// Frm_results::Handle_Preview: the target from g_Print.Print_Preview.
void Handle_Preview();

// The results window's "Printer" option: the default printer's name, or
// "No printer", disabled, with the preview forced.
struct Printer_Option {
  QString caption;
  bool enabled = true;
};
Printer_Option Printer_Choice();

// The file-information box's lines: the file name cut after 60 characters
// into a second line, then the creation and modification dates.
QStringList File_Box_Lines(const Head_Facts& facts);

// The preview's page picture and the printer.
Image_Surface& Page_Picture();
Printer_Surface& Printer();

// The product logo, 200 x 109 pixels.
QImage Product_Logo();

// Frm_results::Print_Static_Content: the head and footer on the target;
// false when the job must stop (reported already).
bool Print_Static_Content(const Head_Facts& facts);
// Module_Kavelund::Printer_End: the page printed or shown in the preview
// window (without one: error 91). Raises Printer_Error when the printer fails
// to take it.
void Printer_End();

// The preview's pages sent to the default printer as the job `job_title`,
// each drawn again from what it was drawn from, so the sheet carries what
// printing directly puts there. A printer that fails says "Printer error"
// and keeps nothing of the job.
void Print_Pages(const std::vector<Page_Drawings>& pages, const QString& job_title);

// One job: the title set (and the name printer jobs list), then the head,
// the body and the end. A printer failure anywhere ends the job cleanly and
// says "Printer error"; a failure of the body (reported by the body under its
// own location) drops the job. The body returns false when it failed.
void Run_Job(const QString& job_title, const Head_Facts& facts, const std::function<bool()>& body,
             bool clear_first = false);

// Runs the body under the location like kv::Trap, but lets a printer failure
// through to the job. True when the body ran to its end.
bool Trap_Body(const QString& location, const std::function<void()>& body);

}  // namespace kvprint

inline kvprint::Print_Globals g_Print;
