#include "capturewindow/heat_file_name.h"

namespace kv {

QString Heat_File_Name(const QString& folder, const QString& event, const QString& heat_id,
                       const QString& now) {
  QString name = event + QStringLiteral("Heat") + heat_id + u' ' + now + QStringLiteral(".qd3");
  for (QChar& c : name)
    if (c == u':' || c == u'-' || c == u',') c = u'_';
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
