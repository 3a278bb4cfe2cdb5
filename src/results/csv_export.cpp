#include "results/csv_export.h"

#include <QStringList>
#include <exception>

#include "core/atomic_file.h"
#include "core/globals.h"
#include "core/station_settings.h"
#include "core/text_codec.h"
#include "core/text_utils.h"
#include "core/vb.h"
#include "results/error_reason.h"
#include "results/results_state.h"

namespace kvres {
namespace {

QString Without_Leading_Blanks(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  return text.mid(i);
}

QByteArray Csv_Bytes(const Result_List& list, const Export_Heat_Info& heat) {
  QStringList lines;
  lines << QStringList{kv::Station().Event_Name,
                       list.heat_label,
                       Full_Year_Date(heat.creation_date),
                       Time_Of_Day_Text(heat.start_local_mill),
                       Time_Of_Day_Text(vb::CLng(heat.last_capture_time)),
                       heat.backoffice_host}
               .join(u';');
  for (const Result_Row& row : list.rows) {
    QStringList fields{row.rank_text, row.lane_text, Without_Leading_Blanks(row.time_text)};
    const QString delta = Export_Delta(row);
    if (!delta.isEmpty()) fields << delta;
    lines << fields.join(u';');
  }
  lines << QStringLiteral("end");
  return kv::ToCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

}  // namespace

Export_Outcome Export_CSV_file(const Result_List& list, const Export_Heat_Info& heat,
                               const QString& alternative_name) {
  if (!Module_dependant::FolderExists(g_Results_State.Export_Folder))
    return Not_Exported(kCantFindExportFolder);
  if (list.rows.empty()) return Not_Exported(kNothingToExport);
  const Export_Target target = Export_Path(QStringLiteral("KV_Result_Heat") + list.heat_label,
                                           alternative_name, QStringLiteral(".csv"), true);
  if (!target.refusal.isEmpty()) return Not_Exported(target.refusal);
  if (heat.file_open) kv::Station().Event_Name = heat.event_name;
  QByteArray bytes;
  try {
    bytes = Csv_Bytes(list, heat);
  } catch (const std::exception& e) {
    return Not_Exported(kExportFailed + Error_Reason(e));
  }
  QString error;
  if (!kv::AtomicWriteFile(target.path, bytes, &error)) return Not_Exported(kExportError + error);
  return Exported(target.path);
}

}  // namespace kvres
