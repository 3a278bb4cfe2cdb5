#include "core/event_log.h"

#include <QDir>
#include <QFile>

#include "core/globals.h"
#include "core/text_codec.h"
#include "core/time_utils.h"
#include "platform/clock.h"
#include "platform/dialog_provider.h"

namespace Module_eventlog {

void Log_Event(const QString& text) {
  if (g_Program.AppData_Folder.isEmpty()) return;  // no data folder: nowhere to log
  QFile f(QDir(g_Program.AppData_Folder).filePath(QString::fromLatin1(kv::kEventLogName)));
  QByteArray line =
      kv::ToCp1252(Non_dependant::General_Date_Text(kv::SystemClock().Now()) + text) + "\r\n";
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(line) != line.size()) {
    if (g_Program.Compiled)
      kv::MsgBox(QStringLiteral("Log error") + f.errorString() + QStringLiteral(" ") +
                 QString::number(static_cast<int>(f.error())));
  }
}

}  // namespace Module_eventlog
