/*
 * Each trigger level is tied to its field, range and message name through switches, and the five
 * levels are turned into and out of comma-joined text in kStored_Order. Set checks the range
 * before writing. Take_Stored_Text goes through Set, so a bad part keeps the old value and yields
 * a message that names both.
 */
#include "imaging/trigger_levels.h"

namespace {

// One switch serves both Get and Set; Lum_Max, and any value outside the listed cases, lands on
// lum_max.
int32_t& Field(Trigger_Levels& levels, Trigger_Level which) {
  switch (which) {
    case Trigger_Level::Hue_Min:
      return levels.hue_min;
    case Trigger_Level::Hue_Max:
      return levels.hue_max;
    case Trigger_Level::Sat_Min:
      return levels.sat_min;
    case Trigger_Level::Lum_Min:
      return levels.lum_min;
    case Trigger_Level::Lum_Max:
      break;
  }
  return levels.lum_max;
}

}  // namespace

int32_t Trigger_Levels::Get(Trigger_Level which) const {
  // The const_cast only lets Get share Field; the returned reference is read, never written.
  return Field(const_cast<Trigger_Levels&>(*this), which);
}

bool Trigger_Levels::Set(Trigger_Level which, int32_t value) {
  const Trigger_Level_Range r = Range_Of(which);
  // Both limits are inclusive: hue 360 is taken, 361 refused.
  if (value < r.low || value > r.high) return false;
  Field(*this, which) = value;
  return true;
}

Trigger_Level_Range Range_Of(Trigger_Level which) {
  switch (which) {
    case Trigger_Level::Hue_Min:
    case Trigger_Level::Hue_Max:
      return {0, 360};
    case Trigger_Level::Sat_Min:
    case Trigger_Level::Lum_Min:
      return {0, 100};
    case Trigger_Level::Lum_Max:
      break;
  }
  // Shown and stored only; its first value lies above the lightness scale.
  return {0, 255};
}

QString Name_Of(Trigger_Level which) {
  switch (which) {
    case Trigger_Level::Hue_Min:
      return QStringLiteral("hue minimum");
    case Trigger_Level::Hue_Max:
      return QStringLiteral("hue maximum");
    case Trigger_Level::Sat_Min:
      return QStringLiteral("saturation minimum");
    case Trigger_Level::Lum_Min:
      return QStringLiteral("lightness minimum");
    case Trigger_Level::Lum_Max:
      break;
  }
  return QStringLiteral("lightness maximum");
}

bool Passes(const Trigger_Levels& levels, const HslColor& c) {
  // lum_max is not compared. With the defaults, hue 40 is no hit and hue 41 can be.
  return levels.hue_min < c.hue && c.hue < levels.hue_max && c.saturation > levels.sat_min &&
         c.lightness > levels.lum_min;
}

QString Stored_Text(const Trigger_Levels& levels) {
  QStringList parts;
  // The order is kStored_Order, not the enum's: the defaults give "40,88,50,123,40".
  for (Trigger_Level which : kStored_Order) parts << QString::number(levels.Get(which));
  return parts.join(u',');
}

QStringList Take_Stored_Text(const QString& text, Trigger_Levels& levels) {
  QStringList complaints;
  // "N/A" returns no complaints and changes nothing.
  if (text == QLatin1String("N/A")) return complaints;
  const QStringList parts = text.split(u',');
  // Parts past the fifth are ignored; a short list leaves the later levels as they are.
  for (qsizetype i = 0; i < parts.size() && i < qsizetype(kStored_Order.size()); ++i) {
    const Trigger_Level which = kStored_Order[size_t(i)];
    bool number = false;
    // Trimmed so " 50" parses; "50.5" or an empty part fails toInt and is named below.
    const int32_t value = parts[i].trimmed().toInt(&number);
    if (number && levels.Set(which, value)) continue;
    const Trigger_Level_Range r = Range_Of(which);
    // Get runs after the refused Set, so the message reports the value still in force.
    complaints << QStringLiteral(
                      "The stored %1 \"%2\" is not a whole number from %3 to %4; %5 is kept.")
                      .arg(Name_Of(which), parts[i])
                      .arg(r.low)
                      .arg(r.high)
                      .arg(levels.Get(which));
  }
  return complaints;
}
