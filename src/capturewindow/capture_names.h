#pragma once
// What the capture station's files share: the window's two names, as error
// locations and trace lines give them, and the trace line itself.
#include <QString>

#include "core/trace.h"

namespace kv::capwin {

inline const QString kForm = QStringLiteral("Form_capture_multi_file");
inline const QString kFrm = QStringLiteral("Frm_capture_multi_file");

inline void Trace(const QString& text) {
  Module_dependant::Trace_Text(text);
}

// What the window and New file say while no camera runs: how to start one.
inline QString No_Camera_Text() {
  return QStringLiteral(
      "No camera is running. To start one: Form, Restart camera; or Form, Select Video Source, "
      "choose a source and click Select Done.");
}

}  // namespace kv::capwin
