#include "capturewindow/heat_file_name.h"

#include "core/text_utils.h"

namespace kv {

QString Heat_File_Name(const QString& folder, const QString& event, const QString& heat_id,
                       const QString& now) {
  // The event name is typed in several places and may hold anything; it is
  // made one file name here rather than refused at the heat's start.
  const QString name = Non_dependant::File_Name_Part(event + QStringLiteral("Heat") + heat_id +
                                                     u' ' + now + QStringLiteral(".qd3"));
  QString path = folder;
  if (!path.endsWith(u'/') && !path.endsWith(u'\\')) path += u'/';
  return path + name;
}

QString Unsafe_Name_Part(const QString& text) {
  if (text.contains(u'/') || text.contains(u'\\'))
    return QStringLiteral("may not hold \"/\" or \"\\\"");
  if (text.contains(QStringLiteral(".."))) return QStringLiteral("may not hold \"..\"");
  for (const QChar c : text)
    if (c.unicode() < 32) return QStringLiteral("may not hold control characters");
  return {};
}

}  // namespace kv
