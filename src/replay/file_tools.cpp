#include "replay/file_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "core/text_utils.h"

namespace Replay_File_Tools {

QStringList Newest_Heats(const QString& folder, int count) {
  if (folder.isEmpty() || folder == QLatin1String("N/A")) return {};
  QFileInfoList heats;
  for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
    const QString suffix = file.suffix().toLower();
    if ((suffix == QLatin1String("qd3") || suffix == QLatin1String("qd2")) &&
        file.size() > kRecordedHeatBytes)
      heats << file;
  }
  // Newest first; of two written in the same second, the name decides.
  std::sort(heats.begin(), heats.end(), [](const QFileInfo& a, const QFileInfo& b) {
    if (a.lastModified() != b.lastModified()) return a.lastModified() > b.lastModified();
    return a.fileName() < b.fileName();
  });
  QStringList names;
  for (const QFileInfo& heat : heats.mid(0, std::max(count, 0))) names << heat.fileName();
  return names;
}

Rename_Plan Plan_Rename(const QString& current, const std::optional<QString>& answer) {
  if (!answer || answer->trimmed().isEmpty()) return {};
  QString name = answer->trimmed();
  const QFileInfo heat(current);
  const QString folder = heat.absolutePath();
  if (name.contains(u'/')) {
    // A path is taken only when it leads into the heat's own folder.
    const QFileInfo given(name);
    if (QDir::cleanPath(given.absolutePath()) != QDir::cleanPath(folder))
      return {{}, QStringLiteral("The file can only be renamed within its folder:\r\n") + folder};
    name = given.fileName();
  }
  // Older heats name folders with "\" too; neither kind of separator may
  // stand in the new name.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
      name.contains(u'\\') ||
      std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 32; }))
    return {{}, QStringLiteral("\"") + name + QStringLiteral("\" is not a file name!")};
  if (Non_dependant::File_Suffix(name).isEmpty()) name += QStringLiteral(".qd3");
  const QString target = folder + u'/' + name;
  if (target == heat.absoluteFilePath()) return {};
  if (QFileInfo::exists(target))
    return {{}, target + QStringLiteral("\r\nA file of that name exists already!")};
  return {target, {}};
}

QString Move_Without_Replacing(const QString& from, const QString& to) {
  if (QFileInfo::exists(to)) return to + QStringLiteral("\r\nA file of that name exists already!");
  QFile file(from);
  // Qt renames without replacing: a file made meanwhile under the new name
  // makes the rename fail rather than be lost.
  if (file.rename(to)) return {};
  return QStringLiteral("Could not rename ") + from + QStringLiteral(":\r\n") + file.errorString();
}

QString Set_Aside_Path(const QString& settings_path) {
  const QFileInfo file(settings_path);
  const QString suffix = file.suffix();
  if (!suffix.contains(QLatin1String("ini"))) return {};
  QString changed = suffix;
  changed.replace(QLatin1String("ini"), QLatin1String("inx"));
  return file.path() + u'/' + file.completeBaseName() + u'.' + changed;
}

}  // namespace Replay_File_Tools
