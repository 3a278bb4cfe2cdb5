#include "core/heat_names.h"

#include <algorithm>

#include "core/atomic_file.h"
#include "core/text_utils.h"

namespace kv {

QString Result_Export_Name(const QString& heat_id, const QString& suffix) {
  return Non_dependant::File_Name_Part(QStringLiteral("KV_Result_Heat") + heat_id.trimmed()) +
         suffix;
}

QString Frame_Export_Name(const QString& heat_id, int32_t position) {
  return Non_dependant::File_Name_Part(QStringLiteral("Heat") + heat_id + u'_' +
                                       QStringLiteral("%1").arg(position, 4, 10, QLatin1Char('0')) +
                                       QStringLiteral(".jpg"));
}

qsizetype Heat_Id_Bytes_Max(qsizetype name_limit) {
  // File_Name_Part makes only one-byte characters "_": the heat ID takes its
  // own bytes in each name, beside what the name holds without it.
  const qsizetype around = std::max({
      LongestSaveNameBytes(Result_Export_Name({}, QStringLiteral(".csv")), false),
      LongestSaveNameBytes(Result_Export_Name({}, QStringLiteral(".xml")), true),
      LongestSaveNameBytes(Frame_Export_Name({}, INT32_MAX), false),
  });
  return name_limit - around;
}

}  // namespace kv
