// The start PC link's thread in the capture window: it goes when the window
// closes and when the program ends with a start PC connected.
#include "capture_window_fixture.h"
#include "support/start_pc_client.h"

namespace kvtest {
namespace {

class TcpLinkWindow : public CaptureWindowTest {
 protected:
  // The link on (a free port) and a start PC connected to it.
  void Connect(Start_Pc& pc) {
    Show();
    window->Remote().Link().Set_Port(0);
    window->item_tcp->trigger();
    ASSERT_TRUE(pc.Connect(window->Remote().Link().Listening_Port()));
    ASSERT_TRUE(WaitUntil([&] { return window->Remote().Link().Connected(); }));
    ASSERT_TRUE(Link_Threads_Become(1));
  }
};

TEST_F(TcpLinkWindow, TheLinksThreadEndsWhenTheWindowCloses) {
  Start_Pc pc;
  Connect(pc);
  window->close();
  EXPECT_TRUE(Link_Threads_Become(0));
  EXPECT_TRUE(pc.Dropped());
}

TEST_F(TcpLinkWindow, TheLinksThreadEndsWhenTheProgramEndsWithAConnectionOpen) {
  Start_Pc pc;
  Connect(pc);
  pc.Send("Kavelund Ping%");
  Run_Again();  // the window and its link go without a shut-down
  EXPECT_TRUE(Link_Threads_Become(0));
  EXPECT_TRUE(pc.Dropped());
}

}  // namespace
}  // namespace kvtest
