#pragma once
// The desktop around the program: the taskbar, opening folders and links in
// the user's own programs, and keeping the screen saver away while a race
// is being captured.
#include <QString>
#include <QUrl>

namespace kv {

class DesktopShell {
 public:
  virtual ~DesktopShell() = default;
  // Taskbar state bits: 1 auto-hide, 2 always on top; -1 when the desktop
  // cannot tell (Linux desktops have no common taskbar interface).
  virtual int TaskbarState() = 0;
  // Shows or hides the taskbar; false when the desktop offers no way to.
  virtual bool SetTaskbarVisible(bool show) = 0;
  // Opens a link (mailto:, http:, file:) with the user's program for it.
  virtual bool OpenUrl(const QUrl& url) = 0;
  virtual bool OpenFolder(const QString& path) = 0;
  // Counts as user activity for the screen saver and power saving; returns
  // at once and does nothing when no screen saver service is reachable.
  virtual void InhibitScreenSaver() = 0;
};

DesktopShell& Desktop();
void SetDesktop(DesktopShell* shell);  // nullptr restores the real desktop

}  // namespace kv
