#pragma once
// Trace lines for the external viewer: a prefix naming the program, its
// build, process, thread and time, then each item followed by a TAB.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <initializer_list>

namespace mTrace {
// Sends one line of the items; a QVariantList item is expanded one level.
void Trace_Items(const QVariantList& items);
inline void Trace_Items(std::initializer_list<QVariant> items) {
  Trace_Items(QVariantList(items));
}
bool Trace_Window_Present();
void Trace_Activate();
// The whole line as it is sent (prefix and body), without sending it.
QString Build_Trace_Line(const QVariantList& items);
// Forgets the search, so the next trace call looks for the viewer again.
void Reset_For_Tests();
}  // namespace mTrace

namespace Module_dependant {
void Trace_Text(const QString& text);
}  // namespace Module_dependant
