#pragma once
// The record's own handler boundary: trapped into the common error handler in
// the built program, left to stop a development run.
#include <QString>
#include <utility>

#include "core/error_trap.h"
#include "core/globals.h"

namespace kvhdr {

// True when the body ran to its end.
template <typename F>
bool Guarded(const QString& proc, F&& body) {
  if (g_Program.Compiled)
    return kv::Trap(kv::OfClass(proc, QStringLiteral("Cls_XML_header")), std::forward<F>(body));
  std::forward<F>(body)();
  return true;
}

}  // namespace kvhdr
