// The start PC's link, driven by loopback clients on a free port.
#include "capturewindow/tcp_link.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <memory>

#include "core/event_log.h"
#include "core/settings_store.h"
#include "core/text_codec.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "fake_station.h"
#include "start_pc_client.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"

namespace {

using kvtest::Start_Pc;
using kvtest::WaitUntil;

// Another PC on the loopback.
const QHostAddress kOtherPc(QStringLiteral("127.0.0.2"));

class TcpLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station.link = &link;
    station.panels[0] = {QStringLiteral("12"), true, false};
    link.Set_Port(0);
  }
  quint16 Activate() {
    EXPECT_TRUE(link.Set_Activated(true));
    return link.Listening_Port();
  }
  // A start PC already connected to the activated link.
  std::unique_ptr<Start_Pc> Connected() {
    auto pc = std::make_unique<Start_Pc>();
    const quint16 port = link.Activated() ? link.Listening_Port() : Activate();
    EXPECT_TRUE(pc->Connect(port));
    EXPECT_TRUE(WaitUntil([&] { return link.Connected(); }));
    return pc;
  }
  static QStringList Lines(const Class_rolling_text* ring) {
    QStringList out;
    for (int16_t k = 1; ring && k <= ring->Num_Used_Lines(); ++k) out << ring->Text_line(k);
    return out;
  }
  QStringList From_Start() const { return Lines(link.Lines_From_Start()); }
  QStringList To_Start() const { return Lines(link.Lines_To_Start()); }
  QString Event_Log() const { return kv::FromCp1252(data.Read(kv::kEventLogName)); }

  kvtest::TempDataFolder data;
  kvtest::FakeClock clock;  // 15:38:49
  kvtest::FakeDialogs dialogs;
  kvtest::FakeSounds sounds;
  kvtest::FakeStation station;
  kv::Tcp_Link link{station};
};

TEST_F(TcpLinkTest, OneStartPcAtATimeWhileTheLinkIsActivated) {
  ASSERT_TRUE(link.Start_Winsock_Listen());
  const quint16 port = link.Listening_Port();
  link.Stop_Winsock_listen();
  Start_Pc early;
  EXPECT_FALSE(early.Connect(port)) << "nothing listens before activation";

  link.Set_Port(port);
  Activate();
  Start_Pc first;
  ASSERT_TRUE(first.Connect(port));
  ASSERT_TRUE(WaitUntil([&] { return link.Connected(); }));
  EXPECT_EQ(Non_dependant::Winsock_State_Text(link.State()), "Connected");
  first.Send("Kavelund Ping%");
  EXPECT_EQ(first.Replies(1), "15:38:49 Ping ACK%");

  // Another PC while the start PC is sending: refused.
  clock.Advance(kv::kTcpQuietMs - 1);
  Start_Pc second;
  second.Connect(port, kOtherPc);
  EXPECT_TRUE(second.Dropped());
  EXPECT_TRUE(link.Connected());
  first.received.clear();
  first.Send("Kavelund Ping%");
  EXPECT_EQ(first.Replies(1), "15:38:53 Ping ACK%") << "the first start PC is still served";
  EXPECT_TRUE(Event_Log().contains(
      "TCP connection from 127.0.0.2 refused: another start PC (127.0.0.1) is connected; it "
      "gives way after 5 s without a complete message"));

  // The start PC itself coming back takes the place of its old connection.
  Start_Pc again;
  ASSERT_TRUE(again.Connect(port));
  EXPECT_TRUE(first.Dropped());
  again.Send("Kavelund Ping%");
  EXPECT_EQ(again.Replies(1), "15:38:53 Ping ACK%");
  EXPECT_TRUE(Event_Log().contains(
      "TCP connection from 127.0.0.1 closed: replaced by a new connection from 127.0.0.1 (the "
      "same start PC)"));

  again.socket.disconnectFromHost();
  ASSERT_TRUE(WaitUntil([&] { return !link.Connected(); }, 2000));
  Start_Pc third;
  EXPECT_TRUE(third.Connect(port, kOtherPc));
  EXPECT_TRUE(WaitUntil([&] { return link.Connected(); }, 2000));
  EXPECT_TRUE(Event_Log().contains(" TCP connection from 127.0.0.1 closed by the start PC\r\n"));
}

TEST_F(TcpLinkTest, AStartPcReconnectingAtOnceIsNeverRefused) {
  const quint16 port = Activate();
  // Connect, ping, close and again at once, from two PCs in turn: the close
  // of the last connection is often not handled yet when the next arrives.
  for (int i = 0; i < 30; ++i) {
    Start_Pc pc;
    ASSERT_TRUE(pc.Connect(port, i % 2 ? kOtherPc : QHostAddress()));
    clock.Advance(1000 / kv::kTcpMessagesPerSecond);  // within the rate limit
    pc.Send("Kavelund Ping%");
    ASSERT_TRUE(pc.Replies(1, 2000).endsWith(" Ping ACK%")) << "cycle " << i;
  }
  // A start written just before the close counts, whichever the station
  // notices first.
  {
    Start_Pc pc;
    ASSERT_TRUE(pc.Connect(port));
    pc.Send("Kavelund Start%");
  }
  Start_Pc next;
  ASSERT_TRUE(next.Connect(port, kOtherPc));
  next.Send("Kavelund Ping%");
  EXPECT_EQ(next.Replies(1), "15:38:52 Ping ACK%");
  EXPECT_TRUE(station.panels[0].started);
  EXPECT_EQ(station.calls, QStringList{"start 0 remote"});

  const QString log = Event_Log();
  EXPECT_FALSE(log.contains("refused")) << log.toStdString();
  // Every line of the link names its peer.
  static const QRegularExpression unnamed(
      QStringLiteral("TCP connection from (?!127\\.0\\.0\\.[12]\\b)"));
  EXPECT_FALSE(log.contains(unnamed)) << log.toStdString();
}

TEST_F(TcpLinkTest, APeerThatNeverFinishesAMessageCannotKeepTheStartPcOut) {
  const quint16 port = Activate();
  Start_Pc trickler;
  ASSERT_TRUE(trickler.Connect(port, kOtherPc));
  ASSERT_TRUE(WaitUntil([&] { return link.Connected(); }));
  auto trickle = [&](int seconds) {
    for (int s = 0; s < seconds; ++s) {
      clock.Advance(1000);
      trickler.Send("K");
      kvtest::Let_Events_Run(5);
    }
  };
  trickle(kv::kTcpQuietMs / 1000 - 1);
  Start_Pc early;
  early.Connect(port);
  EXPECT_TRUE(early.Dropped()) << "a new connection waits its few seconds";

  trickle(1);
  Start_Pc start_pc;
  ASSERT_TRUE(start_pc.Connect(port));
  EXPECT_TRUE(trickler.Dropped());
  start_pc.Send("Kavelund Start%");
  EXPECT_EQ(start_pc.Replies(1), "15:38:54 Heat /12 /Started!%");
  EXPECT_TRUE(Event_Log().contains(
      "TCP connection from 127.0.0.2 closed: replaced by a new connection from 127.0.0.1 (no "
      "complete message for 5 s)"));
}

TEST_F(TcpLinkTest, PingsAreAnsweredOnePerMessageAndOnlyForTheExactKeyword) {
  auto pc = Connected();
  pc->Send("Kavelund Ping%");
  EXPECT_EQ(pc->Replies(1), "15:38:49 Ping ACK%");
  pc->received.clear();
  pc->Send("Kavelund Ping%Kavelund Ping%");
  EXPECT_EQ(pc->Replies(2), "15:38:49 Ping ACK%15:38:49 Ping ACK%");
  pc->received.clear();
  pc->Send("kavelund ping%XKavelund Ping%Kavelund Pin");
  ASSERT_TRUE(WaitUntil([&] { return From_Start().size() == 5; }));
  kvtest::Let_Events_Run(100);
  EXPECT_TRUE(pc->received.isEmpty()) << pc->received.constData();
  EXPECT_EQ(From_Start().mid(3), (QStringList{"kavelund ping", "XKavelund Ping"}));
}

TEST_F(TcpLinkTest, RemoteStartAndAbortOfTheStartHeat) {
  auto pc = Connected();
  pc->Send("Kavelund Start%");
  EXPECT_EQ(pc->Replies(1), "15:38:49 Heat /12 /Started!%");
  EXPECT_TRUE(station.panels[0].started);

  pc->received.clear();
  pc->Send("Kavelund Start%");
  EXPECT_EQ(pc->Replies(1), "15:38:49 Heat A already started! (m1)#%");

  pc->received.clear();
  pc->Send("Kavelund Abort%");
  EXPECT_EQ(pc->Replies(1), "15:38:49 Heat /12 /Aborted!%");
  EXPECT_FALSE(station.panels[0].started);

  pc->received.clear();
  pc->Send("Kavelund St");
  kvtest::Let_Events_Run(50);
  pc->Send("art%");
  EXPECT_EQ(pc->Replies(1), "15:38:49 Heat /12 /Started!%") << "a keyword split over two reads";
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(station.calls,
            (QStringList{"start 0 remote", "start 0 remote", "abort 0", "start 0 remote"}));
}

TEST_F(TcpLinkTest, ARefusedRemoteCommandIsAnsweredLoggedAndNeverModal) {
  station.start_heat = 1;  // no file on panel B
  int notices = 0;
  QObject::connect(&link, &kv::Tcp_Link::Notice, [&] { ++notices; });
  auto pc = Connected();
  pc->Send("Kavelund Start%Kavelund Abort%");
  EXPECT_EQ(pc->Replies(2), "15:38:49 File not initiated!#%15:38:49 Heat not started!#%");
  EXPECT_EQ(To_Start(),
            (QStringList{"15:38:49 File not initiated!", "15:38:49 Heat not started!"}));
  EXPECT_EQ(notices, 2);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TcpLinkTest, ARemoteAbortWaitsForTheOperatorsOwnAbortQuestion) {
  station.panels[0].started = true;
  station.question_open = true;
  auto pc = Connected();
  const uint32_t arrived = clock.tick;
  pc->Send("Kavelund Abort%Kavelund Start%");
  kvtest::Let_Events_Run(300);
  EXPECT_TRUE(station.calls.isEmpty());
  EXPECT_TRUE(pc->received.isEmpty()) << "messages keep their order behind the abort";
  clock.Advance(2000);  // the operator thinks it over
  station.question_open = false;
  EXPECT_EQ(pc->Replies(2), "15:38:51 Heat /12 /Aborted!%15:38:51 Heat /12 /Started!%");
  EXPECT_EQ(station.stamps, std::vector<uint32_t>{arrived}) << "the start counts from its arrival";
}

TEST_F(TcpLinkTest, HostilePeersAreShutOutAndTheLinkRunsOn) {
  Non_dependant::Write_Ini_String(kv::kStartPcSection, kv::kStartPcKey, "10.1.2.3, 10.1.2.4",
                                  g_Program.Ini_File_Path);
  const quint16 port = Activate();
  Start_Pc stranger;
  stranger.Connect(port);
  EXPECT_TRUE(stranger.Dropped());
  EXPECT_FALSE(link.Connected());
  EXPECT_TRUE(
      Event_Log().contains("TCP connection from 127.0.0.1 refused: not an allowed start PC"));

  link.Set_Allowed_Peers({QHostAddress(QHostAddress::LocalHost)});
  int notices = 0;
  QObject::connect(&link, &kv::Tcp_Link::Notice, [&] { ++notices; });
  auto flood = Connected();
  flood->Send(QByteArray(10000, 'x'));
  EXPECT_TRUE(flood->Dropped());
  EXPECT_EQ(notices, 1);
  EXPECT_TRUE(From_Start().isEmpty());
  EXPECT_EQ(link.State(), kv::kSockListening);
  auto next = Connected();
  next->Send(QByteArray(kv::kMaxTcpMessage - 13, ' ') + "Kavelund Ping%Kavelund Ping%");
  EXPECT_EQ(next->Replies(1), "15:38:49 Ping ACK%") << "a 256-byte message is still taken";
}

TEST_F(TcpLinkTest, AFloodOfMessagesIsCutToTheRateLimit) {
  auto pc = Connected();
  QByteArray pings;
  for (int i = 0; i < 30; ++i) pings += "Kavelund Ping%";
  pc->Send(pings);
  pc->Replies(kv::kTcpBurstMessages);
  kvtest::Let_Events_Run(100);
  EXPECT_EQ(pc->received.count('%'), kv::kTcpBurstMessages);
  clock.Advance(1000);  // ten more a second
  pc->received.clear();
  pc->Send(pings);
  pc->Replies(kv::kTcpMessagesPerSecond);
  kvtest::Let_Events_Run(100);
  EXPECT_EQ(pc->received.count('%'), kv::kTcpMessagesPerSecond);
}

TEST_F(TcpLinkTest, StartAndAbortAreNeverDroppedAndEveryDropIsLoggedByKind) {
  auto pc = Connected();
  QByteArray flood;
  for (int i = 0; i < 30; ++i) flood += "Kavelund Ping%";
  pc->Send(flood + "Kavelund Start%");
  QByteArray expected;
  for (int i = 0; i < kv::kTcpBurstMessages; ++i) expected += "15:38:49 Ping ACK%";
  EXPECT_EQ(pc->Replies(kv::kTcpBurstMessages + 1), expected + "15:38:49 Heat /12 /Started!%");
  EXPECT_TRUE(station.panels[0].started);
  const QString stamp = Non_dependant::General_Date_Text(clock.now);
  EXPECT_TRUE(Event_Log().contains(
      stamp + " Start PC 127.0.0.1 sends too fast: 10 messages dropped (10 Kavelund Ping)\r\n"))
      << Event_Log().toStdString();

  // Within the second: counted, and logged with the rest when the start PC goes.
  pc->received.clear();
  pc->Send("Kavelund Ping%\xA4hello%Kavelund Abort%");
  EXPECT_EQ(pc->Replies(1), "15:38:49 Heat /12 /Aborted!%");
  EXPECT_FALSE(station.panels[0].started);
  EXPECT_EQ(Event_Log().count("sends too fast"), 1);
  clock.Advance(50);
  pc->socket.disconnectFromHost();
  ASSERT_TRUE(WaitUntil([&] { return !link.Connected(); }));
  EXPECT_TRUE(Event_Log().contains(
      " Start PC 127.0.0.1 sends too fast: 3 messages dropped (1 Kavelund Ping, 1 ring, 1 other "
      "text)\r\n"));
  EXPECT_TRUE(sounds.played.empty());
  EXPECT_EQ(station.calls, (QStringList{"start 0 remote", "abort 0"}));
}

TEST_F(TcpLinkTest, TheRingCharacterRingsAndIsLogged) {
  auto pc = Connected();
  pc->Send("\xA4");
  ASSERT_TRUE(WaitUntil([&] { return !sounds.played.empty(); }));
  EXPECT_FALSE(sounds.played[0].first.isEmpty());
  EXPECT_FALSE(sounds.played[0].second) << "the ring never holds the station up";
  EXPECT_EQ(From_Start(), QStringList{QString(QChar(0xA4))});
}

TEST_F(TcpLinkTest, ActiveHeatStatusAndOperatorText) {
  station.panels[0].id.clear();
  EXPECT_FALSE(link.Send_Typed_Text("not sent"));
  auto pc = Connected();
  link.Send_Active_Heat_Message();
  station.panels[0].started = true;
  station.panels[0].id = "7";
  link.Send_Active_Heat_Message();
  station.start_heat = 2;
  link.Send_Active_Heat_Message();
  EXPECT_TRUE(link.Send_Typed_Text("Hello start"));
  EXPECT_EQ(pc->Replies(5),
            "15:38:49Kavelund Active Heat/No ID/Initiated%"
            "15:38:49Kavelund Active Heat/7/Started!%"
            "15:38:49Kavelund Active Heat/No ID/Not Initiated%"
            "15:38:49 Hello start%%");
  EXPECT_EQ(To_Start(), (QStringList{"15:38:49Kavelund Active Heat/No ID/Initiated",
                                     "15:38:49Kavelund Active Heat/7/Started!",
                                     "15:38:49Kavelund Active Heat/No ID/Not Initiated",
                                     "15:38:49 Hello start"}));
  link.Send_Start_Refused("Heat C");
  station.panels[0].id.clear();
  link.Send_Heat_Started("");
  pc->received.clear();
  EXPECT_EQ(pc->Replies(2), "15:38:49 Heat C already started! (m1)#%15:38:49 Heat / /Started!%");
}

TEST_F(TcpLinkTest, DeactivationClosesTheLinkAndDropsTheFromStartLog) {
  auto pc = Connected();
  pc->Send("Kavelund Ping%");
  pc->Replies(1);
  link.Send_Active_Heat_Message();
  ASSERT_TRUE(link.Set_Activated(false));
  EXPECT_TRUE(pc->Dropped());
  EXPECT_EQ(link.State(), kv::kSockClosed);
  EXPECT_EQ(link.Lines_From_Start(), nullptr);
  ASSERT_NE(link.Lines_To_Start(), nullptr);
  EXPECT_EQ(link.Lines_To_Start()->Num_Used_Lines(), 1);
  kvtest::Let_Events_Run(kv::kTcpRelistenMs + 200);
  EXPECT_EQ(link.State(), kv::kSockClosed) << "no listening again after a deactivation";
}

TEST(CheckTcpActive, WindowHeightFollowsTheRemoteFrame) {
  struct Case {
    double outer, inner;
    bool remote;
    int32_t expected;
  } cases[] = {
      {11070, 10380, true, 759 + 14000},  // frame 690, margin 759
      {11070, 10380, false, 759 + 9000},
      {1000, 980.6, false, 21 + 9000},  // frame 19.4 -> 19, margin 20.9 -> 21
  };
  for (const Case& c : cases)
    EXPECT_EQ(kv::Check_TCP_Active_Height(c.outer, c.inner, c.remote, 14000, 9000), c.expected)
        << c.outer << " " << c.inner;
}

}  // namespace
