#pragma once
// The trap at a handler boundary: runs the body and turns any exception into
// one call of the common error handler with the given location, so no
// exception ever leaves an event handler.
#include <QString>
#include <exception>
#include <utility>

#include "core/error_handler.h"
#include "core/vb.h"

namespace kv {

// Location texts as the error report shows them.
inline QString OfForm(const QString& proc, const QString& form) {
  return proc + QStringLiteral(" of Form ") + form;
}
inline QString OfModule(const QString& proc, const QString& module) {
  return proc + QStringLiteral(" of Module ") + module;
}
inline QString OfClass(const QString& proc, const QString& cls) {
  return proc + QStringLiteral(" of Class Module ") + cls;
}
inline QString OfSub(const QString& proc, const QString& owner) {
  return proc + QStringLiteral(" of Sub ") + owner;
}

// Returns true when the body ran to its end.
template <typename F>
bool Trap(const QString& location, F&& body, const QString& extra = {}) {
  try {
    std::forward<F>(body)();
    return true;
  } catch (const vb::Error& e) {
    QDX_error_form::QDX_Error_Handler(e.description, static_cast<int16_t>(e.number), e.line,
                                      location, extra);
  } catch (const std::bad_alloc&) {
    QDX_error_form::QDX_Error_Handler(vb::Describe(7), 7, 0, location, extra);
  } catch (const std::exception& e) {
    QDX_error_form::QDX_Error_Handler(QString::fromLocal8Bit(e.what()), 5, 0, location, extra);
  } catch (...) {
    QDX_error_form::QDX_Error_Handler(vb::Describe(5), 5, 0, location, extra);
  }
  return false;
}

}  // namespace kv
