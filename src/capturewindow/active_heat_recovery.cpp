#include "capturewindow/active_heat_recovery.h"

#include <QStringList>

#include "capturewindow/capture_names.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/settings_store.h"

namespace kv {
namespace {

using capwin::kForm;

// The started records as "Restart program" left them in this run.
QStringList& Heats_At_Restart() {
  static QStringList heats;
  return heats;
}

QString Key(int panel) {
  return QStringLiteral("Heat") + QString::number(panel);
}

}  // namespace

QString Recovery_Question() {
  // Left by this run's "Restart program" when every started record is one it
  // saw at the restart; anything else was left by an earlier run's end.
  bool restarted = !Heats_At_Restart().isEmpty();
  for (const Recovered_Heat& heat : Started_Heats())
    restarted = restarted && Heats_At_Restart().contains(Format_Active_Heat(heat.value));
  if (restarted)
    return QStringLiteral(
        "Kavelund has found one or more heats still started when the program was restarted.\r\n"
        "If you want to reload these heats, press OK, otherwise Cancel!");
  return QStringLiteral(
      "Kavelund has detected one or more started heats present at shutdown,\r\n"
      "possibly following an abnormal shutdown of the program.\r\n"
      "If you want to reload these heats, press OK, otherwise Cancel!");
}

void Note_Restart() {
  QStringList& seen = Heats_At_Restart();
  seen.clear();
  for (const Recovered_Heat& heat : Started_Heats()) seen.append(Format_Active_Heat(heat.value));
}

std::vector<Recovered_Heat> Started_Heats() {
  std::vector<Recovered_Heat> heats;
  Trap(QStringLiteral("Check_for_Active_Heats of Function ") + kForm, [&] {
    for (int panel = 0; panel < kHeatPanels; ++panel) {
      QString path = g_Program.Ini_File_Path;
      const QString value = Non_dependant::Read_Ini_String(QLatin1String(kActiveHeatsSection),
                                                           Key(panel), path, QStringLiteral("N/A"));
      if (std::optional<Active_Heat_Value> heat = Parse_Active_Heat(value))
        heats.push_back({panel, *heat});
      else if (value.contains(QLatin1String(",started,")))
        Module_eventlog::Log_Event(QStringLiteral("Started heat not reloaded, [active_heats] ") +
                                   Key(panel) + QStringLiteral(" = ") + value +
                                   QStringLiteral(": the record cannot be read"));
    }
  });
  return heats;
}

bool Check_for_Active_Heats() {
  return !Started_Heats().empty();
}

QString Aborted_Heat(int panel) {
  QString path = g_Program.Ini_File_Path;
  const QString value = Non_dependant::Read_Ini_String(QLatin1String(kActiveHeatsSection),
                                                       Key(panel), path, QStringLiteral("N/A"));
  if (value == QLatin1String("N/A") || value.contains(QLatin1String(",started,")) ||
      value.contains(QLatin1String("finished"), Qt::CaseInsensitive))
    return {};
  return value;
}

void Write_Active_Heat(int panel, const QString& value, std::function<void(bool written)> done) {
  // A start that did not reach the settings would not be offered back after
  // a crash: each one is told, whatever was told before, and the record is
  // written with the next settings write that succeeds (a later record of
  // the panel in its place).
  const auto told = Parse_Active_Heat(value) ? Non_dependant::Ini_Failure_Told::Always
                                             : Non_dependant::Ini_Failure_Told::Once;
  Non_dependant::Set_Ini_String(QLatin1String(kActiveHeatsSection), Key(panel), value,
                                g_Program.Ini_File_Path, told,
                                Non_dependant::Ini_Unwritten::Written_Later, std::move(done));
}

void Delete_Heat_ini_entries() {
  Heats_At_Restart().clear();
  Trap(OfSub(QStringLiteral("Delete_Heat_ini_entries"), kForm), [] {
    for (int panel = 0; panel < kHeatPanels; ++panel)
      Non_dependant::Delete_Ini_Key(QLatin1String(kActiveHeatsSection), Key(panel),
                                    g_Program.Ini_File_Path);
  });
}

}  // namespace kv
