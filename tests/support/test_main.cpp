// Test programs run with a QApplication on the offscreen platform and a data
// folder of their own, so nothing touches the user's files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/globals.h"
#include "platform/key_state.h"
#include "support/fakes.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kavelund"));
  kv::InstallKeyFilter();
  // A message box no test asked for answers at once instead of waiting for a
  // person; its text goes to the test output.
  static kvtest::UnexpectedDialogs unexpected;
  kv::SetDefaultDialogs(&unexpected);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
