/*
 * Restores and stores marathon window places through the shared settings and window helpers.
 */
#include "marathon/window_place.h"

#include <QWidget>

#include "core/settings_store.h"
#include "coreui/window_utils.h"

namespace kvmar {

void Restore_Place(QWidget& window, const QString& name) {
  int16_t left = 0, top = 0, width = 0, height = 0;
  Module_dependant::Get_Form_Pos(name, left, top, width, height, false);
  // The stored values are twips, 15 to a pixel here: a left of 1500 puts the window 100 pixels in.
  // The width and height read are not applied.
  window.move(left / 15, top / 15);
  kv::Keep_In_Work_Area(&window);
}

void Store_Place(const QWidget& window, const QString& name) {
  kv::Store_Window_Pos(name, &window);
}

}  // namespace kvmar
