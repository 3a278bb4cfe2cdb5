/*
 * Maps three resource names to files in the core library's Qt resource bundle and reads their
 * bytes, registering the bundle on first use; help texts are turned into text through
 * kv::FromCp1252.
 */
#include "core/core_resources.h"

#include <QFile>

#include "core/text_codec.h"

// Resources of a static library are registered by hand, once.
static void Register_Core_Resources() {
  // A function-local static is initialised once, even when several threads arrive together, so
  // Q_INIT_RESOURCE runs a single time.
  static const bool done = [] {
    Q_INIT_RESOURCE(kavelund_core);
    return true;
  }();
  (void)done;
}

namespace kv {

QByteArray Core_Resource(const QString& name) {
  Register_Core_Resources();
  QString file;
  if (name == QLatin1String("POP"))
    file = QStringLiteral(":/kavelund/pop.wav");
  else if (name == QLatin1String("VCROP"))
    file = QStringLiteral(":/kavelund/vcrop.txt");
  else if (name == QLatin1String("JPGQ"))
    file = QStringLiteral(":/kavelund/jpgq.txt");
  else
    return {};
  QFile f(file);
  // A resource that cannot be opened gives empty bytes, the same as an unknown name.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Core_Resource_Text(const QString& name) {
  return kv::FromCp1252(Core_Resource(name));
}

}  // namespace kv
