/*
 * Writes and reads the [active_heats] value of a started heat. Format_Active_Heat joins the fields
 * and escapes the heat ID. Parse_Active_Heat finds the fields around the ",started," marker and
 * the first and last commas after it, then unescapes the ID.
 */
#include "capturewindow/active_heats_value.h"

namespace kv {
namespace {

const QString kStarted = QStringLiteral(",started,");

QString Escape(const QString& id) {
  QString out = id;
  // "%" is escaped before ",", so the "%" of a freshly written "%2C" is not escaped a second time.
  out.replace(u'%', QStringLiteral("%25"));
  out.replace(u',', QStringLiteral("%2C"));
  return out;
}

QString Unescape(const QString& id) {
  QString out = id;
  // The steps run in reverse order: "a%2C" is written as "a%252C", which contains no "%2C", so
  // only the "%25" step applies and gives back "a%2C".
  out.replace(QStringLiteral("%2C"), QStringLiteral(","), Qt::CaseInsensitive);
  out.replace(QStringLiteral("%25"), QStringLiteral("%"));
  return out;
}

std::optional<int32_t> Whole_Number(const QString& text) {
  bool ok = false;
  const int32_t v = text.toInt(&ok);
  return ok ? std::optional<int32_t>(v) : std::nullopt;
}

}  // namespace

QString Format_Active_Heat(const Active_Heat_Value& value) {
  return value.path + kStarted + QString::number(value.start_local) + u',' + Escape(value.heat_id) +
         u',' + QString::number(value.jpeg_room);
}

std::optional<Active_Heat_Value> Parse_Active_Heat(const QString& text) {
  // The path comes first and may hold "," itself; the time of day and the
  // room are numbers, so the heat ID is whatever lies between them.
  const qsizetype mark = text.indexOf(kStarted);
  // A result of -1 means the marker is missing, and 0 means the path before it is empty.
  if (mark <= 0) return std::nullopt;
  const QString rest = text.mid(mark + kStarted.size());
  const qsizetype first = rest.indexOf(u',');
  const qsizetype last = rest.lastIndexOf(u',');
  // Fewer than two commas after the marker mean a field is missing.
  if (first < 0 || last <= first) return std::nullopt;
  const std::optional<int32_t> local = Whole_Number(rest.left(first));
  const std::optional<int32_t> room = Whole_Number(rest.mid(last + 1));
  if (!local || !room) return std::nullopt;
  Active_Heat_Value v;
  v.path = text.left(mark);
  v.start_local = *local;
  v.heat_id = Unescape(rest.mid(first + 1, last - first - 1));
  v.jpeg_room = *room;
  return v;
}

}  // namespace kv
