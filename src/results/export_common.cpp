/*
 * Holds what the CSV and XML exports share. The folder and format settings live in the [Canoe]
 * section of the program's ini file and in g_Results_State. Export_Results is the entry point: it
 * checks the folder and reads the heat's values from the file header. It then relabels the rows
 * with the header's heat ID and passes them to the chosen format's exporter, which in turn uses
 * Export_Path, May_Replace and Exported from here. Exported is where this file records the written
 * path in g_Results_State.
 */
#include "results/export_common.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <exception>

#include "core/atomic_file.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/heat_names.h"
#include "core/settings_store.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "platform/dialog_provider.h"
#include "results/csv_export.h"
#include "results/error_reason.h"
#include "results/results_state.h"
#include "results/xml_export.h"
#include "videofile/video_file_handler.h"

namespace kvres {
namespace {

const QString kCanoe = QStringLiteral("Canoe");

}  // namespace

QString Export_Message(const QString& path) {
  return QStringLiteral("Exported results to file:\r\n") + path;
}

// message may be null when only the answer is wanted.
bool Check_Export_Folder(QString* message) {
  if (Module_dependant::FolderExists(g_Results_State.Export_Folder)) return true;
  if (message) *message = kExportFolderNotFound;
  return false;
}

// The value read is left in g_Results_State, where every later existence check and Export_Path
// look for it, and is also returned.
QString Load_Export_Folder() {
  g_Results_State.Export_Folder = Non_dependant::Read_Ini_String(
      kCanoe, QStringLiteral("export_folder"), g_Program.Ini_File_Path, QDir::homePath());
  Module_dependant::Trace_Text(QStringLiteral("*Temp_folder = ") + g_Results_State.Export_Folder);
  return g_Results_State.Export_Folder;
}

// Written to the ini file before reloading, so Load_Export_Folder reads the choice back and the
// stored and held folders agree.
bool Choose_Export_Folder(const QString& chosen) {
  if (chosen.isEmpty()) return false;
  g_Results_State.Export_Folder = chosen;
  Non_dependant::Write_Ini_String(kCanoe, QStringLiteral("export_folder"), chosen,
                                  g_Program.Ini_File_Path);
  Load_Export_Folder();
  return true;
}

// Compared after trimming, so " 2 " counts as XML; an unknown value is logged each time but not
// rewritten.
Export_Format Load_Export_format() {
  const QString text = Non_dependant::Read_Ini_String(kCanoe, QStringLiteral("expformat"),
                                                      g_Program.Ini_File_Path, QStringLiteral("1"));
  if (text.trimmed() == QLatin1String("2")) return Export_Format::kXml;
  if (text.trimmed() != QLatin1String("1"))
    Module_eventlog::Log_Event(QStringLiteral(" [Canoe] expformat \"") + text +
                               QStringLiteral("\" is no export format; CSV is used"));
  return Export_Format::kCsv;
}

void Store_Export_format(Export_Format format) {
  // Stores the enum's number, "1" or "2", the same text Load_Export_format reads.
  Non_dependant::Write_Ini_String(kCanoe, QStringLiteral("expformat"),
                                  QString::number(static_cast<int16_t>(format)),
                                  g_Program.Ini_File_Path);
}

// The backoffice host is filled even without an open file. With no file every other value keeps
// its default, and last_capture_time stays "0" so the head line still has a number to convert.
Export_Heat_Info Heat_Info_From_File(cls_VideoFile_handler& file) {
  Export_Heat_Info info;
  // The computer name held by the program wins; the system is asked only when it is empty.
  info.backoffice_host = g_Program.Computer_Name.isEmpty() ? Non_dependant::Get_Computer_Name()
                                                           : g_Program.Computer_Name;
  info.file_open = file.File_open();
  info.last_capture_time = QStringLiteral("0");
  if (!info.file_open) return info;
  info.event_name = file.Event_name();
  info.creation_date = file.Creation_date();
  info.start_local_mill = file.Start_local_Mill_Time(1);
  info.last_capture_time = file.Last_Capture_time();
  info.capture_host = file.Computer_name();
  info.heat_id = file.Heat_ID(1);
  info.heat_comment = file.Heat_comment(1);
  return info;
}

QString Time_Of_Day_Text(int32_t ms) {
  // Each part is padded to two digits, so 9 hours 5 minutes 7 seconds reads 09:05:07.
  const Non_dependant::Day_Time t = Non_dependant::Time_Of_Day(ms);
  return QStringLiteral("%1:%2:%3")
      .arg(t.hours, 2, 10, QLatin1Char('0'))
      .arg(t.minutes, 2, 10, QLatin1Char('0'))
      .arg(t.seconds, 2, 10, QLatin1Char('0'));
}

QString Full_Year_Date(const QString& date) {
  // Two digits and a separator: a year of this century written short.
  const bool short_year =
      date.size() > 2 && date[0].isDigit() && date[1].isDigit() && !date[2].isDigit();
  return short_year ? QStringLiteral("20") + date : date;
}

QString Export_Delta(const Result_Row& row) {
  // Place 1 gives an empty text, which Csv_Bytes takes as "no delta field".
  return row.place == 1 ? QString() : row.delta_text;
}

Export_Target Export_Path(const QString& heat_id, const QString& alternative_name,
                          const QString& suffix) {
  // Checked again here, because each exporter may be called on its own.
  if (!Module_dependant::FolderExists(g_Results_State.Export_Folder))
    return {{}, kCantFindExportFolder};
  // Heat IDs come from files made elsewhere too; the name stays one file in
  // the export folder, also on a Windows share.
  QString name = kv::Result_Export_Name(heat_id, suffix);
  if (!alternative_name.isEmpty()) {
    // A separator or ".." anywhere in the alternative name refuses the export outright rather than
    // cutting the name down.
    if (alternative_name.contains(u'/') || alternative_name.contains(u'\\') ||
        alternative_name.contains(QLatin1String("..")))
      return {{},
              QStringLiteral("The file name \"%1\" may not name a folder; nothing was exported!")
                  .arg(alternative_name)};
    name = Non_dependant::File_Name_Part(alternative_name) + suffix;
  }
  const QString path = QDir(g_Results_State.Export_Folder).filePath(name);
  // Only a read-only file refuses here; any other existing file is left for May_Replace to judge.
  if (kv::IsReadOnlyFile(path)) return {{}, kWriteProtectedExists};
  return {path, {}};
}

bool May_Replace(const QString& path, const std::optional<Exported_Heat>& held,
                 const Exported_Heat& own) {
  // No file, or the same heat ID and date: written without asking. A held value of nullopt never
  // equals own, so an unreadable or foreign head always asks.
  if (!QFileInfo::exists(path) || held == own) return true;
  const QString holds = held ? QStringLiteral("the results of heat \"%1\" (video file created %2)")
                                   .arg(held->heat_id, held->creation_date)
                             : QStringLiteral("something that is not this heat's export");
  const QString question =
      QStringLiteral("%1 already holds %2.\r\nReplace it with the results of heat \"%3\"?")
          .arg(QFileInfo(path).fileName(), holds, own.heat_id);
  // Cancel is the default button, so only an explicit OK replaces the other heat's file.
  return kv::MsgBox(question, kv::vbOKCancel | kv::vbQuestion | kv::vbDefaultButton2,
                    QStringLiteral("Results export")) == kv::vbOK;
}

Export_Outcome Exported(const QString& path) {
  g_Results_State.Export_File_Path = path;
  return {true, Export_Message(path), path};
}

Export_Outcome Export_Results(Export_Format format, const Result_List& list,
                              cls_VideoFile_handler& file, QString& alternative_name) {
  // Copied and cleared first, so the name serves only this export whichever return follows.
  const QString alternative = alternative_name;
  alternative_name.clear();
  QString message;
  if (!Check_Export_Folder(&message)) return Not_Exported(message);
  // Rows are written only under the facts of the heat they belong to.
  if (list.rows.empty() || !file.File_open()) return Not_Exported(kNothingToExport);
  Export_Heat_Info info;
  try {
    // A header value that cannot be read ends the export here, before any file is touched.
    info = Heat_Info_From_File(file);
  } catch (const std::exception& e) {
    return Not_Exported(QStringLiteral("The heat file's values could not be read: ") +
                        Error_Reason(e));
  }
  // The heat ID too is the header's at this moment, whatever the rows were
  // shown under: one set since then names the file and heads it.
  Result_List rows = list;
  // A copy is relabelled, so the caller's list keeps the label it was shown under.
  rows.heat_label = info.heat_id;
  return format == Export_Format::kXml ? Export_New_XML_File(rows, info, alternative)
                                       : Export_CSV_file(rows, info, alternative);
}

}  // namespace kvres
