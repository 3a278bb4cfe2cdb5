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

}  // namespace kv::capwin
