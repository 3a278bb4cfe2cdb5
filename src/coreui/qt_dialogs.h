#pragma once
// The desktop's own message boxes, input boxes and file dialogs as the
// program's dialog service.
#include "platform/dialog_provider.h"

namespace kv {

// Makes them the default dialogs of the run (a test's own still go first);
// returns the default they replaced.
DialogProvider* Install_Desktop_Dialogs();
// The desktop's dialogs themselves (a test that runs a road through a real
// dialog installs them over its scripted ones).
DialogProvider& DesktopDialogs();

}  // namespace kv
