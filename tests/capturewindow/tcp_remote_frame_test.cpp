// The Remote client frame over a live loopback link.
#include "capturewindow/tcp_remote_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>

#include "capturewindow/tcp_link.h"
#include "core/error_handler.h"
#include "fake_station.h"
#include "support/fakes.h"
#include "support/start_pc_client.h"
#include "support/temp_data_folder.h"

namespace {

TEST(TcpRemoteFrame, ActivateShowsTheLogsSendAndStatus) {
  kvtest::TempDataFolder data;
  kvtest::FakeClock clock;
  kvtest::FakeDialogs dialogs;
  kvtest::FakeStation station;
  kv::Tcp_Link link(station);
  station.link = &link;
  // Port 0 lets the system pick a free port, which Listening_Port reports back for the start PC to
  // connect to.
  link.Set_Port(0);
  kv::Tcp_Remote_Frame frame(link);
  bool shown = false;
  QObject::connect(&frame, &kv::Tcp_Remote_Frame::Shown_Changed, [&](bool on) { shown = on; });
  EXPECT_TRUE(frame.isHidden());

  // The first trigger of the menu item shows the frame, reports it through Shown_Changed and
  // starts listening, so the status reads Listening before any client connects.
  frame.Menu_Item()->trigger();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(frame.isHidden());
  auto* status = frame.findChild<QLabel*>("Label_tcp_status");
  EXPECT_EQ(status->text(), "Listening");
  EXPECT_FALSE(frame.findChild<QLabel*>("Label_local_ip")->text().isEmpty());

  kvtest::Start_Pc pc;
  pc.Connect(link.Listening_Port());
  // Held by reference so each later wait sees the bytes as they arrive from the link.
  const QByteArray& received = pc.received;
  ASSERT_TRUE(kvtest::WaitUntil([&] { return status->text() == "Connected"; }));

  // The trailing % ends a message; the frame logs the text before it as plain text, with the
  // markup left as written and a newline added.
  pc.Send("Hello <b>capture</b>%");
  auto* from = frame.findChild<QPlainTextEdit*>("Text_from_client");
  ASSERT_TRUE(kvtest::WaitUntil([&] { return !from->toPlainText().isEmpty(); }));
  EXPECT_EQ(from->toPlainText(), "Hello <b>capture</b>\n");

  auto* text = frame.findChild<QLineEdit*>("Text_to_send");
  // A right-click on the send field fills it with a stock message.
  QMouseEvent right(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(text, &right);
  EXPECT_EQ(text->text(), "This is a test message from the goal house!");
  frame.findChild<QPushButton*>("Command_send")->click();
  // The sent line carries the fake clock's time before the text and ends in %%, so waiting for
  // that ending means the whole line has arrived.
  ASSERT_TRUE(kvtest::WaitUntil([&] { return received.endsWith("%%"); }));
  EXPECT_EQ(received, "15:38:49 This is a test message from the goal house!%%");
  EXPECT_EQ(frame.findChild<QPlainTextEdit*>("Text_To_Client")->toPlainText(),
            "15:38:49 This is a test message from the goal house!\n");
  EXPECT_EQ(text->text(), "This is a test message from the goal house!") << "kept after Send";

  // The from-client log takes no typing: the key press leaves its text unchanged.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
  QApplication::sendEvent(from, &key);
  EXPECT_EQ(from->toPlainText(), "Hello <b>capture</b>\n");

  // The station's start heat is set before the start command, which here brings the File not
  // initiated! notice.
  station.start_heat = 1;
  pc.Send("Kavelund Start%");
  auto* notice = frame.findChild<QLabel*>("Label_tcp_notice");
  ASSERT_TRUE(kvtest::WaitUntil([&] { return !notice->text().isEmpty(); }));
  EXPECT_EQ(notice->text(), "File not initiated!");

  // A second trigger hides the frame and drops the client, with no dialog shown.
  frame.Menu_Item()->trigger();
  EXPECT_FALSE(shown);
  EXPECT_TRUE(frame.isHidden());
  EXPECT_TRUE(
      kvtest::WaitUntil([&] { return pc.socket.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_TRUE(dialogs.messages.empty());

  // Showing the frame again starts with a cleared notice; the last trigger hides it once more.
  frame.Menu_Item()->trigger();
  EXPECT_TRUE(notice->text().isEmpty()) << "nothing of the link before shows again";
  frame.Menu_Item()->trigger();
}

TEST(TcpRemoteFrame, ABusyPortIsReportedAndTheLinkStaysOff) {
  kvtest::TempDataFolder data;
  kvtest::FakeDialogs dialogs;
  kvtest::FakeStation station;
  // Another server holds the port, so the link cannot listen on it.
  QTcpServer other;
  ASSERT_TRUE(other.listen(QHostAddress::Any, 0));
  // The error lines are cleared before and after, so the check sees only this test's report.
  QDX_error_form::Clear_Text_Array();
  kv::Tcp_Link link(station);
  link.Set_Port(other.serverPort());
  kv::Tcp_Remote_Frame frame(link);
  frame.Menu_Item()->trigger();
  EXPECT_FALSE(link.Activated());
  EXPECT_FALSE(frame.Menu_Item()->isChecked());
  EXPECT_TRUE(frame.isHidden());
  EXPECT_TRUE(QDX_error_form::Report_Lines().join('\n').contains(
      "Start_Winsock_Listen of Sub Form_capture_multi_file"));
  QDX_error_form::Clear_Text_Array();
}

}  // namespace
