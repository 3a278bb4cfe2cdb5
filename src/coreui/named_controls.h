#pragma once
// Controls and menu entries made with their control name as objectName, so
// tests find them by that name, menu entries wired to their handler, and the
// window designs' twips as pixels.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>

namespace kv {

template <typename T>
T* Named(T* object, const QString& name) {
  object->setObjectName(name);
  return object;
}

template <typename T>
T* Named(T* object, const char* name) {
  return Named(object, QString::fromLatin1(name));
}

// A length of a window's design in twips, 15 to the pixel.
constexpr int Px(int twips) {
  return twips / 15;
}

// A menu of the bar; the menu and its title entry both carry the name.
inline QMenu* Add_Named_Menu(QMenuBar* bar, const QString& title, const char* name) {
  QMenu* m = Named(bar->addMenu(title), name);
  m->menuAction()->setObjectName(QString::fromLatin1(name));
  return m;
}

// An entry of the menu whose choice runs `handler` in `receiver`'s thread.
template <typename F>
QAction* Add_Named_Item(QMenu* menu, const QString& caption, const char* name,
                        const QObject* receiver, F handler) {
  QAction* a = Named(menu->addAction(caption), name);
  QObject::connect(a, &QAction::triggered, receiver, handler);
  return a;
}

// The same with the caption as the window designs give it (Latin-1 text).
template <typename F>
QAction* Add_Named_Item(QMenu* menu, const char* caption, const char* name, const QObject* receiver,
                        F handler) {
  return Add_Named_Item(menu, QString::fromLatin1(caption), name, receiver, handler);
}

}  // namespace kv
