#pragma once
// What the frm_kanot_2_*.cpp files of the replay window share and nothing
// else needs: the window's name in error locations, small control helpers
// and the screen's work area.
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QString>

#include "coreui/named_controls.h"
#include "coreui/window_utils.h"

namespace Frm_kanot_2_Parts {

inline const QString kForm = QStringLiteral("Frm_kanot_2");
inline const QString kCrLf = QStringLiteral("\r\n");

using kv::Named;

// Code that moves the slider shows the position itself afterwards.
inline void Set_Slider_Quietly(QSlider* slider, int value) {
  const QSignalBlocker block(slider);
  slider->setValue(value);
}

// The screen's work area (without taskbars and panels).
inline QRect Work_Area(const QWidget* w) {
  return kv::Work_Area(w);
}

}  // namespace Frm_kanot_2_Parts
