// The start PC's link, driven by loopback clients on a free port.
#include "capturewindow/tcp_link.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/event_log.h"
#include "core/settings_store.h"
#include "core/text_codec.h"
#include "core/text_utils.h"
#include "fake_station.h"
#include "start_pc_client.h"
#include "support/fakes.h"
#include "support/temp_data_folder.h"

namespace {

using kvtest::Start_Pc;
using kvtest::WaitUntil;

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

  Start_Pc second;
  second.Connect(port);
  EXPECT_TRUE(second.Dropped());
  EXPECT_TRUE(link.Connected());
  first.Send("Kavelund Ping%");
  EXPECT_EQ(first.Replies(1), "15:38:49 Ping ACK%") << "the first start PC is still served";
  EXPECT_TRUE(Event_Log().contains("refused: another start PC is connected"));

  first.socket.disconnectFromHost();
  ASSERT_TRUE(WaitUntil([&] { return !link.Connected(); }, 2000));
  Start_Pc third;
  EXPECT_TRUE(third.Connect(port));
  EXPECT_TRUE(WaitUntil([&] { return link.Connected(); }, 2000));
}

TEST_F(TcpLinkTest, AStaleConnectionGivesWayToTheStartPcComingBack) {
  auto old_pc = Connected();
  clock.Advance(kv::kTcpStaleMs);
  Start_Pc back;
  ASSERT_TRUE(back.Connect(link.Listening_Port()));
  EXPECT_TRUE(old_pc->Dropped());
  back.Send("Kavelund Ping%");
  EXPECT_EQ(back.Replies(1), "15:39:19 Ping ACK%");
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
