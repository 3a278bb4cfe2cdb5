#pragma once
// What the CSV and XML result exports share: the export folder and format
// settings, the values they take from the heat file, the file they write and
// the messages the results window shows for them.
#include <QString>
#include <cstdint>
#include <optional>

#include "results/places.h"

class cls_VideoFile_handler;

namespace kvres {

struct Export_Outcome {
  bool exported = false;
  // A message box's text, or after a successful export the text of the
  // export message panel.
  QString message;
  QString path;  // the file written
};

inline Export_Outcome Not_Exported(const QString& why) {
  return {false, why, {}};
}

inline const QString kNothingToExport = QStringLiteral("Nothing to export!");
inline const QString kCantFindExportFolder = QStringLiteral("Can't find export folder!");
inline const QString kWriteProtectedExists =
    QStringLiteral("A write-protected file already exists!");
inline const QString kExportFolderNotFound = QStringLiteral("Result export folder not found!");
inline const QString kExportError = QStringLiteral("Check export folder, getting error: ");
// The values to export could not be put together (a header value that is
// not what it should be): nothing was written.
inline const QString kExportFailed = QStringLiteral("The results could not be exported: ");

// Frm_results::Show_Export_Mess: "Exported results to file:", CR LF, path.
QString Export_Message(const QString& path);

// Frm_results::Check_Export_Folder: true when g_Results_State.Export_Folder exists;
// otherwise *message gets "Result export folder not found!".
bool Check_Export_Folder(QString* message);

// Frm_results::Load_Export_Folder: [Canoe] export_folder (the home folder
// when none is stored) into g_Results_State.Export_Folder.
QString Load_Export_Folder();
// A folder the operator chose: stored in [Canoe] export_folder and loaded.
// A cancelled choice (the empty text) changes nothing and gives false.
bool Choose_Export_Folder(const QString& chosen);

enum class Export_Format : int16_t { kCsv = 1, kXml = 2 };
// [Canoe] expformat: "1" CSV, "2" XML; anything else is CSV (logged).
Export_Format Load_Export_format();
void Store_Export_format(Export_Format format);

// The heat file's values the exports write.
struct Export_Heat_Info {
  bool file_open = false;
  QString event_name;
  QString creation_date;
  int32_t start_local_mill = 0;  // heat 1, ms since midnight
  QString last_capture_time;     // ms since midnight, as the header holds it
  QString capture_host;
  QString heat_id;
  QString heat_comment;
  QString backoffice_host;  // this computer
};
// Raises when the header lacks one of them.
Export_Heat_Info Heat_Info_From_File(cls_VideoFile_handler& file);

// A time of day as "hh:mm:ss", two-digit hours also before 10:00, cut to
// the second as every time of day is (Non_dependant::Time_Of_Day).
QString Time_Of_Day_Text(int32_t ms);
// A creation date that begins with a two-digit year ("20-08-18 ...") gets
// "20" in front; a four-digit year stays.
QString Full_Year_Date(const QString& date);
// The difference a row exports: the winner's is left out.
QString Export_Delta(const Result_Row& row);

// The one file-name rule of both exports: "KV_Result_Heat" and the heat ID
// (or the alternative name when one is given), with ":", "-", "," and every
// character a file name on a Windows share cannot hold (a folder separator
// among them) made "_", then the suffix, in the export folder (which is
// never changed). Refused (with the refusal text set and no path) when the
// export folder is missing, when an alternative name holds a folder
// separator or "..", and when a read-only file of that name exists.
struct Export_Target {
  QString path;
  QString refusal;
};
Export_Target Export_Path(const QString& heat_id, const QString& alternative_name,
                          const QString& suffix);

// Which heat an export file holds: its heat ID and the creation date of its
// video file, as the export writes them.
struct Exported_Heat {
  QString heat_id;
  QString creation_date;
  bool operator==(const Exported_Heat&) const = default;
};
// True when the export may write `path`: no file is there, the file holds
// the same heat (an export made again), or the operator agreed to replace
// the other heat's file. `held` is what the file there holds; nullopt when
// it cannot be told.
bool May_Replace(const QString& path, const std::optional<Exported_Heat>& held,
                 const Exported_Heat& own);
// The operator kept the other heat's file: nothing was written, nothing to
// tell.
inline Export_Outcome Kept_Other_Heat() {
  return {false, {}, {}};
}

// A successful export: g_Results_State.Export_File_Path and the export message.
Export_Outcome Exported(const QString& path);

// Frm_results.Cmd_export without the window: the folder check, then the
// export in the chosen format; without rows, or without the open heat file
// they come from, there is nothing to export. The heat ID, as every value of
// the heat, is read from the file's header then. The alternative name serves
// this export whatever happens and is emptied.
Export_Outcome Export_Results(Export_Format format, const Result_List& list,
                              cls_VideoFile_handler& file, QString& alternative_name);

}  // namespace kvres
