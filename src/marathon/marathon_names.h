#pragma once
// Names the marathon windows share: their form names (window positions,
// error locations) and the object names of their arrays of controls.
#include <QString>

namespace kvmar {

inline const QString kRegistrationForm = QStringLiteral("Form_Kavelund_marathon");
inline const QString kSetTimeForm = QStringLiteral("Frm_Kavelund_Marathon_settime");
inline const QString kDualEntryForm = QStringLiteral("frm_dualentry");
inline const QString kStartForm = QStringLiteral("Form_HDMI_marathon_Startup");

// "Text_heat(5)": element 5 of a control array.
inline QString Element(const char* array, int index) {
  return QStringLiteral("%1(%2)").arg(QString::fromLatin1(array)).arg(index);
}

}  // namespace kvmar
