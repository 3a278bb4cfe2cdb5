#pragma once
// The video file object's handler boundary: in the built program an error is
// reported to the common error handler and the member ends; in a development
// run it is left to stop the program where it happened.
#include <QString>
#include <utility>

#include "core/error_trap.h"
#include "core/globals.h"

namespace kvvf {

// True when the body ran to its end.
template <typename F>
bool Guarded(const QString& location, F&& body, const QString& extra = {}) {
  if (g_Program.Compiled) return kv::Trap(location, std::forward<F>(body), extra);
  std::forward<F>(body)();
  return true;
}

}  // namespace kvvf
