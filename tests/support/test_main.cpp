// Test programs run with a QApplication on the offscreen platform and a data
// folder of their own, so nothing touches the user's files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/globals.h"
#include "platform/key_state.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kavelund"));
  kv::InstallKeyFilter();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
