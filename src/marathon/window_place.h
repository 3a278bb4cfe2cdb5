#pragma once
// Where the marathon windows stand: the place stored under the window's
// name ([windowpos], twips) restored, kept in the work area with room for
// the title bar, and stored again when the window goes.
#include <QString>

class QWidget;

namespace kvmar {

// A place stored on a larger screen would leave the window out of reach:
// the window is moved as far as it takes to lie in the work area.
void Restore_Place(QWidget& window, const QString& name);
// Left and top, with width and height 0.
void Store_Place(const QWidget& window, const QString& name);

}  // namespace kvmar
