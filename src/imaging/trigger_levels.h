#pragma once
// The trigger levels of the colour detection: a goal-line pixel is a hit
// when its hue lies strictly between the two hue limits and its saturation
// and lightness lie strictly above their minimums. The lightness maximum is
// kept and shown but takes no part. Levels are whole numbers within their
// ranges; a value outside is refused and the old one kept.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "core/text_utils.h"

enum class Trigger_Level { Hue_Min, Hue_Max, Sat_Min, Lum_Min, Lum_Max };

struct Trigger_Levels {
  int32_t hue_min = 40;
  int32_t hue_max = 88;
  int32_t sat_min = 40;
  int32_t lum_min = 50;
  int32_t lum_max = 123;

  int32_t Get(Trigger_Level which) const;
  // False, and nothing changed, for a value outside the level's range.
  bool Set(Trigger_Level which, int32_t value);
  bool operator==(const Trigger_Levels&) const = default;
};

struct Trigger_Level_Range {
  int32_t low;
  int32_t high;
};
Trigger_Level_Range Range_Of(Trigger_Level which);
// "hue minimum", ..., for messages.
QString Name_Of(Trigger_Level which);

// The trigger test: strict comparisons, a limit itself is no hit.
bool Passes(const Trigger_Levels& levels, const HslColor& colour);

// [settings] trigger_levels: hue minimum, hue maximum, lightness minimum,
// lightness maximum, saturation minimum, joined by commas.
inline const std::array<Trigger_Level, 5> kStored_Order = {
    Trigger_Level::Hue_Min, Trigger_Level::Hue_Max, Trigger_Level::Lum_Min, Trigger_Level::Lum_Max,
    Trigger_Level::Sat_Min};
QString Stored_Text(const Trigger_Levels& levels);
// Takes the stored text into the levels part by part, in the stored order:
// "N/A" (no key) and missing parts leave the levels as they are; a part
// that is not a whole number within its level's range leaves that level
// and is named in the complaints returned.
QStringList Take_Stored_Text(const QString& text, Trigger_Levels& levels);
