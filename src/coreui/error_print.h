#pragma once
// The error report on paper: the report lines, the operator's comment and
// where to send it, line after line, wrapped at the page edge.
#include <QString>
#include <QStringList>

#include "core/error_report.h"

class QPrinter;

namespace QDX_error_form {

// Prints the report page; raises a vb::Error when the printer fails.
void Print_Report(QPrinter& printer, const QStringList& lines, const QString& comment,
                  const Support_Contact& contact);

}  // namespace QDX_error_form
