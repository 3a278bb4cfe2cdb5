#include "results/xml_export.h"

#include <exception>

#include "core/globals.h"
#include "core/vb.h"
#include "results/error_reason.h"
#include "results/result_xml.h"

namespace kvres {

QString Export_Comment() {
  return QStringLiteral(
             "XML file containing Kavelund result data for course race. Produced by : ") +
         g_Program.Product_Name + u' ' + g_Program.Version + QStringLiteral(" Compiled at : ") +
         kCompileDate;
}

Export_Outcome Export_New_XML_File(const Result_List& list, const Export_Heat_Info& heat,
                                   const QString& alternative_name) {
  if (alternative_name.isEmpty() && heat.heat_id.isEmpty())
    return Not_Exported(
        QStringLiteral("This heat has no heat ID to name its file; nothing was exported!"));
  const Export_Target target = Export_Path(QStringLiteral("KV_Result_Heat") + heat.heat_id,
                                           alternative_name, QStringLiteral(".xml"), false);
  if (!target.refusal.isEmpty()) return Not_Exported(target.refusal);
  Class_Kavelund_result_XML doc;
  try {
    doc.Initialize_DOM();
    doc.Set_Comment(Export_Comment());
    doc.XML_Filename(target.path);
    doc.Backoffice_Host(heat.backoffice_host);
    doc.Capture_Host(heat.capture_host);
    doc.EventName(heat.event_name);
    doc.RaceType(QStringLiteral("course"));
    doc.Video_Initiated(Full_Year_Date(heat.creation_date));
    doc.Heat_Started(Time_Of_Day_Text(heat.start_local_mill));
    doc.Last_Capture(Time_Of_Day_Text(vb::CLng(heat.last_capture_time)));
    doc.lastFile(QStringLiteral("True"));
    doc.Create_Heat_node(heat.heat_id, heat.heat_comment, Time_Of_Day_Text(heat.start_local_mill));
    doc.Create_Result_Node(heat.heat_id);
    for (const Result_Row& row : list.rows)
      doc.Create_Competitor_Node(heat.heat_id, row.lane_text, row.time_text.trimmed(),
                                 Export_Delta(row).trimmed(), row.rank_text.trimmed(), {}, {});
  } catch (const std::exception& e) {
    return Not_Exported(kExportFailed + Error_Reason(e));
  }
  if (!doc.Serialize()) return Not_Exported(kExportError + doc.Last_Error());
  return Exported(target.path);
}

}  // namespace kvres
