#include <QApplication>

#include "app/composition_root.h"
#include "app/last_barrier.h"

int main(int argc, char** argv) {
  Kavelund_Application app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kavelund"));
  Composition_Root root;
  bool started = false;
  const bool ran = kv::Trap(kv::OfModule(QStringLiteral("main"), QStringLiteral("Kavelund")),
                            [&] { started = root.Start(QCoreApplication::arguments()); });
  if (ran && !started) return 0;
  // A start that failed half-way still shows its error report.
  if (!ran && QApplication::topLevelWidgets().isEmpty()) return 1;
  // Exit (the program's shut-down) ends this loop.
  return QApplication::exec();
}
