#include <QApplication>

#include "core/globals.h"
#include "core/kavelund_init.h"
#include "core/settings_window.h"
#include "platform/key_state.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kavelund"));
  kv::InstallKeyFilter();
  Module_Kavelund::Install_Initialization_Hook();
  // Until the start-up window exists, start as the replay window's load does.
  if (g_Product_Name.isEmpty()) Module_Kavelund::Kavelund_Initialization();
  Form_Kavelund_settings::Instance().show();
  return QApplication::exec();
}
