#pragma once
// The XML result export: the heat as a result document (one heat, one
// result, a competitor per row), racetype "course", lastfile "True".
#include "results/export_common.h"

namespace kvres {

// Frm_results::Export_New_XML_File without the window: writes
// KV_Result_Heat<heat ID>.xml (or the alternative name) into the export
// folder. A heat without an ID is refused unless an alternative name is given,
// so that different heats never write over each other's file.
Export_Outcome Export_New_XML_File(const Result_List& list, const Export_Heat_Info& heat,
                                   const QString& alternative_name);

// The comment the export puts after the root element.
QString Export_Comment();

}  // namespace kvres
