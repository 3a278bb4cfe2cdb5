#include "replay/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <memory>

#include "platform/dialog_provider.h"

namespace Replay_Instance {
namespace {

QString& Name() {
  static QString name = QStringLiteral("Kavelund_HDMI");
  return name;
}

std::unique_ptr<QLockFile>& Held() {
  static std::unique_ptr<QLockFile> lock;
  return lock;
}

}  // namespace

void Set_Lock_Name(const QString& name) {
  Release();
  Name() = name;
}

QString Lock_Path() {
  // The runtime folder is per user and emptied at log-out; the data folder
  // (settings and logs of a running copy) is never touched by the check.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + u'/' + Name() + QStringLiteral(".lock");
}

bool Claim() {
  if (Held()) return true;
  auto lock = std::make_unique<QLockFile>(Lock_Path());
  lock->setStaleLockTime(0);  // only a dead owner makes the lock stale
  if (!lock->tryLock(0)) return false;
  Held() = std::move(lock);
  return true;
}

void Release() {
  Held().reset();
}

bool Claim_Or_Refuse() {
  if (Claim()) return true;
  kv::MsgBox(QStringLiteral("An instance of this program already running..."), kv::vbOKOnly);
  return false;
}

}  // namespace Replay_Instance
