#include <QApplication>

#include "app/composition_root.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kavelund"));
  Composition_Root root;
  if (!root.Start(QCoreApplication::arguments())) return 0;
  // Exit (the program's shut-down) ends this loop.
  return QApplication::exec();
}
