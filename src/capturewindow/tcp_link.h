#pragma once
// The TCP link to the start PC. The capture station is the server (port 6002);
// it serves one start PC at a time and keeps listening while connected: the
// newest connection from an allowed start PC replaces the current one, so a
// start PC that reconnects always gets in.
//
// Wire format: single-byte Windows-1252 text; every message ends with "%".
// The link's own thread (Link_Thread) accepts and reads every connection as
// data arrives and finds the keywords there, each with the tick of the read
// that completed it; the UI thread decides later, in the order they came,
// what each does. What was read when the UI thread gets to it is one
// received text. Each keyword counts from its own read, so a start counts
// from its own arrival however busy the program is, whatever comes behind
// it and however its connection ends. The ring character (0xA4) rings as
// soon as it is handled, once for all the rings of one received text.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "capturewindow/remote_station.h"
#include "capturewindow/rolling_text.h"
#include "capturewindow/start_pc_link.h"
#include "startlink/connection_log.h"
#include "startlink/link_thread.h"

namespace kv {

inline constexpr quint16 kStartPcPort = 6002;
// A received text longer than this is logged shortened (with "...").
inline constexpr int kMaxTcpLogLine = kReceivedLineChars;
// Received texts handled at once, and per second after that; the rest are
// dropped and logged by kind. A text with a start or an abort is never
// dropped: the limit falls on pings, rings and other text only.
inline constexpr int kTcpBurstMessages = 20;
inline constexpr int kTcpMessagesPerSecond = 10;
// Dropped texts are logged at most this often, as counts by kind.
inline constexpr int kTcpDropReportMs = 1000;
// Messages (keywords, rings and From Start lines) waiting to be handled at
// most while the operator's abort question holds them up; what comes beyond
// is dropped and logged once with its count. A start PC sends a few at a time.
inline constexpr int kTcpMaxWaiting = 1000;
// Pause before listening again after the listener failed.
inline constexpr int kTcpRelistenMs = 2000;
// The setting that lists the start PC addresses allowed to connect (blank or
// comma separated; empty: any peer).
inline constexpr char kStartPcSection[] = "Canoe";
inline constexpr char kStartPcKey[] = "start_pc_addresses";
inline constexpr int16_t kLogLines = 10;

// Text of the operator's Send box after a right click.
inline constexpr char kTcpTestText[] = "This is a test message from the goal house!";

// Socket states as the status label names them (Non_dependant::Winsock_State_Text).
enum Winsock_State : int16_t { kSockClosed = 0, kSockListening = 2, kSockConnected = 7 };

class Tcp_Link : public QObject, public Start_PC_Link {
  Q_OBJECT
 public:
  explicit Tcp_Link(Remote_Station& station, QObject* parent = nullptr);
  ~Tcp_Link() override;

  // Tests listen on a free port (0) instead of the start PC's.
  void Set_Port(quint16 port) { port_ = port; }
  quint16 Listening_Port() const;
  // The tick of each read of the start PC's connection, taken on the link's
  // thread; the program clock's by default. For the connections that follow.
  void Set_Read_Ticks(Read_Ticks ticks) { link_.Set_Ticks(std::move(ticks)); }
  // Replaces the allowed list read at activation; an empty list allows any peer.
  void Set_Allowed_Peers(const QList<QHostAddress>& peers) {
    link_.Set_Allowed(peers, peers.isEmpty());
  }
  static QList<QHostAddress> Parse_Allowed_Peers(const QString& text);

  // "Activate tcp": on listens and creates both logs anew; off closes the
  // link and drops the From Start log. False when listening failed (reported);
  // the link then stays off.
  bool Set_Activated(bool on);
  bool Activated() const { return activated_; }
  // Listens without activation (the Debug menu's "Start Winsock").
  bool Start_Winsock_Listen();
  void Stop_Winsock_listen();

  int16_t State() const;
  bool Connected() const override { return State() == kSockConnected; }
  QString Local_IP() const;
  QHostAddress Peer_Address() const;

  // Messages to the start PC; each sends only while connected.
  void Winsock_Send(const QString& text);
  void Send_Active_Heat_Message() override;
  void Send_Heat_Started(const QString& heat_id) override;
  void Send_Heat_Aborted(const QString& heat_id) override;
  // The start-refused message of a start from elsewhere.
  void Send_Start_Refused(const QString& caption) override;
  void Send_Refusal(const QString& text) override;
  // The Send button: false (and a beep) when not connected.
  bool Send_Typed_Text(const QString& text);

  void Do_Ring();
  void Do_Fail();

  // The two logs; nullptr before the first activation (From Start also after
  // a deactivation).
  const Class_rolling_text* Lines_From_Start() const {
    return from_start_ ? &*from_start_ : nullptr;
  }
  const Class_rolling_text* Lines_To_Start() const { return to_start_ ? &*to_start_ : nullptr; }
  // Messages received and waiting to be handled (kTcpMaxWaiting at most).
  qsizetype Waiting() const { return static_cast<qsizetype>(queue_.size()); }

 signals:
  void State_Changed();
  void From_Start_Changed();
  void To_Start_Changed();
  // One short text for the operator, never modal: a refused command, a
  // dropped connection, a socket error.
  void Notice(const QString& text);

 private:
  // Takes what the link's thread has for the UI thread and decides on it in
  // the order it came.
  void Take_What_Came();
  void Take_Event(const Link_Event& event);
  void Take_Opened(const Link_Event& event);
  void Take_Ended(const Link_Event& event);
  // The log's lines of connections: one of each kind a while per peer.
  void Log_Counted(Connection_Event event, const QString& peer, const QString& detail,
                   uint32_t tick, int count = 1);
  void Log_Counts(const std::vector<Link_Count>& counts);
  void Report_Counts();
  void Report_Counts_Later();
  void Report_Link_Dropped(const Link_Dropped& dropped, const QString& peer);
  void Drop_Client(const QString& why);
  // A received text: its keywords queued in the order they stand with the
  // ticks of their reads, or the whole text dropped by the rate limit.
  void Take_Text(const Received_Text& text);
  // The connection ended by itself; `how` ends the log line.
  void Client_Closed(const QString& how);
  // Forgets the client; `how` ends the log line.
  void Release_Client(const QString& how);
  bool Take_Token();
  // Counts of texts dropped since the last report.
  struct Dropped {
    int pings = 0;
    int rings = 0;
    int other = 0;
    int Total() const { return pings + rings + other; }
  };
  // Counts a text of the served start PC dropped by the rate limit.
  void Count_Dropped(int& count);
  void Report_Dropped(bool now);
  struct Message {
    enum Kind { Text, Unknown_Text, Start, Abort, Ping, Ring } kind;
    static constexpr int kKinds = Ring + 1;
    QString text;                      // Text, Unknown_Text: the line for the log
    Remote_Station::Start_Call start;  // Start: stamped as it arrived
  };
  // False, the message counted as dropped, where kTcpMaxWaiting wait already
  // behind the abort question.
  bool Room_For(Message::Kind kind);
  // Logs the messages dropped for want of room since the last time.
  void Report_Overflow();
  void Run_Queue();
  void Handle_Message(const Message& message);
  void Answer_Refusal(int panel, const Heat_Answer& answer);
  void Log_From_Start(const QString& line);
  void Log_To_Start(const QString& line);
  void Log_Link(const QString& text);

  Remote_Station& station_;
  Link_Thread link_;
  std::optional<uint64_t> client_;  // the connection served, as the link names it
  QHostAddress client_address_;
  QString client_peer_;
  // Taken from the link, not yet decided on: a start's own waits may let
  // the link's next take come meanwhile.
  std::deque<Link_Event> events_;
  bool taking_ = false;
  quint16 port_ = kStartPcPort;
  bool activated_ = false;
  bool listen_wanted_ = false;
  std::deque<Message> queue_;
  bool running_queue_ = false;
  QTimer queue_retry_;
  QTimer relisten_;
  QTimer drop_report_;
  Connection_Log connection_log_;
  QTimer connection_report_;
  double tokens_ = kTcpBurstMessages;
  uint32_t token_tick_ = 0;
  Dropped dropped_;
  QString drop_peer_;        // whose texts were dropped (the first since the last report)
  bool drop_peers_ = false;  // of more than one
  int overflow_[Message::kKinds] = {};
  std::optional<uint32_t> last_drop_report_;
  std::optional<Class_rolling_text> from_start_;
  std::optional<Class_rolling_text> to_start_;
  QByteArray ring_sound_;
  QByteArray fail_sound_;
};

// The capture window's height (twips) for "Check_TCP_Active": the outer
// height less the inner gives the frame; 1.1 times it (halves to even) is the
// margin below the Remote client frame when shown, else below the third heat
// panel.
int32_t Check_TCP_Active_Height(double outer_height, double inner_height, bool remote_visible,
                                int32_t remote_bottom, int32_t last_panel_bottom);

}  // namespace kv
