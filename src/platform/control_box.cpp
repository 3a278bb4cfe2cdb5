#include "platform/control_box.h"

#include "platform/sim_control_box.h"

namespace kv {
namespace {

std::function<std::unique_ptr<ControlBox>()>& Factory() {
  static std::function<std::unique_ptr<ControlBox>()> factory;
  return factory;
}

}  // namespace

bool ControlBoxVersionAccepted(const QString& version_text) {
  return version_text.contains(QLatin1String(kControlBoxComLibraryText)) &&
         version_text.contains(QLatin1String(kControlBoxLibraryText));
}

QString ControlBoxVersionMessage(const QString& version_text) {
  return QStringLiteral("Wrong Phidget versions found!\r\nThis Kavelund version needs version ") +
         QLatin1String(kControlBoxVersion) + QStringLiteral("!\r\nFound version:\r\n") +
         version_text;
}

std::unique_ptr<ControlBox> CreateControlBox() {
  if (Factory()) return Factory()();
  // No box hardware layer yet: a box that is not plugged in, so the capture
  // window shows "not attached" until the debug control plugs it.
  return std::make_unique<SimControlBox>(false);
}

void SetControlBoxFactory(std::function<std::unique_ptr<ControlBox>()> factory) {
  Factory() = std::move(factory);
}

}  // namespace kv
