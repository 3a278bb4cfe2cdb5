/*
 * Writes one heat's results as an XML document and reports the outcome as a value, not an
 * exception. Export_Path picks the target file. Xml_Heat_Of reads which heat a file already there
 * holds, so May_Replace can decide whether to write over it. The document is then built node by
 * node and serialized. A refusal of the path, a kept other heat, an exception while building and a
 * serialization error each return a different outcome.
 */
#include "results/xml_export.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#include <pugixml.hpp>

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

namespace {

// The heat an earlier XML export holds.
std::optional<Exported_Heat> Xml_Heat_Of(const QString& path) {
  // Something else in the way (a folder) holds no heat; reading it would ask
  // for as much memory as the folder's size claims.
  if (!QFileInfo(path).isFile()) return std::nullopt;
  pugi::xml_document doc;
  // A missing, unreadable or malformed file gives no heat at all.
  if (!doc.load_file(QFile::encodeName(path).constData())) return std::nullopt;
  const pugi::xml_node race = doc.child("race");
  const pugi::xml_node heat = race.child("heats").child("heat");
  // In pugixml a missing element gives an empty node, so this one test covers a missing race,
  // heats or heat element.
  if (!heat) return std::nullopt;
  // The ID and the video date are the same pair that the export compares against, built from
  // heat_id and Full_Year_Date(creation_date).
  return Exported_Heat{
      QString::fromUtf8(heat.attribute("id").value()),
      QString::fromUtf8(race.child("raceinfo").child_value("videofile_initiated_at"))};
}

}  // namespace

Export_Outcome Export_New_XML_File(const Result_List& list, const Export_Heat_Info& heat,
                                   const QString& alternative_name) {
  const Export_Target target =
      Export_Path(list.heat_label, alternative_name, QStringLiteral(".xml"));
  // A heat without an ID and without an alternative name is refused here, before any file is read.
  if (!target.refusal.isEmpty()) return Not_Exported(target.refusal);
  if (!May_Replace(target.path, Xml_Heat_Of(target.path),
                   {heat.heat_id, Full_Year_Date(heat.creation_date)}))
    return Kept_Other_Heat();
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
    // The heat node, then its result node, then one competitor per row are created, all keyed by
    // the same heat ID.
    doc.Create_Heat_node(heat.heat_id, heat.heat_comment, Time_Of_Day_Text(heat.start_local_mill));
    doc.Create_Result_Node(heat.heat_id);
    // Time, delta and rank are trimmed; the last two competitor fields are left empty.
    for (const Result_Row& row : list.rows)
      doc.Create_Competitor_Node(heat.heat_id, row.lane_text, row.time_text.trimmed(),
                                 Export_Delta(row).trimmed(), row.rank_text.trimmed(), {}, {});
  } catch (const std::exception& e) {
    // Any exception while building ends the export with its reason, before anything is serialized.
    return Not_Exported(kExportFailed + Error_Reason(e));
  }
  if (!doc.Serialize()) return Not_Exported(kExportError + doc.Last_Error());
  return Exported(target.path);
}

}  // namespace kvres
