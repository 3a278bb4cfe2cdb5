#pragma once
// The common error handler every handler boundary reports to.
#include <QString>
#include <cstdint>

namespace QDX_error_form {
// Reports one error: description, number, line, location text
// ("<procedure> of Form <name>", "... of Module ...", ...) and extra information.
// Shows the error report window without blocking and returns.
void QDX_Error_Handler(const QString& description, int16_t number, int32_t line,
                       const QString& location, const QString& extra);
}  // namespace QDX_error_form
