#pragma once
// The contents of an error report, kept apart from its window: the seven
// report lines, the error-log block and the mail link.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/vb.h"

namespace QDX_error_form {

// Where the operator should send a report ([settings] support_email,
// support_address_1..4, support_telephone; all empty unless configured).
struct Support_Contact {
  QString email;
  QStringList postal;  // always four lines
  QString telephone;
};
Support_Contact Read_Support_Contact();

// g_Program.Product_Name, or the built-in name before initialisation has set it.
QString Product_Name();

// Milliseconds since the program started: from the initialisation's start
// tick, or from the process start while initialisation has not run yet.
int32_t Program_Runtime_ms();

// The seven report lines of one error, built at the moment of the call.
QStringList Build_Report_Lines(const QString& description, int16_t number, int32_t line,
                               const QString& location, const QString& extra);

// Lines up to the first empty one (the rest of the 20-line array is unused).
QStringList Report_Part(const QStringList& lines);

// One error-log block: report lines, the comment, 44 asterisks; CR LF ends.
QString Log_Block(const QStringList& lines, const QString& comment);
QString Error_Log_Path();
// Hands a block to the logs' thread, which appends it to the error log after
// what was logged before; the caller goes on. `done` runs on the UI thread
// once the block is written (nullopt) or failed (the error, as the program
// numbers it).
void Append_Error_Log(const QStringList& lines, const QString& comment,
                      std::function<void(const std::optional<vb::Error>& failure)> done);

// mailto: link with subject and body percent-encoded, so nothing in the
// report can add mail fields or cut the body short. Empty when no address.
QUrl Mail_Url(const QString& email, const QString& subject, const QStringList& lines,
              const QString& comment);

}  // namespace QDX_error_form
