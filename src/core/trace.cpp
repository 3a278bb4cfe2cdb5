/*
 * Builds trace lines and sends them as Windows-1252 bytes to an external viewer found through the
 * platform trace sink. Whether a viewer exists is looked up once and then cached. Trace_Activate
 * and Reset_For_Tests clear that cache, so the next call searches again. Every line gets its
 * prefix from Build_Trace_Line, so a line can be built and checked without any viewer.
 */
#include "core/trace.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QThread>

#include "core/globals.h"
#include "core/text_codec.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "platform/clock.h"
#include "platform/trace_sink.h"

namespace {
// Set once the viewer search has run; g_Trace_Window keeps that result until the search flag is
// cleared.
bool g_Trace_Searched = false;
bool g_Trace_Window = false;

// Bools become "True" or "False" and date-times go through General_Date_Text; anything else gives
// its string form, or empty when it has none.
QString ItemText(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool:
      return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime:
      return Non_dependant::General_Date_Text(v.toDateTime());
    default:
      return v.canConvert<QString>() ? v.toString() : QString();
  }
}

QString ProgramName() {
  QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
  // Falls back to a fixed name when there is no application instance or its file path is empty.
  return path.isEmpty() ? QStringLiteral("kavelund") : QFileInfo(path).completeBaseName();
}
}  // namespace

namespace mTrace {

QString Build_Trace_Line(const QVariantList& items) {
  QString body;
  for (const QVariant& item : items) {
    // A nested list is opened one level deep. Items that neither convert to a string nor are bools
    // are dropped, together with their TAB.
    if (item.typeId() == QMetaType::QVariantList) {
      for (const QVariant& inner : item.toList())
        if (inner.canConvert<QString>() || inner.typeId() == QMetaType::Bool)
          body += ItemText(inner) + u'\t';
    } else if (item.canConvert<QString>() || item.typeId() == QMetaType::Bool) {
      body += ItemText(item) + u'\t';
    }
  }
  const QDateTime now = kv::SystemClock().Now();
  // Compiled builds are marked " C" and others " I"; the time is given to the second as yyyyMMdd
  // HHmmss.
  return ProgramName() + (g_Program.Compiled ? QStringLiteral(" C") : QStringLiteral(" I")) +
         QStringLiteral(": ") + QString::number(getpid()) + QStringLiteral(": ") +
         QString::number(gettid()) + QStringLiteral(": ") +
         now.toString(QStringLiteral("yyyyMMdd HHmmss")) + QStringLiteral(": ") + body;
}

bool Trace_Window_Present() {
  if (!g_Trace_Searched) {
    g_Trace_Window = kv::Tracer().FindViewer();
    g_Trace_Searched = true;
  }
  return g_Trace_Window;
}

void Trace_Items(const QVariantList& items) {
  // Without a viewer the line is not even built.
  if (!Trace_Window_Present()) return;
  kv::Tracer().Send(kv::ToCp1252(Build_Trace_Line(items)));
}

void Trace_Activate() {
  // Clears the cached result so that a viewer started later is found.
  g_Trace_Searched = false;
  Trace_Window_Present();
  Trace_Items({QStringLiteral("Trace activated at ") +
               Non_dependant::General_Date_Text(kv::SystemClock().Now())});
  Trace_Items({g_Program.Version + u',' + kCompileDate + u',' + Non_dependant::FileDate() +
               g_Program.OS_Caption + QStringLiteral(" CPU = ") + g_Program.CPU_Bitness +
               QStringLiteral(" OS = ") + g_Program.OS_Bitness + g_Capture.Phidget_Serial + u',' +
               g_Capture.Phidget_Library_Version});
}

void Reset_For_Tests() {
  g_Trace_Searched = false;
  g_Trace_Window = false;
}

}  // namespace mTrace

namespace Module_dependant {
void Trace_Text(const QString& text) {
  mTrace::Trace_Items({text});
}
}  // namespace Module_dependant
