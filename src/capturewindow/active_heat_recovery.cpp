#include "capturewindow/active_heat_recovery.h"

#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "platform/dialog_provider.h"

namespace kv {
namespace {

const QString kForm = QStringLiteral("Form_capture_multi_file");
constexpr int32_t kDayMs = 86400000;

QString Key(int panel) {
  return QStringLiteral("Heat") + QString::number(panel);
}

}  // namespace

QString Recovery_Question() {
  return QStringLiteral(
      "Kavelund has detected one ore more started heats present at shutdown,\r\n"
      "possibly following an abnormal shutdown of the program.\r\n"
      " If you want to reload these heats, press OK, otherwise Cancel!");
}

std::optional<Recovered_Heat> Parse_Active_Heat(int panel, const QString& value, QString* problem) {
  const QStringList fields = value.split(u',');
  // Field 1 is "started"; a "," in the path moves it further right.
  qsizetype k = 1;
  while (k < fields.size() && fields[k] != QLatin1String("started")) ++k;
  if (k >= fields.size()) return std::nullopt;
  auto fail = [&](const QString& why) -> std::optional<Recovered_Heat> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  if (fields.size() < k + 4) return fail(QStringLiteral("fields missing"));
  Recovered_Heat heat;
  heat.panel = panel;
  heat.path = fields.mid(0, k).join(u',');
  if (heat.path.isEmpty()) return fail(QStringLiteral("no file name"));
  bool ok = false;
  heat.start_local_ms = fields[k + 1].toInt(&ok);
  if (!ok || heat.start_local_ms < 0 || heat.start_local_ms >= kDayMs)
    return fail(QStringLiteral("start time is not a time of day"));
  heat.heat_id = fields.mid(k + 2, fields.size() - k - 3).join(u',');
  heat.record_size = fields.last().toInt(&ok);
  if (!ok || heat.record_size < 0) return fail(QStringLiteral("record size is not a size"));
  return heat;
}

std::vector<Recovered_Heat> Started_Heats() {
  std::vector<Recovered_Heat> heats;
  Trap(QStringLiteral("Check_for_Active_Heats of Function ") + kForm, [&] {
    for (int panel = 0; panel < kHeatPanels; ++panel) {
      QString path = g_Ini_File_Path;
      const QString value = Non_dependant::Read_Ini_String(QLatin1String(kActiveHeatsSection),
                                                           Key(panel), path, QStringLiteral("N/A"));
      QString problem;
      if (std::optional<Recovered_Heat> heat = Parse_Active_Heat(panel, value, &problem))
        heats.push_back(*heat);
      else if (!problem.isEmpty())
        Module_eventlog::Log_Event(QStringLiteral("Started heat not reloaded, [active_heats] ") +
                                   Key(panel) + QStringLiteral(" = ") + value +
                                   QStringLiteral(": ") + problem);
    }
  });
  return heats;
}

bool Check_for_Active_Heats() {
  return !Started_Heats().empty();
}

void Delete_Heat_ini_entries() {
  Trap(OfSub(QStringLiteral("Delete_Heat_ini_entries"), kForm), [] {
    for (int panel = 0; panel < kHeatPanels; ++panel)
      Non_dependant::Delete_Ini_Key(QLatin1String(kActiveHeatsSection), Key(panel),
                                    g_Ini_File_Path);
  });
}

std::vector<Recovered_Heat> Offer_Active_Heats() {
  std::vector<Recovered_Heat> heats = Started_Heats();
  if (heats.empty()) return heats;
  if (MsgBox(Recovery_Question(), vbOKCancel | vbDefaultButton1) == vbOK) return heats;
  Delete_Heat_ini_entries();
  return {};
}

}  // namespace kv
