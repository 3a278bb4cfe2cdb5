// The remote inputs as the capture window sets them up.
#include "capturewindow/remote_inputs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLocalSocket>
#include <QPushButton>

#include "capturewindow/control_box_handler.h"
#include "capturewindow/control_box_remote.h"
#include "capturewindow/status_timer.h"
#include "capturewindow/tcp_link.h"
#include "core/globals.h"
#include "fake_station.h"
#include "platform/sim_control_box.h"
#include "support/fakes.h"
#include "support/start_pc_client.h"
#include "support/temp_data_folder.h"

namespace {

// Builds the capture window's remote inputs on a fake station and a plain window, binds an
// indicator button and two status labels, then checks that Load opens the control box, starts the
// status timer and sets up the box and link menu items. A local socket then plays the control box:
// plugging it in marks it attached, turns the indicator green and enables panel 1 on the station.
// An input after the hold-off is told to a start PC connected over the link. Unloading stops the
// timer and drops the box's socket.
TEST(RemoteInputs, LoadOpensTheBoxAndItsRemoteAndUnloadEndsIt) {
  {
    kvtest::TempDataFolder data;  // the runtime folder too
    kvtest::FakeClock clock;
    kvtest::FakeDialogs dialogs;
    kvtest::FakeStation station;
    station.panels[0] = {QStringLiteral("12"), true, true};
    QWidget window;
    QPushButton command_phidget(&window);
    auto* inputs = new kv::Remote_Inputs(station, &window, [] { return nullptr; });
    inputs->Bind_Indicator(&command_phidget);
    // Binding alone already shows the detached state, before Load.
    EXPECT_EQ(command_phidget.toolTip(), "Control box not attached");
    QLabel pc_time, running_fps;
    inputs->Bind_Status(&pc_time, &running_fps);
    inputs->Load();
    EXPECT_EQ(pc_time.text(), "15:38") << "the clock shows at once";
    EXPECT_TRUE(g_Capture.Control_Box_Opened);
    EXPECT_TRUE(inputs->Timer().Active());
    EXPECT_EQ(inputs->Box_Panel()->Menu_Item()->shortcut(), QKeySequence("Ctrl+B"));
    EXPECT_EQ(inputs->Remote_Frame()->Menu_Item()->text(), "Activate tcp");

    QLocalSocket client;
    // The box is reached through a local server in the runtime folder that Load opened; lines
    // written to it drive the box.
    client.connectToServer(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + u'/' +
                           QLatin1String(kv::kControlBoxSocketName));
    ASSERT_TRUE(client.waitForConnected(2000));
    client.write("plug\n");
    client.flush();
    // The plug is handled asynchronously, so the test waits for the global flag before checking
    // the indicator and the station.
    ASSERT_TRUE(kvtest::WaitUntil([&] { return g_Capture.Control_Box_Attached; }));
    EXPECT_EQ(command_phidget.palette().color(QPalette::Button), QColor(0, 255, 0));
    EXPECT_EQ(station.calls, QStringList{"enable 1"});

    // A box start on a heat already started tells the connected start PC.
    inputs->Link().Set_Port(0);
    ASSERT_TRUE(inputs->Link().Set_Activated(true));
    kvtest::Start_Pc pc;
    pc.Connect(inputs->Link().Listening_Port());
    const QByteArray& received = pc.received;
    ASSERT_TRUE(kvtest::WaitUntil([&] { return inputs->Link().Connected(); }));
    // The fake clock moves by the whole hold-off before the box input arrives.
    clock.Advance(kv::kBoxHoldOffMs);
    client.write("input 2 on\n");
    client.flush();
    ASSERT_TRUE(kvtest::WaitUntil([&] { return received.endsWith('%'); }));
    EXPECT_EQ(received, "15:38:54 Heat A already started! (m1)#%");  // after the hold-off
    EXPECT_TRUE(dialogs.messages.empty());

    inputs->Unload();
    EXPECT_FALSE(inputs->Timer().Active());
    EXPECT_TRUE(
        kvtest::WaitUntil([&] { return client.state() == QLocalSocket::UnconnectedState; }));
    delete inputs;
  }
  // These globals outlive the scope, so they are reset for later tests.
  g_Capture.Control_Box_Attached = false;
  g_Capture.Control_Box_Opened = false;
  g_Capture.Phidget_Serial.clear();
  g_Capture.Phidget_Library_Version.clear();
}

}  // namespace
