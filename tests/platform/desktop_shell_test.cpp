// The Linux desktop: no taskbar interface, so nothing is claimed about it.
#include "platform/desktop_shell.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopShell, LinuxReportsTaskbarUnknownAndLeavesIt) {
  kv::DesktopShell& shell = kv::Desktop();
  EXPECT_EQ(shell.TaskbarState(), -1);
  EXPECT_FALSE(shell.SetTaskbarVisible(false));
  EXPECT_FALSE(shell.SetTaskbarVisible(true));
}

TEST(DesktopShell, RefusesEmptyTargetsAndInhibitNeverBlocks) {
  kv::DesktopShell& shell = kv::Desktop();
  EXPECT_FALSE(shell.OpenFolder(QString()));
  EXPECT_FALSE(shell.OpenUrl(QUrl()));
  shell.InhibitScreenSaver();  // best effort: returns whether or not a bus is there
}

}  // namespace
