/*
 * Runs the capture window's side of the start PC TCP link: listening, admitting peers, limiting
 * and queuing what arrives, acting on its keywords, and sending answers and heat reports. The
 * link's thread only posts Take_What_Came to this object's thread. Take_Text turns each received
 * text into queued Messages, which Run_Queue hands one at a time to Handle_Message. A token bucket
 * drops pings, rings and plain text sent too fast, while starts and aborts always pass it. The
 * bounded queue drops messages only while the station's abort question is open. Drops of both
 * sorts are logged as counts, not line by line, and Set_Activated and Stop_Winsock_listen open and
 * close the whole link.
 */
#include "capturewindow/tcp_link.h"

#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "capturewindow/capture_names.h"
#include "core/error_trap.h"
#include "core/event_log.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/text_codec.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/trace.h"
#include "platform/clock.h"
#include "platform/sound_player.h"

// Registers the kavelund_link resources once per process: the static's initializer runs only on
// the first call, and C++ makes that first initialization thread-safe.
static void Register_Link_Resources() {
  static const bool done = [] {
    Q_INIT_RESOURCE(kavelund_link);
    return true;
  }();
  (void)done;
}

namespace kv {
namespace {

using capwin::kForm;
constexpr char kRing = '\xA4';
// Winsock_Send appends this byte to every text it sends.
constexpr char kTerminator = '%';
constexpr char kPingKeyword[] = "Kavelund Ping";

// The ring character as the message it makes.
const QString& Ring_Message() {
  // The ring is decoded once through cp1252, so the From Start log shows it as that code page
  // prints it.
  static const QString ring = FromCp1252(QByteArray(1, kRing));
  return ring;
}

// A received text as its log line: control characters (line ends) as blanks,
// white space around it gone, and shortened when long.
QString Log_Line(const Received_Text& received) {
  QString text = FromCp1252(received.line);
  // A "\r\n" ending becomes two blanks, which the trim below then removes.
  for (QChar& c : text)
    if (c.unicode() < 0x20) c = u' ';
  // A longer text keeps its first kMaxTcpLogLine characters plus "..." and is not trimmed. It is
  // therefore never empty and always passes Take_Text's empty check.
  if (received.longer) return text.left(kMaxTcpLogLine) + QStringLiteral("...");
  return text.trimmed();
}

// Read when first played: most runs never ring.
const QByteArray& Link_Sound(QByteArray& sound, const char* file) {
  // An empty buffer means the file has not been read yet. A file that fails to open leaves the
  // buffer empty, so the read is tried again at the next play, and this play gets the empty array.
  if (sound.isEmpty()) {
    Register_Link_Resources();
    QFile f(QString::fromLatin1(file));
    if (f.open(QIODevice::ReadOnly)) sound = f.readAll();
  }
  return sound;
}

}  // namespace

// The link's callback only queues Take_What_Came on this object's event loop, so received data is
// always handled on the object's own thread.
Tcp_Link::Tcp_Link(Remote_Station& station, QObject* parent)
    : QObject(parent), station_(station), link_([this] {
        // Called on the link's thread, which never calls after the link has
        // gone (it ends first).
        QMetaObject::invokeMethod(this, &Tcp_Link::Take_What_Came, Qt::QueuedConnection);
      }) {
  // queue_retry_ runs the queue again 100 ms after an abort found the question still open.
  queue_retry_.setInterval(100);
  queue_retry_.setSingleShot(true);
  connect(&queue_retry_, &QTimer::timeout, this, &Tcp_Link::Run_Queue);
  drop_report_.setInterval(kTcpDropReportMs);
  drop_report_.setSingleShot(true);
  connect(&drop_report_, &QTimer::timeout, this, [this] { Report_Dropped(true); });
  // A coarse timer may fire a little early; the report is due on time.
  connection_report_.setTimerType(Qt::PreciseTimer);
  connection_report_.setSingleShot(true);
  connect(&connection_report_, &QTimer::timeout, this, &Tcp_Link::Report_Counts);
  relisten_.setInterval(kTcpRelistenMs);
  relisten_.setSingleShot(true);
  connect(&relisten_, &QTimer::timeout, this, [this] {
    // A relisten does nothing once listening is no longer wanted or has already resumed.
    if (listen_wanted_ && !link_.Listening()) Start_Winsock_Listen();
  });
}

Tcp_Link::~Tcp_Link() {
  // listen_wanted_ is cleared first, so the relisten_ handler would not listen again while the
  // link shuts down.
  listen_wanted_ = false;
  // Its thread ends here; no handler of a half-destroyed link runs.
  link_.Close();
}

quint16 Tcp_Link::Listening_Port() const {
  return link_.Port();
}

QList<QHostAddress> Tcp_Link::Parse_Allowed_Peers(const QString& text) {
  QList<QHostAddress> out;
  if (text == QLatin1String("N/A")) return out;
  static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
  for (const QString& item : text.split(separators, Qt::SkipEmptyParts)) {
    QHostAddress address(item);
    if (address.isNull())
      Module_eventlog::Log_Event(QStringLiteral(" Start PC address ignored (not an address): ") +
                                 item);
    else
      out.append(address);
  }
  return out;
}

bool Tcp_Link::Set_Activated(bool on) {
  // Switching off stops the link, drops the From Start log and still returns true. Switching on
  // makes fresh logs of kLogLines lines and listens; if that fails, it clears both flags and
  // returns false.
  activated_ = on;
  mTrace::Trace_Items({QStringLiteral("*item_tcp_Click"), on});
  if (!on) {
    Stop_Winsock_listen();
    from_start_.reset();
    return true;
  }
  QString path = g_Program.Ini_File_Path;
  const QString peers = Non_dependant::Read_Ini_String(QLatin1String(kStartPcSection),
                                                       QLatin1String(kStartPcKey), path, QString());
  // A list that names no usable address lets nobody in, not everybody.
  link_.Set_Allowed(Parse_Allowed_Peers(peers),
                    peers.trimmed().isEmpty() || peers == QLatin1String("N/A"));
  from_start_.emplace();
  from_start_->Set_Lines(kLogLines);
  to_start_.emplace();
  to_start_->Set_Lines(kLogLines);
  emit From_Start_Changed();
  emit To_Start_Changed();
  if (Start_Winsock_Listen()) return true;
  activated_ = false;
  listen_wanted_ = false;
  return false;
}

bool Tcp_Link::Start_Winsock_Listen() {
  // Set before trying, so the relisten_ handler retries later. Set_Activated clears it again when
  // its own first attempt fails.
  listen_wanted_ = true;
  if (link_.Listening()) return true;
  bool ok = false;
  Trap(OfSub(QStringLiteral("Start_Winsock_Listen"), kForm), [&] {
    // Listen returns an empty string on success and a reason otherwise. A reason is raised inside
    // Trap, so ok stays false.
    const QString why = link_.Listen(port_);
    if (!why.isEmpty())
      vb::Raise(vb::kInvalidCall, QStringLiteral("Cannot listen on TCP port ") +
                                      QString::number(port_) + QStringLiteral(": ") + why);
    ok = true;
  });
  if (ok) {
    Log_Link(QStringLiteral("TCP link listening on port ") + QString::number(Listening_Port()));
    // A non-zero Stamps_Error is an errno value, printed through strerror.
    if (const int error = link_.Stamps_Error())
      Log_Link(QStringLiteral("TCP link: no receive stamps (") +
               QString::fromLocal8Bit(strerror(error)) +
               QStringLiteral("); a start read late counts from its read"));
  }
  emit State_Changed();
  return ok;
}

void Tcp_Link::Stop_Winsock_listen() {
  listen_wanted_ = false;
  relisten_.stop();
  queue_retry_.stop();
  // Messages still waiting are discarded, and their overflow is reported before the link closes.
  queue_.clear();
  Report_Overflow();
  // What the link has not handed over goes with it, but for the log's counts.
  link_.Close();
  // Close comes before Take, so no more arrives after the counts are taken.
  Log_Counts(link_.Take().counts);
  events_.clear();
  if (client_) Drop_Client(QStringLiteral("link switched off"));
  // Counts still waiting for their minute are logged now: the link stops
  // here, also as the program ends.
  connection_report_.stop();
  for (const QString& line : connection_log_.Rest()) Log_Link(line);
  emit State_Changed();
}

int16_t Tcp_Link::State() const {
  // A client outranks the listener: with a client the state is connected even if listening has
  // stopped.
  if (client_) return kSockConnected;
  return link_.Listening() ? kSockListening : kSockClosed;
}

QString Tcp_Link::Local_IP() const {
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
  return QStringLiteral("127.0.0.1");
}

void Tcp_Link::Take_Text(const Received_Text& text) {
  // The rings of one text ring once: each more would only start the sound
  // again, and hold up the handling of what follows them.
  if (text.rings) {
    // A ring spends one token; with none left it is counted as dropped and nothing is queued.
    if (!Take_Token())
      Count_Dropped(dropped_.rings);
    else if (Room_For(Message::Ring))
      queue_.push_back({Message::Ring, {}, {}});
  }
  const QString line = Log_Line(text);
  if (line.isEmpty()) return;  // white space between messages
  // command is true when any keyword other than Ping was found, so a text holding both a start and
  // a ping counts as a command.
  const bool command = std::any_of(text.keywords.begin(), text.keywords.end(), [](const auto& k) {
    return k.keyword != Start_Pc_Keyword::Ping;
  });
  // A start or abort is what the link is for: never lost to the limit.
  if (!command && !Take_Token()) {
    // A text without keywords counts as other text, and one holding only pings counts as pings.
    Count_Dropped(text.keywords.empty() ? dropped_.other : dropped_.pings);
    return;
  }
  // A text that may be the beginning of a keyword is not called keyword-less.
  const bool unknown = text.keywords.empty() && !text.partial;
  const Message::Kind kind = unknown ? Message::Unknown_Text : Message::Text;
  // The line is queued before its keywords, so the From Start log shows it before their effects.
  if (Room_For(kind)) queue_.push_back({kind, line, {}});
  for (const Found_Keyword& found : text.keywords) {
    switch (found.keyword) {
      case Start_Pc_Keyword::Start:
        if (Room_For(Message::Start))
          queue_.push_back(
              {Message::Start, {}, station_.Stamp_Start(Start_Source::Remote, found.tick)});
        break;
      case Start_Pc_Keyword::Abort:
        if (Room_For(Message::Abort)) queue_.push_back({Message::Abort, {}, {}});
        break;
      case Start_Pc_Keyword::Ping:
        if (Room_For(Message::Ping)) queue_.push_back({Message::Ping, {}, {}});
        break;
    }
  }
}

bool Tcp_Link::Room_For(Message::Kind kind) {
  // Only the question holds the queue up; otherwise it is handled at once.
  if (queue_.size() < static_cast<size_t>(kTcpMaxWaiting) || !station_.Abort_Question_Open())
    return true;
  // A refusal needs kTcpMaxWaiting or more waiting while the question is open. Each refusal is
  // counted by kind for Report_Overflow.
  ++overflow_[kind];
  return false;
}

void Tcp_Link::Report_Overflow() {
  // Sums the per-kind counts, logs them as one notice and zeroes them; Text and Unknown_Text are
  // reported together as lines. For example, 3 starts and 2 lines give "5 dropped, … (3 Kavelund
  // Start, 2 From Start lines)".
  int total = 0;
  for (const int count : overflow_) total += count;
  if (total == 0) return;
  QStringList kinds;
  auto kind = [&](Message::Kind k, const QString& name) {
    if (overflow_[k] > 0) kinds << QString::number(overflow_[k]) + u' ' + name;
  };
  kind(Message::Start, QStringLiteral("Kavelund Start"));
  kind(Message::Abort, QStringLiteral("Kavelund Abort"));
  kind(Message::Ping, QLatin1String(kPingKeyword));
  kind(Message::Ring, QStringLiteral("ring"));
  const int lines = overflow_[Message::Text] + overflow_[Message::Unknown_Text];
  if (lines > 0) kinds << QString::number(lines) + QStringLiteral(" From Start lines");
  std::fill(std::begin(overflow_), std::end(overflow_), 0);
  const QString text =
      QStringLiteral("Start PC ") + client_peer_ + QStringLiteral(": ") + QString::number(total) +
      QStringLiteral(" dropped, ") + QString::number(kTcpMaxWaiting) +
      QStringLiteral(" were waiting to be handled (") + kinds.join(QStringLiteral(", ")) + u')';
  Log_Link(text);
  emit Notice(text);
}

bool Tcp_Link::Take_Token() {
  // A token bucket: each elapsed millisecond adds kTcpMessagesPerSecond/1000 tokens, up to
  // kTcpBurstMessages, and each accepted message takes one. At a rate of 5, 400 ms adds 2 tokens.
  // A non-positive elapsed time adds nothing but still moves token_tick_.
  const uint32_t now = SystemClock().TickMs();
  const int32_t elapsed = TickDiff(now, token_tick_);
  token_tick_ = now;
  if (elapsed > 0)
    tokens_ =
        std::min<double>(kTcpBurstMessages, tokens_ + elapsed * (kTcpMessagesPerSecond / 1000.0));
  if (tokens_ < 1.0) return false;
  tokens_ -= 1.0;
  return true;
}

void Tcp_Link::Count_Dropped(int& count) {
  // The first peer to have a text dropped since the last report is remembered. Any other peer sets
  // drop_peers_, which adds "and others" to the report.
  ++count;
  if (drop_peer_.isEmpty())
    drop_peer_ = client_peer_;
  else if (drop_peer_ != client_peer_)
    drop_peers_ = true;
}

// A flood is logged as counts, not line by line: at once when the last
// report is a while back, else when the report timer runs out; also where
// the start PC reconnects for each text.
void Tcp_Link::Report_Dropped(bool now) {
  if (dropped_.Total() == 0) return;
  const uint32_t tick = SystemClock().TickMs();
  // Without now, a report within kTcpDropReportMs of the last one is put off to the drop_report_
  // timer, whose timeout reports with now set. The very first report goes out at once.
  if (!now && last_drop_report_ && TickDiff(tick, *last_drop_report_) < kTcpDropReportMs) {
    if (!drop_report_.isActive()) drop_report_.start();
    return;
  }
  drop_report_.stop();
  QStringList kinds;
  auto kind = [&kinds](int count, const char* name) {
    if (count > 0) kinds << QString::number(count) + u' ' + QLatin1String(name);
  };
  kind(dropped_.pings, kPingKeyword);
  kind(dropped_.rings, "ring");
  kind(dropped_.other, "other text");
  const int total = dropped_.Total();
  const QString text =
      QStringLiteral("Start PC ") + drop_peer_ +
      (drop_peers_ ? QStringLiteral(" and others") : QString()) + QStringLiteral(": ") +
      QString::number(total) + (total == 1 ? QStringLiteral(" text") : QStringLiteral(" texts")) +
      QStringLiteral(" dropped, sent too fast (") + kinds.join(QStringLiteral(", ")) + u')';
  // Counts and peers are reset, so the next report covers only later drops.
  dropped_ = {};
  drop_peer_.clear();
  drop_peers_ = false;
  last_drop_report_ = tick;
  Log_Link(text);
  emit Notice(text);
}

void Tcp_Link::Run_Queue() {
  // A start or abort can let events run (its own waits); messages arriving
  // meanwhile join the queue and keep their order.
  if (running_queue_) return;
  running_queue_ = true;
  while (!queue_.empty()) {
    // An abort at the front holds up the whole queue, not just itself, and is retried by
    // queue_retry_. Later messages thus never overtake it.
    if (queue_.front().kind == Message::Abort && station_.Abort_Question_Open()) {
      queue_retry_.start();
      break;
    }
    // The message is copied and popped before it is handled, so texts queued while it runs go
    // behind it.
    const Message message = queue_.front();
    queue_.pop_front();
    Trap(OfSub(QStringLiteral("Winsock1_DataArrival"), kForm), [&] { Handle_Message(message); });
  }
  running_queue_ = false;
  // What was dropped for want of room is told once the question no longer
  // holds the queue up.
  if (queue_.empty()) Report_Overflow();
}

void Tcp_Link::Handle_Message(const Message& message) {
  switch (message.kind) {
    case Message::Text:
      Log_From_Start(message.text);
      break;
    case Message::Unknown_Text:
      Log_From_Start(message.text);
      Log_Link(QStringLiteral("Start PC ") + client_peer_ +
               QStringLiteral(" sent a text without a keyword: ") + message.text);
      break;
    case Message::Start: {
      // The start, stamped when its text arrived, is applied to whichever heat is the start heat
      // when it is handled.
      const int heat = station_.Start_Heat();
      Answer_Refusal(heat, message.start(heat));
      break;
    }
    case Message::Abort: {
      const int heat = station_.Start_Heat();
      Answer_Refusal(heat, station_.Abort_Heat_From(heat));
      break;
    }
    case Message::Ping:
      // A ping is answered only while a client is connected, and neither it nor the answer is
      // logged.
      if (Connected()) Winsock_Send(Non_dependant::Time_Text() + QStringLiteral(" Ping ACK"));
      break;
    case Message::Ring:
      Log_From_Start(Ring_Message());
      Do_Ring();
      break;
  }
}

void Tcp_Link::Answer_Refusal(int panel, const Heat_Answer& answer) {
  // Done sends nothing. Already_Started sends the standard text with the panel's caption, and any
  // other answer sends its own text.
  if (answer.kind == Heat_Answer::Done) return;
  Send_Refusal(answer.kind == Heat_Answer::Already_Started
                   ? Already_Started_Text(station_.Caption(panel))
                   : answer.text);
}

void Tcp_Link::Send_Refusal(const QString& text) {
  const QString line = Non_dependant::Time_Text() + u' ' + text;
  // The sent line ends in '#' and then Winsock_Send's terminator; the To Start log gets the line
  // without them, and the notice gets the text without the time.
  Winsock_Send(line + u'#');
  Log_To_Start(line);
  emit Notice(text);
}

void Tcp_Link::Winsock_Send(const QString& text) {
  if (!Connected()) return;
  // The text is encoded as cp1252 with kTerminator appended.
  link_.Send(*client_, ToCp1252(text + QLatin1Char(kTerminator)));
}

void Tcp_Link::Log_From_Start(const QString& line) {
  if (!from_start_) return;
  from_start_->Add_Line(line);
  emit From_Start_Changed();
}

void Tcp_Link::Log_To_Start(const QString& line) {
  if (!to_start_) return;
  to_start_->Add_Line(line);
  emit To_Start_Changed();
}

void Tcp_Link::Log_Link(const QString& text) {
  Module_eventlog::Log_Event(u' ' + text);
  Module_dependant::Trace_Text(QStringLiteral("*") + text);
}

void Tcp_Link::Send_Active_Heat_Message() {
  if (!Connected()) return;
  const int heat = station_.Start_Heat();
  QString id = station_.Heat_ID(heat);
  if (id.isEmpty()) id = QStringLiteral("No ID");
  // Started is checked before Initiated, so a started heat always reports Started. A heat without
  // an ID is sent as "No ID".
  const QString status = station_.Started(heat)          ? QStringLiteral("/Started!")
                         : station_.File_Initiated(heat) ? QStringLiteral("/Initiated")
                                                         : QStringLiteral("/Not Initiated");
  const QString message =
      Non_dependant::Time_Text() + QStringLiteral("Kavelund Active Heat/") + id + status;
  Winsock_Send(message);
  Log_To_Start(message);
}

void Tcp_Link::Send_Heat_Started(const QString& heat_id) {
  Winsock_Send(Non_dependant::Time_Text() + QStringLiteral(" Heat /") + heat_id +
               QStringLiteral(" /Started!"));
}

void Tcp_Link::Send_Heat_Aborted(const QString& heat_id) {
  Winsock_Send(Non_dependant::Time_Text() + QStringLiteral(" Heat /") + heat_id +
               QStringLiteral(" /Aborted!"));
}

void Tcp_Link::Send_Start_Refused(const QString& caption) {
  Winsock_Send(Non_dependant::Time_Text() + u' ' + Already_Started_Text(caption) + u'#');
}

bool Tcp_Link::Send_Typed_Text(const QString& text) {
  // With no client connected, it beeps, sends and logs nothing, and returns false.
  if (!Connected()) {
    QApplication::beep();
    return false;
  }
  const QString line = Non_dependant::Time_Text() + u' ' + text;
  Winsock_Send(line + QLatin1Char(kTerminator));
  Log_To_Start(line);
  return true;
}

void Tcp_Link::Do_Ring() {
  Sounds().Play(Link_Sound(ring_sound_, ":/kavelund/link/ring.wav"), false);
}

void Tcp_Link::Do_Fail() {
  Sounds().Play(Link_Sound(fail_sound_, ":/kavelund/link/fail.wav"), false);
}

int32_t Check_TCP_Active_Height(double outer_height, double inner_height, bool remote_visible,
                                int32_t remote_bottom, int32_t last_panel_bottom) {
  // The frame is the outer minus the inner height, rounded half-even, and the margin is 1.1 times
  // the frame, rounded again. For example, 830.4 − 800 = 30.4 → 30, and 30 × 1.1 → 33; with
  // remote_visible and a remote_bottom of 500 the result is 533.
  const double frame = vb::RoundHalfEven(outer_height - inner_height);
  const auto margin = static_cast<int32_t>(vb::RoundHalfEven(frame * 1.1));
  return margin + (remote_visible ? remote_bottom : last_panel_bottom);
}

}  // namespace kv
