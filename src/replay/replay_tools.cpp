/*
 * Builds the text of the replay window's diagnostic reports and performs its heat-file commands,
 * without the window. The clock report reads the platform clock and a steady counter. The model
 * report comes from the OS version module. The heat-start functions read and rewrite an open
 * file's header. Remove_Heat_File tries the trash before a plain delete.
 */
#include "replay/replay_tools.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <chrono>

#include "core/system_info.h"
#include "core/time_utils.h"
#include "core/vb.h"
#include "platform/clock.h"
#include "videofile/video_file_handler.h"

namespace Replay_Tools {

namespace {

// The high resolution counter in 100 ns steps, shown in milliseconds: the
// count divided by 10000, at most four decimals.
QString Counter_Text() {
  // steady_clock does not jump when the wall clock is set; its epoch is not fixed.
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const int64_t count = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
  QString text = QString::number(count / 10000);
  // The remainder is padded to four digits: a count of 123456700 gives 12345 and "6700", which
  // becomes "12345.67".
  QString decimals = QStringLiteral("%1").arg(count % 10000, 4, 10, QLatin1Char('0'));
  while (decimals.endsWith(u'0')) decimals.chop(1);
  // The locale's decimal separator is used, and nothing is added when all four decimals were zero.
  if (!decimals.isEmpty()) text += QLocale().decimalPoint() + decimals;
  return text;
}

}  // namespace

QString Display_Time_Text() {
  kv::Clock& clock = kv::SystemClock();
  // Ticks above 2^31 turn negative after the cast.
  const auto ms = [](uint32_t tick) { return static_cast<int32_t>(tick); };
  // Each clock is read again for its display line, so the two lines for one clock may differ
  // slightly.
  return QStringList{
      QStringLiteral("timeGetTime(): ") + QString::number(ms(clock.TickMs())),
      QStringLiteral("Display format: ") +
          Non_dependant::Display_Mill_Time(ms(clock.TickMs()), false),
      QStringLiteral("GetTickCount&: ") + QString::number(ms(clock.UptimeMs())),
      QStringLiteral("Display format: ") +
          Non_dependant::Display_Mill_Time(ms(clock.UptimeMs()), false),
      QStringLiteral("QueryPerformanceCounter: ") + Counter_Text(),
  }
      .join(QStringLiteral("\r\n"));
}

QString Computer_Model_Text() {
  return QStringLiteral("Computer model : ") + Module_OS_Version::Manufacturer_Model() +
         QStringLiteral("\r\nOS_version_WMI : ") + Module_OS_Version::OS_Caption() +
         QStringLiteral("\r\nGetManufacturer : ") + Module_OS_Version::Computer_Manufacturer();
}

QString Mode_Text(bool marathon) {
  return marathon ? QStringLiteral("Mode = Marathon") : QStringLiteral("Mode = Sprint");
}

int32_t Misbehave() {
  const int32_t a = 20, b = 20, c = 5;
  // The raise comes before the division and reports kMisbehave_Line as the line.
  if (a - b == 0)
    vb::Raise(vb::kDivisionByZero, vb::Describe(vb::kDivisionByZero), {}, kMisbehave_Line);
  return c / (a - b);
}

std::optional<int32_t> Old_Heat_Start(const cls_VideoFile_handler& file) {
  // A value of 0 means the file carries no start, and the caller gets nothing.
  if (!file.File_open() || file.Old_HeatStart() == 0) return std::nullopt;
  return file.Old_HeatStart();
}

bool Set_Heat_Start(cls_VideoFile_handler& file, int32_t start) {
  // A start of 0 would wipe the heat's own start.
  if (start == 0 || !file.File_open()) return false;
  // The start is stored for heat 1 on the PC clock; the result is whether the header was written.
  file.Start_PC_mill(1, start);
  return file.Write_XML_Header();
}

Removed Remove_Heat_File(const QString& path, QString* why) {
  QFile file(path);
  if (!file.exists()) {
    if (why) *why = QStringLiteral("The file does not exist.");
    return Removed::Failed;
  }
  // Moving to the trash comes first, so the file can still be restored.
  if (file.moveToTrash()) return Removed::Trashed;
  // A separate QFile does the removal, so the error text reported comes from the removal.
  QFile plain(path);
  if (plain.remove()) return Removed::Deleted;
  if (why) *why = plain.errorString();
  return Removed::Failed;
}

}  // namespace Replay_Tools
