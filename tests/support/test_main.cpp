// Test programs run on the offscreen platform with a data folder of their
// own, so nothing touches the user's files. Programs of the window layers get
// a QApplication; those of the layers below have no widgets to link and run
// with a QGuiApplication.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/key_state.h"
#include "support/fakes.h"

#if __has_include(<QApplication>)
#include <QApplication>
using Test_Application = QApplication;
#else
#include <QGuiApplication>
using Test_Application = QGuiApplication;
#endif

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  Test_Application app(argc, argv);
  Test_Application::setApplicationName(QStringLiteral("Kavelund"));
  kv::InstallKeyFilter();
  // A message box no test asked for answers at once instead of waiting for a
  // person; its text goes to the test output.
  static kvtest::UnexpectedDialogs unexpected;
  kv::SetDefaultDialogs(&unexpected);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
