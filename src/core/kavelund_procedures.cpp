/*
 * Shared helpers: the heat number in a file name, the built-in sound, and the uptime text.
 * Heat_number_from_Filename and PlayPOP run inside kv::Trap, so an error there goes to the trap
 * and leaves an empty result or no sound. The uptime counts from g_Program.Init_Start_Tick, which
 * the initialisation sets.
 */
#include "core/kavelund_procedures.h"

#include <algorithm>

#include "core/core_resources.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "platform/clock.h"
#include "platform/sound_player.h"

namespace Module_Kavelund {

QString Heat_number_from_Filename(const QString& name) {
  QString result;
  kv::Trap(
      kv::OfModule(QStringLiteral("Heat_number_from_Filename"), QStringLiteral("Module_canoe")),
      [&] {
        // A folder such as ".../Heat_results/" must not supply the number.
        const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
        const QString file = name.mid(slash + 1);
        qsizetype p = file.lastIndexOf(QLatin1String("Heat"));
        if (p < 0) p = file.lastIndexOf(QLatin1String("heat"));
        if (p < 0) return;
        const qsizetype q = file.indexOf(u'_', p);
        if (q < 0) return;
        // For "C:/x/Heat12_0003.jpg" the file part is "Heat12_0003.jpg": p is 0, q is 6, and the
        // result is the text from 4 to 6, "12".
        result = file.mid(p + 4, q - p - 4);
      });
  return result;
}

void PlayPOP(bool wait) {
  kv::Trap(kv::OfModule(QStringLiteral("PlayPOP"), QStringLiteral("Module_Kavelund")), [&] {
    if (g_Program.Pop_Sound.isEmpty())
      g_Program.Pop_Sound = kv::Core_Resource(QStringLiteral("POP"));
    kv::Sounds().Play(g_Program.Pop_Sound, wait);
  });
}

QString Get_Program_Uptime() {
  // Both ticks are cut to 32 bits before TickDiff takes their difference.
  const int32_t elapsed = kv::TickDiff(static_cast<uint32_t>(Non_dependant::Get_Time_ms()),
                                       static_cast<uint32_t>(g_Program.Init_Start_Tick));
  return Non_dependant::Display_Mill_Time(elapsed, false);
}

}  // namespace Module_Kavelund
