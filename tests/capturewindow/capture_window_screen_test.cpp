// The capture window on a 1366 x 768 screen: with the Remote client frame
// shown, every control (the "To Start" box, Send and the link state among
// them) is in reach, and switched off again the window is as it was.
#include <QAction>

#include "capture_window_fixture.h"
#include "capturewindow/tcp_link.h"
#include "support/screen_size.h"

namespace kvtest {
namespace {

class CaptureWindowScreen : public CaptureWindowTest {};

TEST_F(CaptureWindowScreen, WithTheRemoteFrameEveryControlIsInReachOn1366x768) {
  if (!On_Screen(1366, 768)) return;
  Show();
  EXPECT_EQ(Controls_Out_Of_Reach(window).join(u'\n').toStdString(), "");
  const QSize without = window->size();

  window->Remote().Link().Set_Port(0);
  window->item_tcp->trigger();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window->Frame_Remote->isVisible());
  EXPECT_EQ(Controls_Out_Of_Reach(window).join(u'\n').toStdString(), "");
  for (const char* name : {"Frame_to_client", "Text_To_Client", "Text_to_send", "Command_send",
                           "Label_tcp_status", "Label_local_ip"})
    EXPECT_TRUE(window->findChild<QWidget*>(QLatin1String(name))->isVisible()) << name;

  window->item_tcp->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->Frame_Remote->isVisible());
  EXPECT_EQ(window->size(), without);
  EXPECT_EQ(Controls_Out_Of_Reach(window).join(u'\n').toStdString(), "");
}

}  // namespace
}  // namespace kvtest
