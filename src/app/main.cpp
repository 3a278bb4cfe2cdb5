#include <QApplication>
#include <QLabel>

#include "core/globals.h"
#include "core/settings_store.h"
#include "platform/key_state.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kavelund"));
  kv::InstallKeyFilter();
  g_AppData_Folder = Module_AppUserData::Get_Local_AppData_Folder();
  QLabel label(QStringLiteral("Kavelund ") + kVersion);
  label.setObjectName(QStringLiteral("Label_startup"));
  label.show();
  return QApplication::exec();
}
