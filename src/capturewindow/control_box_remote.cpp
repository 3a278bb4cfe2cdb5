#include "capturewindow/control_box_remote.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

#include "core/event_log.h"
#include "platform/clock.h"
#include "platform/sim_control_box.h"

namespace kv {
namespace {

std::optional<bool> Level(const QString& word) {
  if (word == QLatin1String("on") || word == QLatin1String("1")) return true;
  if (word == QLatin1String("off") || word == QLatin1String("0")) return false;
  return std::nullopt;
}

struct Line {
  QString text;
  bool too_long = false;
  uint32_t read_tick = 0;
};

}  // namespace

// One client's lines between the two threads: the reader adds them as they
// are read, the UI thread runs them in order.
struct Control_Box_Remote::Client_Lines {
  std::mutex mutex;
  std::deque<Line> waiting;
  bool dropped = false;      // the rest is not run
  bool running = false;      // UI thread only: a command of it runs
  Client* client = nullptr;  // reader's thread only; null once it went
};

// The reading thread's side: the server and its clients live there.
class Control_Box_Remote::Reader : public QObject {
 public:
  explicit Reader(Control_Box_Remote& remote) : remote_(remote), server_(new QLocalServer(this)) {
    connect(server_, &QLocalServer::newConnection, this, &Reader::Take_Clients);
  }

  QString Listen(const QString& where) {
    // Only one program runs per runtime folder: a socket left there is stale.
    QLocalServer::removeServer(where);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    return server_->listen(where) ? QString() : server_->errorString();
  }

  void Take(const std::shared_ptr<Client_Lines>& lines, Line line) {
    {
      std::lock_guard lock(lines->mutex);
      if (lines->dropped) return;
      lines->waiting.push_back(std::move(line));
    }
    lines_read_.fetch_add(1);
    // A command running meanwhile (a nested event loop) leaves it to the
    // outer call, which takes the lines in turn.
    QMetaObject::invokeMethod(
        &remote_, [remote = &remote_, lines] { remote->Run_Lines(lines); }, Qt::QueuedConnection);
  }

  void Log(const QString& text) {
    QMetaObject::invokeMethod(
        &remote_, [text] { Module_eventlog::Log_Event(text); }, Qt::QueuedConnection);
  }

  // The answer to the oldest line of `lines` not answered yet; none for a
  // line without one.
  void Answer(const std::shared_ptr<Client_Lines>& lines, const QString& text);

  int Lines_Read() const { return lines_read_.load(); }

 private:
  void Take_Clients();

  Control_Box_Remote& remote_;
  QLocalServer* server_;
  std::atomic<int> lines_read_{0};
};

// One client of the socket, on the reading thread. Its lines are stamped as
// they are read; a client that goes leaves its lines to run, and its answers
// go nowhere.
class Control_Box_Remote::Client : public QObject {
 public:
  Client(Reader& reader, QLocalSocket* socket)
      : QObject(&reader),
        reader_(reader),
        socket_(socket),
        lines_(std::make_shared<Client_Lines>()) {
    lines_->client = this;
    socket->setParent(this);
    // What waits unread stays with the client, not in this program.
    socket->setReadBufferSize(4 * (kMaxCommandLine + 1));
    connect(socket, &QLocalSocket::readyRead, this, &Client::Read);
    connect(socket, &QLocalSocket::disconnected, this, &Client::Gone);
  }
  ~Client() override { lines_->client = nullptr; }

  void Answered(const QString& text) {
    --unanswered_;
    if (!text.isEmpty() && !gone_ && socket_->state() == QLocalSocket::ConnectedState) {
      socket_->write((text + u'\n').toUtf8());
      socket_->flush();
      if (socket_->bytesToWrite() > kMaxUnreadAnswers) {
        Drop(QStringLiteral("more than %1 bytes of answers unread").arg(kMaxUnreadAnswers));
        return;
      }
    }
    Read();  // what waited for room
  }

 private:
  void Read() {
    // A client that has gone sent all it will: what Qt holds of it is read
    // out whatever waits.
    while (!dropped_ && (gone_ || unanswered_ < kMaxWaitingLines)) {
      if (unread_.isEmpty()) {
        if (socket_->bytesAvailable() <= 0) break;
        unread_ = socket_->readAll();
        read_tick_ = SystemClock().TickMs();
      }
      const qsizetype end = unread_.indexOf('\n');
      Add_To_Line(QByteArrayView(unread_).first(end < 0 ? unread_.size() : end));
      unread_.remove(0, end < 0 ? unread_.size() : end + 1);
      if (end < 0) continue;
      Line line{QString::fromUtf8(line_).trimmed(), too_long_, read_tick_};
      line_.clear();
      too_long_ = false;
      if (!line.too_long && line.text.isEmpty()) continue;
      ++unanswered_;
      reader_.Take(lines_, std::move(line));
    }
  }

  void Add_To_Line(QByteArrayView part) {
    const qsizetype room = kMaxCommandLine - line_.size();
    if (part.size() > room) {
      too_long_ = true;
      part = part.first(room);
    }
    line_.append(part);
  }

  // The lines it sent before it went still run.
  void Gone() {
    if (gone_) return;
    gone_ = true;
    Read();
    deleteLater();
  }

  void Drop(const QString& why) {
    reader_.Log(QStringLiteral(" Simulated control box remote: client dropped, ") + why);
    {
      std::lock_guard lock(lines_->mutex);
      lines_->dropped = true;
      lines_->waiting.clear();
    }
    dropped_ = true;
    gone_ = true;
    socket_->disconnect(this);
    socket_->abort();
    deleteLater();
  }

  Reader& reader_;
  QLocalSocket* socket_;
  std::shared_ptr<Client_Lines> lines_;
  QByteArray unread_;       // taken off the socket, not split into lines yet
  uint32_t read_tick_ = 0;  // when unread_ was read
  QByteArray line_;         // of the line being read; an over-long line is skipped to its end
  bool too_long_ = false;
  int unanswered_ = 0;  // lines handed to the UI thread, not answered yet
  bool gone_ = false;
  bool dropped_ = false;
};

void Control_Box_Remote::Reader::Take_Clients() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) new Client(*this, socket);
}

void Control_Box_Remote::Reader::Answer(const std::shared_ptr<Client_Lines>& lines,
                                        const QString& text) {
  if (lines->client) lines->client->Answered(text);
}

Control_Box_Remote::Control_Box_Remote(SimControlBox& box, QObject* parent)
    : QObject(parent), box_(box), reader_(new Reader(*this)) {
  thread_.setObjectName(QStringLiteral("Control box remote"));
  reader_->moveToThread(&thread_);
  // Deleted on its own thread as it ends, with the server and the clients.
  connect(&thread_, &QThread::finished, reader_, &QObject::deleteLater);
  thread_.start();
}

Control_Box_Remote::~Control_Box_Remote() {
  thread_.quit();
  thread_.wait();
}

int Control_Box_Remote::Lines_Read() const {
  return reader_->Lines_Read();
}

void Control_Box_Remote::Run_Lines(const std::shared_ptr<Client_Lines>& lines) {
  // A command can let events run (a start's message box waits for the
  // operator): the lines that come meanwhile wait for their turn here.
  if (lines->running) return;
  lines->running = true;
  const QPointer<Control_Box_Remote> self(this);
  for (;;) {
    Line line;
    {
      std::lock_guard lock(lines->mutex);
      if (lines->dropped || lines->waiting.empty()) break;
      line = std::move(lines->waiting.front());
      lines->waiting.pop_front();
    }
    const QString answer =
        line.too_long ? Refuse_Long_Line() : Run_Command(line.text, line.read_tick);
    if (!self) return;  // the window closed while the command let events run
    QMetaObject::invokeMethod(
        reader_, [reader = reader_, lines, answer] { reader->Answer(lines, answer); },
        Qt::QueuedConnection);
  }
  lines->running = false;
}

QString Control_Box_Remote::Refuse_Long_Line() {
  const QString text = QStringLiteral("error: line longer than %1 bytes").arg(kMaxCommandLine);
  Module_eventlog::Log_Event(QStringLiteral(" Simulated control box remote: command refused, ") +
                             text.mid(7));
  return text;
}

bool Control_Box_Remote::Listen(const QString& path) {
  QString where = path;
  if (where.isEmpty()) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return false;
    where = folder + u'/' + QLatin1String(kControlBoxSocketName);
  }
  QString error;
  QMetaObject::invokeMethod(
      reader_, [&] { error = reader_->Listen(where); }, Qt::BlockingQueuedConnection);
  if (error.isEmpty()) {
    path_ = where;
    return true;
  }
  Module_eventlog::Log_Event(QStringLiteral(" Simulated control box remote not available: ") +
                             error);
  return false;
}

QString Control_Box_Remote::Run_Command(const QString& line, std::optional<uint32_t> read_tick) {
  const uint32_t read = read_tick.value_or(SystemClock().TickMs());
  const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
  const QString command = words.value(0).toLower();
  bool index_ok = false;
  const int index = words.value(1).toInt(&index_ok);
  const bool index_valid = index_ok && index >= 0 && index < ControlBox::kInputs;
  if (command == QLatin1String("plug")) {
    box_.Plug();
  } else if (command == QLatin1String("unplug")) {
    box_.Unplug();
  } else if (command == QLatin1String("input")) {
    const std::optional<bool> level = Level(words.value(2));
    if (!index_valid || !level || words.size() != 3) return QStringLiteral("error: input N on|off");
    box_.SetInput(index, *level, read);
  } else if (command == QLatin1String("pulse")) {
    bool ms_ok = true;
    const int ms = words.size() > 2 ? words[2].toInt(&ms_ok) : 100;
    if (!index_valid || !ms_ok || ms < 0 || ms > 60000 || words.size() > 3)
      return QStringLiteral("error: pulse N [ms]");
    box_.SetInput(index, true, read);
    // It lasts its ms from its own moment, however late this runs.
    const uint32_t due = read + static_cast<uint32_t>(ms);
    const int left = std::max(0, TickDiff(due, SystemClock().TickMs()));
    QTimer::singleShot(left, this, [this, index, due] {
      const uint32_t now = SystemClock().TickMs();
      box_.SetInput(index, false, TickDiff(now, due) >= 0 ? due : now);
    });
  } else if (command == QLatin1String("state")) {
    QString inputs, outputs;
    for (int i = 0; i < ControlBox::kInputs; ++i) {
      inputs += box_.InputState(i).value_or(false) ? u'1' : u'0';
      outputs += box_.OutputState(i).value_or(false) ? u'1' : u'0';
    }
    return QStringLiteral("attached %1 inputs %2 outputs %3")
        .arg(box_.IsAttached() ? 1 : 0)
        .arg(inputs, outputs);
  } else {
    return QStringLiteral("error: unknown command ") + command;
  }
  return QStringLiteral("ok");
}

std::unique_ptr<Control_Box_Remote> Drive_Simulated_Box(ControlBox& box, QObject* parent) {
  auto* sim = dynamic_cast<SimControlBox*>(&box);
  if (!sim) return nullptr;
  auto remote = std::make_unique<Control_Box_Remote>(*sim, parent);
  if (!remote->Listen()) return nullptr;
  return remote;
}

}  // namespace kv
