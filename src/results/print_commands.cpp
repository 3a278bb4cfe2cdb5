/*
 * Turns the print commands into print jobs. Each command first reads the open file's head facts,
 * plus the result rows or the replay picture, from a Print_Source under its own error location. It
 * then hands Run_Job a title, those facts and a body that draws on g_Print.Print_Target. If
 * reading the source fails, the command ends before any title is set or the printer is touched.
 * The Handle_ functions refuse to start without an open file, and the series command also focuses
 * a visible preview window after its job.
 */
#include "results/print_commands.h"

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/station_settings.h"
#include "core/time_utils.h"
#include "platform/dialog_provider.h"
#include "results/lane_results.h"
#include "results/print_pictures.h"
#include "results/print_preview.h"

namespace kvprint {
namespace {
const QString kReplay = QStringLiteral("frm_kanot_2");
const QString kList = kv::OfForm(QStringLiteral("Print_Results"), QStringLiteral("Frm_results"));
const QString kSingle = kv::OfForm(QStringLiteral("PrintSingle"), kReplay);
// The job is named after the event its page head shows: the file's own,
// the program's only for a file that names none.
QString Job_Event_Name(const Head_Facts& facts) {
  // A name of spaces only counts as none; otherwise the name is used untrimmed.
  return facts.event_name.trimmed().isEmpty() ? kv::Station().Event_Name : facts.event_name;
}

}  // namespace

bool Check_File_Open(Print_Source& source) {
  bool open = false;
  // Under kv::Trap, a failure inside File_Open is reported under this location and leaves `open`
  // false.
  kv::Trap(kv::OfForm(QStringLiteral("Check_File_Open"), kReplay), [&] {
    open = source.File_Open();
    if (!open) kv::MsgBox(QStringLiteral("No file open!"), kv::vbOKOnly);
  });
  return open;
}

void Print_Results(Print_Source& source, bool include_pictures) {
  Head_Facts facts;
  std::vector<Print_Row> rows;
  // Facts and rows are read before Run_Job, so a failed read leaves no job title or printer job
  // behind.
  if (!kv::Trap(kList, [&] {
        facts = source.Facts();
        rows = source.Rows();
      }))
    return;
  Run_Job(Results_Job_Title(Job_Event_Name(facts), facts.heat_id, include_pictures), facts, [&] {
    // Read when the body runs, after Run_Job has drawn the head on the same target.
    Print_Surface* target = g_Print.Print_Target;
    // A failed table returns false, and Run_Job then drops the whole job; printer failures pass
    // through Trap_Body to Run_Job instead.
    if (!Trap_Body(kList, [&] { Print_Result_Table(*target, facts.heat_id, rows); })) return false;
    // A failing series is reported by itself; the page still goes out.
    if (include_pictures)
      Trap_Body(kv::OfForm(QStringLiteral("Print_Series"), kReplay), [&] {
        // Each further page the series opens gets its head drawn again from the same facts.
        Print_Series_Body(*target, source, [&] { return Print_Static_Content(facts); });
      });
    return true;
  });
}

void PrintSingle(Print_Source& source) {
  Head_Facts facts;
  if (!kv::Trap(kSingle, [&] { facts = source.Facts(); })) return;
  // Old preview pages go first, so the window never shows a previous job while this one runs.
  if (Form_LCS_preview* preview = Preview_Window()) preview->Clear_Pages();
  // For example, event "Cup" with heat "3" gives "Cup Heat 3 Single" before the letters are
  // replaced.
  const QString title = Module_Kavelund::Replace_National_Letters(
      Job_Event_Name(facts) + QStringLiteral(" Heat ") + facts.heat_id + QStringLiteral(" Single"));
  // clear_first set: in preview mode, the page picture is cleared before the head is drawn.
  Run_Job(
      title, facts,
      [&] {
        return Trap_Body(kSingle, [&] {
          Print_Single_Body(*g_Print.Print_Target, facts.heat_id, source.Position(),
                            source.Picture());
        });
      },
      true);
}

void Printer_Test(Print_Source& source) {
  Head_Facts facts;
  if (!kv::Trap(kv::OfForm(QStringLiteral("Print_Static_Content"), QStringLiteral("Frm_results")),
                [&] { facts = source.Facts(); }))
    return;
  // The empty body leaves only the head and footer, and the title stays whatever the previous job
  // set.
  Run_Job(g_Print.Print_Job_Title, facts, [] { return true; });
}

void Handle_Print_results(Print_Source& source) {
  if (!Check_File_Open(source)) return;
  Print_Results(source, false);
}

void Handle_Print_Single(Print_Source& source) {
  if (!Check_File_Open(source)) return;
  PrintSingle(source);
}

void Handle_Print_Series(Print_Source& source) {
  kv::Trap(kv::OfForm(QStringLiteral("handle_print_series"), QStringLiteral("Frm_kanot_2")), [&] {
    if (!Check_File_Open(source)) return;
    Print_Results(source, true);
    Non_dependant::Do_Sleep(500, true);
    // Only a preview job has pages shown in the window, and focus goes to it only when it is
    // visible.
    if (g_Print.Print_Preview)
      if (Form_LCS_preview* preview = Preview_Window(); preview && preview->isVisible())
        preview->setFocus();
  });
}

}  // namespace kvprint
