#pragma once
// The video file object's handler boundary: in the built program an error is
// reported to the common error handler and the member ends; in a development
// run it is left to stop the program where it happened. Also the errors its
// members raise in common.
#include <QString>
#include <utility>

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/vb.h"

namespace kvvf {

// True when the body ran to its end.
template <typename F>
bool Guarded(const QString& location, F&& body, const QString& extra = {}) {
  if (g_Program.Compiled) return kv::Trap(location, std::forward<F>(body), extra);
  std::forward<F>(body)();
  return true;
}

// Where an error of a member the AVI handler also had is said to happen.
inline QString Of_Avi_Handler(const char* procedure) {
  return kv::OfClass(QString::fromLatin1(procedure), QStringLiteral("cls_AVI_handler"));
}

// A request the file or the object's state does not allow.
[[noreturn]] inline void Refuse(const QString& text) {
  vb::Raise(vb::kInvalidCall, text);
}

// A quotient, or error 11 (division by zero) for a divisor of 0.
inline double Divided(double value, double by) {
  if (by == 0) vb::Raise(vb::kDivisionByZero, vb::Describe(vb::kDivisionByZero));
  return value / by;
}

// Members that work on the open file refuse to run without one.
inline void Need_Open(int16_t file_num) {
  if (file_num == 0) vb::Raise(vb::kBadFileName, vb::Describe(vb::kBadFileName));
}

}  // namespace kvvf
