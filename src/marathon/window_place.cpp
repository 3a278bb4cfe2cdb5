#include "marathon/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "core/settings_store.h"

namespace kvmar {

void Restore_Place(QWidget& window, const QString& name) {
  int16_t left = 0, top = 0, width = 0, height = 0;
  Module_dependant::Get_Form_Pos(name, left, top, width, height, false);
  QPoint at(left / 15, top / 15);
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect room = screen->availableGeometry();
    at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - window.width())));
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - window.height())));
  }
  window.move(at);
}

void Store_Place(const QWidget& window, const QString& name) {
  Module_dependant::Store_Form_Pos(name, window.x() * 15, window.y() * 15, 0, 0);
}

}  // namespace kvmar
