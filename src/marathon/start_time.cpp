/*
 * Parses and formats a heat's start time of day. Seconds_Of_Day is the one parser, and both the
 * kept "hh:mm:ss" form and the elapsed time are built from its result.
 */
#include "marathon/start_time.h"

#include <QRegularExpression>

#include "core/time_utils.h"

namespace kvmar {

std::optional<int32_t> Seconds_Of_Day(const QString& text) {
  static const QRegularExpression kTime(
      QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
  const QRegularExpressionMatch m = kTime.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const int hours = m.captured(1).toInt();
  const int minutes = m.captured(2).toInt();
  const int seconds = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
  // The pattern allows up to two digits in each field, so "24:00" or "9:75" pass it and are
  // refused here.
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  return hours * 3600 + minutes * 60 + seconds;
}

QString Format_Start_Time(const QString& text) {
  const std::optional<int32_t> s = Seconds_Of_Day(text);
  if (!s) return {};
  return QStringLiteral("%1:%2:%3")
      .arg(*s / 3600, 2, 10, QLatin1Char('0'))
      .arg(*s / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(*s % 60, 2, 10, QLatin1Char('0'));
}

std::optional<QString> Elapsed_Text(const QString& start, int32_t local_ms) {
  const std::optional<int32_t> s = Seconds_Of_Day(start);
  if (!s) return std::nullopt;
  // Start and picture both count from midnight. A start of 09:00:00 and a picture at 32,703,400 ms
  // give 303,400 ms; a picture before the start gives a negative time.
  return Non_dependant::Display_Mill_Time(local_ms - *s * 1000, false);
}

}  // namespace kvmar
