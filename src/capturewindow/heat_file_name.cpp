#include "capturewindow/heat_file_name.h"

#include <unistd.h>

#include <QFile>
#include <climits>

#include "core/heat_names.h"
#include "core/text_utils.h"

namespace kv {
namespace {

QString File_Name(const QString& event, const QString& heat_id, const QString& now) {
  // The event name is typed in several places and may hold anything; it is
  // made one file name here rather than refused at the heat's start.
  return Non_dependant::File_Name_Part(event + QStringLiteral("Heat") + heat_id + u' ' + now +
                                       QStringLiteral(".qd3"));
}

// The longest file name in bytes the folder's file system takes. Never more
// than Linux's usual 255: the heats are copied to other disks.
qsizetype Name_Limit(const QString& folder) {
  const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
  return limit > 0 && limit < NAME_MAX ? limit : NAME_MAX;
}

// The bytes a name takes as the file system gets it.
qsizetype Name_Bytes(const QString& text) {
  return QFile::encodeName(text).size();
}

// How many characters from the start of the text fit in `room` bytes.
int Characters_That_Fit(const QString& text, qsizetype room) {
  int count = 0;
  for (const char32_t c : text.toUcs4()) {
    room -= c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (room < 0) break;
    ++count;
  }
  return count;
}

}  // namespace

QString Heat_File_Name(const QString& folder, const QString& event, const QString& heat_id,
                       const QString& now) {
  QString path = folder;
  if (!path.endsWith(u'/') && !path.endsWith(u'\\')) path += u'/';
  return path + File_Name(event, heat_id, now);
}

QString Unsafe_Name_Part(const QString& text) {
  if (text.contains(u'/') || text.contains(u'\\'))
    return QStringLiteral("may not hold \"/\" or \"\\\"");
  if (text.contains(QStringLiteral(".."))) return QStringLiteral("may not hold \"..\"");
  for (const QChar c : text)
    if (c.unicode() < 32) return QStringLiteral("may not hold control characters");
  return {};
}

QString Heat_File_Name_Too_Long(const QString& folder, const QString& event, const QString& heat_id,
                                const QString& now) {
  const qsizetype limit = Name_Limit(folder);
  // File_Name_Part turns only one-byte characters into "_": each text takes
  // its own bytes in a name. The heat file's name holds the event name too;
  // the exports' and the exported frames' hold the heat ID alone, and their
  // saves write longer names beside them.
  const qsizetype file_room = limit - Name_Bytes(File_Name({}, {}, now));
  const qsizetype id_alone_room = Heat_Id_Bytes_Max(limit);
  const qsizetype event_bytes = Name_Bytes(event), id_bytes = Name_Bytes(heat_id);
  const bool event_limits_id = file_room - event_bytes < id_alone_room;
  const qsizetype id_room = event_limits_id ? file_room - event_bytes : id_alone_room;
  if (id_bytes <= id_room) return {};
  // The heat ID is the text typed for this heat: it is shortened first.
  if (const int fit = Characters_That_Fit(heat_id, id_room); fit > 0)
    return QStringLiteral("The heat ID is too long for a file name: at most %1 characters")
               .arg(fit) +
           (event_limits_id ? QStringLiteral(" with this event name.") : QStringLiteral("."));
  if (id_bytes <= id_alone_room) {
    if (const int fit = Characters_That_Fit(event, file_room - id_bytes); fit > 0)
      return QStringLiteral(
                 "The event name is too long for a file name: at most %1 characters "
                 "with this heat ID.")
          .arg(fit);
  }
  return QStringLiteral(
             "The event name and the heat ID are too long for a file name: at most %1 "
             "characters together.")
      .arg(Characters_That_Fit(event + heat_id, file_room));
}

}  // namespace kv
