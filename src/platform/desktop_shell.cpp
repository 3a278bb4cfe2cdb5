/*
 * Puts the Linux desktop behind DesktopShell; Desktop() returns the shell installed through
 * SetDesktop, else one static LinuxDesktop, and installing nullptr goes back to that one.
 */
#include "platform/desktop_shell.h"

#include <QDesktopServices>

#ifdef KV_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#endif

namespace kv {
namespace {

class LinuxDesktop final : public DesktopShell {
 public:
  // No freedesktop standard exposes a taskbar; report unknown, change nothing.
  int TaskbarState() override { return -1; }
  bool SetTaskbarVisible(bool) override { return false; }

  // An invalid URL returns false before the desktop is asked.
  bool OpenUrl(const QUrl& url) override { return url.isValid() && QDesktopServices::openUrl(url); }
  bool OpenFolder(const QString& path) override {
    return !path.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  }

  void InhibitScreenSaver() override {
#ifdef KV_HAVE_QTDBUS
    // Fire and forget: the keep-awake timer must never wait on the bus.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("SimulateUserActivity"));
    // With auto-start off, a screen saver service that is not running is not started just to take
    // this call.
    call.setAutoStartService(false);
    // The pending reply is dropped, so neither an answer nor an error is ever read.
    bus.asyncCall(call);
#endif
  }
};

DesktopShell* g_installed = nullptr;

}  // namespace

DesktopShell& Desktop() {
  static LinuxDesktop real;
  return g_installed ? *g_installed : real;
}

void SetDesktop(DesktopShell* shell) {
  g_installed = shell;
}

}  // namespace kv
