/*
 * A desktop shell double that becomes the program's desktop while it lives and records each
 * request: taskbar changes, opened URLs and folders, and screen-saver inhibits.
 */
#pragma once
// Records what the program asks of the desktop; installs itself while alive.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

#include "platform/desktop_shell.h"

namespace kvtest {

class FakeDesktopShell : public kv::DesktopShell {
 public:
  FakeDesktopShell() { kv::SetDesktop(this); }
  ~FakeDesktopShell() override { kv::SetDesktop(nullptr); }

  int TaskbarState() override { return taskbar_state; }
  // Every call is recorded, but the visible flag follows the request only when can_hide_taskbar is
  // set, and that same flag is returned.
  bool SetTaskbarVisible(bool show) override {
    taskbar_calls.push_back(show);
    if (can_hide_taskbar) taskbar_visible = show;
    return can_hide_taskbar;
  }
  bool OpenUrl(const QUrl& url) override {
    urls.push_back(url);
    return true;
  }
  bool OpenFolder(const QString& path) override {
    folders << path;
    return true;
  }
  void InhibitScreenSaver() override { ++inhibits; }

  int taskbar_state = -1;
  bool can_hide_taskbar = false;
  bool taskbar_visible = true;
  std::vector<bool> taskbar_calls;
  std::vector<QUrl> urls;
  QStringList folders;
  int inhibits = 0;
};

}  // namespace kvtest
